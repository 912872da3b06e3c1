// The game's own state of one run, owned by the world.
//
// A game keeps values that live from screen to screen (its records,
// switches, counters) in class statics. The engine knows nothing of what
// they are: the game installs a maker once, and every World makes one run
// state with it when it is built and destroys it when it ends (after its
// scenes, before its services), so every world starts clean and lets go of
// what its run held while the services it uses still exist.
#pragma once

#include <memory>

namespace eng {

class RunState {
public:
    virtual ~RunState() = default;
};

using RunStateMaker = std::unique_ptr<RunState> (*)();

// Installs the maker every later world uses (null: none).
void setRunStateMaker(RunStateMaker maker);
RunStateMaker runStateMaker();

} // namespace eng
