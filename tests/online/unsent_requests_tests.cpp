// Without a host to carry them (the desktop program's --no-host, a phone
// whose host class is missing), requests are answered like those to an
// unreachable server: on the next frame, through the host's reply
// call-back, so that every waiting screen ends in its error line.
#include "online/SupportScene.h"
#include "tests/online/SupportStoreFixture.h"

#include <functional>

namespace {

class UnsentRequestTest : public OnlineScreenTest {
protected:
    void SetUp() override
    {
        OnlineScreenTest::SetUp();
        host.reset(); // no stand-in host: the bridge finds no machine to call
        javaInvoke::setHostHandler({});
    }

    // Taps the captioned button without running a frame afterwards.
    void tapOnly(const std::string& caption)
    {
        eng::Label* l = label(caption);
        ASSERT_NE(l, nullptr) << "no visible button \"" << caption << "\"";
        const eng::Vec2 at = eng::HeadlessRunner::worldCenter(l);
        runner().touchBegan(at);
        runner().step();
        runner().touchEnded(at);
    }

    void openStore(const std::string& pid)
    {
        gameData* data = gameData::getData();
        data->pid = pid;
        data->save();
        LeaderboardScene::UIType = 1;
        auto scene = eng::Scene::create();
        scene->addChild(LeaderboardScene::create());
        director().pushScene(scene);
    }
};

struct WaitingScreen {
    const char* name;
    std::function<void()> open;    // up to the screen that will ask
    std::function<void()> request; // sends, with no frame after it
    const char* waiting;           // shown while the request is out
    const char* error;             // the screen's error line
};

} // namespace

TEST_F(UnsentRequestTest, EveryWaitingScreenEndsInItsErrorLineOnTheNextFrame)
{
    const WaitingScreen screens[] = {
        {"forum", [this] { push(SupportScene::scene()); }, [this] { tapOnly("Forum"); },
         "Loading messages...", "Error! while retrieving profile"},
        {"leaderboard list", [this] { openLeaderboard(); }, [this] { tapOnly("Today"); },
         "Loading info...", "Error! while retrieving list"},
        {"coin store", [] {}, [this] { openStore("P-1"); }, "", "Error! while retrieving coins"},
        {"sign-up",
         [this] {
             gameData::getData()->pid.clear(); // logged out
             registeredDevice();
             openLeaderboard();
             tapButton("Login");
             tapButton("Signup");
             type("Enter User Name", "ann");
             type("Enter Password", "secret");
         },
         [this] { tapOnly("New Account"); }, "", "Error - Could not connect to the game server"},
    };
    for (const WaitingScreen& s : screens) {
        SCOPED_TRACE(s.name);
        resetRunState();
        base_ = eng::Scene::create();
        runScene(base_);
        s.open();
        s.request();
        // Not answered from inside the call that sent i
        if (*s.waiting) {
            EXPECT_TRUE(shows(s.waiting));
        }
        EXPECT_FALSE(shows(s.error));
        runner().step();
        EXPECT_TRUE(shows(s.error));
        if (*s.waiting) {
            EXPECT_FALSE(shows(s.waiting));
        }
    }
}
