// The level tuner: proposes records for the free levels of the table (all
// but the rows the game is known by) so that the `regular` player model
// follows the curve of LevelCurve.h while `casual` and `expert` keep their
// floors, then measures the whole table with every model.
//
// A level keeps its type (so the table keeps its number of levels of each
// type) and its holes; the tuner moves its limit, the size of its collect
// or bring-down targets (word 3) and may take ice away. The search, level
// by level, on seeds of its own (10001 on):
//   1. the limit: a ladder from half to about twice the level's limit,
//      `regular`, `searchSeeds` seeds each;
//   2. limits 6 % either side of the best; where no limit comes within the
//      band, every other target size, with and without ice, and less ice,
//      each with the best limit of step 1, a fifth less and a quarter more;
//   3. the best five of steps 1 and 2 (and the level as it was) with
//      `regular` on ten times the seeds and `casual` and `expert` on four
//      times; the record chosen misses the aim and the floors
//      least, a level left as it was when that is as good; where that
//      leaves `casual` under its floor, every other target size and less
//      ice at the chosen limit and a quarter more, chosen the same way.
// Then every level is measured with every model on seeds 1 to
// `finalSeeds` (the figures of the report and the curve check).
#pragma once

#include "tools/sim/LevelCurve.h"
#include "tools/sim/TuneCache.h"

#include <string>
#include <vector>

namespace sim {

struct TuneOptions {
    int searchSeeds = 40;
    int finalSeeds = 200;
    int jobs = 1;
    int first = 0, last = 290; // the levels the search may change
};

struct ModelFigures {
    double winRate = 0, threeStarShare = 0;
    int wins30 = 0; // wins of seeds 1 to 30 (the curve check's sample)
};

struct TunedLevel {
    int level = 0;
    Record before{}, after{};
    bool fixed = false; // a row the game is known by: never changed
    CurveTarget target;
    ModelFigures casual, regular, expert;
};

// The rows of the table the game is known by, which the tuner never changes.
bool isKnownRow(int level);

// The records the tuner may try for a level's record (the record itself first).
std::vector<Record> limitLadder(const Record& r);
std::vector<Record> variants(const Record& r);

// Runs the whole tuning; false with the reason in `error`.
bool tuneTable(const TuneOptions& options, TuneCache& cache, std::vector<TunedLevel>& out,
               std::string& error);

} // namespace sim
