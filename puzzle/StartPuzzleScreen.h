// Starting the puzzle screen on one level without the menus before it, as
// the simulator, the tests and the benchmarks do: the record's current
// level is set, the screen built (on `board` instead of the level's own
// when given), put alone into a scene and run. The screen comes on top at
// the next frame.
#pragma once

#include "engine/Ref.h"
#include "puzzle/BoardLayout.h"

#include <optional>

class Orblixgamescene;
namespace eng {
class Director;
}

// Null when the level start fails.
eng::RefPtr<Orblixgamescene> startPuzzleScreen(eng::Director& director, int level,
                                               const std::optional<BoardLayout>& board = {});
