// The run state's statics, one copy per thread, and the world's run state
// object that swaps them in and out (see RunState.h).
#include "app/RunState.h"

#include "app/AppDelegate.h"
#include "app/SplashScene.h"
#include "app/gameData.h"
#include "app/gameSound.h"
#include "engine/RunState.h"
#include "online/LeaderboardScene.h"
#include "online/SupportScene.h"
#include "promo/CrossAds.h"
#include "promo/GamesLayer.h"
#include "puzzle/Orblixgamescene.h"
#include "ui/OrblixMenu.h"
#include "ui/Orblixlevel.h"

#include <utility>

// These start values hold for a thread until its first world swaps in a GameRunValues. They match
// the defaults there, so change both together, or the first run would start differently from later
// ones.
thread_local eng::RefPtr<gameData> gameData::mydata;
thread_local bool gameData::bAdSupported = true;
thread_local int gameData::inAppMarket = gameData::DownloadMarket;
thread_local bool gameSound::bMusic = true;
thread_local bool gameSound::bSound = true;
thread_local bool gameSound::bEffect = true;
thread_local eng::RefPtr<LeaderboardScene> SplashScene::leaderboard;
thread_local int LeaderboardScene::UIType = 0;
thread_local bool LeaderboardScene::bRichest = false;
thread_local int LeaderboardScene::conversionRate = 1000;
thread_local int OrblixMenu::Count = 1;
thread_local bool OrblixMenu::isFirst = true;
thread_local std::string OrblixMenu::strRank;
thread_local std::vector<std::string> OrblixMenu::ballList;
thread_local std::vector<eng::RefPtr<Ballinfo>> OrblixMenu::ballList1;
thread_local bool Orblixlevel::bFirst = true;
thread_local int SupportScene::ScreenView = 0;
thread_local bool GamesLayer::bExitAd = false;
thread_local int CrossAds::orientation = 0;
thread_local std::vector<std::string> Orblixgamescene::Balltype;
thread_local std::vector<std::string> Orblixgamescene::perlList;
thread_local std::vector<std::string> Orblixgamescene::specialballList2;
thread_local int Orblixgamescene::gameStatus = 0;
thread_local std::optional<BoardLayout> Orblixgamescene::nextBoard_;

// Takes inAppMarket from gameData::DownloadMarket when the object is made, in place of the literal
// 1 in the header.
GameRunValues::GameRunValues() : inAppMarket(gameData::DownloadMarket) {}
// The destructor and the moves are defined here because the header only forward-declares gameData,
// Ballinfo and LeaderboardScene, the types its RefPtr members point to.
GameRunValues::~GameRunValues() = default;
GameRunValues::GameRunValues(GameRunValues&&) noexcept = default;
GameRunValues& GameRunValues::operator=(GameRunValues&&) noexcept = default;

// An exchange, not a copy: a second call on the same object undoes the first if nothing changed in
// between. A static left out of this list would carry its value from one world into the next.
void GameRunValues::swapWithStatics()
{
    using std::swap;
    swap(data, gameData::mydata);
    swap(adSupported, gameData::bAdSupported);
    swap(inAppMarket, gameData::inAppMarket);
    swap(music, gameSound::bMusic);
    swap(sound, gameSound::bSound);
    swap(effect, gameSound::bEffect);
    swap(leaderboard, SplashScene::leaderboard);
    swap(uiType, LeaderboardScene::UIType);
    swap(richest, LeaderboardScene::bRichest);
    swap(conversionRate, LeaderboardScene::conversionRate);
    swap(menuCount, OrblixMenu::Count);
    swap(menuFirst, OrblixMenu::isFirst);
    swap(rank, OrblixMenu::strRank);
    swap(menuBallPictures, OrblixMenu::ballList);
    swap(menuBalls, OrblixMenu::ballList1);
    swap(levelSelectFirst, Orblixlevel::bFirst);
    swap(supportScreenView, SupportScene::ScreenView);
    swap(gamesExitMode, GamesLayer::bExitAd);
    swap(crossAdOrientation, CrossAds::orientation);
    swap(ballPictures, Orblixgamescene::Balltype);
    swap(pearlPictures, Orblixgamescene::perlList);
    swap(specialPictures, Orblixgamescene::specialballList2);
    swap(gameStatus, Orblixgamescene::gameStatus);
    swap(nextBoard, Orblixgamescene::nextBoard_);
}

namespace {

// Lets go of the thread's values: the record first, so that it leaves the
// notification centre, then the rest (held nodes among them).
void releaseStatics()
{
    // Must come before the swap: destroyInstance() finds the record through gameData::mydata,
    // which is empty once the fresh values are in.
    gameData::destroyInstance();
    GameRunValues fresh;
    // The statics already hold their start values when fresh, now owning the old ones, is
    // destroyed at the end of this function.
    fresh.swapWithStatics();
}

class GameRunState : public eng::RunState {
public:
    // earlier_ is built with the start values, so one swap both sets the thread's values aside and
    // installs clean ones. If OrblixMenu::Count was 7, earlier_.menuCount becomes 7 and Count
    // becomes 1.
    GameRunState() { earlier_.swapWithStatics(); }
    ~GameRunState() override
    {
        // The order matters. Releasing first drops this world's values; swapping first would put
        // the earlier values back and then wipe them.
        releaseStatics();
        earlier_.swapWithStatics();
    }

private:
    GameRunValues earlier_; // the thread's values before this world
};

std::unique_ptr<eng::RunState> makeGameRunState()
{
    return std::make_unique<GameRunState>();
}

// Installed when the game is loaded: every world made after it has its run state.
const bool gInstalled = (eng::setRunStateMaker(&makeGameRunState), true);

} // namespace

// Gives the statics their start values without touching the values set aside in
// GameRunState::earlier_, which still come back when the world ends.
void resetRunState()
{
    (void)gInstalled;
    releaseStatics();
}
