// The challenge screen: its four tabs, what stays on the layer, and the
// game-count buttons.
#include "online/LeaderboardScene.h"
#include "tests/online/SupportStoreFixture.h"

#include <algorithm>

namespace {

// The helpers work on what is drawn, by caption and position, so a test has to call
// openChallenges() before tapping or asking for the lit tab.
class ChallengesTest : public OnlineScreenTest {
protected:
    void openChallenges()
    {
        // create() takes no argument, so the kind of screen reaches it through this static, which
        // has to be set first.
        LeaderboardScene::UIType = 2;
        auto scene = eng::Scene::create();
        scene->addChild(LeaderboardScene::create());
        push(scene);
    }
    // Taps the game-count button of row 0 (top) or 1 (bottom).
    void tapGames(const std::string& text, int row)
    {
        std::vector<eng::Node*> found;
        for (eng::Node* n : runner().allNodes())
            if (n->isVisibleInTree() && n->displayedText() == text) found.push_back(n);
        // Both rows carry the same caption, so exactly two visible nodes must match. With fewer,
        // the index below could run past the end. A failed ASSERT leaves only this helper, and the
        // calling test goes on.
        ASSERT_EQ(found.size(), 2u) << text;
        // World y grows upwards, so sorting by falling y puts the top row at index 0 and the
        // bottom row at index 1.
        std::sort(found.begin(), found.end(), [](eng::Node* a, eng::Node* b) {
            return eng::HeadlessRunner::worldCenter(a).y > eng::HeadlessRunner::worldCenter(b).y;
        });
        runner().tap(eng::HeadlessRunner::worldCenter(found[static_cast<size_t>(row)]));
    }
    // Joins the captions of all tabs drawn with the lit picture. One lit tab gives just its
    // caption, two give both run together and none gives an empty text, so a single comparison
    // also proves that no other tab is lit.
    std::string litTab()
    {
        std::string lit;
        for (const char* tab : {"Global", "1 To 1", "My Challenges", "I Challenged"}) {
            eng::Label* l = label(tab);
            if (!l) continue;
            // A caption and its button are paired by place: the button meant is the one whose area
            // contains the centre of the label.
            for (eng::Node* n : runner().findAllByType("ImageButton")) {
                auto* b = static_cast<eng::ImageButton*>(n);
                if (b->containsWorldPoint(eng::HeadlessRunner::worldCenter(l)) &&
                    b->getNormalImage()->getFileName() == "leaderboard/button1.png")
                    lit += tab;
            }
        }
        return lit;
    }
};

TEST_F(ChallengesTest, EachTabShowsItsOwnScreenAndLightsItsTab)
{
    openChallenges();
    EXPECT_EQ(litTab(), "Global");
    // The first screen is built without asking the server, so the later count of three belongs to
    // the other tabs alone.
    EXPECT_TRUE(host->requests().empty());
    EXPECT_TRUE(shows("See Top Challengers"));
    EXPECT_TRUE(shows("Play - Challenge Other Players"));

    struct Case {
        const char* tab;
        const char* report;
        int cat;
    } cases[] = {
        {"1 To 1", "daily", 1}, {"My Challenges", "weekly", 1}, {"I Challenged", "all", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tab);
        tapButton(c.tab);
        EXPECT_EQ(litTab(), c.tab);
        EXPECT_EQ(last("topscores").json("report"), c.report);
        // The request carries cat as text, so the number is converted before comparing: 2 is
        // expected as "2".
        EXPECT_EQ(last("topscores").json("cat"), std::to_string(c.cat));
        EXPECT_TRUE(shows("Loading info..."));
        // Screen 0's buttons go; the headings and rows stay on the layer.
        EXPECT_FALSE(shows("50 Games"));
        for (const char* kept : {"See Top Challengers", "My Challenge Score:", "Game", "Score",
                                 "Rank", "50 Game", "200 Game", "Play - Challenge Other Players"})
            EXPECT_TRUE(shows(kept)) << kept;
    }
    EXPECT_EQ(sentCount("topscores"), 3u);

    tapButton("Global");
    EXPECT_EQ(litTab(), "Global");
    EXPECT_TRUE(shows("50 Games"));
    // This is the second press of a tab already built in the loop, so the count stays at three.
    tapButton("I Challenged");
    EXPECT_EQ(sentCount("topscores"), 3u) << "a tab is built once";
}

TEST_F(ChallengesTest, TheStandingReadsDashes)
{
    openChallenges();
    // Each comparison adds 0 or 1, so only texts that are exactly one dash count; a dash inside a
    // longer caption does not.
    size_t dashes = 0;
    for (const std::string& t : runner().visibleTexts())
        dashes += t == "-";
    EXPECT_EQ(dashes, 6u);
}

TEST_F(ChallengesTest, FiftyGamesPostsTheStoredEntryWithoutWipingIt)
{
    gameData* data = gameData::getData();
    data->devid = "D-3";
    data->name = "Ann";
    data->city = "Oslo";
    data->country = "Norway";
    data->totalScore = 4200;
    // The entry is saved before the screen opens, so the store checks below can tell whether a tap
    // overwrote it.
    data->save();
    openChallenges();
    for (int row : {0, 1}) {
        SCOPED_TRACE(row);
        // Requests pile up over both rows, so each tap is measured against the count just before
        // it: 0 to 1 for the top row, then 1 to 2 for the bottom one.
        const size_t before = sentCount("backup");
        tapGames("50 Games", row);
        ASSERT_EQ(sentCount("backup"), before + 1);
        const testsupport::HostRequest r = last("backup");
        EXPECT_EQ(r.json("did"), "D-3");
        EXPECT_EQ(r.json("name"), "Ann");
        EXPECT_EQ(r.json("city"), "Oslo");
        EXPECT_EQ(r.json("cont"), "Norway");
        EXPECT_EQ(store().getStringForKey("name", ""), "Ann");
        EXPECT_EQ(store().getStringForKey("city", ""), "Oslo");
        EXPECT_EQ(store().getStringForKey("country", ""), "Norway");
    }
}

TEST_F(ChallengesTest, FiftyGamesWithoutADeviceIdIsRefusedAndRegistersTheDevice)
{
    openChallenges();
    // Another instance's upload answered to every observer shows nothing here.
    unsolicited("backup", R"({"status":"success"})");
    EXPECT_FALSE(shows("Score updated Successfully!"));
    tapGames("50 Games", 0);
    EXPECT_TRUE((sentCount("backup") == 0));
    const char* message = "This device is not registered yet, try again in a moment";
    ASSERT_TRUE(shows(message));
    EXPECT_EQ(label(message)->getColor(), eng::Color3B::red());
    // Opening the screen and the refused tap together send one key request, not two.
    ASSERT_EQ(sentCount("devkey"), 1u);

    // The key arrives while the screen is open, and the next tap on that same screen already uses
    // it.
    reply("devkey", R"({"status":"success","devid":"D-9"})");
    tapGames("50 Games", 1);
    ASSERT_EQ(sentCount("backup"), 1u);
    EXPECT_EQ(last("backup").json("did"), "D-9");
    reply("backup", R"({"status":"success"})");
    EXPECT_TRUE(shows("Score updated Successfully!"));
}

TEST_F(ChallengesTest, TheOtherButtonsRestoreAndBackUp)
{
    gameData* data = gameData::getData();
    data->devid = "D-3";
    data->pid = "P-2";
    data->save();
    openChallenges();
    tapGames("100 Games", 0);
    tapGames("200 Games", 0);
    tapGames("200 Games", 1);
    // The top 100 button and both 200 buttons restore, which makes three; the bottom 100 button is
    // the one that backs up.
    EXPECT_EQ(sentCount("restore"), 3u);
    EXPECT_EQ(last("restore").json("pid"), "P-2");
    tapGames("100 Games", 1);
    EXPECT_EQ(sentCount("backup"), 1u);
}

TEST_F(ChallengesTest, CloseAndTheBackKeyLeave)
{
    openChallenges();
    tapButton("Close");
    EXPECT_TRUE(backAtBase());
    openChallenges();
    tapButton("My Challenges");
    runner().backKey();
    runner().step();
    EXPECT_TRUE(backAtBase());
    // The list was asked for by the tab pressed before leaving. Its answer arrives after the
    // screen is gone, and the test passes if that does no harm.
    reply("topscores", R"({"status":"success","list":[]})");
}

} // namespace
