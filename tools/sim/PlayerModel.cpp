#include "tools/sim/PlayerModel.h"

#include "app/gameData.h"
#include "puzzle/Gamelogic.h"
#include "puzzle/LevelTarget.h"
#include "puzzle/Orblixgamescene.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace sim {
namespace {

// Why each model is what it is (docs/tuning.md has the figures they give):
//   casual   plays for the line in front of it: sees half the swaps, is
//            often swayed by a lesser one, seldom plans a special, takes
//            3 to 6 s a move, often follows the pulsing hint, and may
//            forget the boosters, using them only on the last moves;
//   regular  sees most swaps, usually takes the best it sees, plans
//            specials about half the time, 2 to 4 s a move;
//   expert   sees nearly every swap, rarely errs, always weighs specials
//            and cascades, 1.5 to 2.5 s a move, and spends the boosters
//            early enough for them to matter.
const std::vector<PlayerParams> kModels = {
    {"casual", 3.0, 6.0, 0.55, 1.6, 0.25, 0.6, 0.5, 0.6, 2, 5.0},
    {"regular", 2.0, 4.0, 0.8, 0.8, 0.55, 1.0, 0.2, 0.9, 3, 4.0},
    {"expert", 1.5, 2.5, 0.97, 0.3, 0.95, 1.4, 0.0, 1.0, 5, 3.0},
};

struct Cell {
    int r, c;
};

// The cells of the line that the ball of `from` completes standing at
// `to`, counted the way halfLine counts it (holes stepped over).
std::vector<Cell> lineCells(const BoardView& b, const Swap& s, const HalfLine& line, bool atDst)
{
    const int fromR = atDst ? s.r1 : s.r2, fromC = atDst ? s.c1 : s.c2;
    const int toR = atDst ? s.r2 : s.r1, toC = atDst ? s.c2 : s.c1;
    const int x = b.colour[fromR][fromC], other = b.colour[toR][toC];
    auto colourAt = [&](int r, int c) {
        return (r == fromR && c == fromC) ? other : b.colour[r][c];
    };
    std::vector<Cell> cells{{toR, toC}};
    const int dr = line.horizontal ? 0 : 1, dc = line.horizontal ? 1 : 0;
    for (int sign : {-1, 1}) {
        for (int r = toR + sign * dr, c = toC + sign * dc; b.inside(r, c);
             r += sign * dr, c += sign * dc) {
            if (b.hole[r][c]) continue;
            if (colourAt(r, c) != x) break;
            cells.push_back({r, c});
        }
    }
    return cells;
}

bool judgedAtDestination(const BoardView& b, const SwapOption& o)
{
    return halfLine(b, o.swap.r1, o.swap.c1, o.swap.r2, o.swap.c2).length >= 3;
}

double goalValue(const BoardView& b, const std::vector<Cell>& cells, int colour)
{
    double v = 0;
    if (colour >= 0 && colour < 32 && b.wanted[colour])
        v += 2.0 * static_cast<double>(cells.size());
    for (const Cell& cell : cells) {
        v += 3.0 * b.ice[cell.r][cell.c];
        // Pieces above a cleared cell fall towards the bottom row.
        for (int r = cell.r - 1; r >= 0; --r)
            if (b.kind[r][cell.c] == BallKind::Piece) v += 4.0;
    }
    return v;
}

class PlayerBot : public Bot {
public:
    PlayerBot(const PlayerParams& p, uint64_t seed) : Bot(seed), p_(p)
    {
        usesBoosters_ = uniform() < p_.boosterRecall;
    }

    std::optional<double> thinkSeconds() override
    {
        // Triangular between the bounds: most moves near the middle.
        const double u = (uniform() + uniform()) / 2;
        lastThink_ = p_.thinkMin + (p_.thinkMax - p_.thinkMin) * u;
        return lastThink_;
    }

    std::optional<Swap> choose(const Orblixgamescene& scene, const BoardView& board,
                               const std::vector<Swap>& refused) override
    {
        std::vector<SwapOption> options = acceptedSwaps(board);
        std::erase_if(options, [&](const SwapOption& o) {
            return std::find(refused.begin(), refused.end(), o.swap) != refused.end();
        });
        if (options.empty()) return std::nullopt;

        // The hint pulses 2 s after the turn settled, 1.7 s into the
        // player's thinking (the level-end check takes the first 0.3 s).
        if (p_.hintTrust > 0 && lastThink_ >= 1.7 && scene.hintPair.size() == 2 &&
            uniform() < p_.hintTrust) {
            const ballDetails* from = scene.hintPair[0].get();
            const ballDetails* to = scene.hintPair[1].get();
            const Swap s{from->hintRow, from->hintCol, to->hintRow, to->hintCol};
            for (const SwapOption& o : options)
                if (o.swap == s) return s;
        }

        std::vector<const SwapOption*> seen;
        for (const SwapOption& o : options)
            if (uniform() < p_.sight) seen.push_back(&o);
        if (seen.empty()) seen.push_back(&options[pick(options.size())]);

        const bool attentive = uniform() < p_.attention;
        std::vector<double> value(seen.size());
        double best = -1e9;
        for (size_t i = 0; i < seen.size(); ++i) {
            value[i] = perceivedValue(p_, board, *seen[i], attentive);
            best = std::max(best, value[i]);
        }
        double total = 0;
        for (double& v : value) {
            v = std::exp((v - best) / p_.temperature);
            total += v;
        }
        double at = uniform() * total;
        for (size_t i = 0; i < seen.size(); ++i) {
            at -= value[i];
            if (at < 0) return seen[i]->swap;
        }
        return seen.back()->swap;
    }

    std::optional<BoosterUse> booster(const Orblixgamescene& scene, const BoardView& board) override
    {
        if (!usesBoosters_ || !lateInLevel(scene)) return std::nullopt;
        if (scene.shovelCount > 0) {
            if (auto cell = deepestIce(board))
                return BoosterUse{BoosterUse::Kind::Shovel, cell->r, cell->c};
        }
        if (scene.dropCount > 0 && !goalReached(scene)) {
            if (auto cell = bestDrop(board))
                return BoosterUse{BoosterUse::Kind::Drop, cell->r, cell->c};
        }
        return std::nullopt;
    }

private:
    bool lateInLevel(const Orblixgamescene& scene) const
    {
        const gameData* data = gameData::getData();
        if (scene.isSecondLimited())
            return data->timeLeft <= p_.boosterMoves * p_.boosterSecondsPerMove;
        return data->movesLeft <= p_.boosterMoves;
    }

    static bool goalReached(const Orblixgamescene& scene)
    {
        if (scene.levelScore < scene.targetScore) return false;
        if (Gamelogic::isScoreOnly(scene.gameType)) return true;
        for (const eng::RefPtr<BallTarget>& t : scene.targets)
            if (t->collected < t->needed) return false;
        return true;
    }

    static std::optional<Cell> deepestIce(const BoardView& b)
    {
        std::optional<Cell> best;
        int most = 0;
        for (int r = 0; r < kBoardRows; ++r)
            for (int c = 0; c < kBoardCols; ++c)
                if (!b.hole[r][c] && b.ice[r][c] > most) {
                    most = b.ice[r][c];
                    best = Cell{r, c};
                }
        return best;
    }

    // The block that bursts the most of what the level still needs (the
    // drop bursts a piece and counts it brought down); nothing when no
    // block is worth a drop.
    static std::optional<Cell> bestDrop(const BoardView& b)
    {
        std::optional<Cell> best;
        double most = 4.5;
        for (int r = 0; r < kBoardRows; ++r) {
            for (int c = 0; c < kBoardCols; ++c) {
                double v = 0;
                for (int rr = r - 1; rr <= r + 1; ++rr) {
                    for (int cc = c - 1; cc <= c + 1; ++cc) {
                        if (!b.inside(rr, cc) || b.hole[rr][cc] || b.ice[rr][cc] > 0) continue;
                        const int colour = b.colour[rr][cc];
                        if (colour == BallColour::None) continue;
                        if (b.kind[rr][cc] == BallKind::Piece) {
                            v += 10;
                        } else if (colour < 32 && b.wanted[colour]) {
                            v += colour == BallColour::Pearl ? 4 : 2;
                        } else {
                            v += 0.5;
                        }
                    }
                }
                if (v > most) {
                    most = v;
                    best = Cell{r, c};
                }
            }
        }
        return best;
    }

    const PlayerParams& p_;
    bool usesBoosters_ = true;
    double lastThink_ = 0;
};

} // namespace

double perceivedValue(const PlayerParams& p, const BoardView& board, const SwapOption& o,
                      bool attentive)
{
    double v = o.judged.length + (o.other.length >= 3 ? o.other.length : 0);
    const std::vector<Cell> cells =
        lineCells(board, o.swap, o.judged, judgedAtDestination(board, o));
    v += p.focus * goalValue(board, cells, o.colour);
    // A piece swapped downwards is brought nearer the bottom row.
    if (board.kind[o.swap.r1][o.swap.c1] == BallKind::Piece && o.swap.r2 > o.swap.r1)
        v += 3 * p.focus;
    if (board.kind[o.swap.r2][o.swap.c2] == BallKind::Piece && o.swap.r1 > o.swap.r2)
        v += 3 * p.focus;
    if (!attentive) return v;
    auto specialMade = [](const HalfLine& h) {
        return h.length >= 5 ? 10.0 : h.length == 4 ? 5.0 : 0.0;
    };
    v += specialMade(o.judged) + (o.other.length >= 3 ? specialMade(o.other) : 0);
    if (o.judged.holdsSpecial) v += 8;
    // Lines low on the board shake more of it: more cascades.
    v += 0.3 * o.judged.lowestRow;
    return v;
}

const std::vector<PlayerParams>& playerModels()
{
    return kModels;
}

const std::vector<std::string>& playerNames()
{
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const PlayerParams& p : kModels)
            out.push_back(p.name);
        return out;
    }();
    return names;
}

const PlayerParams* findPlayer(const std::string& name)
{
    for (const PlayerParams& p : kModels)
        if (p.name == name) return &p;
    return nullptr;
}

std::unique_ptr<Bot> makePlayer(const std::string& name, uint64_t seed)
{
    const PlayerParams* p = findPlayer(name);
    if (!p) return nullptr;
    return std::make_unique<PlayerBot>(*p, seed);
}

} // namespace sim
