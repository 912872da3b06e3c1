/*
 * Chooses the next swap for simulated play by one of three rules behind a shared choose() call.
 * The rules draw on the board's accepted swaps less those the caller passes as refused, and give
 * nullopt when none are left. The hint rule tries the scene's own hint before that list. The
 * random and greedy rules take their picks from the generator seeded in the base constructor, so a
 * result depends on the seed and on the draws made before it.
 */
#include "tools/sim/Bot.h"

#include "puzzle/Orblixgamescene.h"

#include <algorithm>
#include <cstdlib>

namespace sim {
namespace {

// Keeps the bot's stream apart from the game's even for the same seed.
constexpr uint64_t kBotStream = 0x626f742d63686f69ull;

bool isRefused(const std::vector<Swap>& refused, const Swap& s)
{
    return std::find(refused.begin(), refused.end(), s) != refused.end();
}

std::vector<SwapOption> playable(const BoardView& board, const std::vector<Swap>& refused)
{
    std::vector<SwapOption> options = acceptedSwaps(board);
    // Erasing keeps the remaining options in their order, which matters to callers that take the
    // front or index by a random number.
    std::erase_if(options, [&](const SwapOption& o) { return isRefused(refused, o.swap); });
    return options;
}

class HintBot : public Bot {
public:
    explicit HintBot(uint64_t seed) : Bot(seed) {}
    std::optional<Swap> choose(const Orblixgamescene& scene, const BoardView& board,
                               const std::vector<Swap>& refused) override
    {
        // The pair is (the ball to move, the ball it changes places with).
        if (scene.hintPair.size() == 2) {
            const ballDetails* from = scene.hintPair[0].get();
            const ballDetails* to = scene.hintPair[1].get();
            const Swap s{from->hintRow, from->hintCol, to->hintRow, to->hintCol};
            // Row and column distances must add up to 1: (2,3) to (2,4) passes, a diagonal gives 2
            // and a cell with itself 0. A hint failing any check falls through to the list.
            const bool neighbours = std::abs(s.r1 - s.r2) + std::abs(s.c1 - s.c2) == 1;
            if (board.inside(s.r1, s.c1) && board.inside(s.r2, s.c2) && neighbours &&
                !isRefused(refused, s))
                return s;
        }
        const std::vector<SwapOption> options = playable(board, refused);
        if (options.empty()) return std::nullopt;
        return options.front().swap;
    }
};

class RandomBot : public Bot {
public:
    explicit RandomBot(uint64_t seed) : Bot(seed) {}
    std::optional<Swap> choose(const Orblixgamescene&, const BoardView& board,
                               const std::vector<Swap>& refused) override
    {
        const std::vector<SwapOption> options = playable(board, refused);
        if (options.empty()) return std::nullopt;
        return options[pick(options.size())].swap;
    }
};

class GreedyBot : public Bot {
public:
    explicit GreedyBot(uint64_t seed) : Bot(seed) {}
    std::optional<Swap> choose(const Orblixgamescene&, const BoardView& board,
                               const std::vector<Swap>& refused) override
    {
        const std::vector<SwapOption> options = playable(board, refused);
        if (options.empty()) return std::nullopt;
        // Starts below zero so that an option worth 0 still enters ties, which must not be empty
        // when indexed after the loop.
        int best = -1;
        std::vector<size_t> ties;
        for (size_t i = 0; i < options.size(); ++i) {
            const int worth = greedyWorth(board, options[i]);
            if (worth > best) {
                best = worth;
                ties.clear();
            }
            if (worth == best) ties.push_back(i);
        }
        return options[ties[pick(ties.size())]].swap;
    }
};

} // namespace

Bot::Bot(uint64_t seed) : random_(eng::makeSeededRandom(seed ^ kBotStream)) {}

size_t Bot::pick(size_t n)
{
    // With one choice no number is drawn, so the stream does not advance.
    return n <= 1 ? 0 : random_->next() % n;
}

double Bot::uniform()
{
    return random_->next() / 4294967296.0;
}

int greedyWorth(const BoardView& board, const SwapOption& o)
{
    // A line of five leaves a bomb, four a clearer; a line holding a special
    // fires it. Then length, then how low the line lies (low lines shake up
    // more of the board and bring pieces down).
    auto specialWorth = [](const HalfLine& h) { return h.length >= 5 ? 3 : h.length == 4 ? 2 : 0; };
    int worth = 0;
    // A judged four with lowestRow 6 and a second line of 2 scores 20000 + 400 + 60 = 20460; the
    // second line counts only from length 3.
    worth += 10000 * (specialWorth(o.judged) + (o.other.length >= 3 ? specialWorth(o.other) : 0));
    if (o.judged.holdsSpecial) worth += 15000;
    worth += 100 * (o.judged.length + (o.other.length >= 3 ? o.other.length : 0));
    worth += 10 * o.judged.lowestRow;
    // The range check guards the index into wanted. Being less than one row's 10, the 5 only
    // decides between otherwise equal sums.
    if (o.colour >= 0 && o.colour < 32 && board.wanted[o.colour]) worth += 5;
    return worth;
}

std::unique_ptr<Bot> makeBot(const std::string& name, uint64_t seed)
{
    if (name == "hint") return std::make_unique<HintBot>(seed);
    if (name == "random") return std::make_unique<RandomBot>(seed);
    if (name == "greedy") return std::make_unique<GreedyBot>(seed);
    // Names match exactly; an unknown one gives null, which the caller must check.
    return nullptr;
}

const std::vector<std::string>& botNames()
{
    static const std::vector<std::string> names{"hint", "random", "greedy"};
    return names;
}

} // namespace sim
