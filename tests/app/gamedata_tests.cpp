// The game-state record: defaults, what save() writes, the purchase and
// server-reply observers, the referral requests and the sound switch.
#include "tests/app/SpineFixture.h"

#include "app/gameData.h"
#include "app/gameSound.h"
#include "engine/KeyValueStore.h"
#include "host/JsonText.h"
#include "host/ReplyEnvelope.h"

#include <climits>
#include <cmath>
#include <limits>

namespace {

// Drives the gameData record from outside and checks each effect where it lands: in the record's
// fields, the store, the posted notifications, the log, the host calls or the audio events. A test
// that needs stored values seeds them before getData(), because loading happens once and later
// calls return the same record; destroyInstance() makes the next getData() load again. Purchases
// and server replies arrive as notifications, and their results are checked straight after the
// post. The record, the store and the static flags of gameSound are the state shared within a
// test.
class GameDataTest : public SpineTest {
protected:
    // The command inside the envelope decides which handler takes the body, so a test can send the
    // same body under a command that is not the record's.
    void reply(const std::string& command, const std::string& body)
    {
        notifications().postNotification("httpresponse", makeReplyEnvelope(command, body));
    }
};

TEST_F(GameDataTest, FirstRunWithAdsStartsWithTheGenerousDefaults)
{
    gameData* d = gameData::getData();
    EXPECT_EQ(d->lives, 100);
    EXPECT_EQ(d->coins, 50);
    EXPECT_EQ(d->drops, 5);
    EXPECT_EQ(d->level, 0);
    EXPECT_TRUE(d->soundEffect && d->music && d->sound && d->speakSound);
    EXPECT_FLOAT_EQ(d->musicVol, 0.5f);
    EXPECT_FLOAT_EQ(d->effectVol, 0.5f);
    EXPECT_EQ(d->bonusNoti, 1);
    EXPECT_EQ(d->bonusType, 1);
    EXPECT_EQ(d->perReferralBonus, 5);
    EXPECT_EQ(d->referralBonus, 0);
    EXPECT_TRUE(d->referralKey.empty() && d->pid.empty() && d->devid.empty());
    EXPECT_EQ(d->currentLevel, 0);
    EXPECT_FLOAT_EQ(d->levelScrollOffset, -1.0f);
    EXPECT_DOUBLE_EQ(d->bonusTime, 0);
    EXPECT_EQ(gameData::getData(), d) << "one record per run";
}

TEST_F(GameDataTest, FirstRunWithoutAdsStartsWith25LivesAnd25Coins)
{
    // Set before getData(), because the defaults for lives and coins are chosen while the record
    // loads: 25 and 25 here against 100 and 50 in the test above.
    gameData::bAdSupported = false;
    gameData* d = gameData::getData();
    EXPECT_EQ(d->lives, 25);
    EXPECT_EQ(d->coins, 25);
}

TEST_F(GameDataTest, LoadMirrorsTheStoredSwitchesAndVolumesIntoSoundControl)
{
    // One switch is on among two that are off, and the two volumes differ, so a value copied to
    // the wrong place shows.
    store().setBoolForKey("music", false);
    store().setBoolForKey("soundeffect", false);
    store().setBoolForKey("sound", true);
    store().setFloatForKey("musicvol", 0.25f);
    store().setFloatForKey("effectvol", 0.75f);
    // Called for its side effect only: loading is what pushes the values on to gameSound and the
    // audio service.
    gameData::getData();
    EXPECT_FALSE(gameSound::bMusic);
    EXPECT_FALSE(gameSound::bEffect);
    EXPECT_TRUE(gameSound::bSound);
    auto* audio = eng::Audio::getInstance();
    EXPECT_FLOAT_EQ(audio->getBackgroundMusicVolume(), 0.25f);
    EXPECT_FLOAT_EQ(audio->getEffectsVolume(), 0.75f);
}

// A value no screen could work with falls back to its default, all of them
// named in one log line; values in range load as they are.
TEST_F(GameDataTest, LoadedValuesOutOfRangeFallBackToTheirDefaults)
{
    const double nan = std::nan(""), inf = std::numeric_limits<double>::infinity();
    store().setIntegerForKey("level", -5);
    store().setIntegerForKey("lives", -1);
    store().setIntegerForKey("coins", INT_MIN);
    store().setIntegerForKey("drops", -3);
    // NaN compares false with everything, so a check of the form "below 0 or above the maximum"
    // would let it through; the range test has to catch it on its own.
    store().setDoubleForKey("totalscore", nan);
    store().setDoubleForKey("games", -inf);
    store().setDoubleForKey("score", inf);
    store().setDoubleForKey("bonustime", nan);
    store().setFloatForKey("musicvol", static_cast<float>(nan));
    // Finite but above the top of the volume range. The second half of the test loads 1.0, which
    // is still in range.
    store().setFloatForKey("effectvol", 7.0f);
    gameData* d = gameData::getData();
    EXPECT_EQ(d->level, 0);
    EXPECT_EQ(d->lives, 100);
    EXPECT_EQ(d->coins, 50);
    EXPECT_EQ(d->drops, 5);
    EXPECT_EQ(d->totalScore, 0);
    EXPECT_EQ(d->games, 0);
    EXPECT_EQ(d->score, 0);
    EXPECT_EQ(d->bonusTime, 0);
    EXPECT_FLOAT_EQ(d->musicVol, 0.5f);
    EXPECT_FLOAT_EQ(d->effectVol, 0.5f);
    // Ten values are bad here, yet they share a single line.
    EXPECT_EQ(logCount("replaced by their defaults"), 1u);

    // The store keeps its contents; only the record goes, so the next getData() reads the mix of
    // corrected and still bad values.
    gameData::destroyInstance();
    clearLog();
    store().setIntegerForKey("level", 290);
    // Zero is a real balance for lives and coins and must not be mistaken for a missing value,
    // which would bring back 100 and 50.
    store().setIntegerForKey("lives", 0);
    store().setIntegerForKey("coins", 0);
    store().setDoubleForKey("score", -40); // an online balance may be owed
    store().setFloatForKey("musicvol", 1.0f);
    d = gameData::getData();
    EXPECT_EQ(d->level, 290);
    EXPECT_EQ(d->lives, 0);
    EXPECT_EQ(d->coins, 0);
    EXPECT_EQ(d->score, -40);
    EXPECT_FLOAT_EQ(d->musicVol, 1.0f);
    // Five seeds from the first half remain bad: drops, totalscore, games, bonustime and
    // effectvol. The score of -40 is not among them.
    EXPECT_EQ(logCount("gameData"), 1u) << "only the values still out of range";
}

// A damaged value (a flipped bit, a stray text, a blob) is no number: it
// reads as its default and is named in the log, and the unlocked level
// never falls below the levels the per-level records show won.
TEST_F(GameDataTest, StoredValuesThatAreNotNumbersAreNamedAndTheWonLevelsStayOpen)
{
    // The first text starts with a digit, so a parser that stops at the first bad byte would read
    // 2; "nan" is one that strtod accepts as a number. The last entry gives its length, because it
    // starts with a zero byte and would otherwise be cut there.
    const std::string unreadable[] = {"2\xc7", "abc", "", "nan", std::string("\0\x01\xff", 3)};
    for (const std::string& text : unreadable) {
        SCOPED_TRACE(testing::PrintToString(text));
        gameData::destroyInstance();
        clearLog();
        // The per-level records use the key "level" plus an index, while the bare key "level"
        // holds the unlocked level; damage to the latter leaves these 28 intact.
        for (int i = 0; i < 28; ++i)
            store().setFloatForKey("level" + std::to_string(i), 1.5f);
        store().setStringForKey("level", text);
        store().setStringForKey("coins", text);
        store().setStringForKey("music", text);
        gameData* d = gameData::getData();
        // The default for an unreadable level is 0, and the records then raise it: the highest
        // level won is 27, so 27 + 1 = 28 is open.
        EXPECT_EQ(d->level, 28) << "levels 0 to 27 won open level 28";
        EXPECT_EQ(d->coins, 50);
        EXPECT_TRUE(d->music);
        EXPECT_EQ(logCount("not numbers"), 1u);
        EXPECT_EQ(logCount("level="), 1u);
        EXPECT_EQ(logCount("coins="), 1u);
        EXPECT_EQ(logCount("music="), 1u);
    }

    // A readable level below the records is raised too; one above stays.
    gameData::destroyInstance();
    // The result is the larger of the stored level and the one the records open: 3 against 28
    // gives 28, and 40 against 28 gives 40.
    store().setIntegerForKey("level", 3);
    EXPECT_EQ(gameData::getData()->level, 28);
    gameData::destroyInstance();
    store().setIntegerForKey("level", 40);
    EXPECT_EQ(gameData::getData()->level, 40);
}

TEST_F(GameDataTest, AStoredLevelRatioThatIsNoRatioReadsAsNone)
{
    const struct {
        float stored;
        float read;
    } cases[] = {
        {2.5f, 2.5f}, {-1.0f, 0}, {std::nanf(""), 0}, {std::numeric_limits<float>::infinity(), 0}};
    // levelRatio() needs no loaded record and keeps no copy: the same key is rewritten on each
    // pass and the next call sees the new value.
    for (const auto& c : cases) {
        store().setFloatForKey("level12", c.stored);
        EXPECT_EQ(gameData::levelRatio(12), c.read) << c.stored;
    }
    // No record was ever written for level 13, and that reads the same as a damaged one.
    EXPECT_EQ(gameData::levelRatio(13), 0);
}

TEST_F(GameDataTest, SaveWritesItsOwnKeysAndLeavesTheOthersToTheirWriters)
{
    gameData* d = gameData::getData();
    d->level = 7;
    d->drops = 3;
    d->games = 12;
    d->score = 1500.5;
    d->totalScore = 98765;
    d->bonusTime = 1700000000;
    d->wheelShow = 2;
    d->duration = 600;
    d->rateGameTime = 4;
    d->bonusNoti = 0;
    d->pid = "p1";
    d->uid = "a@b.c";
    d->pwd = "secret";
    d->devid = "dev9";
    d->name = "Ann";
    d->city = "Oslo";
    d->country = "NO";
    d->pname = "pn";
    d->lives = 42;
    d->coins = 77;
    d->referralBonus = 9;
    d->speakSound = false;
    // Fields whose keys have writers of their own.
    d->music = false;
    d->sound = false;
    d->soundEffect = false;
    d->musicVol = 0.1f;
    d->referralKey = "rk";
    d->bonusType = 0;
    d->perReferralBonus = 8;
    d->save();

    auto& s = store();
    EXPECT_EQ(s.getIntegerForKey("level"), 7);
    EXPECT_EQ(s.getIntegerForKey("drops"), 3);
    EXPECT_DOUBLE_EQ(s.getDoubleForKey("games"), 12);
    EXPECT_DOUBLE_EQ(s.getDoubleForKey("score"), 1500.5);
    EXPECT_DOUBLE_EQ(s.getDoubleForKey("totalscore"), 98765);
    EXPECT_DOUBLE_EQ(s.getDoubleForKey("bonustime"), 1700000000);
    EXPECT_DOUBLE_EQ(s.getDoubleForKey("wheelshow"), 2);
    EXPECT_EQ(s.getIntegerForKey("duration"), 600);
    EXPECT_DOUBLE_EQ(s.getDoubleForKey("rategametime"), 4);
    // The fallback passed to the read is the opposite of the expected value, so a key that save()
    // failed to write cannot pass as 0. The speaksound check below does the same with true.
    EXPECT_EQ(s.getIntegerForKey("bonusnoti", 1), 0);
    EXPECT_EQ(s.getStringForKey("pid"), "p1");
    EXPECT_EQ(s.getStringForKey("uid"), "a@b.c");
    // Both checks are needed: the key exists and its text is empty although the field held a
    // password. Writing the key, rather than skipping it, also replaces a password stored there
    // earlier.
    EXPECT_TRUE(s.hasKey("pwd"));
    EXPECT_EQ(s.getStringForKey("pwd", "unset"), "") << "a password never reaches the disk";
    EXPECT_EQ(s.getStringForKey("devid"), "dev9");
    EXPECT_EQ(s.getStringForKey("name"), "Ann");
    EXPECT_EQ(s.getStringForKey("city"), "Oslo");
    EXPECT_EQ(s.getStringForKey("country"), "NO");
    EXPECT_EQ(s.getStringForKey("pname"), "pn");
    EXPECT_EQ(s.getIntegerForKey("lives"), 42);
    EXPECT_EQ(s.getIntegerForKey("coins"), 77);
    EXPECT_EQ(s.getIntegerForKey("referralbonus"), 9);
    EXPECT_FALSE(s.getBoolForKey("speaksound", true));

    // Presence is checked, not values, so even writing back an unchanged default would fail. The
    // key "sound" is written by setSound() and the referral scheme by the reply handler; a save()
    // that wrote them too would give those keys a second writer.
    for (const char* key : {"sound", "music", "soundeffect", "musicvol", "effectvol", "referralkey",
                            "referraluid", "bonustype", "perReferralBonus"})
        EXPECT_FALSE(s.hasKey(key)) << key << " is not save()'s to write";
}

TEST_F(GameDataTest, SavedProgressSurvivesIntoTheNextRun)
{
    eng::WorldOptions onDisk = defaultOptions();
    onDisk.dataDir = tempDir();
    // Reopened before the first getData(), so the record loads from and saves to the store in the
    // folder.
    reopen(onDisk);
    gameData* d = gameData::getData();
    d->level = 12;
    d->lives = 3;
    d->coins = 640;
    d->bonusTime = 1712345678;
    d->duration = 840;
    d->pid = "player-7";
    d->save();
    // save() has already written drops as 5, so the next run reads 5 and not this 1.
    d->drops = 1; // changed but never saved

    // The old record goes first, so getData() has to load from the reopened store instead of
    // handing back the object that still has drops at 1.
    gameData::destroyInstance();
    reopen(onDisk); // the next start of the game
    d = gameData::getData();
    EXPECT_EQ(d->level, 12);
    EXPECT_EQ(d->lives, 3);
    EXPECT_EQ(d->coins, 640);
    EXPECT_DOUBLE_EQ(d->bonusTime, 1712345678);
    EXPECT_EQ(d->duration, 840);
    EXPECT_EQ(d->pid, "player-7");
    EXPECT_EQ(d->drops, 5);
}

TEST_F(GameDataTest, APurchaseCreditsTheCoinsSavesAndAnnouncesThem)
{
    gameData* d = gameData::getData();
    // The recorder has to be listening before the purchase is posted. The balance goes from the
    // default 50 to 150, and the announcement carries the purchase's own text, not the new
    // balance.
    auto announced = eng::makeRef<PostRecorder>(notifications(), "inapprecieved");
    notifications().postNotification("assigninapp", std::string("100"));
    EXPECT_EQ(d->coins, 150);
    EXPECT_EQ(store().getIntegerForKey("coins"), 150);
    ASSERT_EQ(announced->posts.size(), 1u);
    EXPECT_EQ(announced->posts[0], std::optional<std::string>("100"));
}

TEST_F(GameDataTest, APurchaseTextThatIsNoPositiveAmountCreditsNothing)
{
    gameData* d = gameData::getData();
    auto announced = eng::makeRef<PostRecorder>(notifications(), "inapprecieved");
    // Several entries start with digits, so a parser that stops at the first odd character would
    // credit 12 for "12abc" or 2 for "2.5". "+7" is refused although its value is positive: only
    // plain digits count. std::nullopt stands for a post without any object.
    const std::vector<eng::NotificationCenter::Object> bad = {
        std::nullopt,       std::string(""),    std::string("abc"),
        std::string("0"),   std::string("-40"), std::string("12abc"),
        std::string("2.5"), std::string("+7"),  std::string("0x10")};
    for (const auto& object : bad)
        notifications().postNotification("assigninapp", object);
    EXPECT_EQ(d->coins, 50);
    // Neither loading the default balance nor a refused purchase writes the key.
    EXPECT_FALSE(store().hasKey("coins"));
    EXPECT_TRUE(announced->posts.empty());
}

TEST_F(GameDataTest, AHugePurchaseStopsAtTheLargestBalanceInsteadOfWrapping)
{
    gameData* d = gameData::getData();
    d->coins = INT_MAX - 10;
    // The amount has twenty digits and exceeds even a 64-bit integer, so reading the text must
    // stop at a limit as well as the addition, which has room for only 10 more coins.
    notifications().postNotification("assigninapp", std::string("99999999999999999999"));
    EXPECT_EQ(d->coins, INT_MAX);
    EXPECT_EQ(store().getIntegerForKey("coins"), INT_MAX);
}

TEST_F(GameDataTest, AReferralKeyReplyStoresTheSchemeAndDefaultsThePerReferralAmountToOne)
{
    gameData* d = gameData::getData();
    // The reply carries no bonus, so the 4 found in the store below can only come from the record:
    // the handler writes out the bonus it already holds.
    d->referralBonus = 4;
    reply("referralKey", R"({"status":"success","key":"K-77","uid":"u-5","type":2})");
    EXPECT_EQ(d->referralKey, "K-77");
    EXPECT_EQ(d->referralUid, "u-5");
    EXPECT_EQ(d->bonusType, 2);
    EXPECT_EQ(d->perReferralBonus, 1) << "missing \"perreferral\" reads 1, not the load default 5";
    auto& s = store();
    EXPECT_EQ(s.getStringForKey("referralkey"), "K-77");
    EXPECT_EQ(s.getStringForKey("referraluid"), "u-5");
    EXPECT_EQ(s.getIntegerForKey("bonustype"), 2);
    EXPECT_EQ(s.getIntegerForKey("referralbonus"), 4);
    EXPECT_EQ(s.getIntegerForKey("perReferralBonus"), 1);
}

TEST_F(GameDataTest, AReferralBonusOfZeroStoresTheSchemeButNoBonusAndNoAnnouncement)
{
    gameData* d = gameData::getData();
    auto available = eng::makeRef<PostRecorder>(notifications(), "referralAvailable");
    // Type 0 is a valid scheme and differs from the default 1, so it must not be treated as
    // missing. The bonus of 0 skips only the bonus key and the announcement; the rest of the reply
    // is still taken over.
    reply("referralbonus", R"({"status":"success","bonus":0,"count":3,"perreferral":7,"type":0})");
    EXPECT_EQ(d->bonusType, 0);
    EXPECT_EQ(d->perReferralBonus, 7);
    EXPECT_EQ(d->referralCount, 3);
    EXPECT_EQ(store().getIntegerForKey("bonustype", 1), 0);
    EXPECT_EQ(store().getIntegerForKey("perReferralBonus"), 7);
    EXPECT_FALSE(store().hasKey("referralbonus"));
    EXPECT_TRUE(available->posts.empty());
}

TEST_F(GameDataTest, AWaitingReferralBonusIsStoredAndAnnounced)
{
    gameData* d = gameData::getData();
    auto available = eng::makeRef<PostRecorder>(notifications(), "referralAvailable");
    // Neither "perreferral" nor "type" is given, so both read 1; for the per-referral amount that
    // replaces the 5 set at load.
    reply("referralbonus", R"({"status":"success","bonus":15,"count":3})");
    EXPECT_EQ(d->referralBonus, 15);
    EXPECT_EQ(d->perReferralBonus, 1);
    EXPECT_EQ(d->bonusType, 1);
    EXPECT_EQ(store().getIntegerForKey("referralbonus"), 15);
    ASSERT_EQ(available->posts.size(), 1u);
    EXPECT_EQ(available->posts[0], std::optional<std::string>(""));
}

TEST_F(GameDataTest, RepliesThatFailedBelongToOthersOrDoNotParseChangeNothing)
{
    gameData* d = gameData::getData();
    reply("referralKey", R"({"status":"failed","key":"K"})");
    reply("referralKey", R"({"key":"K"})");
    reply("referralKey", "not json");
    // This reply and the next are successful and carry a key, so only their command keeps the
    // record from taking them.
    reply("appsettings", R"({"status":"success","key":"K"})");
    reply("devkey", R"({"status":"success","key":"K","bonus":5})");
    // Posted directly, since reply() builds a whole envelope: first one cut off in the middle,
    // then a post with no object.
    notifications().postNotification("httpresponse", std::string("{\"command\":"));
    notifications().postNotification("httpresponse");
    EXPECT_TRUE(d->referralKey.empty());
    // A reply handled by mistake would have set this to 1, as the missing "perreferral" reads 1;
    // the load default 5 shows that none was.
    EXPECT_EQ(d->perReferralBonus, 5);
    EXPECT_FALSE(store().hasKey("referralkey"));
    EXPECT_FALSE(store().hasKey("bonustype"));
}

TEST_F(GameDataTest, ReplyMembersOfTheWrongTypeReadAsMissing)
{
    gameData* d = gameData::getData();
    // The status is right, so the reply is handled and each member is judged alone. The text "3"
    // is not converted and 2.5 is not cut to 2; both fall back to 1.
    reply("referralKey",
          R"({"status":"success","key":17,"uid":null,"type":"3","perreferral":2.5})");
    EXPECT_EQ(d->referralKey, "");
    EXPECT_EQ(d->referralUid, "");
    EXPECT_EQ(d->bonusType, 1);
    EXPECT_EQ(d->perReferralBonus, 1);
}

// Nesting far beyond any reply is refused whole, without exhausting the
// stack; a reply nested as deep as the limit is read.
TEST_F(GameDataTest, ADeeplyNestedReplyIsRefusedWithoutExhaustingTheStack)
{
    gameData* d = gameData::getData();
    const auto body = [](size_t depth) {
        return R"({"status":"success","key":"K-deep","junk":)" + std::string(depth, '[') +
               std::string(depth, ']') + "}";
    };
    // The key stands before the nested part, so a parser that stored members as it went would
    // already have taken it; nothing may be used until the whole body is accepted.
    reply("referralKey", body(200000));
    EXPECT_EQ(d->referralKey, "");
    // The enclosing object is a level itself: one object plus kMaxJsonDepth - 1 arrays reaches the
    // limit exactly.
    reply("referralKey", body(kMaxJsonDepth - 1));
    EXPECT_EQ(d->referralKey, "K-deep");
}

TEST_F(GameDataTest, ReferralRequestsGoToTheServerWithTheirBodies)
{
    gameData* d = gameData::getData();
    d->getReferralKey("orblix");
    d->getReferralBonus("orblix", "uid-3");
    const auto sent = callsTo("ExecuteRequest");
    ASSERT_EQ(sent.size(), 2u);
    // The host receives path, body, command.
    EXPECT_EQ(sent[0].args, (std::vector<std::string>{"/users.svc/Rest/key", R"({"game":"orblix"})",
                                                      "referralKey"}));
    // The uid travels under the name "key". The last argument is the command under which the reply
    // handler expects the answer.
    EXPECT_EQ(sent[1].args,
              (std::vector<std::string>{"/users.svc/Rest/bonus",
                                        R"({"game":"orblix","key":"uid-3"})", "referralbonus"}));
}

TEST_F(GameDataTest, SoundOffIsStoredAndSilencesEverything)
{
    gameData* d = gameData::getData();
    d->setSound(false);
    EXPECT_FALSE(d->sound);
    EXPECT_FALSE(gameSound::bSound);
    EXPECT_FALSE(store().getBoolForKey("sound", true));
    EXPECT_EQ(audio("end").size(), 1u) << "the audio service is shut down";
    // Dropped so that the checks below see only events caused by the two play calls. The music and
    // effect switches are still on, so the silence comes from bSound alone.
    eng::Audio::getInstance()->clearEvents();
    gameSound::playEffect("positive");
    gameSound::playMusic(1);
    EXPECT_TRUE(audio("playEffect").empty());
    EXPECT_TRUE(audio("playMusic").empty());
}

TEST_F(GameDataTest, SoundOnRestartsTheMenuMusicOnlyWhenMusicIsOn)
{
    for (bool musicOn : {true, false}) {
        SCOPED_TRACE(musicOn ? "music on" : "music off");
        gameData* d = gameData::getData();
        d->music = musicOn;
        // gameSound keeps its own copy of the switch, and assigning the record's field does not
        // change it, so both are set. The second pass gets the same record and must override what
        // the first one left.
        gameSound::bMusic = musicOn;
        d->setSound(false);
        eng::Audio::getInstance()->clearEvents();
        d->setSound(true);
        EXPECT_TRUE(store().getBoolForKey("sound", false));
        EXPECT_TRUE(gameSound::bSound);
        // Preloading happens in both passes; the music switch decides only whether playing starts.
        EXPECT_EQ(audio("preloadMusic").size(), 1u);
        const auto music = audio("playMusic");
        if (musicOn) {
            ASSERT_EQ(music.size(), 1u);
            EXPECT_EQ(music[0].file, "sfx/bggame.mp3");
            EXPECT_TRUE(music[0].loop);
        } else {
            EXPECT_TRUE(music.empty());
        }
    }
}

TEST_F(GameDataTest, SoundOnKeepsThePlayersVolumes)
{
    gameData* d = gameData::getData();
    // Assigned straight to the fields, so the audio service can learn these volumes only through
    // setSound(), which has to apply them again after the service was shut down.
    d->musicVol = 0.2f;
    d->effectVol = 0.9f;
    d->setSound(false);
    d->setSound(true);
    auto* audio = eng::Audio::getInstance();
    EXPECT_FLOAT_EQ(audio->getBackgroundMusicVolume(), 0.2f);
    EXPECT_FLOAT_EQ(audio->getEffectsVolume(), 0.9f);
}

} // namespace
