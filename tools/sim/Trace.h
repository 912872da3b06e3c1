// The trace of a simulated game: one JSON object a line, for replaying a
// game and checking any turn against the rules.
//
//   {"event":"start","level":N,"seed":S,"board":B,"draws":[...]}
//   {"event":"turn","turn":k,"settled":true,"swap":[r1,c1,r2,c2] or null,
//    "board":B,"score":..,"movesLeft":..,"timeLeft":..,
//    "targets":[{"type":t,"collected":c,"needed":n}],"draws":[...]}
//                                           after every settled turn
//   {"event":"end","won":..,"score":..,"bonusMoves":[[r1,c1,r2,c2],...],
//    "winBonus":..,"draws":[...]}
//
// B is {"colours":[8 rows of 6],"kinds":[8 rows of 6],"ice":[8 rows of 6]}
// as the cells stand: a hole is -1 in all three, an empty tile has colour
// and kind -1. "draws" lists, in the order they were drawn, every value the
// game's random source produced since the previous line (the end line's
// draws are those of the bonus moves and the level end). "swap" is null for
// a turn that no swap started: the first board's lines, a reshuffle.
//
// When the seconds of a timed level run out during a swap's turn, the level
// is decided at once while the turn's clearings go on: that swap gets a turn
// line with "settled":false, written at the moment the level is decided,
// with the board, score, targets, seconds and draws of that moment; the
// rest of its draws go with the end line.
//
// Only a traced game observes the random source.
#pragma once

#include "tools/sim/SimGame.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace sim {

class TraceWriter : public GameWatcher {
public:
    // Writes to `out` (kept open by the caller).
    TraceWriter(std::FILE* out, int level, uint64_t seed);

    void worldReady(eng::World& world) override;
    void levelStarted(const Orblixgamescene& scene) override;
    void turnSettled(int turn, const std::optional<Swap>& swap,
                     const Orblixgamescene& scene) override;
    void turnCutShort(int turn, const Swap& swap, const Orblixgamescene& scene) override;
    void levelEnded(const Orblixgamescene& scene, const GameResult& result) override;

    // False once a line could not be written.
    bool ok() const { return ok_; }
    int error() const { return error_; } // errno of the first failed write

private:
    void writeTurn(int turn, const Swap* swap, const Orblixgamescene& scene, bool settled);
    void writeLine(const std::string& json);

    std::FILE* out_;
    int level_;
    uint64_t seed_;
    std::vector<uint32_t> draws_; // since the last line
    bool ok_ = true;
    int error_ = 0;
};

} // namespace sim
