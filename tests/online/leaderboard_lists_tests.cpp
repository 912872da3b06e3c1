// The leaderboard's frame, its tabs and ranking lists, with list replies
// delivered through the host call-back.
#include "tests/online/OnlineFixture.h"

#include "engine/Director.h"
#include "engine/Sprite.h"

#include <gmock/gmock.h>

namespace {

// A list reply of `names` with scores 900, 800, ... and the asking player's rank.
std::string listReply(const std::vector<std::string>& names, const std::string& rank)
{
    // An empty `names` leaves this blank, so the reply still carries a well-formed "list":[]; the
    // empty-tab test uses that.
    std::string list;
    int points = 900;
    for (const std::string& name : names) {
        if (!list.empty()) list += ",";
        // The pid is derived from the name, "Bo" giving "p-Bo", and the score goes out as text,
        // not as a number. Names are pasted in unescaped, so a caller must not pass quotes or
        // backslashes.
        list += R"({"name":")" + name + R"(","pid":"p-)" + name +
                R"(","city":"Oslo","cont":"NO",)" + R"("scr":")" + std::to_string(points) + R"("})";
        // Scores fall by position: the third name gets 700, the tenth 0, and an eleventh would get
        // -100.
        points -= 100;
    }
    // The rank is quoted as text because a numeric rank is read as no rank. Passing "" gives an
    // empty rank, which leaves the label as it was.
    return R"({"status":"success","error":"","rank":")" + rank + R"(","list":[)" + list + "]}";
}

} // namespace

// Starts each test on an open leaderboard of a registered device. The tests tap a tab, answer its
// request through `host`, and then read either the drawn cells (shownRows) or the scene's own
// lists (rowsOf).
class LeaderboardListsTest : public OnlineTest {
protected:
    void SetUp() override
    {
        OnlineTest::SetUp();
        // The device is registered before the screen opens; opened without a device id, the screen
        // sends a devkey request of its own.
        registeredDevice();
        board = openLeaderboard();
        // A fatal failure in SetUp keeps the test body from running, so the tests can use `board`
        // without checking it again.
        ASSERT_NE(board, nullptr);
    }

    void TearDown() override
    {
        // The flag is static and outlives the scene, so a test that turned it on would otherwise
        // give later tests a sixth tab.
        LeaderboardScene::bRichest = false;
        OnlineTest::TearDown();
    }

    // The texts of the rows a tab's table shows now, one line per row.
    std::vector<std::string> shownRows(int tab)
    {
        std::vector<std::string> rows;
        eng::TableView* table = tableOf(tab);
        if (!table) return rows;
        // Rows are read by asking the table for its cells, so this checks what is drawn, not what
        // is stored. No visible table gives an empty result, the same as a table without rows.
        for (size_t i = 0; i < table->numberOfCells(); ++i) {
            eng::TableViewCell* cell = table->cellAtIndex(i);
            if (!cell) continue;
            std::string line;
            for (const auto& child : cell->getChildren()) {
                const std::string text = child->displayedText();
                // Children without text, such as the stripe and the medal, add nothing, and the
                // separator goes in only once the line has some text. A first row comes out as "1.
                // | 900 | Ann | Oslo / NO".
                if (!text.empty()) line += (line.empty() ? "" : " | ") + text;
            }
            rows.push_back(line);
        }
        return rows;
    }

    // The table shown for a tab: the visible one while it is current.
    eng::TableView* tableOf(int tab)
    {
        (void)tab;
        // The argument plays no part in the search: the first table visible in the tree is
        // returned. A caller therefore has to tap the tab it means before asking for its table or
        // its rows.
        for (eng::Node* n : runner().findAllByType("TableView"))
            if (n->isVisibleInTree()) return static_cast<eng::TableView*>(n);
        return nullptr;
    }

    // A plain pointer that keeps nothing alive. A test that looks at the scene after closing it
    // has to hold a RefPtr as well.
    LeaderboardScene* board = nullptr;
};

TEST_F(LeaderboardListsTest, TheFrameHasFiveTabsOrSixWithTheRichest)
{
    struct Case {
        bool richest;
        float width;
        std::vector<std::string> captions;
    };
    // Five tabs of 160 fill the 800 wide screen exactly; six need the narrower 130, which makes
    // 780.
    const Case cases[] = {
        {false, 160, {"Submit", "Today", "Week", "Ahead Players", "AllTime"}},
        {true, 130, {"Submit", "Today", "Week", "Ahead Players", "AllTime", "Richest"}},
    };
    for (const Case& c : cases) {
        // The flag is set before the screen is opened, and each pass opens a new one, so the tabs
        // are laid out for that pass's value.
        LeaderboardScene::bRichest = c.richest;
        LeaderboardScene* shown = openLeaderboard();
        ASSERT_NE(shown, nullptr);
        // Half of the space left over, moved 10 to the left: (800 - 800) / 2 - 10 = -10 for five
        // tabs and (800 - 780) / 2 - 10 = 0 for six. The first caption is then centred at 70 and
        // at 65.
        const float firstX = (800 - c.width * static_cast<float>(c.captions.size())) / 2 - 10;
        for (size_t i = 0; i < c.captions.size(); ++i) {
            SCOPED_TRACE(c.captions[i]);
            eng::Label* caption = label(c.captions[i]);
            ASSERT_NE(caption, nullptr);
            const eng::Vec2 centre = eng::HeadlessRunner::worldCenter(caption);
            EXPECT_NEAR(centre.x, firstX + c.width * (static_cast<float>(i) + 0.5f), 0.5f);
            // The row's height does not depend on the number of tabs: 1280 - 71.5 = 1208.5 in both
            // cases.
            EXPECT_NEAR(centre.y, 1280 - (29 + 42.5f), 0.5f);
        }
        // Checked in both directions, so a Richest tab that appeared with the flag off would fail
        // too.
        EXPECT_EQ(label("Richest") != nullptr, c.richest);
        EXPECT_EQ(shown->getCurrentScreen(), LeaderboardScene::kSubmit);
    }
}

TEST_F(LeaderboardListsTest, EachTabAsksOnceForItsOwnList)
{
    struct Case {
        const char* tab;
        const char* report;
        const char* cat;
    };
    // "Ahead Players" and "AllTime" send the same report and differ in `cat` alone, so both
    // members have to be checked to tell the four tabs apart.
    const Case cases[] = {
        {"Today", "daily", "1"},
        {"Week", "weekly", "1"},
        {"Ahead Players", "all", "2"},
        {"AllTime", "all", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tab);
        // The host keeps the requests of earlier passes, so the count is compared with the one
        // before the tap. No request is answered here, which is why the loading line is showing
        // and the rank label is bare on every new tab.
        const size_t before = host->requestsOf("topscores").size();
        tapButton(c.tab);
        EXPECT_TRUE(label("Loading info..."));
        EXPECT_TRUE(label("MY RANK: "));
        const auto sent = host->requestsOf("topscores");
        ASSERT_EQ(sent.size(), before + 1);
        EXPECT_EQ(sent.back().path, "/Score.svc/Rest/topscores");
        EXPECT_EQ(sent.back().json("game"), "qorlix");
        EXPECT_EQ(sent.back().json("report"), c.report);
        EXPECT_EQ(sent.back().json("did"), "dev-1");
        EXPECT_EQ(sent.back().json("count"), "10");
        EXPECT_EQ(sent.back().json("cat"), c.cat);
        // Pressing the tab again keeps its screen and asks nothing.
        tapButton(c.tab);
        EXPECT_EQ(host->requestsOf("topscores").size(), before + 1);
    }
}

TEST_F(LeaderboardListsTest, RowsShowRankScorePlayerAndPlaceOnAlternatingStripes)
{
    tapButton("Today");
    host->reply("topscores", listReply({"Ann", "Bo", "Cy"}, "4"));
    runner().step();
    // The texts come in column order: position, score, player, place. The position is counted from
    // 1 while the cell index starts at 0.
    EXPECT_EQ(shownRows(LeaderboardScene::kToday),
              (std::vector<std::string>{"1. | 900 | Ann | Oslo / NO", "2. | 800 | Bo | Oslo / NO",
                                        "3. | 700 | Cy | Oslo / NO"}));
    EXPECT_TRUE(label("MY RANK: 4"));
    EXPECT_FALSE(label("Loading info..."));
    eng::TableView* table = tableOf(LeaderboardScene::kToday);
    ASSERT_NE(table, nullptr);
    // The stripe has to be the first child, so that the texts are drawn over it. Even indexes take
    // liststripe2, odd ones liststripe1.
    for (size_t i = 0; i < 3; ++i) {
        const eng::Node* stripe = table->cellAtIndex(i)->getChildren().front().get();
        EXPECT_EQ(stripe->displayedPicture(),
                  std::string("leaderboard/") +
                      (i % 2 == 0 ? "liststripe2.png" : "liststripe1.png"));
    }
    EXPECT_EQ(board->rowsOf(LeaderboardScene::kToday)[1]->pid, "p-Bo");
}

TEST_F(LeaderboardListsTest, TheFirstThreeSitOnMedalsAndThePlayersOwnRowIsFramed)
{
    gameData* data = gameData::getData();
    // Every entry from listReply is from Oslo / NO, so with these values the name "Di" singles out
    // the row at index 3.
    data->name = "Di", data->city = "Oslo", data->country = "NO";
    tapButton("Today");
    host->reply("topscores", listReply({"Ann", "Bo", "Cy", "Di", "Ed"}, "4"));
    runner().step();
    eng::TableView* table = tableOf(LeaderboardScene::kToday);
    ASSERT_NE(table, nullptr);
    // What each row draws, in order: its stripe, then its medal when it has one.
    const auto pictures = [&](size_t row) {
        std::vector<std::string> out;
        for (const auto& child : table->cellAtIndex(row)->getChildren())
            if (!child->displayedPicture().empty()) out.push_back(child->displayedPicture());
        return out;
    };
    const std::string p = "leaderboard/";
    EXPECT_EQ(pictures(0), (std::vector<std::string>{p + "liststripe2.png", p + "medal1.png"}));
    EXPECT_EQ(pictures(1), (std::vector<std::string>{p + "liststripe1.png", p + "medal2.png"}));
    EXPECT_EQ(pictures(2), (std::vector<std::string>{p + "liststripe2.png", p + "medal3.png"}));
    // The own-row stripe takes the place of the alternating one, and a fourth place has no medal,
    // so a single picture is left.
    EXPECT_EQ(pictures(3), (std::vector<std::string>{p + "liststripeown.png"}));
    EXPECT_EQ(pictures(4), (std::vector<std::string>{p + "liststripe2.png"}));
    // The same name from another place is someone else.
    data->city = "Bergen";
    // The reload makes the table build its rows again with the new city. The rank in the reply is
    // still "4", so it is the player's name and place that decide the frame; index 3 is odd and
    // falls back to liststripe1.
    table->reloadData();
    EXPECT_EQ(pictures(3), (std::vector<std::string>{p + "liststripe1.png"}));
}

TEST_F(LeaderboardListsTest, EveryTabKeepsItsOwnRows)
{
    tapButton("Today");
    tapButton("Week");
    tapButton("AllTime");
    // Replies come back in the order asked: Today, Week, AllTime.
    host->reply("topscores", listReply({"Ann", "Bo", "Cy"}, "1"));
    host->reply("topscores", listReply({"Dee"}, "2"));
    // This third reply belongs to AllTime, the tab on show, so the checks that follow see an empty
    // list that did arrive, not one still loading.
    host->reply("topscores", listReply({}, ""));
    runner().step();
    EXPECT_TRUE(shownRows(LeaderboardScene::kAllTime).empty());
    EXPECT_FALSE(label("Loading info...")) << "an empty list still clears the loading line";
    EXPECT_TRUE(label("MY RANK: ")) << "an empty rank leaves the label as it was";

    tapButton("Today");
    // Today's reply came while another tab was showing. Its rows and its rank were kept all the
    // same and appear on the tap, without another reply.
    EXPECT_EQ(shownRows(LeaderboardScene::kToday).size(), 3u);
    EXPECT_TRUE(label("MY RANK: 1"));
    tapButton("Week");
    EXPECT_EQ(shownRows(LeaderboardScene::kWeek),
              (std::vector<std::string>{"1. | 900 | Dee | Oslo / NO"}));
    EXPECT_TRUE(label("MY RANK: 2"));
    EXPECT_EQ(board->rowsOf(LeaderboardScene::kToday).size(), 3u);
    // Asking a table for a row its list does not have gives an empty cell.
    eng::RefPtr<eng::TableViewCell> beyond = board->tableCellAtIndex(tableOf(2), 7);
    // The visible table is Week's, whose list holds one row, so index 7 lies past its end. The
    // result is a cell without children, not a null pointer.
    ASSERT_TRUE(beyond);
    EXPECT_TRUE(beyond->getChildren().empty());
}

TEST_F(LeaderboardListsTest, ListRepliesThatFailOrCarryOddEntries)
{
    tapButton("Today");
    host->reply("topscores", R"({"status":"failed","error":"db"})");
    runner().step();
    eng::Label* error = label("Error! while retrieving list");
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->getColor(), eng::Color3B::red());
    EXPECT_TRUE(shownRows(LeaderboardScene::kToday).empty());

    // Wrong types read as missing; texts are cleaned and cut; scores that
    // are not numbers read 0; entries that are not objects are skipped.
    tapButton("Week");
    // The string is broken after \xFF because a hex escape takes in every hex digit that follows,
    // and the "Be" of "Bergen" would be swallowed. The raw byte itself is not valid UTF-8 and is
    // dropped from the city.
    host->reply("topscores",
                "{\"status\":\"success\",\"rank\":5,\"list\":[7,{\"name\":\"A\\u0000\\u0007na\","
                "\"city\":3,\"cont\":\"Norway\",\"scr\":\"abc\"},{\"name\":\"Ola Nordmann "
                "Nordmannsen-Ski\",\"city\":\"\xFF"
                "Bergen\",\"cont\":\"NO\",\"scr\":1234567},{\"name\":\"Cy\",\"scr\":\"5\"}]}");
    runner().step();
    const auto rows = shownRows(LeaderboardScene::kWeek);
    // Four entries give three rows, because the bare 7 is skipped. Positions count the rows kept,
    // so Cy, the fourth entry, is shown as "3."
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], "1. | 0 | Ana |  / Norway");
    EXPECT_EQ(rows[2], "3. | 5 | Cy") << "no place at all leaves the column blank";
    // A name too wide for its column is cut short on one line.
    EXPECT_THAT(rows[1],
                testing::MatchesRegex(R"(2\. \| 1234567 \| Ola Nord[a-z]*\.\.\. \| Bergen / NO)"));
    EXPECT_TRUE(label("MY RANK: ")) << "a rank that is not a text is no rank";
}

// A reply nested far deeper than any list (600 KB of brackets) is refused
// as no list; the screen goes on answering.
TEST_F(LeaderboardListsTest, AListReplyNestedDeepShowsNoRowsAndTheNextReplyIsShown)
{
    tapButton("Today");
    // The brackets are balanced and the status is "success", so the depth alone is the reason for
    // refusing the reply.
    const std::string deep = std::string(300000, '[') + std::string(300000, ']');
    ASSERT_TRUE(
        host->reply("topscores", R"({"status":"success","rank":"1","list":[)" + deep + "]}"));
    runner().step();
    EXPECT_TRUE(shownRows(LeaderboardScene::kToday).empty());
    tapButton("Week");
    host->reply("topscores", listReply({"Ann", "Bo"}, "2"));
    runner().step();
    EXPECT_EQ(shownRows(LeaderboardScene::kWeek).size(), 2u);
}

TEST_F(LeaderboardListsTest, CloseLeavesTheScreenAndLateRepliesFindNobody)
{
    tapButton("Today");
    // Close takes the scene off the screen; this reference keeps it alive so that its state can
    // still be read through `board`.
    eng::RefPtr<LeaderboardScene> held(board);
    tapButton("Close");
    EXPECT_FALSE(board->isObservingReplies());
    ASSERT_EQ(host->callsTo("showAds").size(), 1u);
    EXPECT_EQ(host->callsTo("showAds")[0].args, std::vector<std::string>{"1"});
    host->reply("topscores", listReply({"Ann"}, "1"));
    // The late reply arrives after the scene has stopped observing, so it adds no row even though
    // the scene still exists.
    EXPECT_TRUE(board->rowsOf(LeaderboardScene::kToday).empty());
}

TEST_F(LeaderboardListsTest, TheRichestListIsMatchedByItsOwnCommand)
{
    LeaderboardScene::bRichest = true;
    gameData::getData()->pid = "p-7";
    // The board from SetUp was built with five tabs, so a second one is opened once the flag and
    // the pid are set.
    board = openLeaderboard();
    ASSERT_NE(board, nullptr);
    tapButton("Today");
    tapButton("Richest");
    const auto asked = host->requestsOf("richest");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].path, "/users.svc/Rest/richest");
    EXPECT_EQ(asked[0].body, R"({"pid":"p-7"})");
    // The richest list answers first; Today's rows still go to Today.
    host->reply("richest", listReply({"Rich"}, "1"));
    host->reply("topscores", listReply({"Ann", "Bo"}, "2"));
    // Two lists are outstanding and answered in reverse order. Filing replies by order of asking
    // would put "Rich" under Today; the command name is what sends each reply to its own tab.
    EXPECT_EQ(shownRows(LeaderboardScene::kRichest),
              (std::vector<std::string>{"1. | 900 | Rich | Oslo / NO"}));
    EXPECT_EQ(board->rowsOf(LeaderboardScene::kToday).size(), 2u);
}
