// Devices, score lists and ranks, backups and restores, through the game's
// own requests.
#include "host/base64.h"
#include "tests/server/ServerFixture.h"

#include <rapidjson/document.h>

#include <regex>

namespace {

class ScoreTest : public ServerTest {
protected:
    // A registered device that backed up `score` under `name`.
    std::string device(const std::string& name, float score)
    {
        // The key request registers the device and the upload then sets its score. The last
        // argument, the backup, is empty, so the device gets a place in the lists but has nothing
        // that could be activated later.
        const std::string did = game().getDevKey().text("devid");
        EXPECT_TRUE(game().backupdata(did, name, name + " City", name + " Land", score, "").ok());
        return did;
    }

    static std::vector<std::string> names(const Answer& list)
    {
        // Keeps the order of the answer, so comparing the result with a vector checks the ranking
        // as well as who is listed.
        std::vector<std::string> out;
        for (const auto& item : list.items("list"))
            out.push_back(itemText(item, "name"));
        return out;
    }
};
// Without this the TEST_P bodies below would have no parameter to run with. Each one becomes two
// tests, ending in /Sqlite and /Postgres.
ORBLIX_ON_BOTH_DATABASES(ScoreTest);

TEST_P(ScoreTest, ListsAreOrderedAndCarryWhatTheRowsShowButNoIds)
{
    // Stored from lowest to highest, the reverse of the expected list, so the order must come from
    // the scores and not from arrival.
    device("Low", 100);
    const std::string mid = device("Mid", 2500);
    // 1234567 goes out as 1.23457e+06, which reads back as 1234570 in the list.
    device("High", 1234567);

    const Answer list = game().getTopScorer("all", mid, 1);
    ASSERT_TRUE(list.ok()) << list.body;
    EXPECT_EQ(list.text("rank"), "2");
    EXPECT_EQ(names(list), (std::vector<std::string>{"High", "Mid", "Low"}));
    const auto items = list.items("list");
    // The game writes scores with six significant digits ("%g").
    EXPECT_EQ(itemText(items[0], "scr"), "1234570");
    EXPECT_EQ(itemText(items[1], "scr"), "2500");
    EXPECT_EQ(itemText(items[1], "city"), "Mid City");
    EXPECT_EQ(itemText(items[1], "cont"), "Mid Land");
    for (const auto& item : items) {
        EXPECT_EQ(item.find("pid"), std::string::npos) << item;
        EXPECT_EQ(item.find(mid), std::string::npos) << item;
    }

    const Answer rank = game().getMyRank(mid);
    ASSERT_TRUE(rank.ok());
    EXPECT_EQ(rank.text("rank"), "2/3");
    // A fourth argument cuts the list to that many rows, here 2 of the 3 players.
    EXPECT_EQ(game().getTopScorer("all", mid, 1, 2).items("list").size(), 2u);
}

TEST_P(ScoreTest, ADeviceWithoutAScoreHasNoRankAndAnEmptyListIsASuccess)
{
    const std::string did = game().getDevKey().text("devid");
    // regex_match needs the whole string to fit, so an id is exactly 32 lowercase hex digits. The
    // made-up ids in these tests, apart from the empty one, have the same form and so are refused
    // for being unknown, not for their shape.
    EXPECT_TRUE(std::regex_match(did, std::regex("[0-9a-f]{32}"))) << did;
    const Answer list = game().getTopScorer("daily", did, 1);
    EXPECT_TRUE(list.ok());
    EXPECT_EQ(list.text("rank"), "");
    EXPECT_TRUE(list.items("list").empty());
    const Answer rank = game().getMyRank(did);
    EXPECT_TRUE(rank.ok());
    EXPECT_EQ(rank.text("rank"), "");
    // Also a game that asks before its device id came: refused, not malformed.
    for (const std::string& unknown :
         {std::string("0123456789abcdef0123456789abcdef"), std::string()}) {
        const Answer rank = game().getMyRank(unknown);
        EXPECT_FALSE(rank.ok());
        // The refusal travels in the body: HTTP stays 200 while ok() is false and the error text
        // says why.
        EXPECT_EQ(rank.http, 200);
        EXPECT_NE(rank.text("error").find("not registered"), std::string::npos) << rank.body;
        EXPECT_FALSE(game().postScore(unknown, 10).ok());
    }
}

TEST_P(ScoreTest, AheadPlayersAreTheOnesJustAboveThenTheDeviceItself)
{
    for (int i = 1; i <= 5; ++i)
        device("P" + std::to_string(i), 100.0f * i);
    // The others score 100 to 500, so 250 has three players above it, P5, P4 and P3, and the rank
    // is 4.
    const std::string me = device("Me", 250);
    // With a count of 2, the two nearest of those three are kept, highest first, and the device
    // follows as an extra row, so three rows come back.
    const Answer ahead = game().getTopScorer("all", me, 2, 2);
    ASSERT_TRUE(ahead.ok()) << ahead.body;
    EXPECT_EQ(names(ahead), (std::vector<std::string>{"P4", "P3", "Me"}));
    EXPECT_EQ(ahead.text("rank"), "4");
}

TEST_P(ScoreTest, DailyAndWeeklyListsHoldOnlyScoresOfTheirPeriod)
{
    const std::string old = device("Old", 500);
    // Eight days, in seconds, is longer than either period, so Old's score falls out of both lists
    // whatever the day or hour of the run. The restart keeps the database, which is why the "all"
    // list still has it.
    restartWith({"--time-offset", std::to_string(8 * 86400)});
    EXPECT_TRUE(names(game().getTopScorer("daily", old, 1)).empty());
    EXPECT_TRUE(names(game().getTopScorer("weekly", old, 1)).empty());
    EXPECT_EQ(names(game().getTopScorer("all", old, 1)), std::vector<std::string>{"Old"});

    const std::string fresh = device("Fresh", 100);
    EXPECT_EQ(names(game().getTopScorer("daily", fresh, 1)), std::vector<std::string>{"Fresh"});
    EXPECT_EQ(names(game().getTopScorer("all", fresh, 1)),
              (std::vector<std::string>{"Old", "Fresh"}));
    // A post replaces the device's entry in every period it falls in.
    ASSERT_TRUE(game().postScore(old, 50).ok());
    EXPECT_EQ(names(game().getTopScorer("daily", fresh, 1)),
              (std::vector<std::string>{"Fresh", "Old"}));
    // The lower 50 has replaced 500 here too: had the best score been kept, Old would be 1/2.
    EXPECT_EQ(game().getMyRank(old, "all").text("rank"), "2/2");
}

TEST_P(ScoreTest, BackupActivateAndRestoreGiveBackTheProgress)
{
    const std::string did = game().getDevKey().text("devid");
    // Backups are uploaded under a device id but restored by player id alone; activateBackup is
    // the step that ties the two together.
    game().createAccount("Ann", "ann", "", "secret");
    const std::string pid = game().login("ann", "secret").text("pid");

    EXPECT_FALSE(game().restoreScore(pid).ok());
    // The background upload carries no backup: nothing to activate yet.
    ASSERT_TRUE(game().backupdata(did, "Ann", "", "", 100, "").ok());
    EXPECT_FALSE(game().activateBackup(did, pid).ok());

    ASSERT_TRUE(
        game().backupdata(did, "Ann", "Oslo", "NO", 4200, backupPayload(4200, 17, "0")).ok());
    ASSERT_TRUE(game().activateBackup(did, pid).ok());
    const Answer restore = game().restoreScore(pid);
    ASSERT_TRUE(restore.ok()) << restore.body;
    rapidjson::Document payload;
    // The backup comes back as base64 around JSON text. The check for an object must come before
    // the lookups, since rapidjson asserts on a member lookup in anything else.
    const std::string text = base64::base64_decode(restore.text("backup"));
    payload.Parse(text.c_str());
    ASSERT_TRUE(payload.IsObject()) << text;
    EXPECT_EQ(payload["score"].GetDouble(), 4200);
    EXPECT_EQ(payload["gamecount"].GetDouble(), 17);
    EXPECT_STREQ(payload["sound"].GetString(), "0");
}

TEST_P(ScoreTest, RequestsForUnknownDevicesOrPlayersFailAndStoreNothing)
{
    const std::string did = game().getDevKey().text("devid");
    // Taken after the registration, so the new device is in both fingerprints and only a write by
    // one of the refused requests could make them differ.
    const std::string before = fingerprint();
    const std::string nobody = "ffffffffffffffffffffffffffffffff";
    EXPECT_FALSE(game().postScore(nobody, 10).ok());
    EXPECT_FALSE(game().backupdata(nobody, "X", "", "", 10, backupPayload(10, 1)).ok());
    // Here the device exists and only the player is unknown.
    EXPECT_FALSE(game().activateBackup(did, nobody).ok());
    EXPECT_FALSE(game().restoreScore(nobody).ok());
    // A registered device with an unreadable payload gets HTTP 400 and an error naming the "data"
    // field, unlike the unknown device in the rank test, which is answered with 200.
    const Answer notABackup = game().backupdata(did, "X", "", "", 10, "not json");
    EXPECT_EQ(notABackup.http, 400);
    EXPECT_NE(notABackup.text("error").find("\"data\""), std::string::npos);
    EXPECT_EQ(fingerprint(), before);
}

} // namespace
