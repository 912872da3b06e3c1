// orblix-sim session: the whole game from launch, played by a bot through
// real taps, as JSON lines of screens and games (see Session.h).
#include "tools/sim/Bot.h"
#include "tools/sim/Session.h"
#include "tools/sim/SimCommand.h"
#include "tools/sim/SimGameArgs.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kMaxGames = 1'000'000;
constexpr int kMaxIdle = 30 * 24 * 3600; // a month away

bool readSessionFlags(const std::vector<std::string>& args, sim::SessionConfig& config,
                      std::string& error)
{
    if (!sim::checkFlags(args, {"--data-dir", "--games", "--seed", "--bot", "--idle-after-loss"},
                         error))
        return false;
    config.dataDir = sim::valueOf(args, "--data-dir");
    if (config.dataDir.empty()) {
        error = "--data-dir DIR is needed (the game's store, used and kept)";
        return false;
    }
    if (!sim::parseInt(sim::valueOf(args, "--games"), 1, kMaxGames, config.games)) {
        error = "--games takes a number of level attempts, 1 to 1000000";
        return false;
    }
    const std::string seed = sim::valueOf(args, "--seed");
    if (!seed.empty() && !sim::parseSeed(seed, config.seed)) {
        error = "--seed takes a whole number, 0 or more";
        return false;
    }
    config.bot = sim::valueOf(args, "--bot", "greedy");
    const auto& names = sim::botNames();
    if (std::find(names.begin(), names.end(), config.bot) == names.end()) {
        error = "unknown bot '" + config.bot + "' (hint, random or greedy)";
        return false;
    }
    const std::string idle = sim::valueOf(args, "--idle-after-loss");
    if (!idle.empty() && !sim::parseInt(idle, 0, kMaxIdle, config.idleAfterLoss)) {
        error = "--idle-after-loss takes whole seconds, 0 to 2592000";
        return false;
    }
    return true;
}

int runSessionCommand(const std::vector<std::string>& args)
{
    sim::SessionConfig config;
    std::string error;
    if (!readSessionFlags(args, config, error)) {
        std::fprintf(stderr, "orblix-sim session: %s\n", error.c_str());
        return 2;
    }
    const int status = sim::runSession(config, stdout, stderr);
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "orblix-sim session: the output could not be written\n");
        return 1;
    }
    return status;
}

sim::SimCommandRegistrar registrar(
    "session",
    {"the whole game from launch, played by a bot through real taps; JSON lines of screens "
     "and games",
     "--data-dir DIR --games N [--seed S] [--bot hint|random|greedy] [--idle-after-loss SECONDS]\n"
     "             DIR: the game's store, used and kept; N: level attempts (1 to 1000000);\n"
     "             S: seed (default 1); bot: default greedy; SECONDS: after each loss the\n"
     "             player closes the game and starts it again that much later (default 0).\n"
     "             Prints {\"event\":\"screen\",\"name\"} at every change of screen or dialog and\n"
     "             "
     "{\"event\":\"game\",\"level\",\"won\",\"lives\",\"coins\",\"unlocked\",\"clock\"}\n"
     "             after each attempt. Exit status 1 when the game stops answering, lives or\n"
     "             coins go negative, the unlocked level goes back or a board rule breaks.",
     runSessionCommand});

} // namespace
