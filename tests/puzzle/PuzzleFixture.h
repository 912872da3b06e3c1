// A fresh run for every puzzle test: a headless world with the game's
// search paths and a scripted random source, and a puzzle screen started on
// a board written as text (see puzzle/BoardLayout.h), played through real
// touches and the clock.
//
//   class MyTest : public PuzzleTest {};
//   TEST_F(MyTest, X) {
//       start(10, kBoard);
//       drag(3, 2, 3, 3);            // from cell centre to cell centre
//       advance(0.2f);               // the swap (0.13 s) has been judged
//       EXPECT_EQ(effects(), ...);
//   }
#pragma once

#include "app/gameData.h"
#include "engine/Random.h"
#include "engine/headless/HeadlessRunner.h"
#include "puzzle/BoardLayout.h"
#include "puzzle/Orblixgamescene.h"
#include "tests/support/WorldTest.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

// Hands out queued values first, then a seeded stream; counts every draw.
class ScriptedRandom : public eng::RandomSource {
public:
    explicit ScriptedRandom(uint64_t seed) : fallback_(eng::makeSeededRandom(seed)) {}
    uint32_t next() override;

    std::deque<uint32_t> queue;
    int drawn = 0;

private:
    std::unique_ptr<eng::RandomSource> fallback_;
};

class PuzzleTest : public WorldTest {
protected:
    PuzzleTest();
    explicit PuzzleTest(const eng::WorldOptions& options);
    ~PuzzleTest() override;
    void TearDown() override;
    // Leaves the running screen and starts the run's state afresh, in the
    // same world: for tests that play several cases one after the other.
    void restart();

    // Starts level index `level` on the board written in `boardText`; the
    // level record still gives the type, the limit and the goal.
    Orblixgamescene& start(int level, const std::string& boardText);
    // Starts level index `level` on the board the level itself builds.
    Orblixgamescene& startBuilt(int level);
    Orblixgamescene& startOn(int level, const std::optional<BoardLayout>& board);

    // The next random draws (refill colours are draws modulo 5).
    void queueDraws(std::initializer_list<uint32_t> values);

    // Screen point of a cell's drawn centre.
    static eng::Vec2 cellPoint(int row, int col);
    // A drag from one cell's centre to another's, through the real touch path.
    void drag(int r1, int c1, int r2, int c2);
    void advance(float seconds) { runner.advance(seconds); }
    // Advances until the board is free again (false if it never is).
    bool settle(float maxSeconds = 30);

    // The effect names played since the start (or the last clearEffects).
    std::vector<std::string> effects() const;
    void clearEffects();
    bool played(const std::string& effect) const;

    // The board as it stands, in the text form (empty tiles as '.').
    std::string boardText() const;
    BoardLayout layout() const;
    // Hash of the board (colours, kinds, ice, empty tiles) for golden checks.
    uint64_t boardHash() const;

    gameData& data() const { return *gameData::getData(); }
    int movesLeft() const { return data().movesLeft; }
    // Texts of the visible labels of the result dialog, empty when none is open.
    bool resultDialogOpen() const;

    eng::HeadlessRunner& runner; // this test's world (WorldTest's)
    ScriptedRandom* random = nullptr;
    eng::RefPtr<Orblixgamescene> scene;
};

// A board with no line and no equal neighbours, to write test boards on:
// rows alternate 3 4 3 4 3 4 / 4 3 4 3 4 3. Put test balls of colours 0 to 2
// on it; swaps among the 3s and 4s keep a move available at all times.
std::string fillerBoard();
// No line, and no swap anywhere that would make one.
inline const char* const kNoMoveBoard = "0 0 4 3 0 4\n"
                                        "0 3 4 0 3 1\n"
                                        "3 2 1 2 4 2\n"
                                        "1 4 0 4 3 3\n"
                                        "1 3 0 0 1 1\n"
                                        "3 2 2 3 1 0\n"
                                        "4 2 3 0 2 3\n"
                                        "0 3 1 4 4 1\n";
// `base` with the cells named changed: {row, col, "token"}.
struct CellEdit {
    int row, col;
    const char* token;
};
std::string withCells(const std::string& base, std::initializer_list<CellEdit> edits);
