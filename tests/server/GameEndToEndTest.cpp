// The game's own code against a real server: requests written by the
// game's senders, carried as the raw request text with the credential from
// the server settings, replies read by the game's receivers.
#include "app/AppDelegate.h"
#include "app/gameData.h"
#include "engine/KeyValueStore.h"
#include "online/LeaderboardScene.h"
#include "tests/support/ServerTransport.h"
#include "tests/support/WorldTest.h"

namespace {

class GameEndToEndTest : public WorldTest {
protected:
    testsupport::ServerProcess server;
};

TEST_F(GameEndToEndTest, TheGameRegistersItsReferralKeyAndDeviceAndReadsItsRank)
{
    ASSERT_TRUE(server.running()) << server.log();
    testsupport::ServerTransport transport(server);
    gameData* data = gameData::getData();

    data->getReferralKey("orblix");
    EXPECT_EQ(transport.deliverReplies(), 1);
    EXPECT_EQ(data->referralKey.size(), 8u);
    EXPECT_EQ(data->referralUid.size(), 32u);
    EXPECT_EQ(data->perReferralBonus, 5);
    EXPECT_EQ(world().store().getStringForKey("referralkey", ""), data->referralKey);

    LeaderboardScene::UIType = 3;
    auto background = LeaderboardScene::create();
    ASSERT_TRUE(background);
    background->getUniqueKey();
    transport.deliverReplies();
    ASSERT_EQ(data->devid.size(), 32u) << server.log();

    // The new device's entry went up with it, so it has a rank: "rank/ranked".
    std::string rank;
    world().notifications().addObserver(
        background.get(),
        [&](const eng::NotificationCenter::Object& o) { rank = o ? *o : "(none)"; }, "rankupdate");
    background->getMyLeaderboardRank();
    transport.deliverReplies();
    EXPECT_EQ(rank, "1/1");
    world().notifications().removeObserver(background.get(), "rankupdate");
    // A new device id and a rank each upload the score.
    EXPECT_EQ(transport.sent(),
              (std::vector<std::string>{"referralKey", "devkey", "backup", "myrank", "backup"}));
    EXPECT_FALSE(background->isObservingReplies()) << "nothing it sent is outstanding";
}

TEST_F(GameEndToEndTest, AWrongCredentialInTheSettingsGetsAFailureTheGameIgnores)
{
    testsupport::ServerTransport transport(server);
    ::setenv("ORBLIX_SERVER_CREDENTIAL", "AAAAAAAAAAAAAAAA", 1);
    gameData* data = gameData::getData();
    data->getReferralKey("orblix");
    transport.deliverReplies();
    EXPECT_EQ(data->referralKey, "");
}

} // namespace
