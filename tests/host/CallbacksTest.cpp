// The host calling the game's exported natives, and what each one does.
#include "HostTestSupport.h"

#include "app/gameData.h"
#include "engine/KeyValueStore.h"
#include "host/HostCallbacks.h"
#include "host/ReplyEnvelope.h"

#include <dlfcn.h>

namespace {

using hosttest::callBack;

// Builds on the fixture's posted_ record: each test drives one callback through the Java host,
// then compares what was posted, what the game state holds and what the store holds.
class CallbackTest : public hosttest::HostFixture {
protected:
    // Keeps posting order, so comparing with a full list checks the names, their order and their
    // number at once; after such an ASSERT_EQ, posted_[0] is known to exist.
    std::vector<std::string> postedNames() const
    {
        std::vector<std::string> names;
        for (const auto& p : posted_)
            names.push_back(p.name);
        return names;
    }
    // Reads the store rather than the game state, so a score changed in memory but not written out
    // is caught.
    double storedScore() const { return eng::World::current()->store().getDoubleForKey("score"); }
};

TEST(Exports, TheTwelveCallbacksAreExportedUnmangled)
{
    // RTLD_NOLOAD gives a handle only if the library is already in the process, so this tests the
    // copy the host loaded and cannot quietly bring one in itself.
    void* library = dlopen(ORBLIX_GAME_LIBRARY, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(library, nullptr) << dlerror();
    const char* names[] = {"ApiHTTPResponse",   "ApiInAppResponse", "ApiInAppAdResponse",
                           "ApiProductInfo1",   "ApiRankUpdate",    "ApiResponse",
                           "ApiStartChallenge", "ApiScoreUpdate",   "ApiCoinUpdate",
                           "ApiScoreRestore",   "ApiOnBackup",      "ApiMiniGameDisabled"};
    for (const char* name : names) {
        // JNI finds a native by the name Java_, the package and class with dots turned into
        // underscores, then the method. A C++-mangled symbol would not match.
        const std::string symbol = std::string("Java_com_qv_nw_ScoreWrapper_") + name;
        EXPECT_NE(dlsym(library, symbol.c_str()), nullptr) << symbol;
    }
    EXPECT_NE(dlsym(library, "JNI_OnLoad"), nullptr);
    // Gives back only the reference taken by dlopen above; the host's own load keeps the library
    // in place for later tests.
    dlclose(library);
}

TEST_F(CallbackTest, ReplyIsPostedInItsEnvelope)
{
    hosttest::callBack("ApiHTTPResponse", R"({"status":"success","msg":"a \"b\" \\ c"})");
    ASSERT_EQ(postedNames(), std::vector<std::string>{"httpresponse"});
    EXPECT_EQ(
        posted_[0].object,
        R"({"command":"cmd","data":"{\"status\":\"success\",\"msg\":\"a \\\"b\\\" \\\\ c\"}"})");
    const ServerReply reply = ServerReply::fromEnvelope(*posted_[0].object);
    EXPECT_EQ(reply.data, R"({"status":"success","msg":"a \"b\" \\ c"})");
    EXPECT_TRUE(reply.succeeded());
}

TEST_F(CallbackTest, EmptyReplyPostsNothing)
{
    hosttest::callBack("ApiHTTPResponse", "");
    // The cast names the jstring overload, so a null Java reference is passed on instead of
    // converted text.
    hosttest::callBack("ApiHTTPResponse", static_cast<jstring>(nullptr));
    EXPECT_TRUE(posted_.empty());
}

TEST_F(CallbackTest, TextCallbacksPostTheirNotificationWithTheText)
{
    const struct {
        const char* callback;
        const char* notification;
        std::string text;
    } cases[] = {
        {"ApiInAppAdResponse", "assigninappads", "10"},
        {"ApiProductInfo1", "showbuyscreen", R"({"price":"0,99 \u20ac"})"},
        {"ApiRankUpdate", "rankupdate", "12/4000"},
        {"ApiResponse", "datarecieved", "anything % s %n"},
    };
    for (const auto& c : cases) {
        // Without this, names from earlier cases would pile up and the one-element comparison
        // would fail from the second case on.
        posted_.clear();
        callBack(c.callback, c.text);
        ASSERT_EQ(postedNames(), std::vector<std::string>{c.notification}) << c.callback;
        EXPECT_EQ(posted_[0].object, c.text);
    }
}

TEST_F(CallbackTest, PurchaseIsPostedAndCreditedByTheGameState)
{
    // Starting from 40, a purchase of 100 must give 140; getData() also creates the record before
    // the callback, since the fixture destroyed the previous one.
    gameData::getData()->coins = 40;
    callBack("ApiInAppResponse", "100");
    ASSERT_FALSE(posted_.empty());
    EXPECT_EQ(posted_[0].name, "assigninapp");
    EXPECT_EQ(posted_[0].object, "100");
    EXPECT_EQ(gameData::getData()->coins, 140);
    EXPECT_EQ(eng::World::current()->store().getIntegerForKey("coins"), 140);
    // One callback yields both notifications, in this order.
    EXPECT_EQ(postedNames(), (std::vector<std::string>{"assigninapp", "inapprecieved"}));
}

TEST_F(CallbackTest, StartChallengePostsWithoutObject)
{
    callBack("ApiStartChallenge", "{\"id\":5}");
    ASSERT_EQ(postedNames(), std::vector<std::string>{"challengestart"});
    // The text given by the host is dropped, not passed on as an empty string.
    EXPECT_FALSE(posted_[0].object.has_value());
}

TEST_F(CallbackTest, ScoreUpdateStoresTheWholeNumber)
{
    // Leading digits count and the rest is ignored, so 12abc gives 12 and 3.9 gives 3; text
    // without a number gives 0, and 99999999999 is held at the largest int.
    const struct {
        std::string text;
        double score;
    } cases[] = {{"1500", 1500}, {"abc", 0}, {"", 0},    {"12abc", 12},
                 {"  -7", -7},   {"+8", 8},  {"3.9", 3}, {"99999999999", 2147483647}};
    for (const auto& c : cases) {
        // 55 is none of the expected scores, so a callback that changes nothing fails every case.
        gameData::getData()->score = 55;
        callBack("ApiScoreUpdate", c.text);
        EXPECT_EQ(gameData::getData()->score, c.score) << c.text;
        EXPECT_EQ(storedScore(), c.score) << c.text;
    }
    EXPECT_TRUE(posted_.empty());
}

TEST_F(CallbackTest, CoinUpdateAddsForOperationOneElseSubtracts)
{
    // The amount changes the score, not the coins. Only operation 1 adds: from 100, an amount of
    // 25 gives 125, and 75 for 0, 2 or -1. The amount x counts as 0 and leaves 100.
    const struct {
        std::string amount;
        int operation;
        double after;
    } cases[] = {{"25", 1, 125}, {"25", 0, 75}, {"25", 2, 75}, {"25", -1, 75}, {"x", 1, 100}};
    for (const auto& c : cases) {
        gameData::getData()->score = 100;
        callBack("ApiCoinUpdate", c.amount, c.operation);
        EXPECT_EQ(gameData::getData()->score, c.after) << c.amount << " op " << c.operation;
        EXPECT_EQ(storedScore(), c.after);
    }
}

TEST_F(CallbackTest, ScoreRestoreTakesScoreGamesAndSound)
{
    // Missing fields and unreadable backups give 0 and sound off rather than keeping old values. A
    // score may be a number or a string, and sound is on for both 1 and "1".
    const struct {
        std::string backup;
        double score, games;
        bool sound;
    } cases[] = {
        {R"({"score":1500,"gamecount":12,"sound":"1"})", 1500, 12, true},
        {R"({"score":1500,"gamecount":12,"sound":"0"})", 1500, 12, false},
        {R"({"score":1500,"gamecount":12,"sound":1})", 1500, 12, true},
        {R"({"score":"700","gamecount":3})", 700, 3, false},
        {R"({"sound":"1"})", 0, 0, true},
        {"not json", 0, 0, false},
        {"[1500,12]", 0, 0, false},
        {"", 0, 0, false},
        {std::string(300000, '[') + std::string(300000, ']'), 0, 0, false}, // no stack overflow
    };
    for (const auto& c : cases) {
        gameData* data = gameData::getData();
        // The starting values differ from every expected result, sound included, so each field
        // must really be written.
        data->score = 9;
        data->games = 9;
        data->setSound(!c.sound);
        callBack("ApiScoreRestore", c.backup);
        // Keeps the 600,000-character case from flooding a failure message.
        const std::string shown = c.backup.substr(0, 60);
        EXPECT_EQ(data->score, c.score) << shown;
        EXPECT_EQ(data->games, c.games) << shown;
        EXPECT_EQ(data->sound, c.sound) << shown;
        EXPECT_EQ(storedScore(), c.score) << shown;
        EXPECT_EQ(eng::World::current()->store().getDoubleForKey("games"), c.games);
    }
}

TEST_F(CallbackTest, BackupAnswersAnEmptyHostText)
{
    // The host puts brackets around the text it got, so [] means an empty string and not null.
    EXPECT_EQ(hosttest::backupSeenByHost(), "[]");
    EXPECT_EQ(HostCallbacks::ApiOnBackup(), "");
}

TEST_F(CallbackTest, MiniGameDisabledDoesNothing)
{
    gameData::getData()->score = 31;
    callBack("ApiMiniGameDisabled", "");
    EXPECT_TRUE(posted_.empty());
    EXPECT_EQ(gameData::getData()->score, 31);
}

TEST(WholeNumber, ReadsLikeAtoiButClamped)
{
    // Skips white space, takes at most one sign directly before the digits and stops at the first
    // other character, so --1 and - 1 give 0. Values beyond int stop at its limits; the lowest is
    // written as a subtraction because 2147483648 does not fit an int.
    const struct {
        const char* text;
        int value;
    } cases[] = {{"42", 42},
                 {" \t\n42x", 42},
                 {"-0", 0},
                 {"--1", 0},
                 {"- 1", 0},
                 {"2147483647", 2147483647},
                 {"2147483648", 2147483647},
                 {"-2147483648", -2147483647 - 1},
                 {"-99999999999999999999", -2147483647 - 1},
                 {"\xef\xbc\x91", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(HostCallbacks::wholeNumber(c.text), c.value) << c.text;
}

} // namespace
