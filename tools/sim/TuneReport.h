// What the level tuner writes: the level table's source, the report (one
// CSV row a level, an SVG plot of every model's win rate with the target
// band) and a summary of the curve (bands, three-star shares, win rate
// against limit, the curve's flaws).
#pragma once

#include "tools/sim/LevelTuner.h"

#include <string>
#include <vector>

namespace sim {

// puzzle/LevelTable.cpp as it is compiled into the game.
bool writeTableSource(const std::string& path, const std::vector<TunedLevel>& levels,
                      const std::string& howMade);
// Columns: level, type, limit, changed, aim, casual, regular, expert (win
// rates over the report's seeds), casual_3star, regular_3star,
// expert_3star (shares of the wins), regular_wins_30 (wins of seeds 1-30).
bool writeTuneCsv(const std::string& path, const std::vector<TunedLevel>& levels);
bool writeTuneSvg(const std::string& path, const std::vector<TunedLevel>& levels, int seeds);
// The summary as text (also printed by the command).
std::string tuneSummary(const std::vector<TunedLevel>& levels);

} // namespace sim
