// The rules every level is built from: the game types, the level table and
// the small rule tables its records point into, all compiled in and constant.
// A Gamelogic object also carries the special-bubble picture lists of one
// puzzle screen.
#pragma once

#include "engine/Ref.h"

#include <string>
#include <vector>

class Gamelogic : public eng::Ref {
public:
    // Game types (word 0 of a level record). There is no type 5.
    static constexpr int MOVES = 1;    // score within a number of moves
    static constexpr int TIME = 2;     // score within a number of seconds
    static constexpr int COLLECT1 = 3; // score and collect colours, moves
    static constexpr int COLLECT2 = 4; // score and collect colours, seconds
    static constexpr int Pearl1 = 6;   // score and collect pearls, moves
    static constexpr int Pearl2 = 7;   // score and collect pearls, seconds
    static constexpr int bDown1 = 8;   // score and bring pieces down, moves
    static constexpr int bDown2 = 9;   // score and bring pieces down, seconds

    static constexpr int kLevelCount = 291;
    static constexpr int kRecordWords = 28;

    // Words of a level record:
    //   0       game type
    //   1       copied by the puzzle screen, never used (0)
    //   2       not read (100 to 2200)
    //   3       rule row: of collectRules (types 1 to 4), start in
    //           perlcollection (6, 7), of BringdownRules (8, 9)
    //   4, 5    hole pair 0: pattern, row; word 5 is also the limit
    //   6 to 9  hole pairs 1 and 2: pattern (row of noBackRules, -1 none), board row
    //   10 to 15 ice pairs 0 to 2: pattern (row of frozenRules, -1 none), board row
    //   16 to 27 not read (-1 or 0)
    // A pair applies to the board row its row word names when its pattern is set.
    //
    // The level table: one record of 28 words per level index (0 to 290).
    static const int Rules[kLevelCount][kRecordWords];

    // Pearls to collect on pearl levels, indexed by word 3.
    static const int perlcollection[4];
    // Pieces of each of the two kinds to bring down, row = word 3.
    static const int BringdownRules[4][2];
    // Bubbles of each colour (0 to 4) to collect, row = word 3; 0 = none.
    static const int collectRules[8][5];
    // Hole patterns, one column per board column: 1 makes the cell a hole.
    static const int noBackRules[8][6];
    // Ice patterns: ice layers (0 to 2) on the cell of that column.
    static const int frozenRules[8][6];

    // The record the game plays for `level` (a valid index): the table's,
    // unless a trial record stands for it on this thread.
    static const int* record(int level);
    // While it lives, the game on this thread plays `words` (28 of them,
    // not copied) as the record of `level`: the level tuner tries records
    // this way, each game thread its own. One trial at a time per thread.
    class TrialRecord {
    public:
        TrialRecord(int level, const int* words);
        ~TrialRecord();
        TrialRecord(const TrialRecord&) = delete;
        TrialRecord& operator=(const TrialRecord&) = delete;
    };

    static bool isValidLevel(int level) { return level >= 0 && level < kLevelCount; }
    // Types 1, 3, 6 and 8 count moves; 2, 4, 7 and 9 count seconds.
    static bool isMoveLimited(int gameType);
    static bool isSecondLimited(int gameType) { return !isMoveLimited(gameType); }
    // Types 1 and 2 ask for the score alone; the others also have targets.
    static bool isScoreOnly(int gameType) { return gameType == MOVES || gameType == TIME; }
    static bool isPearlType(int gameType) { return gameType == Pearl1 || gameType == Pearl2; }
    static bool isBringDownType(int gameType) { return gameType == bDown1 || gameType == bDown2; }
    // The limit of a level is used up: moves left on move-limited types,
    // seconds left on the others. The puzzle screen's isGameOver() is this
    // over the game-state record's movesLeft and timeLeft.
    static bool isLimitUsedUp(int gameType, int movesLeft, int timeLeft);

    // Special-bubble pictures of one puzzle screen, filled by the screen:
    // entry 2 x colour is the column clearer, 2 x colour + 1 the row clearer.
    std::vector<std::string> lineImages;
    // Entry colour is the colour bomb of that colour.
    std::vector<std::string> bombImages;

    // The lists as the puzzle screen fills them.
    static std::vector<std::string> defaultLineImages();
    static std::vector<std::string> defaultBombImages();
};
