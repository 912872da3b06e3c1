// The support forum, feedback, and referral keys and bonuses.
#include "tests/server/ServerFixture.h"

#include <atomic>
#include <regex>
#include <thread>

namespace {

// The class adds nothing to its base; it gives these parameterized tests a suite name of their
// own, which the next line and each TEST_P refer to.
class ForumTest : public ServerTest {};
ORBLIX_ON_BOTH_DATABASES(ForumTest);

// Twelve posts are read in pages of ten: index 0 gives tips 12 down to 3, index 10 gives tips 2
// and 1, and index 12 is just past the end, which is a success with an empty list.
TEST_P(ForumTest, PagesAreNewestFirstUnderThePostersDisplayName)
{
    game().createAccount("Ann Poster", "ann", "", "secret");
    const std::string pid = game().login("ann", "secret").text("pid");
    for (int i = 1; i <= 12; ++i)
        ASSERT_TRUE(game().createMessage(kSupportGame, pid, 1, "tip " + std::to_string(i)).ok());
    // These two come after "tip 12", so if either the type or the game were ignored in the
    // listing, one of them would be at the top of the first page.
    ASSERT_TRUE(game().createMessage(kSupportGame, pid, 2, "private feedback").ok());
    ASSERT_TRUE(game().createMessage("654321", pid, 1, "another game").ok());

    const Answer first = game().getMessages(kSupportGame, 1, 0, 10);
    ASSERT_TRUE(first.ok()) << first.body;
    const auto page = first.items("itemlist");
    ASSERT_EQ(page.size(), 10u);
    EXPECT_EQ(itemText(page[0], "msg"), "tip 12");
    EXPECT_EQ(itemText(page[0], "name"), "Ann Poster");
    // Searching the raw text for a name directly followed by its value works because items()
    // writes each item again without spaces.
    EXPECT_NE(page[0].find("\"thid\":0"), std::string::npos) << page[0];
    EXPECT_TRUE(std::regex_search(page[0], std::regex("\"id\":[1-9]"))) << page[0];
    // The pid is the id that other requests use to act for the player, so a public listing must
    // not reveal it.
    EXPECT_EQ(page[0].find(pid), std::string::npos);
    EXPECT_EQ(itemText(page[9], "msg"), "tip 3");

    const auto rest = game().getMessages(kSupportGame, 1, 10, 10).items("itemlist");
    ASSERT_EQ(rest.size(), 2u);
    EXPECT_EQ(itemText(rest[1], "msg"), "tip 1");
    const Answer beyond = game().getMessages(kSupportGame, 1, 12, 10);
    EXPECT_TRUE(beyond.ok());
    EXPECT_TRUE(beyond.items("itemlist").empty());
    // Feedback goes to the support team and is not listed.
    EXPECT_FALSE(game().getMessages(kSupportGame, 2, 0, 10).ok());
}

TEST_P(ForumTest, PostingNeedsAnAccountAndAMessage)
{
    // Both refused posts are covered by one comparison: an id that has the right shape but belongs
    // to no account, and an empty one.
    const std::string before = fingerprint();
    const Answer anonymous =
        game().createMessage(kSupportGame, "ffffffffffffffffffffffffffffffff", 1, "hi");
    EXPECT_FALSE(anonymous.ok());
    EXPECT_NE(anonymous.text("error").find("Log in"), std::string::npos);
    EXPECT_FALSE(game().createMessage(kSupportGame, "", 1, "hi").ok());
    EXPECT_EQ(fingerprint(), before);
}

TEST_P(ForumTest, ReferralKeysAndABonusReportedOnce)
{
    const Answer mine = game().getReferralKey();
    ASSERT_TRUE(mine.ok()) << mine.body;
    EXPECT_EQ(mine.text("key").size(), 8u);
    EXPECT_TRUE(std::regex_match(mine.text("uid"), std::regex("[0-9a-f]{32}")));
    EXPECT_EQ(mine.integer("type"), 1);
    EXPECT_EQ(mine.integer("perreferral"), 5);

    const Answer none = game().getReferralBonus(mine.text("uid"));
    ASSERT_TRUE(none.ok());
    EXPECT_EQ(none.integer("bonus"), 0);
    EXPECT_EQ(none.integer("count"), 0);

    // An installation that came through the invitation names its key and
    // its registered device.
    const auto invite = [&](const std::string& did) {
        return game().send("referralKey", R"({"game":"orblix","ref":")" + mine.text("key") +
                                              R"(","did":")" + did + "\"}");
    };
    const Answer invited = invite(game().getDevKey().text("devid"));
    ASSERT_TRUE(invited.ok()) << invited.body;
    const Answer bonus = game().getReferralBonus(mine.text("uid"));
    EXPECT_EQ(bonus.integer("bonus"), 5);
    EXPECT_EQ(bonus.integer("count"), 1);
    EXPECT_EQ(bonus.integer("perreferral"), 5);
    EXPECT_EQ(bonus.integer("type"), 1);
    EXPECT_EQ(game().getReferralBonus(mine.text("uid")).integer("bonus"), 0);
    // Asked for at once by many, a bonus is still reported once.
    for (int i = 0; i < 3; ++i)
        invite(game().getDevKey().text("devid"));
    std::atomic<int> reported{0};
    std::vector<std::thread> askers;
    for (int i = 0; i < 8; ++i)
        askers.emplace_back(
            [&] { reported += game().getReferralBonus(mine.text("uid")).integer("bonus"); });
    for (auto& t : askers)
        t.join();
    EXPECT_EQ(reported.load(), 15);
    // The public key does not ask after the bonus: only the secret id does.
    EXPECT_FALSE(game().getReferralBonus(mine.text("key")).ok());
}

TEST_P(ForumTest, ReferralsCountOncePerDeviceAndPlayerNeverForOwnDevicesAndTenADay)
{
    // The inviter's installation names its device when it asks for a key.
    const auto inviter = game().playerWithCredits("ann", 0);
    const Answer mine =
        game().send("referralKey", R"({"game":"orblix","did":")" + inviter.did + "\"}");
    ASSERT_TRUE(mine.ok()) << mine.body;
    const auto invite = [&](const std::string& did) {
        return game().send("referralKey", R"({"game":"orblix","ref":")" + mine.text("key") +
                                              R"(","did":")" + did + "\"}");
    };
    const auto bonus = [&] { return game().getReferralBonus(mine.text("uid")).integer("bonus"); };

    // Its own key from its own device, or from another device of the same
    // player, or with no device or an unknown one: nothing.
    const std::string second = game().getDevKey().text("devid");
    game().backupdata(second, "ann", "", "", 0, backupPayload(0, 1));
    ASSERT_TRUE(game().activateBackup(second, inviter.pid).ok());
    for (const std::string& did :
         {inviter.did, second, std::string("ffffffffffffffffffffffffffffffff")})
        EXPECT_TRUE(invite(did).ok());
    EXPECT_TRUE(
        game().send("referralKey", R"({"game":"orblix","ref":")" + mine.text("key") + "\"}").ok());
    EXPECT_EQ(bonus(), 0);

    // One device counts once, however often it asks, and one player once
    // whichever of its devices asks.
    const auto bob = game().playerWithCredits("bob", 0);
    for (int i = 0; i < 3; ++i)
        invite(bob.did);
    const std::string bobsOther = game().getDevKey().text("devid");
    game().backupdata(bobsOther, "bob", "", "", 0, backupPayload(0, 1));
    ASSERT_TRUE(game().activateBackup(bobsOther, bob.pid).ok());
    invite(bobsOther);
    EXPECT_EQ(bonus(), 5);
    // Ten devices a day at most (one counted already).
    for (int i = 0; i < 12; ++i)
        invite(game().getDevKey().text("devid"));
    EXPECT_EQ(bonus(), 9 * 5);
    restartWith({"--time-offset", std::to_string(24 * 3600 + 1)});
    invite(game().getDevKey().text("devid"));
    EXPECT_EQ(bonus(), 5);
}

} // namespace
