// The rules a settled board must keep, checked by the simulator after every
// settled turn. Each check that fails gives one line naming it.
//
//   ball in a hole         a hole's tile counts a ball, or its record has a colour
//   empty cell             a tile that is not a hole holds no ball
//   line left              a line of three the cascade check would clear is
//                          still there (only while the level is undecided)
//   busy not released      the turn's flags, bursts or falls are still set
//   bring-down overcount   a piece target counts more than was spawned or is needed
//   ice                    a negative count, a cell with more than two
//                          layers, or layers that do not add up to iceTotal
//   picture off its cell   a ball's picture does not stand on its cell
#pragma once

#include <string>
#include <vector>

class Orblixgamescene;

namespace sim {

struct InvariantScope {
    bool undecided = true; // the level is still being played
    bool released = true;  // the turn has ended (no reshuffle pending)
};

std::vector<std::string> checkInvariants(const Orblixgamescene& scene, InvariantScope scope);

} // namespace sim
