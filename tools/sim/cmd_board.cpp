// orblix-sim board: the board of a level as the level start's board
// building left it (before any reshuffle or cascade), as JSON.
#include "tools/sim/SimCommand.h"
#include "tools/sim/SimGame.h"
#include "tools/sim/SimGameArgs.h"

#include "tools/sim/JsonGrid.h"

#include <cstdio>

namespace {

using Writer = sim::JsonWriter;

// Checks the flags, builds the one board and prints four grids of it as a single object. Nothing
// goes to stdout unless every flag was accepted.
int runBoard(const std::vector<std::string>& args)
{
    std::string error;
    int level = 0;
    // Stays 1 when no seed is given, since the parser below is called only for a value that is
    // there.
    uint64_t seed = 1;
    if (!sim::checkFlags(args, {"--level", "--seed"}, error)) {
        std::fprintf(stderr, "orblix-sim board: %s\n", error.c_str());
        return 2;
    }
    if (!sim::parseInt(sim::valueOf(args, "--level"), 0, sim::kLevelCount - 1, level)) {
        std::fprintf(stderr, "orblix-sim board: --level N is needed (a level index, 0 to 290)\n");
        return 2;
    }
    if (!sim::valueOf(args, "--seed").empty() &&
        !sim::parseSeed(sim::valueOf(args, "--seed"), seed)) {
        std::fprintf(stderr, "orblix-sim board: --seed takes a whole number, 0 or more\n");
        return 2;
    }
    const sim::BoardView b = sim::builtBoard(level, seed);
    rapidjson::StringBuffer out;
    // The writer appends to out by reference, so the buffer has to outlive it.
    Writer w(out);
    w.StartObject();
    // Each lambda answers for one cell by row and column, so writeGrid needs no knowledge of
    // BoardView.
    sim::writeGrid(w, "colours", [&](int r, int c) { return b.colour[r][c]; });
    sim::writeGrid(w, "kinds", [&](int r, int c) { return b.kind[r][c]; });
    // Turned into 1 or 0, which makes this grid numeric.
    sim::writeGrid(w, "holes", [&](int r, int c) { return b.hole[r][c] ? 1 : 0; });
    sim::writeGrid(w, "ice", [&](int r, int c) { return b.ice[r][c]; });
    w.EndObject();
    std::printf("%s\n", out.GetString());
    return 0;
}

sim::SimCommandRegistrar registrar(
    "board",
    {"print a level's board as its start builds it, before any reshuffle or cascade, as JSON",
     "--level N [--seed S]  (N: level index 0 to 290; S: seed, default 1)", runBoard});

} // namespace
