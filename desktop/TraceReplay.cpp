/*
 * Turns a trace, one JSON object a line, into a Trace and plays its moves on a live puzzle screen
 * by sending touch events to the world. Parsing pairs each swap with the board of the line before
 * it. start() seeds the world, opens the level and schedules frame(), which then does all the
 * work: it carries on a drag, reports the end of the level, or waits for the board to rest and
 * begins the next move. The state leaves Playing once, for Finished or Parted, and frame() does
 * nothing after that.
 */
#include "desktop/TraceReplay.h"

#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/Random.h"
#include "engine/Scheduler.h"
#include "engine/World.h"
#include "puzzle/Gamelogic.h"
#include "puzzle/Orblixgamescene.h"
#include "puzzle/StartPuzzleScreen.h"

#include <rapidjson/document.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace desktop {
namespace {

// The replay's finger: apart from the mouse (0) and a touch screen's (from 1).
constexpr int kReplayTouch = 90;

// The size checks must match exactly before a cell is stored, since `out` is a fixed 8 by 6 array
// indexed without further checks. A failure midway leaves `out` partly filled, so callers drop it.
bool readGrid(const rapidjson::Value& board, const char* name,
              std::array<std::array<int, 6>, 8>& out)
{
    if (!board.IsObject() || !board.HasMember(name)) return false;
    const rapidjson::Value& rows = board[name];
    if (!rows.IsArray() || rows.Size() != kBoardRows) return false;
    for (rapidjson::SizeType r = 0; r < kBoardRows; ++r) {
        if (!rows[r].IsArray() || rows[r].Size() != kBoardCols) return false;
        for (rapidjson::SizeType c = 0; c < kBoardCols; ++c) {
            if (!rows[r][c].IsInt()) return false;
            out[r][c] = rows[r][c].GetInt();
        }
    }
    return true;
}

// `line` must already be known to be a JSON object, which parseTrace checks first; whether "board"
// is one is left to readGrid. The numbers in the cells are not held to a range.
bool readBoard(const rapidjson::Value& line, TraceBoard& out)
{
    if (!line.HasMember("board")) return false;
    const rapidjson::Value& b = line["board"];
    return readGrid(b, "colours", out.colour) && readGrid(b, "kinds", out.kind) &&
           readGrid(b, "ice", out.ice);
}

// A swap [r1, c1, r2, c2] of two orthogonal neighbours on the board.
bool readSwap(const rapidjson::Value& swap, Trace::Move& m)
{
    if (!swap.IsArray() || swap.Size() != 4) return false;
    int v[4];
    for (rapidjson::SizeType i = 0; i < 4; ++i) {
        if (!swap[i].IsInt()) return false;
        v[i] = swap[i].GetInt();
    }
    m.r1 = v[0], m.c1 = v[1], m.r2 = v[2], m.c2 = v[3];
    auto onBoard = [](int r, int c) {
        return r >= 0 && r < kBoardRows && c >= 0 && c < kBoardCols;
    };
    // The steps between the cells, rows plus columns: [2,3,2,4] gives 0 + 1 = 1 and passes, the
    // diagonal [2,3,3,4] gives 2 and a cell paired with itself gives 0, so both are refused.
    const int distance = std::abs(m.r1 - m.r2) + std::abs(m.c1 - m.c2);
    return onBoard(m.r1, m.c1) && onBoard(m.r2, m.c2) && distance == 1;
}

eng::Vec2 cellPoint(const Orblixgamescene& s, int row, int col)
{
    return s.boardLayer->convertToWorldSpace(s.cellCentre(row, col));
}

} // namespace

// Accepts one start line, then turn lines, then at most one end line; a trace that stops without
// its end line is still valid. `last` holds the board of the latest line, which becomes the
// `before` of the next swap. With start board A, a swap leading to B, a null swap leading to C and
// another swap, the two moves get A and C as their boards.
std::optional<Trace> parseTrace(const std::string& text, std::string& error)
{
    Trace t;
    TraceBoard last;
    bool started = false;
    std::istringstream in(text);
    int lineNo = 0;
    for (std::string line; std::getline(in, line);) {
        ++lineNo;
        // Blank lines are skipped after being counted, so the numbers in the errors match the
        // file. They are also allowed after the end line.
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        const std::string where = "line " + std::to_string(lineNo) + ": ";
        rapidjson::Document d;
        d.Parse(line.c_str(), line.size());
        if (d.HasParseError() || !d.IsObject() || !d.HasMember("event") || !d["event"].IsString()) {
            error = where + "not a line of a trace (a JSON object with an \"event\")";
            return std::nullopt;
        }
        const std::string event = d["event"].GetString();
        if (!started) {
            if (event != "start" || !d.HasMember("level") || !d["level"].IsInt() ||
                !d.HasMember("seed") || !d["seed"].IsUint64() || !readBoard(d, last)) {
                error = where + "a trace begins with its start line (level, seed, board)";
                return std::nullopt;
            }
            t.level = d["level"].GetInt();
            t.seed = d["seed"].GetUint64();
            if (!Gamelogic::isValidLevel(t.level)) {
                error = where + "level " + std::to_string(t.level) + " is not a level of the game";
                return std::nullopt;
            }
            started = true;
        } else if (t.ended) {
            error = where + "a line after the end line";
            return std::nullopt;
        } else if (event == "turn") {
            TraceBoard board;
            if (!readBoard(d, board) || !d.HasMember("swap")) {
                error = where + "a turn line needs its swap and board";
                return std::nullopt;
            }
            // A null swap makes no move, yet its board still replaces `last` below; otherwise the
            // next move would be compared with an outdated board.
            if (!d["swap"].IsNull()) {
                Trace::Move m;
                if (!readSwap(d["swap"], m)) {
                    error = where + "the swap is not two neighbouring cells of the board";
                    return std::nullopt;
                }
                m.before = last;
                t.moves.push_back(m);
            }
            last = board;
        } else if (event == "end") {
            if (!d.HasMember("won") || !d["won"].IsBool() || !d.HasMember("score") ||
                !d["score"].IsInt()) {
                error = where + "the end line needs won and score";
                return std::nullopt;
            }
            t.ended = true;
            t.won = d["won"].GetBool();
            t.score = d["score"].GetInt();
        } else {
            error = where + "an event \"" + event + "\" that traces do not have";
            return std::nullopt;
        }
    }
    // Reached without a start line only when every line was blank, because any other first line
    // has already been refused above.
    if (!started) {
        error = "the file is empty";
        return std::nullopt;
    }
    return t;
}

std::optional<Trace> readTrace(const std::string& file, std::string& error)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot read " + file;
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    std::optional<Trace> t = parseTrace(text.str(), error);
    if (!t) error = file + ": " + error;
    return t;
}

// The ball is read only on an occupied tile that is no hole. An empty tile still reports its ice
// layers, while a hole has -1 there, which keeps the two apart.
TraceBoard traceBoardOf(const Orblixgamescene& s)
{
    TraceBoard b;
    for (int r = 0; r < kBoardRows; ++r) {
        for (int c = 0; c < kBoardCols; ++c) {
            const boardCell* cell = s.getCell(r, c);
            const bool hole = cell->tile->hole;
            const bool present = cell->tile->occupied && !hole;
            b.colour[r][c] = present ? cell->ball->colour : BallColour::None;
            b.kind[r][c] = present ? cell->ball->kind : -1;
            b.ice[r][c] = hole ? -1 : static_cast<int>(cell->tile->iceLayers.size());
        }
    }
    return b;
}

TraceReplay::TraceReplay(eng::World& world, Trace trace,
                         std::function<void(const std::string&)> say)
    : world_(world), trace_(std::move(trace)), say_(std::move(say)),
      target_(eng::makeRef<eng::Ref>())
{
}

TraceReplay::~TraceReplay()
{
    // The scheduled callback holds a bare `this`, so it has to be gone before the object is.
    // target_ is the key it was registered under.
    world_.scheduler().unscheduleUpdate(target_.get());
}

bool TraceReplay::start()
{
    // As the simulator starts a game: a source seeded with the trace's seed
    // and nothing drawn from it before the level start.
    world_.setRandomSource(eng::makeSeededRandom(trace_.seed));
    // Replaces the first screen at the next frame (runs at once in a world without one).
    eng::RefPtr<Orblixgamescene> screen = startPuzzleScreen(world_.director(), trace_.level);
    if (!screen) return false;
    // Held weakly, so the replay does not keep a screen alive that the player has left; frame()
    // sees the null pointer and parts.
    scene_ = eng::WeakPtr<Orblixgamescene>(screen.get());
    world_.scheduler().scheduleUpdate(target_.get(), [this](float) { frame(); });
    say_("replay: level " + std::to_string(trace_.level + 1) + " (index " +
         std::to_string(trace_.level) + "), seed " + std::to_string(trace_.seed) + ", " +
         std::to_string(trace_.moves.size()) + " moves");
    return true;
}

bool TraceReplay::mayMove(const Orblixgamescene& s) const
{
    // As the simulator's bot: nothing of a turn is left to happen and the
    // level-end check of the last one has run.
    const bool quiet = !s.swapInFlight && s.removedBalls.empty() && s.pendingFalls == 0 &&
                       !s.isScheduled(Orblixgamescene::kCascadeCheckKey) &&
                       !s.isScheduled(Orblixgamescene::kBottomRefillKey);
    // Beyond a quiet board, the level itself must still be running: no reshuffle or level-end
    // check waiting, no result decided and no dialog shown.
    return quiet && !s.busy && !s.isScheduled(Orblixgamescene::kReshuffleRetryKey) &&
           Orblixgamescene::gameStatus == 0 && s.endPhase == 0 && !s.turnInProgress &&
           !s.isGameOver() && !s.isScheduled(Orblixgamescene::kLevelEndKey) && !s.dialogShown;
}

void TraceReplay::part(const std::string& why)
{
    state_ = State::Parted;
    say_("replay: " + why + "; the game is yours from here");
}

// A gameStatus of 1 is a win and anything else is reported as a loss. A result that differs from
// the trace's is only said; the state is Finished either way.
void TraceReplay::finish(const Orblixgamescene& s)
{
    state_ = State::Finished;
    const bool won = Orblixgamescene::gameStatus == 1;
    std::string line = std::string("replay: the level ended: ") + (won ? "won" : "lost") +
                       ", score " + std::to_string(s.levelScore);
    if (trace_.ended) {
        const bool same = won == trace_.won && s.levelScore == trace_.score;
        line += same ? ", as in the trace"
                     : std::string(", the trace ended ") + (trace_.won ? "won" : "lost") +
                           " with " + std::to_string(trace_.score);
    }
    say_(line);
}

void TraceReplay::frame()
{
    Orblixgamescene* s = scene_.get();
    // Checked before the screen, so leaving the screen after the replay has finished or parted is
    // not reported again.
    if (state_ != State::Playing) return;
    if (!s) {
        part("the puzzle screen was left");
        return;
    }
    eng::EventDispatcher& events = world_.events();
    const double now = world_.director().getTotalTime();
    // A drag takes three frames: the touch begins in one, moves to the target cell in the next
    // (step 1) and ends there in the third (step 2, back to 0). next_ was advanced when the touch
    // began, so the move under way is next_ - 1.
    if (dragStep_ > 0) {
        // The drag goes on, a frame a step, as a finger's does.
        const Trace::Move& m = trace_.moves[next_ - 1];
        const eng::Vec2 to = cellPoint(*s, m.r2, m.c2);
        if (dragStep_ == 1)
            events.touchMoved(kReplayTouch, to);
        else
            events.touchEnded(kReplayTouch, to);
        dragStep_ = dragStep_ == 1 ? 2 : 0;
        return;
    }
    // Has to come before mayMove(), which is false while a dialog is shown and would return early
    // without the end ever being reported.
    if (s->resultDialog && s->dialogShown) {
        finish(*s);
        return;
    }
    if (!mayMove(*s)) {
        // Forgets the rest, so the viewing pause counts anew from the next time the board settles.
        restSince_ = -1;
        return;
    }
    if (restSince_ < 0) restSince_ = now;
    if (next_ >= trace_.moves.size()) return; // the level ends by itself
    const bool timed = s->isSecondLimited();
    // On a timed level with the last move at 10.0 s, a board at rest at 11.2 moves at 12.0, and
    // one at rest at 13.1 moves at once. On a level of moves, rest at 11.2 gives 11.7. lastMoveAt_
    // starts far in the past, so the first timed move waits only for rest.
    const double moveAt =
        timed ? std::max(restSince_, lastMoveAt_ + kTimedPace) : restSince_ + kViewingPause;
    // The small tolerance keeps rounding in the summed frame times from putting off a move that is
    // due by one more frame.
    if (now + 1e-6 < moveAt) return;

    const Trace::Move& m = trace_.moves[next_];
    // Compared when the move is due and not when the rest began, so a change made during the pause
    // is noticed too.
    if (traceBoardOf(*s) != m.before) {
        part("before move " + std::to_string(next_ + 1) +
             " the board is not the trace's (the game has changed since the trace was "
             "written, or a hand moved a bubble)");
        return;
    }
    events.touchBegan(kReplayTouch, cellPoint(*s, m.r1, m.c1));
    // Counted as soon as the touch begins, so movesMade() includes a move still being dragged, and
    // the message below numbers moves from 1.
    ++next_;
    dragStep_ = 1;
    lastMoveAt_ = now;
    restSince_ = -1;
    say_("replay: move " + std::to_string(next_) + " of " + std::to_string(trace_.moves.size()) +
         ": [" + std::to_string(m.r1) + "," + std::to_string(m.c1) + "] to [" +
         std::to_string(m.r2) + "," + std::to_string(m.c2) + "]");
}

// The replay gets its own copy of the trace but keeps only a reference to the world. Each line is
// flushed so that it shows at once even when the output goes to a pipe or a file.
std::unique_ptr<TraceReplay> startReplay(eng::World& world, const Trace& trace)
{
    auto replay = std::make_unique<TraceReplay>(world, trace, [](const std::string& line) {
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
    });
    if (!replay->start()) {
        std::fprintf(stderr, "orblix: the trace's level %d did not start\n", trace.level);
        return nullptr;
    }
    return replay;
}

} // namespace desktop
