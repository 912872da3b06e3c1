// Turning a level record into the level's goal.
#pragma once

#include "engine/Ref.h"
#include "puzzle/Gamelogic.h"
#include "puzzle/LevelTarget.h"

#include <span>
#include <string>
#include <vector>

// The picture lists that the goal of a level chooses: the five plain
// bubbles (oyster-shell bubbles on pearl levels), the two pearl pictures,
// and the five oysters (pearl levels only).
struct LevelPictureLists {
    std::vector<std::string> Balltype, perlList, specialballList2;
};

// The goal of level `level` (0 to 290). Refills `lists` for that level.
// The target score uses the record's limit (word 5), which the caller also
// sets as the game-state record's movesLeft and timeLeft. Nothing (and the
// lists untouched) for a level outside the table.
eng::RefPtr<LevelTarget> buildLevelTarget(int level, LevelPictureLists& lists);

// The same for any level record standing at index `level`.
eng::RefPtr<LevelTarget> buildLevelTarget(std::span<const int, Gamelogic::kRecordWords> record,
                                          int level, LevelPictureLists& lists);
