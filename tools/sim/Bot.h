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

// A booster dragged from its icon and let go over a cell: the drop bursts
// the 3 x 3 block around the cell, the shovel digs out the cell's ice.
struct BoosterUse {
    enum class Kind { Drop, Shovel };
    Kind kind = Kind::Drop;
    int row = 0, col = 0;
    bool operator==(const BoosterUse&) const = default;
};

class Bot {
public:
    virtual ~Bot() = default;
    // The next drag, or nothing when the bot sees no swap to play. `refused`
    // lists drags the game turned down since the last move that stood.
    virtual std::optional<Swap> choose(const Orblixgamescene& scene, const BoardView& board,
                                       const std::vector<Swap>& refused) = 0;
    // Asked before each move, on a board at rest: a booster to use first.
    // The plain bots never use one.
    virtual std::optional<BoosterUse> booster(const Orblixgamescene& scene, const BoardView& board)
    {
        (void)scene, (void)board;
        return std::nullopt;
    }
    // Game seconds the bot thinks before it acts, from the moment it may
    // act, on every level. Nothing: the plain bots act at once, and on
    // timed levels keep the game's fixed pace between moves.
    virtual std::optional<double> thinkSeconds() { return std::nullopt; }

protected:
    explicit Bot(uint64_t seed);
    // A uniform pick in [0, n).
    size_t pick(size_t n);
    // A uniform draw in [0, 1).
    double uniform();

private:
    std::unique_ptr<eng::RandomSource> random_;
};

// The bot named `name` ("hint", "random", "greedy"), or null.
std::unique_ptr<Bot> makeBot(const std::string& name, uint64_t seed);
const std::vector<std::string>& botNames();

// The greedy bot's liking for a swap: higher is better.
int greedyWorth(const BoardView& board, const SwapOption& option);

} // namespace sim
