// The small rule tables the level records point into. The level table
// itself is in LevelTable.cpp.
#include "puzzle/Gamelogic.h"

const int Gamelogic::perlcollection[4] = {3, 4, 5, 6};

const int Gamelogic::BringdownRules[4][2] = {{1, 1}, {2, 2}, {3, 3}, {4, 4}};

const int Gamelogic::collectRules[8][5] = {
    {0, 0, 12, 12, 12}, {20, 20, 20, 0, 0}, {0, 0, 15, 15, 15}, {0, 0, 25, 25, 25},
    {0, 0, 30, 30, 30}, {0, 0, 35, 35, 35}, {0, 0, 40, 40, 40}, {0, 0, 45, 45, 45},
};

const int Gamelogic::noBackRules[8][6] = {
    {0, 1, 0, 0, 1, 0}, {0, 1, 0, 1, 1, 0}, {0, 1, 1, 0, 0, 0}, {0, 1, 0, 0, 1, 0},
    {1, 0, 0, 0, 1, 1}, {1, 1, 1, 1, 1, 1}, {1, 0, 0, 0, 0, 1}, {1, 1, 0, 0, 1, 1},
};

const int Gamelogic::frozenRules[8][6] = {
    {1, 1, 1, 1, 1, 1}, {2, 2, 2, 2, 2, 2}, {1, 2, 2, 2, 1, 2}, {1, 1, 0, 0, 1, 1},
    {0, 0, 1, 1, 0, 0}, {1, 1, 0, 0, 1, 1}, {1, 0, 0, 0, 1, 1}, {0, 1, 2, 0, 1, 0},
};

namespace {
struct Trial {
    int level = -1;
    const int* words = nullptr;
};
thread_local Trial trial;
} // namespace

const int* Gamelogic::record(int level)
{
    return level == trial.level ? trial.words : Rules[level];
}

Gamelogic::TrialRecord::TrialRecord(int level, const int* words)
{
    trial = {level, words};
}

Gamelogic::TrialRecord::~TrialRecord()
{
    trial = {};
}

bool Gamelogic::isMoveLimited(int gameType)
{
    return gameType == MOVES || gameType == COLLECT1 || gameType == Pearl1 || gameType == bDown1;
}

bool Gamelogic::isLimitUsedUp(int gameType, int movesLeft, int timeLeft)
{
    // Below zero never happens in play; treating it as used up keeps a
    // corrupted count from leaving a level that can never end.
    return isMoveLimited(gameType) ? movesLeft <= 0 : timeLeft <= 0;
}

std::vector<std::string> Gamelogic::defaultLineImages()
{
    return {"ball11.png", "ball12.png", "ball21.png", "ball22.png", "ball31.png",
            "ball32.png", "ball41.png", "ball42.png", "ball51.png", "ball52.png"};
}

std::vector<std::string> Gamelogic::defaultBombImages()
{
    return {"ball111.png", "ball222.png", "ball333.png", "ball444.png", "ball555.png"};
}
