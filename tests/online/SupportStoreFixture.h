// The support screen, the coin store and the challenge screen in a fresh
// run: the online fixture (recorded-replies host, taps by caption, typing
// by placeholder) with these screens pushed over a plain scene, so that
// their Close and back key have somewhere to go back to, and their lists
// and buttons read as a player sees them.
//
//   class ForumTest : public OnlineScreenTest {};
//   TEST_F(ForumTest, X) {
//       push(SupportScene::scene());
//       tapButton("Forum");
//       EXPECT_EQ(last("messages").json("index"), "0");
//       reply("messages", R"({"status":"success","itemlist":[]})");
//   }
#pragma once

#include "engine/Scene.h"
#include "engine/TableView.h"
#include "host/HostCallbacks.h"
#include "tests/online/OnlineFixture.h"

#include <string>
#include <vector>

class OnlineScreenTest : public OnlineTest {
protected:
    void SetUp() override
    {
        OnlineTest::SetUp();
        base_ = eng::Scene::create();
        runScene(base_);
    }

    void TearDown() override
    {
        base_.reset();
        OnlineTest::TearDown();
    }

    // A new run in the same test (for a table of cases): the class-wide
    // state back to its start and a host that has seen nothing.
    void freshRun()
    {
        host.reset(); // uninstalls its handler before the next one is installed
        resetRunState();
        host = std::make_unique<testsupport::RecordedRepliesHost>();
    }

    // Pushes `scene` over the plain scene the test started with.
    void push(const eng::RefPtr<eng::Scene>& scene)
    {
        director().pushScene(scene);
        runner().step();
    }
    bool backAtBase() { return director().getRunningScene() == base_.get(); }

    // The last request of `command` (an empty one when none was sent).
    testsupport::HostRequest last(const std::string& command)
    {
        auto all = host->requestsOf(command);
        return all.empty() ? testsupport::HostRequest{} : all.back();
    }
    size_t sentCount(const std::string& command) { return host->requestsOf(command).size(); }

    // The server's reply to the oldest waiting request of `command`.
    void reply(const std::string& command, const std::string& body)
    {
        ASSERT_TRUE(host->reply(command, body)) << "no \"" << command << "\" request waits";
        runner().step();
    }
    // A reply that no request of this screen asked for (another screen's,
    // or one the host sends of its own accord).
    void unsolicited(const std::string& command, const std::string& body)
    {
        HostCallbacks::ApiHTTPResponse(command, body);
        runner().step();
    }

    bool shows(const std::string& text) { return label(text) != nullptr; }

    // The enabled state of the button under the visible caption.
    bool buttonEnabled(const std::string& text)
    {
        eng::Label* l = label(text);
        if (!l) return false;
        const eng::Vec2 at = eng::HeadlessRunner::worldCenter(l);
        for (eng::Node* n : runner().findAllByType("ImageButton")) {
            auto* b = static_cast<eng::ImageButton*>(n);
            if (b->isVisibleInTree() && b->containsWorldPoint(at)) return b->isEnabled();
        }
        return false;
    }

    // The texts each row of the visible table shows, top row first (each
    // row scrolled into view to be read, then the table put back).
    std::vector<std::vector<std::string>> rows()
    {
        std::vector<std::vector<std::string>> out;
        for (eng::Node* n : runner().findAllByType("TableView")) {
            if (!n->isVisibleInTree()) continue;
            auto* t = static_cast<eng::TableView*>(n);
            const eng::Vec2 offset = t->getContentOffset();
            for (size_t i = 0; i < t->numberOfCells(); ++i) {
                std::vector<std::string> texts;
                t->scrollToCell(i); // a row exists while it is in view
                if (eng::TableViewCell* cell = t->cellAtIndex(i))
                    for (const auto& child : cell->getChildren())
                        if (!child->displayedText().empty())
                            texts.push_back(child->displayedText());
                out.push_back(texts);
            }
            t->setContentOffset(offset);
        }
        return out;
    }
    size_t rowCount()
    {
        for (eng::Node* n : runner().findAllByType("TableView"))
            if (n->isVisibleInTree()) return static_cast<eng::TableView*>(n)->numberOfCells();
        return 0;
    }

    size_t countOf(const std::string& type) { return runner().findAllByType(type).size(); }

    void logIn(const std::string& pid)
    {
        gameData::getData()->pid = pid;
        gameData::getData()->save();
    }

    eng::RefPtr<eng::Scene> base_;
};
