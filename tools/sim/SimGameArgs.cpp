#include "tools/sim/SimGameArgs.h"

#include "tools/sim/Bot.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace sim {
namespace {

bool contains(const std::vector<std::string>& list, const std::string& item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

bool present(const std::vector<std::string>& args, const std::string& flag)
{
    return contains(args, flag);
}

} // namespace

std::string valueOf(const std::vector<std::string>& args, const std::string& flag,
                    const std::string& fallback)
{
    for (size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == flag) return args[i + 1];
    return fallback;
}

bool hasSwitch(const std::vector<std::string>& args, const std::string& name)
{
    return contains(args, name);
}

bool checkFlags(const std::vector<std::string>& args, const std::vector<std::string>& known,
                std::string& error, const std::vector<std::string>& switches)
{
    for (size_t i = 0; i < args.size(); ++i) {
        if (contains(switches, args[i])) continue;
        if (!contains(known, args[i])) {
            error = "unknown flag '" + args[i] + "' (try --help)";
            return false;
        }
        if (i + 1 >= args.size() || args[i + 1].empty()) {
            error = args[i] + " needs a value";
            return false;
        }
        ++i;
    }
    return true;
}

bool parseInt(const std::string& text, int lo, int hi, int& out)
{
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v < lo || v > hi) return false;
    out = static_cast<int>(v);
    return true;
}

bool parseSeed(const std::string& text, uint64_t& out)
{
    if (text.empty() || text[0] == '-') return false;
    char* end = nullptr;
    errno = 0;
    const unsigned long long v = std::strtoull(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0') return false;
    out = v;
    return true;
}

bool parsePositive(const std::string& text, float& out)
{
    if (text.empty()) return false;
    char* end = nullptr;
    const float v = std::strtof(text.c_str(), &end);
    if (*end != '\0' || !std::isfinite(v) || !(v > 0)) return false;
    out = v;
    return true;
}

bool parseLevelRange(const std::string& text, int& first, int& last)
{
    const size_t dash = text.find('-');
    if (dash == std::string::npos) {
        if (!parseInt(text, 0, kLevelCount - 1, first)) return false;
        last = first;
        return true;
    }
    return parseInt(text.substr(0, dash), 0, kLevelCount - 1, first) &&
           parseInt(text.substr(dash + 1), 0, kLevelCount - 1, last) && first <= last;
}

bool readGameFlags(const std::vector<std::string>& args, GameConfig& config, std::string& error,
                   const std::vector<std::string>& extraFlags)
{
    std::vector<std::string> known{"--level", "--seed", "--bot", "--data-dir", "--pace"};
    known.insert(known.end(), extraFlags.begin(), extraFlags.end());
    if (!checkFlags(args, known, error, {"--draw"})) return false;
    config.draw = hasSwitch(args, "--draw");
    if (!present(args, "--level")) {
        error = "--level N is needed (a level index, 0 to 290)";
        return false;
    }
    if (!parseInt(valueOf(args, "--level"), 0, kLevelCount - 1, config.level)) {
        error = "--level takes a level index, 0 to 290";
        return false;
    }
    if (present(args, "--seed") && !parseSeed(valueOf(args, "--seed"), config.seed)) {
        error = "--seed takes a whole number, 0 or more";
        return false;
    }
    config.bot = valueOf(args, "--bot", "hint");
    const auto& names = botNames();
    if (std::find(names.begin(), names.end(), config.bot) == names.end()) {
        error = "unknown bot '" + config.bot + "' (hint, random or greedy)";
        return false;
    }
    config.dataDir = valueOf(args, "--data-dir");
    if (present(args, "--pace") && !parsePositive(valueOf(args, "--pace"), config.pace)) {
        error = "--pace takes a number of seconds above 0";
        return false;
    }
    return true;
}

} // namespace sim
