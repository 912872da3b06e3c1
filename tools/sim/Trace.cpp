/*
 * Writes a game's events as lines of JSON and gathers the random values drawn between them.
 * worldReady hooks the world's random source, and from then on each observed value lands in
 * draws_. The start, turn and end lines each write out what has gathered and empty it, so a value
 * goes with one line only. worldReady therefore has to run before the draws that are to be traced.
 * Each line is built whole in memory and then handed to writeLine, which keeps the failure state.
 */
#include "tools/sim/Trace.h"

#include "app/gameData.h"
#include "engine/World.h"
#include "puzzle/LevelTarget.h"
#include "puzzle/Orblixgamescene.h"

#include "tools/sim/JsonGrid.h"

namespace sim {
namespace {

using Writer = sim::JsonWriter;

void board(Writer& w, const Orblixgamescene& s)
{
    auto cell = [&](int r, int c) { return s.getCell(r, c); };
    auto present = [&](int r, int c) {
        // The colour and kind grids ask this first and read the cell's ball only when it is true,
        // so the ball of a hole or an unoccupied tile is never touched.
        return cell(r, c)->tile->occupied && !cell(r, c)->tile->hole;
    };
    w.Key("board");
    w.StartObject();
    sim::writeGrid(w, "colours", [&](int r, int c) {
        return present(r, c) ? cell(r, c)->ball->colour : BallColour::None;
    });
    sim::writeGrid(w, "kinds",
                   [&](int r, int c) { return present(r, c) ? cell(r, c)->ball->kind : -1; });
    // Ice is counted on every tile that is not a hole, with or without a ball: 0 is a cell without
    // ice, -1 a hole.
    sim::writeGrid(w, "ice", [&](int r, int c) {
        return cell(r, c)->tile->hole ? -1 : static_cast<int>(cell(r, c)->tile->iceLayers.size());
    });
    w.EndObject();
}

void swapArray(Writer& w, const Swap& s)
{
    w.StartArray();
    w.Int(s.r1);
    w.Int(s.c1);
    w.Int(s.r2);
    w.Int(s.c2);
    w.EndArray();
}

void draws(Writer& w, std::vector<uint32_t>& values)
{
    w.Key("draws");
    w.StartArray();
    for (uint32_t v : values)
        w.Uint(v);
    w.EndArray();
    values.clear();
}

} // namespace

TraceWriter::TraceWriter(std::FILE* out, int level, uint64_t seed)
    : out_(out), level_(level), seed_(seed)
{
}

void TraceWriter::worldReady(eng::World& world)
{
    // Values left over from an earlier game would otherwise show up in this one's start line.
    draws_.clear();
    // The observer holds a pointer to this writer, which must stay alive and in place for as long
    // as the world can draw.
    world.randomObserver() = [this](uint32_t v) { draws_.push_back(v); };
}

void TraceWriter::levelStarted(const Orblixgamescene& scene)
{
    rapidjson::StringBuffer out;
    Writer w(out);
    w.StartObject();
    w.Key("event");
    w.String("start");
    w.Key("level");
    w.Int(level_);
    w.Key("seed");
    w.Uint64(seed_);
    board(w, scene);
    draws(w, draws_);
    w.EndObject();
    writeLine(out.GetString());
}

void TraceWriter::turnSettled(int turn, const std::optional<Swap>& swap,
                              const Orblixgamescene& scene)
{
    writeTurn(turn, swap ? &*swap : nullptr, scene, true);
}

void TraceWriter::turnCutShort(int turn, const Swap& swap, const Orblixgamescene& scene)
{
    writeTurn(turn, &swap, scene, false);
}

void TraceWriter::writeTurn(int turn, const Swap* swap, const Orblixgamescene& scene, bool settled)
{
    // Moves and seconds come from the shared game data, not from the scene, so they are right only
    // while that data still belongs to this game.
    const gameData* data = gameData::getData();
    rapidjson::StringBuffer out;
    Writer w(out);
    w.StartObject();
    w.Key("event");
    w.String("turn");
    w.Key("turn");
    w.Int(turn);
    w.Key("settled");
    w.Bool(settled);
    w.Key("swap");
    if (swap) {
        swapArray(w, *swap);
    } else {
        w.Null();
    }
    board(w, scene);
    w.Key("score");
    w.Int(scene.levelScore);
    w.Key("movesLeft");
    w.Int(data->movesLeft);
    w.Key("timeLeft");
    w.Int(data->timeLeft);
    w.Key("targets");
    w.StartArray();
    for (const eng::RefPtr<BallTarget>& t : scene.targets) {
        w.StartObject();
        w.Key("type");
        w.Int(t->type);
        w.Key("collected");
        w.Int(t->collected);
        w.Key("needed");
        w.Int(t->needed);
        w.EndObject();
    }
    w.EndArray();
    draws(w, draws_);
    w.EndObject();
    writeLine(out.GetString());
}

void TraceWriter::levelEnded(const Orblixgamescene& scene, const GameResult& result)
{
    rapidjson::StringBuffer out;
    Writer w(out);
    w.StartObject();
    w.Key("event");
    w.String("end");
    w.Key("won");
    w.Bool(result.won);
    w.Key("score");
    w.Int(scene.levelScore);
    w.Key("bonusMoves");
    w.StartArray();
    for (const Swap& s : result.bonusMoves)
        swapArray(w, s);
    w.EndArray();
    w.Key("winBonus");
    w.Int(scene.winBonus);
    draws(w, draws_);
    w.EndObject();
    writeLine(out.GetString());
}

void TraceWriter::writeLine(const std::string& json)
{
    if (!out_) return;
    // Once a write has failed, ok_ is false and ends the test early: nothing more is written, and
    // error_ keeps the errno of the first failure.
    if (ok_ && (std::fputs(json.c_str(), out_) < 0 || std::fputc('\n', out_) == EOF)) {
        ok_ = false;
        error_ = errno;
    }
}

} // namespace sim
