// orblix-sim play: one level played to its end by a bot, as one JSON line.
// Violations of the board's rules go to stderr, one line each, and make the
// exit status 1.
#include "tools/sim/Bot.h"
#include "tools/sim/SimCommand.h"
#include "tools/sim/SimGame.h"
#include "tools/sim/SimGameArgs.h"
#include "tools/sim/Trace.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// Plays one configured game and reports it: the outcome goes to stdout as one JSON line,
// everything else to stderr. The flags fill a GameConfig, an optional trace writer is attached to
// it as a watcher, and sim::playGame runs the game. The trace is closed before the result is
// printed, so its failure is known by the time the exit status is chosen. The checks at the end
// are in order of rank, and the first that applies sets the status.
int runPlay(const std::vector<std::string>& args)
{
    sim::GameConfig config;
    std::string error;
    if (!sim::readGameFlags(args, config, error, {"--trace"})) {
        std::fprintf(stderr, "orblix-sim play: %s\n", error.c_str());
        return 2;
    }
    const std::string tracePath = sim::valueOf(args, "--trace");
    std::FILE* traceFile = nullptr;
    // Opened before the game starts, so a path that can't be written costs no play and counts as a
    // command-line mistake, status 2. From here on a null traceFile means no trace was asked for.
    if (!tracePath.empty()) {
        traceFile = std::fopen(tracePath.c_str(), "w");
        if (!traceFile) {
            std::fprintf(stderr, "orblix-sim play: cannot write the trace %s: %s\n",
                         tracePath.c_str(), std::strerror(errno));
            return 2;
        }
    }
    // The writer is built even without a file, but becomes the watcher only when there is one. The
    // config keeps a pointer to it, so it has to live until playGame returns.
    sim::TraceWriter trace(traceFile, config.level, config.seed);
    if (traceFile) config.watcher = &trace;
    const sim::GameResult result = sim::playGame(config);
    // The store failed before the game could finish, so there is no outcome to print. A problem
    // with a finished game is held back until its JSON line is out.
    if (!result.storeProblem.empty() && !result.finished) {
        std::fprintf(stderr, "orblix-sim play: %s\n", result.storeProblem.c_str());
        if (traceFile) std::fclose(traceFile);
        return 1;
    }
    int traceError = 0;
    // fclose writes out what is still buffered and can fail itself, for instance on a full disk,
    // so both its result and the writer's own state count.
    const bool traced = !traceFile || (std::fclose(traceFile) == 0 ? trace.ok() : false);
    // When the writer saw no error it was the close that failed, and errno holds the reason. It is
    // kept now because the output calls below may change errno.
    if (traceFile && !traced) traceError = trace.ok() ? errno : trace.error();
    std::printf("%s\n", sim::resultJson(config, result).c_str());
    // Flushed so that the outcome comes before the notes and violations when both streams go to
    // the same place.
    std::fflush(stdout);
    // Notes are only shown; they don't touch the exit status.
    for (const std::string& note : result.notes)
        std::fprintf(stderr, "orblix-sim play: level %d seed %llu: %s\n", config.level,
                     static_cast<unsigned long long>(config.seed), note.c_str());
    for (const std::string& v : result.violations)
        std::fprintf(stderr, "orblix-sim play: level %d seed %llu: violation at %s\n", config.level,
                     static_cast<unsigned long long>(config.seed), v.c_str());
    // Unsaved progress outranks a failed trace, then come broken rules, and a salvaged store is
    // last. A game with a violation on a salvaged store therefore returns 1, not
    // kStoreSalvagedStatus, and the salvage message is not printed.
    if (!result.storeProblem.empty()) {
        std::fprintf(stderr, "orblix-sim play: progress was not saved: %s\n",
                     result.storeProblem.c_str());
        return 1;
    }
    if (!traced) {
        std::fprintf(stderr, "orblix-sim play: the trace %s could not be written: %s\n",
                     tracePath.c_str(), std::strerror(traceError));
        return 1;
    }
    if (result.invariantViolations != 0) return 1;
    if (!result.storeDamage.empty()) {
        std::fprintf(stderr, "orblix-sim play: %s\n", result.storeDamage.c_str());
        return sim::kStoreSalvagedStatus;
    }
    return 0;
}

// Registered by its constructor during static initialisation. The help text names the ranges and
// exit statuses, so it has to change along with runPlay.
sim::SimCommandRegistrar registrar(
    "play", {"play a level to its end with a bot; one JSON line of the outcome",
             "--level N [--seed S] [--bot hint|random|greedy | --player casual|regular|expert]\n"
             "             [--data-dir DIR] [--pace SECONDS] [--draw] [--trace FILE]\n"
             "             N: level index 0 to 290; S: seed (default 1); bot: default hint;\n"
             "             player: a model of a person's play (thinking time, mistakes,\n"
             "             boosters), named in the line as \"player\" with its drops and shovels;\n"
             "             DIR: the game's store, used and kept (default: a fresh one in memory);\n"
             "             pace: game seconds per move on timed levels (default 2);\n"
             "             --draw: draw every frame into the null renderer, as the game does;\n"
             "             FILE: a trace, one JSON object a line: the start, every settled\n"
             "             turn with its board and the game's random draws, the end.\n"
             "             Exit status 1 when a rule of the board was broken (listed on stderr)\n"
             "             or the store in DIR cannot be used or saved (another game has it,\n"
             "             a full disk); 2 for a mistake on the command line; 3 when all went\n"
             "             well but the store in DIR was found damaged and was salvaged\n"
             "             (stderr says what was recovered and where the old file lies).",
             runPlay});

} // namespace
