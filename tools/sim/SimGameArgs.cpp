/*
 * Turns a command line into a checked GameConfig, stopping at the first thing that is wrong with
 * one printable reason. The work has two stages: checkFlags proves the shape of the whole list,
 * then the lookups and number parsers take single values out of it. The lookups check nothing
 * themselves and compare every word with the flag, so they rely on the first stage having passed.
 * readGameFlags runs both stages in that order, and on false the config may be partly filled.
 */
#include "tools/sim/SimGameArgs.h"

#include "engine/NumberText.h"
#include "tools/sim/Bot.h"
#include "tools/sim/PlayerModel.h"

#include <algorithm>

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
    // Testing i + 1 < size() keeps args[i + 1] in range and also copes with an empty list, where
    // size() - 1 would wrap. A flag standing last gives the fallback.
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
    std::vector<std::string> seen;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& flag = args[i];
        if (flag.rfind("--", 0) != 0) {
            error = "unexpected '" + flag + "': flags come as --flag value (try --help)";
            return false;
        }
        if (!contains(known, flag) && !contains(switches, flag)) {
            error = "unknown flag '" + flag + "' (try --help)";
            return false;
        }
        if (contains(seen, flag)) {
            error = flag + " is given twice";
            return false;
        }
        seen.push_back(flag);
        // A switch has no value, so the next word is judged as a flag again: "--draw --level 5"
        // passes.
        if (contains(switches, flag)) continue;
        // A flag right after a flag is a missing value, not the value.
        if (i + 1 >= args.size() || args[i + 1].empty() || args[i + 1].rfind("--", 0) == 0) {
            error = flag + " needs a value";
            return false;
        }
        // Steps over the value so that it is not judged as a flag. Values starting with "--" were
        // refused above, so a later search for a flag cannot hit a value by mistake. A single
        // dash, as in "-5", does pass here and is left to the number parsers.
        ++i;
    }
    return true;
}

bool parseInt(const std::string& text, int lo, int hi, int& out)
{
    // Parsed into a local first, so that `out` keeps its old value when the text or the range is
    // wrong.
    int v = 0;
    if (!eng::parseWholeNumber(text, v) || v < lo || v > hi) return false;
    out = v;
    return true;
}

bool parseSeed(const std::string& text, uint64_t& out)
{
    return eng::parseWholeNumber(text, out);
}

bool parsePositive(const std::string& text, float& out, float max)
{
    // Plain decimals ("2", "0.5", "1e-1"), never "inf", "nan" or hex.
    if (text.empty() || text.find_first_not_of("0123456789.eE-") != std::string::npos) return false;
    double v = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, v);
    // The ptr test refuses leftovers: "1-2" gets through the character filter but parsing stops at
    // the dash. A number too large for a double sets ec, and !(v > 0) refuses zero and negatives.
    if (ec != std::errc() || ptr != end || !(v > 0) || v > max) return false;
    out = static_cast<float>(v);
    return true;
}

bool parseLevelRange(const std::string& text, int& first, int& last)
{
    // The first dash splits the text: "3-7" gives 3 and 7, "7-3" fails on first <= last, and "5"
    // alone sets both ends to 5.
    const size_t dash = text.find('-');
    if (dash == std::string::npos) {
        if (!parseInt(text, 0, kLevelCount - 1, first)) return false;
        last = first;
        return true;
    }
    return parseInt(text.substr(0, dash), 0, kLevelCount - 1, first) &&
           parseInt(text.substr(dash + 1), 0, kLevelCount - 1, last) && first <= last;
}

bool readPlayerFlag(const std::vector<std::string>& args, std::string& player, std::string& error)
{
    if (!present(args, "--player")) return true;
    const std::string name = valueOf(args, "--player");
    if (!findPlayer(name)) {
        error = "unknown player '" + name + "' (casual, regular or expert)";
        return false;
    }
    player = name;
    return true;
}

bool readGameFlags(const std::vector<std::string>& args, GameConfig& config, std::string& error,
                   const std::vector<std::string>& extraFlags)
{
    std::vector<std::string> known{"--level",  "--seed",     "--bot",
                                   "--player", "--data-dir", "--pace"};
    // The caller's own flags pass the check here, but nothing below reads their values.
    known.insert(known.end(), extraFlags.begin(), extraFlags.end());
    if (!checkFlags(args, known, error, {"--draw"})) return false;
    config.draw = hasSwitch(args, "--draw");
    if (!present(args, "--level")) {
        error = "--level N is needed (a level index, 0 to 290)";
        return false;
    }
    if (!parseInt(valueOf(args, "--level"), 0, kLevelCount - 1, config.level)) {
        error = "--level takes a level index, 0 to 290, not '" + valueOf(args, "--level") + "'";
        return false;
    }
    if (present(args, "--seed") && !parseSeed(valueOf(args, "--seed"), config.seed)) {
        error = "--seed takes a whole number from 0 to 18446744073709551615, not '" +
                valueOf(args, "--seed") + "'";
        return false;
    }
    // Without --bot the name becomes "hint" even when a player model is to play. The clash below
    // is therefore tested by the presence of --bot, not by config.bot.
    config.bot = valueOf(args, "--bot", "hint");
    const auto& names = botNames();
    if (std::find(names.begin(), names.end(), config.bot) == names.end()) {
        error = "unknown bot '" + config.bot + "' (hint, random or greedy)";
        return false;
    }
    if (!readPlayerFlag(args, config.player, error)) return false;
    if (!config.player.empty() && present(args, "--bot")) {
        error = "--bot and --player name two players; give one";
        return false;
    }
    if (!config.player.empty() && present(args, "--pace")) {
        error = "--pace is the bots' fixed pace; a player model keeps its own";
        return false;
    }
    config.dataDir = valueOf(args, "--data-dir");
    if (present(args, "--pace") && !parsePositive(valueOf(args, "--pace"), config.pace, kMaxPace)) {
        error = "--pace takes a number of seconds above 0, at most " +
                std::to_string(static_cast<int>(kMaxPace)) + ", not '" + valueOf(args, "--pace") +
                "'";
        return false;
    }
    return true;
}

} // namespace sim
