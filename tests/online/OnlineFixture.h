// A fresh run with the recorded-replies host, and the online screens read
// and driven as a player does: tap a button by its caption, type into an
// edit box found by its placeholder, read labels.
#pragma once

#include "app/gameData.h"
#include "engine/EditBox.h"
#include "engine/Label.h"
#include "host/base64.h"
#include "online/LeaderboardScene.h"
#include "online/LoginDialog.h"
#include "tests/app/SpineFixture.h"
#include "tests/support/StandInHosts.h"

#include <memory>
#include <string>
#include <vector>

class OnlineTest : public SpineTest {
protected:
    void SetUp() override
    {
        SpineTest::SetUp();
        host = std::make_unique<testsupport::RecordedRepliesHost>();
    }

    void TearDown() override
    {
        host.reset();
        SpineTest::TearDown();
    }

    // The leaderboard as the main menu pushes it.
    LeaderboardScene* openLeaderboard()
    {
        eng::RefPtr<eng::Scene> scene = LeaderboardScene::scene();
        runScene(scene);
        for (const auto& child : scene->getChildren())
            if (auto* board = dynamic_cast<LeaderboardScene*>(child.get())) return board;
        return nullptr;
    }

    // A player who has a device id already (the submission screen's buttons are on).
    void registeredDevice(const std::string& devid = "dev-1")
    {
        gameData* data = gameData::getData();
        data->devid = devid;
        data->save();
    }

    // The visible label reading `text` that was added last (a dialog's
    // caption over the screen's), or nullptr.
    eng::Label* label(const std::string& text)
    {
        eng::Label* found = nullptr;
        for (eng::Node* n : runner().findAllByType("Label"))
            if (n->isVisibleInTree() && n->displayedText() == text)
                found = static_cast<eng::Label*>(n);
        return found;
    }

    // Taps the button captioned `text` (its caption sits at its centre).
    void tapButton(const std::string& text)
    {
        eng::Label* caption = label(text);
        ASSERT_NE(caption, nullptr) << "no visible button \"" << text << "\"";
        runner().tap(eng::HeadlessRunner::worldCenter(caption));
        runner().step();
    }

    // The visible edit box showing `placeholder` when empty, the last added first.
    eng::EditBox* box(const std::string& placeholder)
    {
        eng::EditBox* found = nullptr;
        for (eng::Node* n : runner().findAllByType("EditBox"))
            if (n->isVisibleInTree() &&
                static_cast<eng::EditBox*>(n)->getPlaceHolder() == placeholder)
                found = static_cast<eng::EditBox*>(n);
        return found;
    }

    // Taps the box and types `text` on the keyboard, then "done".
    void type(const std::string& placeholder, const std::string& text)
    {
        eng::EditBox* target = box(placeholder);
        ASSERT_NE(target, nullptr) << "no visible box \"" << placeholder << "\"";
        runner().tap(eng::HeadlessRunner::worldCenter(target));
        ASSERT_TRUE(target->isFocused());
        target->insertText(text);
        target->returnKey();
        runner().step();
    }

    // The open dialogs, the last opened last.
    std::vector<LoginDialog*> dialogs()
    {
        std::vector<LoginDialog*> out;
        for (eng::Node* n : runner().findAllByType("LoginDialog"))
            out.push_back(static_cast<LoginDialog*>(n));
        return out;
    }

    std::string statusOf(const LoginDialog* dialog)
    {
        return dialog && dialog->getStatusLabel() ? dialog->getStatusLabel()->getString() : "";
    }

    static std::string b64(const std::string& text) { return base64::base64_encode(text); }

    std::unique_ptr<testsupport::RecordedRepliesHost> host;
};
