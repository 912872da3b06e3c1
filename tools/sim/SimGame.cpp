// The simulated game. Sections:
//   SimWorld      a headless world with the game's paths, store and seed
//   Playthrough   the play loop: when the bot may move, what each event
//                 changed (swaps judged, clearings, specials, bonus moves),
//                 when a turn has settled, and when the game is stuck
//   results       the JSON line; the board as the level start built it
#include "tools/sim/SimGame.h"

#include "app/AppDelegate.h"
#include "app/gameData.h"
#include "engine/FileUtils.h"
#include "engine/KeyValueStore.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/headless/HeadlessRunner.h"
#include "puzzle/BoardLayout.h"
#include "puzzle/Orblixgamescene.h"
#include "puzzle/StartPuzzleScreen.h"
#include "tools/sim/Bot.h"
#include "tools/sim/PlayerModel.h"
#include "tools/sim/SimGameInvariants.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace sim {
namespace {

// A turn (or the bot's wait for a move) that takes longer than this much
// game time is stuck.
constexpr double kStuckSeconds = 60.0;

// ---- SimWorld ----

class SimWorld {
public:
    SimWorld(const std::string& dataDir, uint64_t seed, bool draw,
             std::unique_ptr<eng::RandomSource> source = nullptr)
        : runner_(options(dataDir, seed))
    {
        runner_.setDrawing(draw);
        // The seeded source is set explicitly: seed 0 would otherwise mean
        // the platform's unseeded source.
        runner_.world().setRandomSource(source ? std::move(source) : eng::makeSeededRandom(seed));
        runner_.world().files().setSearchPaths({"gfx", "ads1"});
    }
    ~SimWorld()
    {
        // The screen goes while the world it uses still stands; the world
        // then lets go of the run's state.
        runner_.director().end();
        runner_.director().applyPendingSceneChanges();
        scene_.reset();
    }
    SimWorld(const SimWorld&) = delete;
    SimWorld& operator=(const SimWorld&) = delete;

    eng::HeadlessRunner& runner() { return runner_; }

    // Builds the puzzle screen of `level` (on `board` when given) and runs
    // it; null when the level start fails.
    Orblixgamescene* start(int level, const std::optional<BoardLayout>& board = {})
    {
        scene_ = startPuzzleScreen(runner_.director(), level, board);
        return scene_.get();
    }

private:
    static eng::WorldOptions options(const std::string& dataDir, uint64_t seed)
    {
        eng::WorldOptions o;
        o.dataDir = dataDir;
        o.seed = seed;
        return o;
    }

    eng::HeadlessRunner runner_;
    eng::RefPtr<Orblixgamescene> scene_;
};

// ---- Playthrough ----

// What a settled turn is compared with, to tell whether anything happened.
struct RestSnapshot {
    BoardView board;
    int nextBallId = 0;
    int score = 0;
};

bool sameBoard(const BoardView& a, const BoardView& b)
{
    for (int r = 0; r < kBoardRows; ++r)
        for (int c = 0; c < kBoardCols; ++c)
            if (a.colour[r][c] != b.colour[r][c] || a.kind[r][c] != b.kind[r][c] ||
                a.ice[r][c] != b.ice[r][c])
                return false;
    return true;
}

bool isSpecialKind(int kind)
{
    return kind == BallKind::ColumnClearer || kind == BallKind::RowClearer ||
           kind == BallKind::ColourBomb;
}

// The board in the text form of BoardLayout, rows joined by " / ".
std::string boardLine(const Orblixgamescene& s)
{
    BoardLayout layout;
    const BoardView b = readBoard(s);
    for (int r = 0; r < kBoardRows; ++r) {
        for (int c = 0; c < kBoardCols; ++c) {
            layout.hole[r][c] = b.hole[r][c];
            layout.ice[r][c] = b.ice[r][c];
            layout.colour[r][c] = b.colour[r][c];
            layout.kind[r][c] = b.kind[r][c];
        }
    }
    std::string text = layout.toText(), out;
    for (char ch : text)
        out += ch == '\n' ? std::string(" / ") : std::string(1, ch);
    while (out.size() >= 3 && out.compare(out.size() - 3, 3, " / ") == 0)
        out.resize(out.size() - 3);
    return out;
}

class Playthrough {
public:
    Playthrough(eng::HeadlessRunner& runner, Orblixgamescene& scene, const GameConfig& config,
                Bot& bot, GameResult& result)
        : runner_(runner), s_(scene), config_(config), bot_(bot), result_(result)
    {
        startTime_ = runner_.now();
        lastRest_ = lastProgress_ = startTime_;
        snapshot_ = takeSnapshot();
        // Asked once: a bot either thinks before every action or never.
        firstThink_ = bot_.thinkSeconds();
        thinks_ = firstThink_.has_value();
    }

    void run()
    {
        while (!resultOpen()) {
            const double now = runner_.now();
            if (!atRest() && now - lastRest_ > kStuckSeconds) {
                stuck("a turn did not settle within 60 s");
                return;
            }
            if (now - lastProgress_ > kStuckSeconds) {
                stuck(botMayMove() ? "no swap to play for 60 s" : "nothing happened for 60 s");
                return;
            }
            if (botMayMove() && thinks_) {
                // A player thinks from the moment it may act, on every level.
                if (!actAt_) {
                    actAt_ = now + (firstThink_ ? *firstThink_ : bot_.thinkSeconds().value_or(0));
                    firstThink_.reset();
                }
                if (now + kHalfFrame < *actAt_) {
                    runner_.advanceToNextEvent(static_cast<float>(
                        std::max(*actAt_ - now, double(eng::HeadlessRunner::kFrame))));
                    observe();
                    continue;
                }
                actAt_.reset();
                if (useBooster() || move()) continue;
            } else if (botMayMove()) {
                if (timed() && now + kHalfFrame < nextMoveAt_) {
                    // Timed levels: game time passes at the bot's pace.
                    const double wait =
                        std::max(nextMoveAt_ - now, double(eng::HeadlessRunner::kFrame));
                    runner_.advanceToNextEvent(static_cast<float>(wait));
                    observe();
                    continue;
                }
                if (move()) continue;
            }
            runner_.advanceToNextEvent(static_cast<float>(kStuckSeconds));
            observe();
        }
        result_.finished = true;
    }

    double startTime() const { return startTime_; }

private:
    static constexpr double kHalfFrame = eng::HeadlessRunner::kFrame / 2;

    bool resultOpen() const { return s_.resultDialog != nullptr && s_.dialogShown; }
    bool timed() const { return s_.isSecondLimited(); }
    bool undecided() const { return Orblixgamescene::gameStatus == 0 && s_.endPhase == 0; }

    // Nothing of a turn is left to happen: no swap in flight, no burst, no
    // fall and no cascade check or refill due.
    bool quiet() const
    {
        return !s_.swapInFlight && s_.removedBalls.empty() && s_.pendingFalls == 0 &&
               !s_.isScheduled(Orblixgamescene::kCascadeCheckKey) &&
               !s_.isScheduled(Orblixgamescene::kBottomRefillKey);
    }
    bool atRest() const
    {
        return !s_.busy && quiet() && !s_.isScheduled(Orblixgamescene::kReshuffleRetryKey);
    }
    // The turn's cascades are over but the board has no move: it waits for
    // its reshuffle with the input still held.
    bool awaitingReshuffle() const { return s_.busy && quiet() && undecided(); }

    // The bot moves once the level-end check of the last turn has run
    // (0.3 s after it settled), as a player's hand would: a move made
    // before it is cut short when that check finds the limit used up by
    // the new move itself.
    bool botMayMove() const
    {
        return atRest() && undecided() && !s_.turnInProgress && !s_.isGameOver() &&
               !s_.isScheduled(Orblixgamescene::kLevelEndKey);
    }

    // Drags a booster the bot asks for from its icon onto its cell. A use
    // the game does not take (nothing spent) is noted and ends the bot's
    // booster use for this game.
    bool useBooster()
    {
        if (boostersRefused_) return false;
        const std::optional<BoosterUse> use = bot_.booster(s_, readBoard(s_));
        if (!use) return false;
        const bool drop = use->kind == BoosterUse::Kind::Drop;
        const eng::Sprite* icon = drop ? s_.dropIcon.get() : s_.shovelIcon.get();
        int& used = drop ? result_.dropsUsed : result_.shovelsUsed;
        const int before = drop ? s_.dropCount : s_.shovelCount;
        if (!icon || before < 1) {
            boostersRefused_ = true;
            return false;
        }
        lastProgress_ = runner_.now();
        runner_.drag(eng::HeadlessRunner::worldCenter(icon), cellPoint(use->row, use->col), 4);
        if ((drop ? s_.dropCount : s_.shovelCount) < before) {
            ++used;
            // The drop's block is the player's own clearing, not a cascade.
            if (drop) swapClearingDue_ = true;
        } else {
            boostersRefused_ = true;
            char text[96];
            std::snprintf(text, sizeof text, "%.3f s: the game did not take the %s at [%d,%d]",
                          runner_.now() - startTime_, drop ? "drop" : "shovel", use->row, use->col);
            result_.notes.push_back(text + (" on " + boardLine(s_)));
        }
        observe();
        return true;
    }

    bool move()
    {
        const BoardView view = readBoard(s_);
        const std::optional<Swap> swap = bot_.choose(s_, view, refused_);
        if (!swap) return false;
        lastProgress_ = runner_.now();
        nextMoveAt_ = runner_.now() + config_.pace;
        botSwap_ = swap;
        runner_.drag(cellPoint(swap->r1, swap->c1), cellPoint(swap->r2, swap->c2), 1);
        if (!s_.swapInFlight && !s_.busy) {
            // The touch started nothing: the cell could not be taken, or
            // the seconds ran out while the finger moved.
            if (!s_.isGameOver()) refuse(*swap);
            botSwap_.reset();
        }
        observe();
        return true;
    }

    static eng::Vec2 cellPoint(int row, int col)
    {
        // The drawn centre of a cell on the screen (y up).
        return eng::Vec2(125.0f + 100.0f * static_cast<float>(col),
                         AppDelegate::kDesignHeight - 335.0f - 100.0f * static_cast<float>(row));
    }

    void refuse(const Swap& swap)
    {
        refused_.push_back(swap);
        char text[96];
        std::snprintf(text, sizeof text, "%.3f s: the game refused the swap [%d,%d,%d,%d]",
                      runner_.now() - startTime_, swap.r1, swap.c1, swap.r2, swap.c2);
        result_.notes.push_back(text + (" on " + boardLine(s_)));
    }

    // What the last frames changed.
    void observe()
    {
        const bool inFlight = s_.swapInFlight;
        if (!wasInFlight_ && inFlight && s_.endPhase == 2) {
            result_.bonusMoves.push_back({s_.selRow, s_.selCol, s_.dstRow, s_.dstCol});
            lastProgress_ = runner_.now();
        }
        if (wasInFlight_ && !inFlight) swapJudged();
        wasInFlight_ = inFlight;

        // A special appears where a clearing starts (its line's pivot
        // changes); the board is looked at there and where it comes to rest.
        const bool clearing = !s_.removedBalls.empty();
        if (clearing && !wasClearing_) {
            if (swapClearingDue_) {
                swapClearingDue_ = false;
            } else {
                ++result_.cascades;
            }
            countSpecials();
        }
        wasClearing_ = clearing;

        if (Orblixgamescene::gameStatus != lastStatus_ || s_.endPhase != lastEndPhase_) {
            lastStatus_ = Orblixgamescene::gameStatus;
            lastEndPhase_ = s_.endPhase;
            lastProgress_ = runner_.now();
        }
        // A swap that stood in a turn the level end overtook (or that stood
        // only after it) is seen here, as no settled turn will carry it.
        if (turnSwap_ && !undecided()) {
            if (config_.watcher) config_.watcher->turnCutShort(result_.turns + 1, *turnSwap_, s_);
            turnSwap_.reset();
        }

        // Turns end where the board comes to rest, or where it waits for a reshuffle.
        const bool rest = atRest(), awaiting = !rest && awaitingReshuffle();
        if ((rest && !wasAtRest_) || (awaiting && !wasAwaiting_)) {
            countSpecials();
            settled(rest);
        }
        if (rest) {
            lastRest_ = runner_.now();
            swapClearingDue_ = false;
        }
        wasAtRest_ = rest;
        wasAwaiting_ = awaiting;
    }

    void swapJudged()
    {
        const bool stood = s_.turnInProgress;
        if (stood) swapClearingDue_ = true;
        if (!botSwap_) return; // a bonus move
        if (stood) {
            ++result_.moves;
            turnSwap_ = botSwap_;
            refused_.clear();
        } else {
            refuse(*botSwap_);
        }
        botSwap_.reset();
    }

    void countSpecials()
    {
        auto seen = [&](const ballDetails* ball) {
            if (!isSpecialKind(ball->kind)) return;
            const size_t id = static_cast<size_t>(std::max(0, ball->id));
            if (id >= specialSeen_.size()) specialSeen_.resize(id + 256, 0);
            if (specialSeen_[id]) return;
            specialSeen_[id] = 1;
            ++result_.specialsMade;
        };
        for (int r = 0; r < kBoardRows; ++r) {
            for (int c = 0; c < kBoardCols; ++c) {
                const boardCell* cell = s_.getCell(r, c);
                if (cell->tile->occupied) seen(cell->ball.get());
            }
        }
        // A special made and taken again by the same clearing (a bomb's
        // colour clear reaching the new pivot) waits among the removed balls.
        for (const eng::RefPtr<ballDetails>& ball : s_.removedBalls)
            seen(ball.get());
    }

    RestSnapshot takeSnapshot() const { return {readBoard(s_), s_.nextBallId, s_.levelScore}; }

    // A settled board: a turn ends when something happened since the last one.
    void settled(bool released)
    {
        lastProgress_ = runner_.now();
        if (!undecided()) {
            // Bonus moves and the wait for the result: the rules still hold,
            // but these are no turns of play.
            if (released) check({false, true});
            return;
        }
        RestSnapshot now = takeSnapshot();
        const bool happened = turnSwap_ || now.nextBallId != snapshot_.nextBallId ||
                              now.score != snapshot_.score ||
                              !sameBoard(now.board, snapshot_.board);
        if (!happened) return;
        ++result_.turns;
        check({true, released});
        if (config_.watcher) config_.watcher->turnSettled(result_.turns, turnSwap_, s_);
        turnSwap_.reset();
        snapshot_ = std::move(now);
    }

    void check(InvariantScope scope)
    {
        for (const std::string& name : checkInvariants(s_, scope)) {
            ++result_.invariantViolations;
            char text[160];
            std::snprintf(text, sizeof text, "%.3f s, turn %d: %s", runner_.now() - startTime_,
                          result_.turns, name.c_str());
            result_.violations.push_back(text + (" on " + boardLine(s_)));
        }
    }

    void stuck(const char* what)
    {
        ++result_.invariantViolations;
        char text[160];
        std::snprintf(text, sizeof text, "%.3f s, turn %d: stuck: %s", runner_.now() - startTime_,
                      result_.turns, what);
        result_.violations.push_back(text + (" on " + boardLine(s_)));
    }

    eng::HeadlessRunner& runner_;
    Orblixgamescene& s_;
    const GameConfig& config_;
    Bot& bot_;
    GameResult& result_;

    double startTime_ = 0;
    double lastRest_ = 0;     // when the board last came to rest
    double nextMoveAt_ = 0;   // timed levels: the bot's pace
    double lastProgress_ = 0; // a move, a settled turn, a change of the level's phase
    int lastStatus_ = 0, lastEndPhase_ = 0;
    bool wasInFlight_ = false;
    bool wasClearing_ = false;
    bool swapClearingDue_ = false; // the next clearing is the one a swap started
    bool wasAtRest_ = false, wasAwaiting_ = false;
    std::optional<Swap> botSwap_;      // the bot's drag, until the game judges it
    std::optional<Swap> turnSwap_;     // the swap of the turn under way
    std::vector<Swap> refused_;        // refused since the last swap that stood
    std::vector<uint8_t> specialSeen_; // by ball id
    RestSnapshot snapshot_;
    std::optional<double> firstThink_; // drawn when the bot was asked whether it thinks
    bool thinks_ = false;              // the bot thinks before each action
    std::optional<double> actAt_;      // when the thinking bot acts next
    bool boostersRefused_ = false;     // a booster use the game did not take
};

int starsFor(bool won, int score, int target)
{
    if (!won) return 0;
    const float ratio = target > 0 ? static_cast<float>(score) / static_cast<float>(target) : 0;
    return ratio >= 2.5f ? 3 : ratio >= 1.75f ? 2 : 1;
}

} // namespace

void playRunningLevel(eng::HeadlessRunner& runner, Orblixgamescene& scene, const GameConfig& config,
                      Bot& bot, GameResult& result)
{
    Playthrough play(runner, scene, config, bot, result);
    play.run();
    result.won = Orblixgamescene::gameStatus == 1;
    result.score = scene.levelScore;
    result.targetScore = scene.targetScore;
    result.seconds = runner.now() - play.startTime();
    result.stars = starsFor(result.won, result.score, result.targetScore);
    result.winBonus = scene.winBonus;
}

GameResult playGame(const GameConfig& config)
{
    const auto wallStart = std::chrono::steady_clock::now();
    GameResult result;
    std::unique_ptr<Bot> named = config.customBot        ? nullptr
                                 : config.player.empty() ? makeBot(config.bot, config.seed)
                                                         : makePlayer(config.player, config.seed);
    Bot* bot = config.customBot ? config.customBot : named.get();
    if (!bot) return result;
    {
        SimWorld world(config.dataDir, config.seed, config.draw,
                       config.randomSource ? config.randomSource() : nullptr);
        eng::KeyValueStore& store = world.runner().world().store();
        const bool keepsStore = !config.dataDir.empty();
        if (keepsStore && !store.problem().empty()) {
            result.storeProblem = store.problem();
            return result;
        }
        if (keepsStore) result.storeDamage = store.damageReport();
        if (config.watcher) config.watcher->worldReady(world.runner().world());
        Orblixgamescene* scene = world.start(config.level, config.board);
        if (!scene) return result;
        if (config.watcher) config.watcher->levelStarted(*scene);
        world.runner().step(); // the screen is on top

        playRunningLevel(world.runner(), *scene, config, *bot, result);
        if (config.watcher) config.watcher->levelEnded(*scene, result);
        store.flush(); // a failed commit gets its last try
        if (keepsStore) result.storeProblem = store.problem();
    }
    result.wallMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wallStart)
            .count();
    return result;
}

std::string resultJson(const GameConfig& config, const GameResult& r)
{
    rapidjson::StringBuffer out;
    rapidjson::Writer<rapidjson::StringBuffer> w(out);
    auto integer = [&](const char* key, int v) {
        w.Key(key);
        w.Int(v);
    };
    w.StartObject();
    integer("level", config.level);
    w.Key("seed");
    w.Uint64(config.seed);
    const bool player = !config.player.empty();
    w.Key(player ? "player" : "bot");
    w.String(player ? config.player.c_str() : config.bot.c_str());
    w.Key("won");
    w.Bool(r.won);
    integer("score", r.score);
    integer("targetScore", r.targetScore);
    integer("moves", r.moves);
    w.Key("seconds");
    w.Double(std::round(r.seconds * 1000.0) / 1000.0);
    integer("stars", r.stars);
    integer("turns", r.turns);
    integer("cascades", r.cascades);
    integer("specialsMade", r.specialsMade);
    integer("invariantViolations", r.invariantViolations);
    if (player) {
        integer("drops", r.dropsUsed);
        integer("shovels", r.shovelsUsed);
    }
    w.Key("wallMs");
    w.Double(std::round(r.wallMs * 100.0) / 100.0);
    w.EndObject();
    return out.GetString();
}

BoardView builtBoard(int level, uint64_t seed)
{
    SimWorld world("", seed, false);
    Orblixgamescene* scene = world.start(level);
    BoardView b;
    if (!scene) return b;
    b = readBoard(*scene);
    // A board without a move is reshuffled within the level start. The
    // reshuffle only moves ball records between cells, and the board
    // building numbered them in reading order of the cells that are not
    // holes, so ordering them by number gives back the built board.
    std::vector<const ballDetails*> balls;
    for (int r = 0; r < kBoardRows; ++r)
        for (int c = 0; c < kBoardCols; ++c)
            if (!scene->isEmpty(r, c)) balls.push_back(scene->getCell(r, c)->ball.get());
    std::sort(balls.begin(), balls.end(),
              [](const ballDetails* x, const ballDetails* y) { return x->id < y->id; });
    size_t i = 0;
    for (int r = 0; r < kBoardRows; ++r) {
        for (int c = 0; c < kBoardCols; ++c) {
            if (scene->isEmpty(r, c)) continue;
            b.colour[r][c] = balls[i]->colour;
            b.kind[r][c] = balls[i]->kind;
            ++i;
        }
    }
    return b;
}

} // namespace sim
