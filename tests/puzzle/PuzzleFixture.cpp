/*
 * Plays a puzzle screen in a headless world and reads the result back as text, sounds or a hash.
 * The constructor installs the scripted random source, which the world then owns, while `random`
 * only points at it. Boards written as text and boards built by the level both go through
 * startOn(), which opens the screen, runs one frame and drops the opening sounds. Drags and the
 * clock then work on that screen, and the readers look straight into `scene`, so a start call has
 * to come before them.
 */
#include "tests/puzzle/PuzzleFixture.h"

#include "app/AppDelegate.h"
#include "app/gameSound.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/World.h"
#include "puzzle/StartPuzzleScreen.h"

#include <sstream>

namespace {
const char* const kEffectNames[] = {"positive", "negative", "break",   "4break",
                                    "5break",   "line",     "special", "wrongmove"};
} // namespace

uint32_t ScriptedRandom::next()
{
    // Counts queued and fallback draws alike.
    ++drawn;
    if (queue.empty()) return fallback_->next();
    const uint32_t v = queue.front();
    queue.pop_front();
    return v;
}

PuzzleTest::PuzzleTest() : PuzzleTest(defaultOptions()) {}

PuzzleTest::PuzzleTest(const eng::WorldOptions& options)
    : WorldTest(options), runner(WorldTest::runner())
{
    runner.world().files().setSearchPaths({"gfx", "ads1"});
    auto source = std::make_unique<ScriptedRandom>(7);
    // The pointer must be taken before the move below, which leaves `source` empty.
    random = source.get();
    runner.world().setRandomSource(std::move(source));
}

PuzzleTest::~PuzzleTest() = default;

void PuzzleTest::TearDown()
{
    // The test's own reference to the screen is dropped while the world it lives in is still up.
    scene.reset();
    WorldTest::TearDown();
}

void PuzzleTest::restart()
{
    // Draws left over from one case would otherwise steer the next. The draw count and the seeded
    // stream are not reset and carry on.
    random->queue.clear();
    scene.reset();
    resetRunState();
}

Orblixgamescene& PuzzleTest::start(int level, const std::string& boardText)
{
    std::string error;
    std::optional<BoardLayout> board = BoardLayout::parse(boardText, &error);
    EXPECT_TRUE(board) << error;
    return startOn(level, board);
}

Orblixgamescene& PuzzleTest::startBuilt(int level)
{
    return startOn(level, std::nullopt);
}

Orblixgamescene& PuzzleTest::startOn(int level, const std::optional<BoardLayout>& board)
{
    scene = startPuzzleScreen(director(), level, board);
    EXPECT_TRUE(scene);
    if (scene) runner.step();
    eng::Audio::getInstance()->clearEvents();
    return *scene;
}

void PuzzleTest::queueDraws(std::initializer_list<uint32_t> values)
{
    // Values are added at the back, so several calls in a row are drawn in the order they were
    // made.
    random->queue.insert(random->queue.end(), values.begin(), values.end());
}

eng::Vec2 PuzzleTest::cellPoint(int row, int col)
{
    // Rows count downwards while engine y grows upwards: cell (0, 0) is at (125, 945) and cell (3,
    // 2) at (325, 645).
    return eng::Vec2(125.0f + 100.0f * col, 1280.0f - 335.0f - 100.0f * row);
}

void PuzzleTest::drag(int r1, int c1, int r2, int c2)
{
    runner.drag(cellPoint(r1, c1), cellPoint(r2, c2));
}

bool PuzzleTest::settle(float maxSeconds)
{
    return runner.advanceUntil([this] { return !scene->busy; }, maxSeconds);
}

std::vector<std::string> PuzzleTest::effects() const
{
    std::vector<std::string> out;
    for (const eng::AudioEvent& e : eng::Audio::getInstance()->events()) {
        if (e.op != "playEffect") continue;
        // The file name stays as the result when it matches none of the known effects, so an
        // unexpected sound still shows up in a comparison.
        std::string name = e.file;
        for (const char* n : kEffectNames)
            if (gameSound::effectFile(n) == e.file) name = n;
        out.push_back(name);
    }
    return out;
}

void PuzzleTest::clearEffects()
{
    eng::Audio::getInstance()->clearEvents();
}

bool PuzzleTest::played(const std::string& effect) const
{
    for (const std::string& e : effects())
        if (e == effect) return true;
    return false;
}

BoardLayout PuzzleTest::layout() const
{
    BoardLayout out;
    for (int r = 0; r < kBoardRows; ++r) {
        for (int c = 0; c < kBoardCols; ++c) {
            const boardCell* cell = scene->getCell(r, c);
            out.hole[r][c] = cell->tile->hole;
            out.ice[r][c] = static_cast<int>(cell->tile->iceLayers.size());
            // The ball is read only on an occupied tile that is no hole; elsewhere the cell is
            // reported as having no colour and the plain kind.
            const bool present = cell->tile->occupied && !cell->tile->hole;
            out.colour[r][c] = present ? cell->ball->colour : BallColour::None;
            out.kind[r][c] = present ? cell->ball->kind : BallKind::Plain;
        }
    }
    return out;
}

std::string PuzzleTest::boardText() const
{
    return layout().toText();
}

uint64_t PuzzleTest::boardHash() const
{
    // FNV-1a over every cell's state.
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](int v) {
        // Going through 32 bits first keeps a negative value from filling the upper half: -1 is
        // mixed in as 0xffffffff.
        h ^= static_cast<uint64_t>(static_cast<uint32_t>(v));
        h *= 1099511628211ull;
    };
    const BoardLayout b = layout();
    for (int r = 0; r < kBoardRows; ++r) {
        for (int c = 0; c < kBoardCols; ++c) {
            // Golden hashes depend on the order of these four values and of the cells, so a change
            // to either changes them all.
            mix(b.hole[r][c] ? 1 : 0);
            mix(b.colour[r][c]);
            mix(b.kind[r][c]);
            mix(b.ice[r][c]);
        }
    }
    return h;
}

bool PuzzleTest::resultDialogOpen() const
{
    return scene->resultDialog != nullptr && scene->dialogShown;
}

std::string fillerBoard()
{
    std::string text;
    for (int r = 0; r < kBoardRows; ++r)
        text += (r % 2 == 0) ? "3 4 3 4 3 4\n" : "4 3 4 3 4 3\n";
    return text;
}

std::string withCells(const std::string& base, std::initializer_list<CellEdit> edits)
{
    std::vector<std::vector<std::string>> cells;
    std::istringstream lines(base);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream in(line);
        std::vector<std::string> row;
        for (std::string t; in >> t;)
            row.push_back(t);
        // Blank lines are dropped, so an edit's row number counts only lines that hold cells.
        if (!row.empty()) cells.push_back(row);
    }
    for (const CellEdit& e : edits)
        cells.at(static_cast<size_t>(e.row)).at(static_cast<size_t>(e.col)) = e.token;
    std::string text;
    for (const auto& row : cells) {
        for (size_t c = 0; c < row.size(); ++c)
            text += (c ? " " : "") + row[c];
        text += '\n';
    }
    return text;
}
