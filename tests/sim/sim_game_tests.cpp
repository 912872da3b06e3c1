// Whole simulated games: every bot plays levels of every type to the result
// without breaking a rule; games repeat exactly from their seed; timed
// levels run at the bot's pace; the store keeps wins; a board that can
// never settle is reported as stuck.
#include "tests/sim/BoardScreen.h"
#include "tools/sim/Bot.h"
#include "tools/sim/SimGame.h"
#include "tools/sim/SimGameInvariants.h"

#include "engine/KeyValueStore.h"
#include "engine/World.h"
#include "puzzle/Gamelogic.h"
#include "puzzle/LevelTarget.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <regex>

namespace {

// Builds a GameConfig, plays it with sim::playGame() and checks the GameResult, either field by
// field or as the line that sim::resultJson() makes of it. Tests that compare whole lines first
// level out the wall time, the one value that differs between equal games. Some games replace the
// level's board or the bot to force a rare situation. The last tests play no game: they inspect
// freshly built boards, or damage a settled BoardScreen by hand and expect sim::checkInvariants()
// to name the broken rule.
sim::GameConfig game(int level, uint64_t seed, const std::string& bot)
{
    sim::GameConfig c;
    c.level = level;
    c.seed = seed;
    c.bot = bot;
    return c;
}

// Sets the value to 0 and keeps the field. The pattern takes in signs and exponents, so a time
// printed as 1.2e-05 is replaced whole.
std::string withoutWallTime(const std::string& json)
{
    return std::regex_replace(json, std::regex(R"("wallMs":[0-9.eE+-]+)"), "\"wallMs\":0");
}

TEST(SimGame, EveryBotPlaysEveryLevelTypeToItsResult)
{
    const int types[] = {Gamelogic::MOVES,    Gamelogic::TIME,   Gamelogic::COLLECT1,
                         Gamelogic::COLLECT2, Gamelogic::Pearl1, Gamelogic::Pearl2,
                         Gamelogic::bDown1,   Gamelogic::bDown2};
    std::vector<int> levels{0}; // the tutorial
    for (int type : types)
        levels.push_back(firstLevelOfType(type));
    for (const std::string& bot : sim::botNames()) {
        for (int level : levels) {
            // The level indexes the Rules table below, so a negative one has to stop the test
            // here.
            ASSERT_GE(level, 0);
            SCOPED_TRACE(bot + " on level " + std::to_string(level));
            const sim::GameResult r = sim::playGame(game(level, 3, bot));
            EXPECT_TRUE(r.finished);
            EXPECT_EQ(r.invariantViolations, 0) << (r.violations.empty() ? "" : r.violations[0]);
            EXPECT_TRUE(r.notes.empty()) << r.notes.front();
            EXPECT_GT(r.moves, 0);
            // Column 0 of a rule row is the level's type and column 5 its limit, counted in moves
            // or in seconds depending on that type.
            const int limit = Gamelogic::Rules[level][5];
            if (Gamelogic::isMoveLimited(Gamelogic::Rules[level][0])) {
                // Exactly the limit: a game goes on to its last move even when the target was
                // reached earlier.
                EXPECT_EQ(r.moves, limit);
                EXPECT_GE(r.turns, r.moves);
            } else {
                // The seconds may run out in the middle of the last turn.
                EXPECT_GE(r.turns, r.moves - 1);
            }
            EXPECT_EQ(r.won, r.stars > 0);
            if (r.won) {
                EXPECT_GE(r.score, r.targetScore);
                // Bonus moves belong to a win only, and there are never more than 4.
                EXPECT_LE(r.bonusMoves.size(), 4u);
            } else {
                EXPECT_TRUE(r.bonusMoves.empty());
            }
        }
    }
}

TEST(SimGame, TheSameSeedGivesTheSameGameDrawnOrNot)
{
    for (const std::string& bot : sim::botNames()) {
        sim::GameConfig a = game(firstLevelOfType(Gamelogic::bDown1), 11, bot);
        sim::GameConfig b = a;
        b.draw = true;
        const std::string first = withoutWallTime(sim::resultJson(a, sim::playGame(a)));
        EXPECT_EQ(first, withoutWallTime(sim::resultJson(a, sim::playGame(a)))) << bot;
        // The drawn game is printed with the undrawn config, so a difference can only come from
        // the play itself.
        EXPECT_EQ(first, withoutWallTime(sim::resultJson(a, sim::playGame(b)))) << bot;
    }
}

TEST(SimGame, OtherSeedsGiveOtherGames)
{
    const int level = firstLevelOfType(Gamelogic::COLLECT1);
    const std::string one = withoutWallTime(
        sim::resultJson(game(level, 1, "random"), sim::playGame(game(level, 1, "random"))));
    // Plays seed 2 but prints it as seed 1. With its own seed in the line the two would differ
    // even if the games were the same.
    const std::string two = withoutWallTime(
        sim::resultJson(game(level, 1, "random"), sim::playGame(game(level, 2, "random"))));
    EXPECT_NE(one, two);
}

TEST(SimGame, TheResultLineHasEveryFieldInOrder)
{
    sim::GameConfig c = game(0, 5, "greedy");
    const std::string json = sim::resultJson(c, sim::playGame(c));
    // regex_match must cover the whole line, so a missing, added or moved field fails. The wall
    // time is left in here because its place and form are checked too.
    EXPECT_TRUE(std::regex_match(
        json, std::regex(R"(\{"level":0,"seed":5,"bot":"greedy","won":(true|false),"score":\d+,)"
                         R"("targetScore":\d+,"moves":\d+,"seconds":[0-9.]+,"stars":[0-3],)"
                         R"("turns":\d+,"cascades":\d+,"specialsMade":\d+,)"
                         R"("invariantViolations":0,"wallMs":[0-9.]+\})")))
        << json;
}

TEST(SimGame, TimedLevelsRunAtTheBotsPace)
{
    const int level = firstLevelOfType(Gamelogic::TIME);
    const int seconds = Gamelogic::Rules[level][5];
    for (float pace : {2.0f, 5.0f}) {
        sim::GameConfig c = game(level, 4, "hint");
        c.pace = pace;
        const sim::GameResult r = sim::playGame(c);
        SCOPED_TRACE(pace);
        EXPECT_EQ(r.invariantViolations, 0);
        // One move per `pace` seconds while the clock runs (it starts with
        // the first touch); a turn longer than the pace delays the next.
        EXPECT_LE(r.moves, static_cast<int>(seconds / pace) + 1);
        // The lower bound allows turns to take up to three times the pace on average. A level of
        // 60 seconds at pace 2 would allow 10 to 31 moves.
        EXPECT_GE(r.moves, static_cast<int>(seconds / pace / 3));
        // The game may not end before the level's time is used up.
        EXPECT_GE(r.seconds, seconds);
    }
}

TEST(SimGame, ADataDirKeepsWinsAsTheGameStoresThem)
{
    // The process id keeps test programs that run at the same time out of each other's folder.
    // What an earlier process with the same id left is removed first.
    const std::string dir =
        (std::filesystem::temp_directory_path() / ("orblix-sim-test-" + std::to_string(::getpid())))
            .string();
    std::filesystem::remove_all(dir);
    // Find a seed the greedy bot wins the first level with.
    sim::GameResult won;
    uint64_t seed = 1;
    // A win leaves the loop with its seed and its store kept. A loss removes the store, so every
    // try starts as a new player.
    for (; seed < 20; ++seed) {
        sim::GameConfig c = game(0, seed, "greedy");
        c.dataDir = dir;
        won = sim::playGame(c);
        if (won.won) break;
        std::filesystem::remove_all(dir);
    }
    ASSERT_TRUE(won.won);
    {
        eng::WorldOptions o;
        o.dataDir = dir;
        eng::World world(o);
        // The default is 0, so at least 1 proves that the win was written.
        EXPECT_GE(world.store().getIntegerForKey("level", 0), 1); // the next level unlocked
        EXPECT_GT(world.store().getFloatForKey("level0", 0), 1.0f);
    }
    // Without a data dir nothing is kept: a fresh store every game.
    const sim::GameResult fresh = sim::playGame(game(0, seed, "greedy"));
    // The same seed must reach the same score without the folder: where the store lies has no
    // influence on play.
    EXPECT_EQ(fresh.score, won.score);
    std::filesystem::remove_all(dir);
}

TEST(SimGame, ABoardThatCanNeverSettleIsStuck)
{
    // Two balls on a board of holes: no swap ever lines anything up, and
    // the reshuffle tries again for ever.
    std::string text;
    // Only the last row has balls, a 0 and a 1 in its first two cells; all other cells are holes.
    for (int r = 0; r < kBoardRows; ++r)
        text += r == kBoardRows - 1 ? "0 1 # # # #\n" : "# # # # # #\n";
    sim::GameConfig c = game(1, 1, "hint");
    c.board = BoardLayout::parse(text);
    const sim::GameResult r = sim::playGame(c);
    EXPECT_FALSE(r.finished);
    // Being stuck is reported as a violation, and as the only one, so the rest of the board still
    // keeps the rules.
    EXPECT_EQ(r.invariantViolations, 1);
    ASSERT_EQ(r.violations.size(), 1u);
    EXPECT_NE(r.violations[0].find("stuck"), std::string::npos) << r.violations[0];
}

// Plays one given swap first, then the first swap the game accepts.
class OpeningBot : public sim::Bot {
public:
    explicit OpeningBot(sim::Swap first) : Bot(0), first_(first) {}
    std::optional<sim::Swap> choose(const Orblixgamescene&, const sim::BoardView& board,
                                    const std::vector<sim::Swap>&) override
    {
        // The opening swap is returned once and without a check, so the test has to give one that
        // the game accepts. The flag is never reset, so a bot object serves one game.
        if (!played_) {
            played_ = true;
            return first_;
        }
        // Asks for the accepted swaps of the board as it now is and takes the first, with no
        // random choice, so the game repeats. No accepted swap gives no move.
        const std::vector<sim::SwapOption> options = sim::acceptedSwaps(board);
        if (options.empty()) return std::nullopt;
        return options.front().swap;
    }

private:
    sim::Swap first_;
    bool played_ = false;
};

TEST(SimGame, CountsTheSpecialsItsSwapsMake)
{
    // Colours 2, 3, 4 along the diagonals leave no move but one: 0 moved
    // down into a row of 0 0 _ 0 lines up four and leaves a row clearer.
    std::string text;
    for (int r = 0; r < kBoardRows; ++r) {
        for (int c = 0; c < kBoardCols; ++c) {
            // The 0s go to row 7, columns 0, 1 and 3, and to row 6, column 2. Elsewhere the colour
            // is 2 + (r + c) % 3, so cells side by side or one above the other always differ: row
            // 7, column 2 gets 2 + 9 % 3 = 2 and column 4 gets 2 + 11 % 3 = 4.
            const bool four = (r == 7 && (c == 0 || c == 1 || c == 3)) || (r == 6 && c == 2);
            text += (c ? " " : "") + std::to_string(four ? 0 : 2 + (r + c) % 3);
        }
        text += '\n';
    }
    // Row and column of both cells: the 0 at row 6, column 2 changes places with the 2 below it,
    // and row 7 becomes 0 0 0 0 4 2.
    OpeningBot bot({6, 2, 7, 2});
    sim::GameConfig c = game(firstLevelOfType(Gamelogic::MOVES), 1, "hint");
    c.board = BoardLayout::parse(text);
    // The config holds only a pointer, so the bot has to outlive the game.
    c.customBot = &bot;
    const sim::GameResult r = sim::playGame(c);
    EXPECT_EQ(r.invariantViolations, 0);
    // A lower bound, because the swaps after the opening may make more specials.
    EXPECT_GE(r.specialsMade, 1);
    EXPECT_GE(r.turns, r.moves);
}

TEST(BuiltBoard, IsTheBoardTheLevelStartBuilds)
{
    // The tutorial's fixed board.
    const int tutorial[kBoardRows][kBoardCols] = {
        {1, 2, 0, 1, 4, 3}, {0, 3, 0, 0, 2, 3}, {2, 3, 4, 2, 4, 0}, {0, 1, 4, 0, 2, 4},
        {4, 1, 2, 3, 1, 2}, {1, 2, 0, 3, 1, 0}, {4, 1, 3, 4, 0, 2}, {0, 1, 2, 3, 4, 1},
    };
    const sim::BoardView t = sim::builtBoard(0, 9);
    for (int r = 0; r < kBoardRows; ++r)
        for (int c = 0; c < kBoardCols; ++c)
            EXPECT_EQ(t.colour[r][c], tutorial[r][c]) << r << "," << c;

    // Every level's board keeps the building rule: no two equal neighbours
    // side by side, none one above the other in column 0, holes without balls.
    for (int level = 1; level < Gamelogic::kLevelCount; level += 29) {
        for (uint64_t seed : {1u, 2u}) {
            const sim::BoardView b = sim::builtBoard(level, seed);
            SCOPED_TRACE("level " + std::to_string(level));
            for (int r = 0; r < kBoardRows; ++r) {
                for (int c = 0; c < kBoardCols; ++c) {
                    // A hole must have no colour, and is left out of the comparisons that follow.
                    if (b.hole[r][c]) {
                        EXPECT_EQ(b.colour[r][c], BallColour::None);
                        continue;
                    }
                    EXPECT_TRUE(BallColour::isPlain(b.colour[r][c]));
                    if (c > 0 && !b.hole[r][c - 1]) {
                        EXPECT_NE(b.colour[r][c], b.colour[r][c - 1]);
                    }
                    if (c == 0 && r > 0 && !b.hole[r - 1][0]) {
                        EXPECT_NE(b.colour[r][0], b.colour[r - 1][0]);
                    }
                }
            }
        }
    }
}

// ---- the invariant checks themselves ----

class Invariants : public ::testing::Test {
protected:
    // Colours 3 and 4 alternating: no line, moves everywhere.
    static BoardLayout filler()
    {
        std::string text;
        // Each row is shifted by one against the row above, like a chessboard. Swapping the two
        // upper cells of column 1 turns row 0 into 3 3 3 4 3 4, which is a line.
        for (int r = 0; r < kBoardRows; ++r)
            text += (r % 2 == 0) ? "3 4 3 4 3 4\n" : "4 3 4 3 4 3\n";
        return *BoardLayout::parse(text);
    }
    // Called straight after a change made by hand, with no advance() between, so the game gets no
    // chance to react to the damage before it is checked.
    std::vector<std::string> check(Orblixgamescene& s, bool undecided = true)
    {
        return sim::checkInvariants(s, {undecided, true});
    }
};

TEST_F(Invariants, HoldOnASettledBoard)
{
    BoardScreen screen(10, filler());
    screen.advance(0.5f);
    EXPECT_TRUE(check(screen.scene()).empty());
}

TEST_F(Invariants, EachBrokenRuleIsNamed)
{
    // The name has to be the exact text that checkInvariants() reports, and the function does the
    // damage that should bring it up.
    struct Case {
        const char* name;
        std::function<void(Orblixgamescene&)> breakIt;
    };
    const Case cases[] = {
        {"empty cell", [](Orblixgamescene& s) { s.getCell(4, 2)->tile->occupied = false; }},
        {"ball in a hole",
         [](Orblixgamescene& s) {
             s.getCell(0, 0)->tile->hole = true;
             s.getCell(0, 0)->tile->occupied = true;
         }},
        {"line left",
         [](Orblixgamescene& s) {
             // Colour 0 does not occur in the filler, so the line is exactly these three cells.
             for (int c = 0; c < 3; ++c)
                 s.getCell(7, c)->ball->colour = 0;
         }},
        {"busy not released", [](Orblixgamescene& s) { s.busy = true; }},
        {"ice", [](Orblixgamescene& s) { s.iceTotal = -1; }},
        {"picture off its cell",
         [](Orblixgamescene& s) { s.getCell(2, 2)->ball->sprite->setPosition(0, 0); }},
    };
    // A new screen for each case, or the damage of one would still be reported in the next.
    for (const Case& c : cases) {
        BoardScreen screen(10, filler());
        screen.advance(0.5f);
        c.breakIt(screen.scene());
        const std::vector<std::string> failed = check(screen.scene());
        // Looks for the name among all that failed, because one change may break more than one
        // rule.
        EXPECT_NE(std::find(failed.begin(), failed.end(), c.name), failed.end()) << c.name;
    }
}

TEST_F(Invariants, LinesCountOnlyWhileTheLevelIsUndecided)
{
    BoardScreen screen(10, filler());
    screen.advance(0.5f);
    for (int c = 0; c < 3; ++c)
        screen.scene().getCell(7, c)->ball->colour = 0;
    EXPECT_FALSE(check(screen.scene(), true).empty());
    // The same board with only the flag changed: once the level is decided, a line may be left
    // lying, and the recolouring breaks no other rule.
    EXPECT_TRUE(check(screen.scene(), false).empty());
}

TEST_F(Invariants, PieceTargetsMayNotCountBeyondWhatWasSpawned)
{
    const int level = firstLevelOfType(Gamelogic::bDown1);
    BoardScreen screen(level, filler());
    screen.advance(0.5f);
    ASSERT_FALSE(screen.scene().targets.empty());
    BallTarget& t = *screen.scene().targets[0];
    // One more than was spawned is the smallest count that breaks the rule.
    t.collected = t.spawned + 1;
    const std::vector<std::string> failed = check(screen.scene());
    EXPECT_NE(std::find(failed.begin(), failed.end(), "bring-down overcount"), failed.end());

    // Collect targets count on past what they need.
    BoardScreen collect(firstLevelOfType(Gamelogic::COLLECT1), filler());
    collect.advance(0.5f);
    ASSERT_FALSE(collect.scene().targets.empty());
    collect.scene().targets[0]->collected = collect.scene().targets[0]->needed + 5;
    EXPECT_TRUE(check(collect.scene()).empty());
}

} // namespace
