// The simulator: whole games played by the hint bot on a mid-table level
// and over a spread of the level table, counted in moves per second (the
// level start and the bonus moves included), in this process and as one
// orblix-sim program per game; and one hint move on a level's own board
// resolved to rest.
#include "app/AppDelegate.h"
#include "app/gameData.h"
#include "engine/FileUtils.h"
#include "engine/Scene.h"
#include "engine/headless/HeadlessRunner.h"
#include "puzzle/Orblixgamescene.h"
#include "puzzle/StartPuzzleScreen.h"
#include "tools/sim/BotBoard.h"
#include "tools/sim/SimGame.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kMidTableLevel = 145; // collect 30 of three colours in 20 moves

void BM_HintBotGames(benchmark::State& state)
{
    const int level = static_cast<int>(state.range(0));
    uint64_t seed = 1;
    int64_t moves = 0, games = 0;
    for (auto _ : state) {
        sim::GameConfig config;
        config.level = level;
        config.seed = seed++;
        config.bot = "hint";
        config.draw = state.range(1) != 0;
        const sim::GameResult result = sim::playGame(config);
        if (result.invariantViolations != 0 || !result.finished) {
            state.SkipWithError("the game broke a rule or did not finish");
            break;
        }
        moves += result.moves + static_cast<int64_t>(result.bonusMoves.size());
        ++games;
    }
    state.counters["moves/s"] =
        benchmark::Counter(static_cast<double>(moves), benchmark::Counter::kIsRate);
    state.counters["moves/game"] =
        benchmark::Counter(games ? static_cast<double>(moves) / static_cast<double>(games) : 0);
}
// draw:1 also draws every frame into the null renderer, as the game's frames do.
BENCHMARK(BM_HintBotGames)
    ->ArgNames({"level", "draw"})
    ->Args({kMidTableLevel, 0})
    ->Args({kMidTableLevel, 1})
    ->Unit(benchmark::kMillisecond);

// Levels across the table: every type of level, early and late.
constexpr int kSpread[] = {0, 20, 60, 100, 145, 200, 250, 290};

sim::GameConfig spreadGame(size_t game, bool draw)
{
    sim::GameConfig config;
    config.level = kSpread[game % std::size(kSpread)];
    config.seed = 1 + game / std::size(kSpread);
    config.bot = "hint";
    config.draw = draw;
    return config;
}

int64_t movesOf(const sim::GameResult& result)
{
    return result.moves + static_cast<int64_t>(result.bonusMoves.size());
}

// Games on the spread of levels in turn, seeds 1, 2, ... for each.
void BM_HintBotSpread(benchmark::State& state)
{
    size_t game = 0;
    int64_t moves = 0;
    for (auto _ : state) {
        const sim::GameResult result = sim::playGame(spreadGame(game++, state.range(0) != 0));
        if (result.invariantViolations != 0 || !result.finished) {
            state.SkipWithError("the game broke a rule or did not finish");
            break;
        }
        moves += movesOf(result);
    }
    state.counters["moves/s"] =
        benchmark::Counter(static_cast<double>(moves), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HintBotSpread)->ArgNames({"draw"})->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

std::string simProgram()
{
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return (self.parent_path() / "orblix-sim").string();
}

// Runs `words` as a program with its output dropped; true when it exits 0.
bool runQuietly(std::vector<std::string> words)
{
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, argv[0], &quiet, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&quiet);
    int status = 0;
    return failed == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

// The same games, each one `orblix-sim play` started, run and waited for:
// what a script that plays game by game sees. draw:1 passes --draw.
void BM_HintBotSpreadProgram(benchmark::State& state)
{
    const std::string program = simProgram();
    if (!std::filesystem::exists(program)) {
        state.SkipWithError("orblix-sim is not beside the benchmarks");
        return;
    }
    const bool draw = state.range(0) != 0;
    // The games are the same in the program; their moves are counted here.
    std::vector<int64_t> movesPerGame;
    for (size_t g = 0; g < std::size(kSpread); ++g)
        movesPerGame.push_back(movesOf(sim::playGame(spreadGame(g, draw))));
    size_t game = 0;
    int64_t moves = 0;
    for (auto _ : state) {
        const sim::GameConfig config = spreadGame(game % std::size(kSpread), draw);
        std::vector<std::string> words = {program,  "play", "--level", std::to_string(config.level),
                                          "--seed", "1"};
        if (draw) words.push_back("--draw");
        if (!runQuietly(std::move(words))) {
            state.SkipWithError("orblix-sim play failed");
            break;
        }
        moves += movesPerGame[game % std::size(kSpread)];
        ++game;
    }
    state.counters["moves/s"] =
        benchmark::Counter(static_cast<double>(moves), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HintBotSpreadProgram)
    ->ArgNames({"draw"})
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Starting a program that does nothing: /bin/true (program:0) and
// `orblix-sim --help` (program:1), whose difference is the simulator's
// own start-up (loading, binding symbols, static set-up).
void BM_ProgramStart(benchmark::State& state)
{
    const std::string program = state.range(0) ? simProgram() : "/bin/true";
    for (auto _ : state) {
        if (!runQuietly({program, "--help"})) {
            state.SkipWithError("the program failed");
            break;
        }
    }
}
BENCHMARK(BM_ProgramStart)
    ->ArgNames({"program"})
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

// One move of the hint pair (the first accepted swap when the pair is
// empty), from the touch to the settled board, the level's limit lifted.
void BM_HintMoveToRest(benchmark::State& state)
{
    eng::WorldOptions options;
    options.seed = 5;
    eng::HeadlessRunner runner(options);
    runner.setDrawing(state.range(1) != 0);
    runner.world().files().setSearchPaths({"gfx", "ads1"});
    eng::RefPtr<Orblixgamescene> screen =
        startPuzzleScreen(runner.director(), static_cast<int>(state.range(0)));
    runner.step();
    auto limitless = [] {
        gameData::getData()->movesLeft = 1 << 30;
        gameData::getData()->timeLeft = 1 << 30;
    };
    auto settled = [&] {
        return !screen->busy && !screen->swapInFlight && screen->removedBalls.empty() &&
               screen->pendingFalls == 0 &&
               !screen->isScheduled(Orblixgamescene::kCascadeCheckKey) &&
               !screen->isScheduled(Orblixgamescene::kLevelEndKey);
    };
    limitless();
    runner.advanceUntil(settled, 60);
    auto point = [](int r, int c) {
        return eng::Vec2(125.0f + 100.0f * static_cast<float>(c),
                         1280.0f - 335.0f - 100.0f * static_cast<float>(r));
    };
    int64_t moves = 0;
    for (auto _ : state) {
        sim::Swap s;
        if (screen->hintPair.size() == 2) {
            s = {screen->hintPair[0]->hintRow, screen->hintPair[0]->hintCol,
                 screen->hintPair[1]->hintRow, screen->hintPair[1]->hintCol};
        } else {
            const std::vector<sim::SwapOption> options =
                sim::acceptedSwaps(sim::readBoard(*screen));
            if (options.empty()) {
                state.SkipWithError("no move on the board");
                break;
            }
            s = options.front().swap;
        }
        runner.drag(point(s.r1, s.c1), point(s.r2, s.c2), 1);
        if (!runner.advanceUntil(settled, 60)) {
            state.SkipWithError("the move did not settle");
            break;
        }
        limitless();
        ++moves;
    }
    state.counters["moves/s"] =
        benchmark::Counter(static_cast<double>(moves), benchmark::Counter::kIsRate);
    runner.director().end();
    runner.director().applyPendingSceneChanges();
    screen.reset();
}
BENCHMARK(BM_HintMoveToRest)
    ->ArgNames({"level", "draw"})
    ->Args({kMidTableLevel, 0})
    ->Args({kMidTableLevel, 1})
    ->Unit(benchmark::kMicrosecond);

} // namespace
