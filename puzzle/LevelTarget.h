// A level's goal, as the level record makes it: the score to reach, the
// limit and its kind, the ice to clear and the list of collect targets.
#pragma once

#include "engine/Label.h"
#include "engine/Ref.h"
#include "engine/Sprite.h"

#include <string>
#include <vector>

// One collect target: bubbles of a colour, pearls or bring-down pieces.
class BallTarget : public eng::Ref {
public:
    static eng::RefPtr<BallTarget> create(int needed, int type);

    // Colour codes counted by the special targets.
    static constexpr int kPearlType = 15;
    static constexpr int kPieceType = 20; // + piece number (0 or 1)

    int needed = 0;                     // how many to collect
    int collected = 0;                  // collected so far
    int type = 0;                       // colour code counted: 0 to 4, 15 pearls, 20 + k piece k
    int spawned = 0;                    // bring-down pieces of this kind put on the board so far
    eng::RefPtr<eng::Label> label;      // "%d/%d" (collected, needed) in the target bar
    eng::RefPtr<eng::Sprite> checkMark; // "check.png" once complete; none before
    eng::RefPtr<eng::Sprite> icon;      // the target's icon in the target bar

    bool isComplete() const { return collected >= needed; }
};

class LevelTarget : public eng::Ref {
public:
    static eng::RefPtr<LevelTarget> create() { return eng::makeRef<LevelTarget>(); }

    // limitKind values.
    static constexpr int kMoves = 1;
    static constexpr int kSeconds = 2;

    int targetScore = 0; // score needed to win
    int limit = 0;       // moves or seconds, as set into the game-state record
    int limitKind = 0;   // kMoves or kSeconds
    int reserved1 = 0, reserved2 = 0, reserved3 = 0; // always 0
    int gameType = 0;
    std::string reservedText1, reservedText2, reservedText3; // always empty
    int iceCount = 0; // 6 per ice pair 1 and 2 that is set; shown before the level starts
    std::vector<eng::RefPtr<BallTarget>> targets;
};
