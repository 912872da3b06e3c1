// orblix --replay TRACE: a game that the simulator traced (orblix-sim play
// --trace FILE) played again in the window at the game's own pace, so that
// a bug report can be a trace file.
//
// The level starts from the trace's seed as the simulator started it, with
// a store of its own in memory (the player's progress is not touched) and
// without the desktop host. Each recorded swap is made as a player's drag
// from cell centre to cell centre, once the board is at rest and a move may
// be made: half a second later on levels of moves, so that the eye can
// follow, and on timed levels two seconds after the previous move, the
// simulator's own pace, so that the seconds run out as they did. Before
// every move the board is compared with the trace's; where they part (the
// game has changed since the trace was written, or the player took a hand),
// the replay says so and stops, and the game is the player's from there.
// What it finds is said, one line a time, through `say`.
#pragma once

#include "engine/Ref.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class Orblixgamescene;
namespace eng {
class World;
}

namespace desktop {

// The cells as a trace writes them: colour, kind and ice layers, -1 in
// all three for a hole, colour and kind -1 for an empty tile.
struct TraceBoard {
    std::array<std::array<int, 6>, 8> colour{}, kind{}, ice{};
    bool operator==(const TraceBoard&) const = default;
};

struct Trace {
    struct Move {
        int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
        TraceBoard before; // the board at rest just before it
    };
    int level = 0;
    uint64_t seed = 0;
    std::vector<Move> moves;
    bool ended = false; // the trace has its end line
    bool won = false;
    int score = 0;
};

// Reads a trace; nothing, and why in `error`, when it is not one.
std::optional<Trace> parseTrace(const std::string& text, std::string& error);
std::optional<Trace> readTrace(const std::string& file, std::string& error);

// The board of a running puzzle screen as a trace writes it.
TraceBoard traceBoardOf(const Orblixgamescene& scene);

class TraceReplay {
public:
    static constexpr float kViewingPause = 0.5f; // before a move on levels of moves
    static constexpr float kTimedPace = 2.0f;    // between moves on timed levels

    enum class State { Playing, Finished, Parted };

    // Plays `trace` in `world` (both outlive the replay) from the next frame on.
    TraceReplay(eng::World& world, Trace trace, std::function<void(const std::string&)> say);
    ~TraceReplay();
    TraceReplay(const TraceReplay&) = delete;
    TraceReplay& operator=(const TraceReplay&) = delete;

    // Starts the trace's level from its seed; false when the level cannot start.
    bool start();
    State state() const { return state_; }
    size_t movesMade() const { return next_; }

private:
    void frame();
    bool mayMove(const Orblixgamescene& s) const;
    void finish(const Orblixgamescene& s);
    void part(const std::string& why);

    eng::World& world_;
    Trace trace_;
    std::function<void(const std::string&)> say_;
    eng::RefPtr<eng::Ref> target_; // the per-frame update's
    eng::WeakPtr<Orblixgamescene> scene_;
    State state_ = State::Playing;
    size_t next_ = 0;       // the next move to make
    int dragStep_ = 0;      // frames into the drag under way (0: none)
    double restSince_ = -1; // game time the board came to rest and a move may be made
    double lastMoveAt_ = -1e9;
};

// The desktop program's replay of `file`: reads it and starts its level in
// `world`, its lines going to standard output; nothing (and why, on
// standard error) when the file is no trace or the level cannot start.
std::unique_ptr<TraceReplay> startReplay(eng::World& world, const Trace& trace);

} // namespace desktop
