// The puzzle fixture with a stand-in host that records what the game asks
// it to speak, and readers of what the player sees around the board.
#pragma once

#include "engine/Button.h"
#include "engine/Label.h"
#include "engine/Sprite.h"
#include "host/javaInvoke.h"
#include "tests/puzzle/PuzzleFixture.h"
#include "ui/ExitLayer.h"

#include <string>
#include <vector>

class DisplayTest : public PuzzleTest {
protected:
    void SetUp() override
    {
        PuzzleTest::SetUp();
        javaInvoke::setHostHandler([this](const javaInvoke::HostCall& call) {
            if (call.method == "SpeakOut" && !call.args.empty()) spoken.push_back(call.args[0]);
            return std::optional<std::string>();
        });
    }
    void TearDown() override
    {
        javaInvoke::setHostHandler({});
        PuzzleTest::TearDown();
    }

    // The visible button showing `picture` (the last one drawn), or nullptr.
    eng::Node* button(const std::string& picture)
    {
        eng::Node* found = nullptr;
        for (eng::Node* b : runner.findAllByType("ImageButton"))
            if (b->isVisibleInTree() && b->displayedPicture() == picture) found = b;
        return found;
    }
    void tap(const eng::Node* node)
    {
        ASSERT_NE(node, nullptr);
        runner.tap(eng::HeadlessRunner::worldCenter(node));
    }
    // The first label reading `text`, or nullptr.
    eng::Label* label(const std::string& text)
    {
        for (eng::Node* n : runner.findAllByType("Label"))
            if (n->displayedText() == text) return static_cast<eng::Label*>(n);
        return nullptr;
    }
    // The sprites showing `picture` under `root` (default: the running scene).
    std::vector<eng::Node*> sprites(const std::string& picture, const eng::Node* root = nullptr)
    {
        std::vector<eng::Node*> out;
        for (eng::Node* n : runner.findAllByType("Sprite")) {
            if (n->displayedPicture() != picture) continue;
            bool under = root == nullptr;
            for (const eng::Node* p = n; p && !under; p = p->getParent())
                under = p == root;
            if (under) out.push_back(n);
        }
        return out;
    }
    // A picture's top-left corner on the screen, in top-left coordinates.
    static eng::Vec2 topLeft(const eng::Node* node)
    {
        const eng::Size s = node->getContentSize();
        const eng::Vec2 corner = node->convertToWorldSpace(eng::Vec2(0, s.height));
        return eng::Vec2(corner.x, 1280 - corner.y);
    }
    std::vector<eng::Node*> dialogs() { return runner.findAllByType("ExitLayer"); }

    std::vector<std::string> spoken; // what the host was asked to speak
};
