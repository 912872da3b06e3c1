// orblix-sim tune: the level tuner (LevelTuner.h). Plays on every core with
// a progress line, keeps what it played in DIR/tune-state.jsonl so that a
// stopped run goes on where it was, and writes the level table's source,
// the report (DIR/tune.csv, DIR/curve.svg) and its summary (DIR/summary.txt,
// also printed).
#include "tools/sim/LevelTuner.h"
#include "tools/sim/SimCommand.h"
#include "tools/sim/SimGameArgs.h"
#include "tools/sim/TuneReport.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

// Runs the tune command in a fixed order: arguments are checked first, then the output directory
// and the state file are opened, then sim::tuneTable plays, and the table, report and summary are
// written last. Wrong arguments return 2 before anything on disk is touched; a failure while
// working returns 1. Progress and errors go to stderr, so stdout carries just the closing summary.
int runTune(const std::vector<std::string>& args)
{
    std::string error;
    if (!sim::checkFlags(args,
                         {"--out", "--table", "--jobs", "--search-seeds", "--seeds", "--levels"},
                         error, {"--fresh"})) {
        std::fprintf(stderr, "orblix-sim tune: %s\n", error.c_str());
        return 2;
    }
    sim::TuneOptions o;
    // hardware_concurrency may return 0 when the core count is unknown; the max keeps at least one
    // thread.
    o.jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    const std::string dir = sim::valueOf(args, "--out");
    if (dir.empty()) {
        std::fprintf(stderr,
                     "orblix-sim tune: --out DIR is needed (the report and the run's state)\n");
        return 2;
    }
    // One row per numeric flag: its inclusive range and the field of o that receives the number.
    struct Number {
        const char* flag;
        int lo, hi;
        int* value;
    };
    for (const Number& n :
         {Number{"--jobs", 1, 1024, &o.jobs}, Number{"--search-seeds", 4, 10000, &o.searchSeeds},
          Number{"--seeds", 30, 100000, &o.finalSeeds}}) {
        const std::string text = sim::valueOf(args, n.flag);
        // An empty text means the flag was not given, and the field keeps the default from
        // TuneOptions. With --seeds 20 the lower bound of 30 rejects the run.
        if (!text.empty() && !sim::parseInt(text, n.lo, n.hi, *n.value)) {
            std::fprintf(stderr, "orblix-sim tune: %s takes a whole number from %d to %d\n", n.flag,
                         n.lo, n.hi);
            return 2;
        }
    }
    const std::string levels = sim::valueOf(args, "--levels");
    if (!levels.empty() && !sim::parseLevelRange(levels, o.first, o.last)) {
        std::fprintf(stderr, "orblix-sim tune: --levels takes A-B, level indexes 0 to 290\n");
        return 2;
    }
    const std::filesystem::path out(dir);
    // The default lies inside DIR, so the game's own table is replaced only when --table names it.
    const std::string table = sim::valueOf(args, "--table", (out / "LevelTable.cpp").string());
    std::error_code ec;
    // With the error_code overload a failure is reported below instead of thrown; a directory that
    // already exists is no error.
    std::filesystem::create_directories(out, ec);
    if (ec) {
        std::fprintf(stderr, "orblix-sim tune: cannot make %s: %s\n", dir.c_str(),
                     ec.message().c_str());
        return 1;
    }
    const std::string state = (out / "tune-state.jsonl").string();
    // Must come before cache.open, which uses the same path. Removing a file that does not exist
    // is no error, so --fresh also works on a first run.
    if (sim::hasSwitch(args, "--fresh")) std::filesystem::remove(state, ec);

    sim::TuneCache cache;
    if (!cache.open(state, error)) {
        std::fprintf(stderr, "orblix-sim tune: %s\n", error.c_str());
        return 1;
    }
    std::fprintf(stderr,
                 "tune: levels %d-%d, %d seeds a candidate, %d a level for the report, %d "
                 "thread(s); state in %s\n",
                 o.first, o.last, o.searchSeeds, o.finalSeeds, o.jobs, state.c_str());
    // A steady clock, so a change of the system time during a long run cannot distort the seconds
    // printed at the end.
    const auto start = std::chrono::steady_clock::now();
    std::vector<sim::TunedLevel> tuned;
    if (!sim::tuneTable(o, cache, tuned, error)) {
        std::fprintf(stderr, "orblix-sim tune: %s\n", error.c_str());
        return 1;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    // This text goes to writeTableSource along with the records. The factor 10 and the first seeds
    // 10001 and 1 are written out here, not read from o, so they have to be kept in step with the
    // tuner by hand. With 40 search seeds the short list reads 400.
    const std::string howMade =
        "Search: " + std::to_string(o.searchSeeds) + " seeds a candidate record, " +
        std::to_string(10 * o.searchSeeds) +
        " for the short list (seeds 10001 on);\nreport: " + std::to_string(o.finalSeeds) +
        " seeds a level (seeds 1 on) for each of casual, regular and\nexpert, in docs/tuning/.";
    const std::string summary = sim::tuneSummary(tuned);
    const std::string csv = (out / "tune.csv").string(), svg = (out / "curve.svg").string();
    // The && chain stops at the first failure: if the table cannot be written, neither the CSV nor
    // the SVG is tried. The summary below is written either way.
    const bool written = sim::writeTableSource(table, tuned, howMade) &&
                         sim::writeTuneCsv(csv, tuned) &&
                         sim::writeTuneSvg(svg, tuned, o.finalSeeds);
    std::ofstream summaryFile(out / "summary.txt");
    summaryFile << summary;
    // Closed before fail() is asked, because buffered text may reach the disk only now and a full
    // disk would show up only here.
    summaryFile.close();
    if (!written || summaryFile.fail()) {
        std::fprintf(stderr, "orblix-sim tune: cannot write the table or the report\n");
        return 1;
    }
    std::printf("tune: %zu games played in %.0f s on %d thread(s)\n%s", cache.gamesPlayed(),
                seconds, o.jobs, summary.c_str());
    std::printf("  wrote %s, %s, %s and %s\n", table.c_str(), csv.c_str(), svg.c_str(),
                (out / "summary.txt").string().c_str());
    return 0;
}

// Constructed during static initialisation, which puts the command in place before main looks it
// up by name. Nothing else refers to this object, so the file has to be linked in directly; a
// linker may drop it from a static library. The defaults quoted in the usage are plain text and
// must follow TuneOptions.
sim::SimCommandRegistrar registrar(
    "tune", {"propose level records that follow the difficulty curve for the player models",
             "--out DIR [--table FILE] [--jobs P] [--search-seeds K] [--seeds N] [--levels A-B]\n"
             "             [--fresh]\n"
             "             Searches limits, target sizes and ice of the free levels (the rows the\n"
             "             game is known by stay) with K seeds a candidate (default 40), then\n"
             "             plays every level N times (default 200) with casual, regular and\n"
             "             expert. Writes the table's source to FILE (default DIR/LevelTable.cpp;\n"
             "             the game's is puzzle/LevelTable.cpp), DIR/tune.csv, DIR/curve.svg and\n"
             "             DIR/summary.txt. What was played is kept in DIR/tune-state.jsonl: a\n"
             "             stopped run started again goes on from there (--fresh starts afresh).\n"
             "             A-B: the levels the search may change (default 0-290). P: threads\n"
             "             (default: one per core).",
             runTune});

} // namespace
