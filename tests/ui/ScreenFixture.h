// A fresh run for tests of the menu and level select: the spine fixture
// with a calendar clock that follows the game's clock from a fixed start
// (and can jump), and helpers that find and tap what a player sees.
//
//   class MyTest : public ScreenTest {};
//   TEST_F(MyTest, X) {
//       Orblixlevel* levels = show<Orblixlevel>();
//       tap(button("add.png"));
//       EXPECT_TRUE(dialogOpen());
//   }
#pragma once

#include "engine/Scene.h"
#include "engine/WallClock.h"
#include "tests/app/SpineFixture.h"

#include <cstdint>
#include <string>
#include <vector>

class ScreenTest : public SpineTest {
protected:
    static constexpr int64_t kStart = 1'800'000'000; // the calendar at game time 0

    void SetUp() override
    {
        SpineTest::SetUp();
        eng::setWallClock(
            [this] { return kStart + jumped_ + static_cast<int64_t>(runner().now()); });
    }

    // Moves the calendar on without game time passing (a night away).
    void jumpClock(int64_t seconds) { jumped_ += seconds; }
    int64_t clockNow() { return kStart + jumped_ + static_cast<int64_t>(runner().now()); }

    // Builds a Screen and runs it in a new scene (replacing the running one).
    template <class Screen> Screen* show()
    {
        auto layer = Screen::create();
        if (!layer) return nullptr;
        auto scene = eng::Scene::create();
        scene->addChild(layer);
        if (runner().director().getRunningScene())
            runner().director().replaceScene(scene);
        else
            runner().director().runWithScene(scene);
        runner().step();
        return layer.get();
    }

    // Type name of the running scene's screen.
    std::string screen()
    {
        eng::Scene* scene = runner().director().getRunningScene();
        if (!scene || scene->getChildren().empty()) return "";
        return scene->getChildren().front()->typeName();
    }

    // The visible button showing `picture` (the last one drawn), or nullptr.
    eng::Node* button(const std::string& picture, size_t which = 0)
    {
        std::vector<eng::Node*> found;
        for (eng::Node* b : runner().findAllByType("ImageButton"))
            if (b->isVisibleInTree() && b->displayedPicture() == picture) found.push_back(b);
        return which < found.size() ? found[which] : nullptr;
    }
    size_t buttonCount(const std::string& picture)
    {
        size_t n = 0;
        for (eng::Node* b : runner().findAllByType("ImageButton"))
            if (b->isVisibleInTree() && b->displayedPicture() == picture) ++n;
        return n;
    }

    void tap(const eng::Node* node)
    {
        ASSERT_NE(node, nullptr);
        runner().tap(eng::HeadlessRunner::worldCenter(node));
    }

    bool dialogOpen() { return !runner().findAllByType("ExitLayer").empty(); }

    std::vector<std::string> spoken() const
    {
        std::vector<std::string> out;
        for (const auto& c : callsTo("SpeakOut"))
            out.push_back(c.args.empty() ? "" : c.args[0]);
        return out;
    }
    bool saidLast(const std::string& text) const
    {
        const auto all = spoken();
        return !all.empty() && all.back() == text;
    }

private:
    int64_t jumped_ = 0;
};
