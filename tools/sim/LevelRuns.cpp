/*
 * Plays batches of simulated games on threads that draw task indexes from one shared counter. Each
 * outcome lands in its own task's slot, so finishing order does not matter, and a mutex serialises
 * the progress reports.
 */
#include "tools/sim/LevelRuns.h"

#include "puzzle/Gamelogic.h"
#include "tools/sim/SimGame.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <optional>
#include <thread>

namespace sim {

RunOutcome playTask(const RunTask& task)
{
    // Stays in scope to the return, so the game and the record read after it both run while the
    // trial exists.
    std::optional<Gamelogic::TrialRecord> trial;
    if (task.record) trial.emplace(task.level, task.record);
    GameConfig config;
    config.level = task.level;
    config.seed = task.seed;
    config.bot = "greedy";
    config.player = task.player;
    const GameResult r = playGame(config);
    const int* rec = Gamelogic::record(task.level);
    RunOutcome out;
    out.level = task.level;
    out.seed = task.seed;
    out.won = r.won;
    out.score = r.score;
    out.target = r.targetScore;
    out.moves = r.moves;
    out.stars = r.stars;
    out.violations = r.invariantViolations;
    out.type = rec[0];
    out.limit = rec[5];
    return out;
}

std::vector<RunOutcome> playTasks(const std::vector<RunTask>& tasks, int jobs,
                                  const RunProgress& progress)
{
    std::vector<RunOutcome> games(tasks.size());
    std::atomic<size_t> next{0};
    std::mutex doneLock;
    size_t done = 0;
    auto work = [&] {
        // Each index goes to one thread and the vector never resizes, so the slot is written
        // without the lock.
        for (size_t i; (i = next.fetch_add(1)) < tasks.size();) {
            games[i] = playTask(tasks[i]);
            std::lock_guard<std::mutex> guard(doneLock);
            ++done;
            if (progress) progress(done, tasks.size(), games[i]);
        }
    };
    std::vector<std::thread> workers;
    // Counts from 1 because the calling thread works too: 4 jobs with 2 tasks start one extra
    // thread.
    for (int w = 1; w < jobs && static_cast<size_t>(w) < tasks.size(); ++w)
        workers.emplace_back(work);
    work();
    for (std::thread& t : workers)
        t.join();
    return games;
}

ProgressLine::ProgressLine(std::string what, size_t total)
    : what_(std::move(what)), total_(total), tty_(isatty(STDERR_FILENO) != 0)
{
}

void ProgressLine::done(size_t count, const std::string& detail)
{
    if (total_ == 0) return;
    if (tty_) {
        std::fprintf(stderr, "\r%s: %zu/%zu %s   ", what_.c_str(), count, total_, detail.c_str());
        if (count == total_) std::fprintf(stderr, "\n");
    } else if (count * 10 / total_ != (count - 1) * 10 / total_ || count == total_) {
        // With 40 in all, game 4 prints (tenths go from 0 to 1) and game 5 does not.
        std::fprintf(stderr, "%s: %zu/%zu %s\n", what_.c_str(), count, total_, detail.c_str());
    }
}

} // namespace sim
