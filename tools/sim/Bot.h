// Playtest bots: each looks at the board at rest and names the next drag.
//
//   hint    the swap the game's own possible-move search left in its hint
//           pair; when the pair is empty, the first swap the game accepts
//   random  any swap the game accepts, uniformly
//   greedy  prefers swaps that make specials, then longer lines, then lines
//           low on the board; unfinished targets' colours break the ties
//
// A bot draws its own choices from a random source of its own, so that
// playing never changes the game's stream of draws.
#pragma once

#include "engine/Random.h"
#include "tools/sim/BotBoard.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class Orblixgamescene;

namespace sim {

class Bot {
public:
    virtual ~Bot() = default;
    // The next drag, or nothing when the bot sees no swap to play. `refused`
    // lists drags the game turned down since the last move that stood.
    virtual std::optional<Swap> choose(const Orblixgamescene& scene, const BoardView& board,
                                       const std::vector<Swap>& refused) = 0;

protected:
    explicit Bot(uint64_t seed);
    // A uniform pick in [0, n).
    size_t pick(size_t n);

private:
    std::unique_ptr<eng::RandomSource> random_;
};

// The bot named `name` ("hint", "random", "greedy"), or null.
std::unique_ptr<Bot> makeBot(const std::string& name, uint64_t seed);
const std::vector<std::string>& botNames();

// The greedy bot's liking for a swap: higher is better.
int greedyWorth(const BoardView& board, const SwapOption& option);

} // namespace sim
