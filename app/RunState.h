// The game's class-wide state of one run, in one place.
//
// The game's classes keep what lives from screen to screen in statics, and
// those names stay the game's interface: the game-state record and its
// switches (gameData::mydata, bAdSupported, inAppMarket), the sound
// switches (gameSound), the background leaderboard (SplashScene) and the
// online screens' choice (LeaderboardScene::UIType and the rest), the
// menu's and level select's statics (OrblixMenu, Orblixlevel), the
// support screen's view, the more-games list's exit mode and the cross-ad screen's orientation, the puzzle
// screen's picture lists, gameStatus and next board (Orblixgamescene).
// They are defined together in RunState.cpp, one copy per thread. The host
// handler (javaInvoke) is per thread too, but it stands for the platform's
// host, which outlives a run: worlds keep it as they find it.
//
// The values belong to the thread's current world: a world, when it is
// built, puts the values the thread had aside and starts from the values
// below; when it ends, it lets go of its own (while its services still
// exist) and puts the earlier ones back. So every world starts clean,
// nothing of one run reaches the next, and threads that each run their own
// worlds play side by side.
//
// A new class-wide value is added to GameRunValues, with its start value,
// and to swapWithStatics().
#pragma once

#include "engine/Ref.h"
#include "puzzle/BoardLayout.h"

#include <optional>
#include <string>
#include <vector>

class gameData;
class Ballinfo;
class LeaderboardScene;

struct GameRunValues {
    // gameData
    eng::RefPtr<gameData> data;
    bool adSupported = true;
    int inAppMarket = 1; // gameData::DownloadMarket
    // gameSound
    bool music = true, sound = true, effect = true;
    // SplashScene, LeaderboardScene
    eng::RefPtr<LeaderboardScene> leaderboard;
    int uiType = 0;
    bool richest = false;
    int conversionRate = 1000;
    // OrblixMenu, Orblixlevel
    int menuCount = 1;
    bool menuFirst = true;
    std::string rank;
    std::vector<std::string> menuBallPictures;
    std::vector<eng::RefPtr<Ballinfo>> menuBalls;
    bool levelSelectFirst = true;
    // SupportScene
    int supportScreenView = 0;
    // GamesLayer, CrossAds
    bool gamesExitMode = false;
    int crossAdOrientation = 0;
    // Orblixgamescene
    std::vector<std::string> ballPictures, pearlPictures, specialPictures;
    int gameStatus = 0;
    std::optional<BoardLayout> nextBoard;

    GameRunValues();
    ~GameRunValues();
    GameRunValues(GameRunValues&&) noexcept;
    GameRunValues& operator=(GameRunValues&&) noexcept;

    // Exchanges these values with the thread's statics.
    void swapWithStatics();
};
