// The run state: every world starts from fresh class-wide values, lets go
// of its own when it ends, and puts back the values the thread had before
// it; each thread has its own.
#include "app/RunState.h"
#include "app/SplashScene.h"
#include "app/gameData.h"
#include "app/gameSound.h"
#include "engine/World.h"
#include "online/LeaderboardScene.h"
#include "puzzle/LevelTarget.h"
#include "puzzle/Orblixgamescene.h"
#include "ui/OrblixMenu.h"
#include "ui/Orblixlevel.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace {

// Changes every kind of value a run keeps.
void playARun(int level)
{
    // getData() creates the record in the current run, so a world must exist before this is
    // called.
    gameData::getData()->currentLevel = level;
    gameData::bAdSupported = false;
    gameSound::bMusic = false;
    LeaderboardScene::UIType = 2;
    OrblixMenu::Count = 5;
    OrblixMenu::strRank = "3/40";
    Orblixlevel::bFirst = false;
    Orblixgamescene::gameStatus = 1;
    // Called for its side effect of filling Balltype; the result is not needed.
    Orblixgamescene::getLevelTarget(level);
}

void expectFresh()
{
    // The pointer is read directly because getData() would create the record whose absence is
    // being checked.
    EXPECT_EQ(gameData::mydata, nullptr);
    EXPECT_TRUE(gameData::bAdSupported);
    EXPECT_TRUE(gameSound::bMusic);
    EXPECT_EQ(LeaderboardScene::UIType, 0);
    EXPECT_EQ(OrblixMenu::Count, 1);
    EXPECT_TRUE(OrblixMenu::strRank.empty());
    EXPECT_TRUE(Orblixlevel::bFirst);
    EXPECT_EQ(Orblixgamescene::gameStatus, 0);
    EXPECT_TRUE(Orblixgamescene::Balltype.empty());
    EXPECT_EQ(SplashScene::leaderboard, nullptr);
}

TEST(RunState, EveryWorldStartsCleanAndLetsGoOfItsRunWhenItEnds)
{
    // Declared outside the block so that it outlives the world, and weak so that it does not keep
    // the record alive itself.
    eng::WeakPtr<gameData> record;
    {
        eng::World world;
        expectFresh();
        playARun(20);
        record = eng::WeakPtr<gameData>(gameData::getData());
        ASSERT_FALSE(Orblixgamescene::Balltype.empty());
    }
    EXPECT_TRUE(record.expired()) << "the record goes with its world";
    eng::World next;
    expectFresh();
}

TEST(RunState, AWorldBuiltInsideAnotherLeavesTheOuterOnesValuesAsTheyWere)
{
    eng::World outer;
    playARun(20);
    gameData* outerRecord = gameData::getData();
    // A copy, since the inner world's run changes Balltype itself.
    const std::vector<std::string> outerPictures = Orblixgamescene::Balltype;
    {
        eng::World inner;
        expectFresh();
        // Level 145 in place of 20 makes a value leaking out of the inner world visible below.
        playARun(145);
    }
    // The same pointer shows that the outer record was set aside and put back, not built anew.
    EXPECT_EQ(gameData::getData(), outerRecord);
    EXPECT_EQ(gameData::getData()->currentLevel, 20);
    EXPECT_FALSE(gameSound::bMusic);
    EXPECT_EQ(OrblixMenu::Count, 5);
    EXPECT_EQ(Orblixgamescene::Balltype, outerPictures);
}

TEST(RunState, EachThreadHasItsOwnValues)
{
    eng::World world;
    playARun(20);
    bool freshThere = false;
    std::thread other([&] {
        eng::World own;
        // Read before playARun() changes the values, and checked on the main thread after the
        // join.
        freshThere = OrblixMenu::Count == 1 && gameSound::bMusic && !gameData::mydata;
        playARun(100);
    });
    other.join();
    EXPECT_TRUE(freshThere);
    // Shared values would show the other thread's 100 here.
    EXPECT_EQ(gameData::getData()->currentLevel, 20);
    EXPECT_EQ(OrblixMenu::Count, 5);
}

} // namespace
