// orblix-sim session: the whole game from launch, played by a bot through
// real taps, as JSON lines of screens and games (see Session.h); with
// --players, many players at once on worker threads (SessionPlayers.h).
#include "tools/sim/Bot.h"
#include "tools/sim/Session.h"
#include "tools/sim/SessionPlayers.h"
#include "tools/sim/SimCommand.h"
#include "tools/sim/SimGameArgs.h"

#include <algorithm>
#include <cstdio>
#include <thread>

namespace {

// Turns the command line into a PlayersConfig and runs either one session or many.
// readPlayersFlags checks the flag names, lets readSessionFlags fill the part that describes a
// session, then adds the number of players and threads. runSessionCommand picks the runner by the
// player count and passes its status on, unless stdout could not be written. These limits are
// repeated as plain numbers in the error messages and the help, so both must change together.
constexpr int kMaxGames = 1'000'000;
// 30 * 86400 = 2592000 seconds, the figure the error message gives; it fits an int with room to
// spare.
constexpr int kMaxIdle = 30 * 24 * 3600; // a month away
constexpr int kMaxPlayers = 10'000;
constexpr int kMaxJobs = 1024;

// Stops at the first mistake and describes it in error; config may then be partly filled and
// should not be used. Optional flags that are absent leave the config's own defaults, except for
// the bot, which is set to greedy here.
bool readSessionFlags(const std::vector<std::string>& args, sim::SessionConfig& config,
                      std::string& error)
{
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
    // Checked against the list of bots now, so a misspelt name ends as a command-line error before
    // a session starts.
    if (std::find(names.begin(), names.end(), config.bot) == names.end()) {
        error = "unknown bot '" + config.bot + "' (hint, random or greedy)";
        return false;
    }
    if (!sim::readPlayerFlag(args, config.playerModel, error)) return false;
    // config.bot can't answer this, since it already holds "greedy" when no bot was named. The
    // flag itself is asked again, so --player alone passes and --player with --bot doesn't.
    if (!config.playerModel.empty() && !sim::valueOf(args, "--bot").empty()) {
        error = "--bot and --player name two players; give one";
        return false;
    }
    const std::string idle = sim::valueOf(args, "--idle-after-loss");
    if (!idle.empty() && !sim::parseInt(idle, 0, kMaxIdle, config.idleAfterLoss)) {
        error = "--idle-after-loss takes whole seconds, 0 to 2592000";
        return false;
    }
    return true;
}

// The names are checked against one list for both readers. A flag added to readSessionFlags must
// be added to this list too, or it is refused before it is read.
bool readPlayersFlags(const std::vector<std::string>& args, sim::PlayersConfig& config,
                      std::string& error)
{
    if (!sim::checkFlags(args,
                         {"--data-dir", "--games", "--seed", "--bot", "--player",
                          "--idle-after-loss", "--players", "--jobs"},
                         error))
        return false;
    if (!readSessionFlags(args, config.session, error)) return false;
    const std::string players = sim::valueOf(args, "--players");
    if (!players.empty() && !sim::parseInt(players, 1, kMaxPlayers, config.players)) {
        error = "--players takes a number of players, 1 to 10000";
        return false;
    }
    // The default is set first and replaced only by a --jobs that parses; the maximum covers a
    // core count reported as 0.
    config.jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    const std::string jobs = sim::valueOf(args, "--jobs");
    if (!jobs.empty() && !sim::parseInt(jobs, 1, kMaxJobs, config.jobs)) {
        error = "--jobs takes a number of threads, 1 to 1024";
        return false;
    }
    // A thread beyond the number of players would have no work: 3 players with 8 jobs use 3
    // threads, and a single player uses 1.
    config.jobs = std::min(config.jobs, config.players);
    return true;
}

// Returns 2 for a mistake in the flags, 1 when the output is lost, and otherwise whatever the
// runner returned.
int runSessionCommand(const std::vector<std::string>& args)
{
    sim::PlayersConfig config;
    std::string error;
    if (!readPlayersFlags(args, config, error)) {
        std::fprintf(stderr, "orblix-sim session: %s\n", error.c_str());
        return 2;
    }
    // One player keeps the data folder itself and prints its lines as they come.
    const int status = config.players == 1 ? sim::runSession(config.session, stdout, stderr)
                                           : sim::runPlayers(config, stdout, stderr);
    // The flush catches what was still buffered and ferror catches writes that failed earlier.
    // Lost output overrides the runner's status, because a reader of the lines could not tell that
    // some are missing.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "orblix-sim session: the output could not be written\n");
        return 1;
    }
    return status;
}

// Registers the command during static initialisation. The defaults named in the help come partly
// from this code and partly from the config types, so a change in either belongs here as well.
sim::SimCommandRegistrar registrar(
    "session",
    {"the whole game from launch, played by a bot through real taps; JSON lines of screens "
     "and games",
     "--data-dir DIR --games N [--seed S] [--bot hint|random|greedy] [--idle-after-loss SECONDS]\n"
     "             [--player casual|regular|expert] [--players P] [--jobs J]\n"
     "             DIR: the game's store, used and kept; N: level attempts (1 to 1000000);\n"
     "             S: seed (default 1); bot: default greedy; SECONDS: after each loss the\n"
     "             player closes the game and starts it again that much later (default 0).\n"
     "             player: a model of a person's play instead of the bot; a wait for the\n"
     "             life bonus is printed as {\"event\":\"wait\",\"for\":\"life\",\"seconds\"}.\n"
     "             P: players (default 1); with more than one, player k keeps its store in\n"
     "             DIR/player-k, plays with seed S+k-1, and every line starts with \"player\":k;\n"
     "             the lines come in player order. J: worker threads (default: one per core).\n"
     "             Prints {\"event\":\"screen\",\"name\"} at every change of screen or dialog and\n"
     "             "
     "{\"event\":\"game\",\"level\",\"won\",\"lives\",\"coins\",\"unlocked\",\"clock\"}\n"
     "             after each attempt. Exit status 1 when the game stops answering, lives or\n"
     "             coins go negative, the unlocked level goes back or a board rule breaks\n"
     "             (for any player: the others play on, and stderr names the player);\n"
     "             3 when all went well but a store was found damaged and was salvaged\n"
     "             (stderr says what was recovered and where the old file lies).",
     runSessionCommand});

} // namespace
