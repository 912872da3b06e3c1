// One simulated game: the real puzzle screen in a headless world, its clock
// jumping from event to event, played by a bot through real touches (a drag
// from cell centre to cell centre) from the level start through the bonus
// moves to the result dialog.
//
// After every settled turn the board is checked against the rules (see
// SimGameInvariants.h). A turn is one accepted swap with all its clearings
// and cascades; a turn that no swap started (the first board's lines, a
// reshuffle) is a turn too. A turn that ends on a board without a move
// settles before its reshuffle; the reshuffle is the next turn.
#pragma once

#include "puzzle/BoardLayout.h"
#include "tools/sim/BotBoard.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class Orblixgamescene;
namespace eng {
class HeadlessRunner;
class RandomSource;
class World;
} // namespace eng

namespace sim {

class Bot;
struct GameResult;

// Sees a game as it is played (the trace writer, tests).
class GameWatcher {
public:
    virtual ~GameWatcher() = default;
    // The world is built and seeded; the level's screen is not yet.
    virtual void worldReady(eng::World& world) { (void)world; }
    // The level start has run (before its first frame).
    virtual void levelStarted(const Orblixgamescene& scene) { (void)scene; }
    // Turn `turn` (from 1) has settled; `swap` is the drag that started it.
    virtual void turnSettled(int turn, const std::optional<Swap>& swap,
                             const Orblixgamescene& scene)
    {
        (void)turn, (void)swap, (void)scene;
    }
    // The level was decided while turn `turn` was under way: the seconds of
    // a timed level ran out after its swap stood and before it settled.
    // Its clearings may go on scoring; it never settles as a turn of play.
    virtual void turnCutShort(int turn, const Swap& swap, const Orblixgamescene& scene)
    {
        (void)turn, (void)swap, (void)scene;
    }
    // The result dialog is open (or the game was given up as stuck).
    virtual void levelEnded(const Orblixgamescene& scene, const GameResult& result)
    {
        (void)scene, (void)result;
    }
};

struct GameConfig {
    int level = 0; // level index, 0 to 290
    uint64_t seed = 1;
    std::string bot = "hint";
    // A player model (PlayerModel.h) that plays instead of `bot` when set.
    std::string player;
    // Folder of the game's key-value store, used and kept; "" gives a
    // fresh store in memory.
    std::string dataDir;
    // Game seconds per move on timed levels: the bot waits until this much
    // game time has passed since its last move.
    float pace = 2.0f;
    // Draw every frame into the null renderer as the game's frames do. Off
    // by default: the game's state does not depend on it, and it is the
    // larger part of a simulated frame's cost.
    bool draw = false;
    GameWatcher* watcher = nullptr;
    // Plays instead of the bot named by `bot` (replays, tests); not owned.
    Bot* customBot = nullptr;
    // Starts the level on this board instead of one built from the level
    // record (holes and ice included).
    std::optional<BoardLayout> board;
    // Replaces the game's source seeded with `seed` (a replay of recorded draws).
    std::function<std::unique_ptr<eng::RandomSource>()> randomSource;
};

struct GameResult {
    bool won = false;
    int score = 0;
    int targetScore = 0;
    int moves = 0;        // the bot's swaps that stood
    double seconds = 0;   // game time from the level start to the result
    int stars = 0;        // as the result dialog grades the score (0 on a loss)
    int turns = 0;        // settled turns before the level was decided
    int cascades = 0;     // clearings that no swap started
    int specialsMade = 0; // clearers and bombs that appeared on the board
    int dropsUsed = 0, shovelsUsed = 0;
    int invariantViolations = 0;
    double wallMs = 0;
    bool finished = false; // the result dialog opened
    int winBonus = 0;
    std::vector<Swap> bonusMoves;        // the swaps the bonus moves started
    std::vector<std::string> violations; // one line per violation
    std::vector<std::string> notes;      // refused swaps and the like
    // Why the store in `dataDir` is not saving ("" when it is); a store
    // that cannot be used at the start leaves the game unplayed.
    std::string storeProblem;
    // What the store in `dataDir` was found to be at the start when it was
    // damaged (what was recovered, where the old file lies); "" when sound.
    std::string storeDamage;
};

// The exit status of a run that went well on a store found damaged and
// salvaged: not 0, so that scripts notice the damage; not 1, which says
// this run failed.
constexpr int kStoreSalvagedStatus = 3;

// Plays one game. `config.bot` must be one of botNames() (or
// `config.player` one of playerNames()) unless a custom bot is given; an
// unknown level index is played as the game itself would (it falls back to
// level 0).
GameResult playGame(const GameConfig& config);

// Plays the puzzle screen `scene`, already running in `runner`, with
// `bot` until its result dialog opens or the game is stuck (counted as a
// violation); fills the play fields of `result` (moves, turns, cascades,
// specials, violations, notes) and won, score, targetScore, seconds and
// stars. The whole-game session plays its levels through this.
void playRunningLevel(eng::HeadlessRunner& runner, Orblixgamescene& scene, const GameConfig& config,
                      Bot& bot, GameResult& result);

// The one-line JSON of a game: level, seed, bot, won, score, targetScore,
// moves, seconds, stars, turns, cascades, specialsMade,
// invariantViolations, wallMs. A player model's game names the "player"
// in place of the bot and adds "drops" and "shovels" used before the wall time.
std::string resultJson(const GameConfig& config, const GameResult& result);

// The board of level `level` as the level start's board building left it
// with `seed`: before any reshuffle (which the level start may run at once)
// and before any cascade.
BoardView builtBoard(int level, uint64_t seed);

} // namespace sim
