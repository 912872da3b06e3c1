// Many games at once: levels played by a bot or a player model on worker
// threads, each game in a world of its own (a world owns the game's run
// state, so games on several threads never meet), optionally on a trial
// record instead of the table's. Balance, the level tuner and the curve
// check play their games through this.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace sim {

struct RunTask {
    int level = 0;
    uint64_t seed = 1;
    std::string player;          // a player model; "" plays the greedy bot
    const int* record = nullptr; // a trial record of 28 words (not owned), or the table's
};

struct RunOutcome {
    int level = 0;
    uint64_t seed = 0;
    bool won = false;
    int score = 0, target = 0, moves = 0, stars = 0, violations = 0;
    int limit = 0, type = 0; // of the record played
};

// Called after each game, under a lock: games done, games in all, the game.
using RunProgress = std::function<void(size_t done, size_t total, const RunOutcome& game)>;

// Plays every task on `jobs` threads; the outcomes come in the order of the tasks.
std::vector<RunOutcome> playTasks(const std::vector<RunTask>& tasks, int jobs,
                                  const RunProgress& progress = {});

// One game of a task, on the calling thread.
RunOutcome playTask(const RunTask& task);

// A progress line on stderr: rewritten in place on a terminal, every tenth
// of the way otherwise.
class ProgressLine {
public:
    ProgressLine(std::string what, size_t total);
    // `detail` follows the count on a terminal.
    void done(size_t count, const std::string& detail);

private:
    std::string what_;
    size_t total_;
    bool tty_;
};

} // namespace sim
