// A puzzle screen started on a board written as text, in a headless world
// of its own, for tests that read or poke at its board directly.
#pragma once

#include "engine/headless/HeadlessRunner.h"
#include "puzzle/BoardLayout.h"
#include "puzzle/Orblixgamescene.h"
#include "tools/sim/BotBoard.h"

#include <cstdint>
#include <memory>
#include <string>

class BoardScreen {
public:
    // Level index `level` (its type, limit and goal) on `layout`.
    BoardScreen(int level, const BoardLayout& layout, uint64_t seed = 1);
    ~BoardScreen();
    BoardScreen(const BoardScreen&) = delete;
    BoardScreen& operator=(const BoardScreen&) = delete;

    Orblixgamescene& scene() { return *scene_; }
    eng::HeadlessRunner& runner() { return *runner_; }
    // A drag from one cell's centre to another's, through the real touch path.
    void drag(int r1, int c1, int r2, int c2);
    void advance(float seconds) { runner_->advance(seconds); }

private:
    std::unique_ptr<eng::HeadlessRunner> runner_;
    eng::RefPtr<Orblixgamescene> scene_;
};

// The layout a board view describes.
BoardLayout layoutOf(const sim::BoardView& view);
// The first level index of game type `type`.
int firstLevelOfType(int type);
