// Dialogs shown over a plain full-screen layer in a fresh run, with the
// stand-in host of the spine tests (every bridge call recorded), read the
// way a player sees them: texts, pictures and where they stand in the box.
//
//   class MyTest : public DialogTest {};
//   TEST_F(MyTest, X) {
//       ExitLayer* d = show([](ExitLayer& e) { e.getExitScreenLayer(nullptr, 2); });
//       tap(button("no.png"));
//       EXPECT_FALSE(under->dialogShown);
//   }
#pragma once

#include "engine/Label.h"
#include "engine/Sprite.h"
#include "puzzle/LevelTarget.h"
#include "puzzle/Orblixgamescene.h"
#include "tests/app/SpineFixture.h"
#include "ui/ExitLayer.h"
#include "ui/GraphicsBase.h"

#include <functional>
#include <string>
#include <vector>

// The screen under the dialogs; it counts the touches that reach it.
class ScreenUnder : public GraphicsBase {
public:
    bool init() override
    {
        if (!initBase()) return false;
        listener_ = eng::TouchListener::create();
        listener_->onTouchBegan = [this](eng::Touch*) {
            ++touches;
            return true;
        };
        addTouchListener(listener_);
        return true;
    }
    int touches = 0;

private:
    eng::RefPtr<eng::TouchListener> listener_;
};

class DialogTest : public SpineTest {
protected:
    void SetUp() override
    {
        SpineTest::SetUp();
        keepUnder_ = eng::createNode<ScreenUnder>();
        under = keepUnder_.get();
        runInScene(keepUnder_);
    }

    // The screen is held until the world goes, so a test may still read it
    // after a dialog's button replaced the running scene.
    void TearDown() override
    {
        keepUnder_.reset();
        SpineTest::TearDown();
    }

    // Builds a dialog with `build` and shows it over the screen, then steps
    // one frame unless told not to.
    ExitLayer* show(const std::function<void(ExitLayer&)>& build, bool step = true)
    {
        eng::RefPtr<ExitLayer> dialog = ExitLayer::create();
        build(*dialog);
        under->showDialogAtCenter(dialog);
        if (step) runner().step();
        return dialog.get();
    }

    // The visible button showing `picture`, or nullptr.
    eng::Node* button(const std::string& picture)
    {
        for (eng::Node* b : runner().findAllByType("ImageButton"))
            if (b->isVisibleInTree() && b->displayedPicture() == picture) return b;
        for (eng::Node* b : runner().findAllByType("CheckBox"))
            if (b->isVisibleInTree() && b->displayedPicture() == picture) return b;
        return nullptr;
    }

    void tap(const eng::Node* node)
    {
        ASSERT_NE(node, nullptr);
        runner().tap(eng::HeadlessRunner::worldCenter(node));
    }

    // The first label reading `text`, or nullptr.
    eng::Label* label(const std::string& text)
    {
        for (eng::Node* n : runner().findAllByType("Label"))
            if (n->displayedText() == text) return static_cast<eng::Label*>(n);
        return nullptr;
    }

    // The visible sprites showing `picture`, in drawing order.
    std::vector<eng::Node*> pictures(const std::string& picture)
    {
        std::vector<eng::Node*> out;
        for (eng::Node* n : runner().findAllByType("Sprite"))
            if (n->isVisibleInTree() && n->displayedPicture() == picture) out.push_back(n);
        return out;
    }

    // Where a node's centre stands in the dialog box, top-left coordinates
    // (a bitmap label reads 5 lower than the point it was placed at).
    static eng::Vec2 boxPoint(const ExitLayer* dialog, const eng::Node* node)
    {
        const eng::Vec2 local = dialog->convertToNodeSpace(eng::HeadlessRunner::worldCenter(node));
        return eng::Vec2(local.x, ExitLayer::kHeight - local.y);
    }

    // The texts the host was asked to speak, in order.
    std::vector<std::string> spoken() const
    {
        std::vector<std::string> out;
        for (const auto& c : callsTo("SpeakOut"))
            out.push_back(c.args.empty() ? "" : c.args[0]);
        return out;
    }

    bool dialogOpen() { return !runner().findAllByType("ExitLayer").empty(); }

    // The first level index whose goal satisfies `wanted`, or -1.
    static int findLevel(const std::function<bool(const LevelTarget&)>& wanted)
    {
        for (int level = 0; level < 291; ++level)
            if (wanted(*Orblixgamescene::getLevelTarget(level))) return level;
        return -1;
    }
    static bool collects(const LevelTarget& g) { return g.gameType != 1 && g.gameType != 2; }

    ScreenUnder* under = nullptr;
    eng::RefPtr<ScreenUnder> keepUnder_;
};
