/*
 * Builds a headless world, starts a puzzle scene in it with a given level and board, and takes
 * both down again in a fixed order. The other functions turn cells into touch points, board views
 * into layouts and game types into level indexes.
 */
#include "tests/sim/BoardScreen.h"

#include "app/AppDelegate.h"
#include "app/gameData.h"
#include "engine/FileUtils.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "puzzle/Gamelogic.h"
#include "puzzle/StartPuzzleScreen.h"

BoardScreen::BoardScreen(int level, const BoardLayout& layout, uint64_t seed)
{
    eng::WorldOptions options;
    options.seed = seed;
    runner_ = std::make_unique<eng::HeadlessRunner>(options);
    runner_->world().files().setSearchPaths({"gfx", "ads1"});
    scene_ = startPuzzleScreen(runner_->director(), level, layout);
    runner_->step();
}

BoardScreen::~BoardScreen()
{
    // The director lets go of the scene first, then this object does, and the runner with its
    // world goes last.
    runner_->director().end();
    runner_->director().applyPendingSceneChanges();
    scene_.reset();
    runner_.reset();
}

void BoardScreen::drag(int r1, int c1, int r2, int c2)
{
    auto point = [](int r, int c) {
        // Cells are 100 apart and y falls as the row number grows: cell (7, 2) is at (325, 245).
        return eng::Vec2(125.0f + 100.0f * static_cast<float>(c),
                         1280.0f - 335.0f - 100.0f * static_cast<float>(r));
    };
    runner_->drag(point(r1, c1), point(r2, c2), 1);
}

BoardLayout layoutOf(const sim::BoardView& view)
{
    BoardLayout layout;
    for (int r = 0; r < kBoardRows; ++r) {
        for (int c = 0; c < kBoardCols; ++c) {
            layout.colour[r][c] = view.colour[r][c];
            layout.kind[r][c] = view.kind[r][c];
            layout.hole[r][c] = view.hole[r][c];
            layout.ice[r][c] = view.ice[r][c];
        }
    }
    return layout;
}

int firstLevelOfType(int type)
{
    for (int i = 0; i < Gamelogic::kLevelCount; ++i)
        if (Gamelogic::Rules[i][0] == type) return i;
    // No level has this type; callers must check before using the result as an index.
    return -1;
}
