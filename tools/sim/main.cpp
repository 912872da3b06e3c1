// orblix-sim: runs the real game headless from the command line.
#include "tools/sim/SimCommand.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace sim {

// The registry that main searches by command name. The map is a local static, built on the first
// call, so registrars in other source files can use it during static initialisation whatever order
// those files are initialised in.
std::map<std::string, SimCommand>& commands()
{
    static std::map<std::string, SimCommand> all;
    return all;
}

// Compares whole arguments, so "--jobs=4" does not count as "--jobs".
bool hasFlag(const std::vector<std::string>& args, const std::string& flag)
{
    for (const auto& a : args)
        if (a == flag) return true;
    return false;
}

std::string flagValue(const std::vector<std::string>& args, const std::string& flag,
                      const std::string& fallback)
{
    // The first occurrence wins. Writing i + 1 < size avoids the wrap-around of size() - 1 on an
    // empty list, and a flag that comes last, without a value, yields the fallback.
    for (size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == flag) return args[i + 1];
    return fallback;
}

} // namespace sim

// What was printed must have reached standard output whole: a full disk or
// a closed pipe is a failure, never a quiet success.
static int finish(int status)
{
    // Cleared so that the message below names the cause of this flush and not of some older error.
    errno = 0;
    const bool flushed = std::fflush(stdout) == 0;
    // ferror also catches a write that failed earlier, even when the last flush succeeds.
    if (!flushed || std::ferror(stdout)) {
        std::fprintf(stderr, "orblix-sim: cannot write standard output: %s\n",
                     !flushed && errno ? std::strerror(errno) : "a write failed");
        // A command's own failure code is kept; only a success turns into 1.
        return status == 0 ? 1 : status;
    }
    return status;
}

static void printHelp()
{
    std::printf("orblix-sim: the Orblix game, headless.\n\n"
                "Usage: orblix-sim COMMAND [flags]\n"
                "       orblix-sim --version\n\n"
                "Level numbers are level indexes, 0 to 290; the player sees index + 1.\n\n"
                "Commands:\n");
    for (const auto& [name, cmd] : sim::commands())
        std::printf("  %-10s %s\n             %s\n", name.c_str(), cmd.summary.c_str(),
                    cmd.usage.c_str());
}

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 1 && args[0] == "--version") {
        std::printf("orblix-sim %s\n", ORBLIX_VERSION);
        return finish(0);
    }
    if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        printHelp();
        // Help that was asked for is a success; a call without arguments prints the same text but
        // counts as wrong usage.
        return finish(args.empty() ? 2 : 0);
    }
    auto it = sim::commands().find(args[0]);
    if (it == sim::commands().end()) {
        std::fprintf(stderr, "orblix-sim: unknown command '%s' (try --help)\n", args[0].c_str());
        return 2;
    }
    // The command sees only its own flags. The iterator points into the registry, not into args,
    // so it stays valid.
    args.erase(args.begin());
    if (sim::hasFlag(args, "--help")) {
        std::printf("orblix-sim %s: %s\n  %s\n", it->first.c_str(), it->second.summary.c_str(),
                    it->second.usage.c_str());
        return finish(0);
    }
    return finish(it->second.run(args));
}
