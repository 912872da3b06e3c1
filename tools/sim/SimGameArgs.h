// Command-line flags shared by the simulator's game commands.
#pragma once

#include "puzzle/Gamelogic.h"
#include "tools/sim/SimGame.h"

#include <string>
#include <vector>

namespace sim {

constexpr int kLevelCount = Gamelogic::kLevelCount; // level indexes 0 to 290
constexpr float kMaxPace = 3600;                    // game seconds per move on timed levels

// Checks that `args` is a list of "--flag value" pairs, each flag one of
// `known`, and of switches (flags without a value) from `switches`, none
// given twice; false with the reason in `error` otherwise (an unknown
// flag, a stray word, a repeated flag, a missing value).
bool checkFlags(const std::vector<std::string>& args, const std::vector<std::string>& known,
                std::string& error, const std::vector<std::string>& switches = {});
// True when the switch `name` is given.
bool hasSwitch(const std::vector<std::string>& args, const std::string& name);

// The value after `flag` in a checked list, or `fallback`.
std::string valueOf(const std::vector<std::string>& args, const std::string& flag,
                    const std::string& fallback = "");

// Numbers, checked whole: no spaces, no sign but a '-' where one may be,
// nothing after, within range; false (and `out` unchanged) otherwise.
bool parseInt(const std::string& text, int lo, int hi, int& out);
bool parseSeed(const std::string& text, uint64_t& out);
// A decimal above 0 and at most `max`.
bool parsePositive(const std::string& text, float& out, float max);
// "A-B" or "A": level indexes within 0 to 290, A <= B.
bool parseLevelRange(const std::string& text, int& first, int& last);

// --player NAME, when given: one of the player models; `player` is left
// alone when the flag is absent.
bool readPlayerFlag(const std::vector<std::string>& args, std::string& player, std::string& error);

// --level N (required), --seed S, --bot NAME or --player NAME, --data-dir
// DIR, --pace SECONDS (bots only), the switch --draw, and the flags named
// in `extraFlags`.
bool readGameFlags(const std::vector<std::string>& args, GameConfig& config, std::string& error,
                   const std::vector<std::string>& extraFlags = {});

} // namespace sim
