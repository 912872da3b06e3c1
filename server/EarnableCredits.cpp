#include "server/EarnableCredits.h"

#include "puzzle/Gamelogic.h"

namespace server {

namespace {

// A clearing scores n x n x (n / 2) times the level factor; a fired column
// clearer, the best single move, about 864 times it. Four of those in every
// move (or second) of the level's limit, and a flat allowance for the ice
// layers, is more than any real game reaches.
constexpr double kBestPerMove = 4 * 864;
constexpr double kIceAllowance = 200000;
constexpr std::int64_t kCashInAllowance = 3000;

double levelFactor(int index)
{
    if (index <= 2) return 1.5;
    if (index <= 11) return index / 1.25;
    return index;
}

} // namespace

std::int64_t maxEarnableCredits()
{
    static const std::int64_t total = [] {
        double sum = 0;
        for (int level = 0; level < Gamelogic::kLevelCount; ++level) {
            const int limit = Gamelogic::Rules[level][5];
            sum += (limit > 0 ? limit : 0) * kBestPerMove * levelFactor(level) + kIceAllowance;
        }
        return static_cast<std::int64_t>(sum) + kCashInAllowance;
    }();
    return total;
}

} // namespace server
