// The trace: a game traced twice from its seed gives the same trace; the
// trace's own swaps and draws replay the game exactly, also a timed game
// whose seconds run out during a swap's turn; the draws of a turn
// account for every new bubble of its refills; tracing changes nothing.
#include "tools/sim/Bot.h"
#include "tools/sim/SimGame.h"
#include "tools/sim/Trace.h"

#include "engine/Random.h"
#include "puzzle/Gamelogic.h"
#include "puzzle/Orblixgamescene.h"
#include "tests/sim/BoardScreen.h"

#include <rapidjson/document.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <map>
#include <regex>
#include <sstream>

namespace {

// A trace written into memory.
class MemoryTrace {
public:
    MemoryTrace() : file_(open_memstream(&data_, &size_)) {}
    ~MemoryTrace()
    {
        if (file_) std::fclose(file_);
        std::free(data_);
    }
    std::FILE* file() { return file_; }
    std::string text()
    {
        std::fflush(file_);
        return std::string(data_, size_);
    }

private:
    char* data_ = nullptr;
    size_t size_ = 0;
    std::FILE* file_;
};

struct Traced {
    std::string trace;
    sim::GameResult result;
};

Traced traced(sim::GameConfig config, sim::TraceWriter* writer = nullptr,
              MemoryTrace* into = nullptr)
{
    MemoryTrace own;
    MemoryTrace& memory = into ? *into : own;
    sim::TraceWriter plain(memory.file(), config.level, config.seed);
    config.watcher = writer ? writer : &plain;
    Traced t;
    t.result = sim::playGame(config);
    t.trace = memory.text();
    return t;
}

sim::GameConfig game(int level, uint64_t seed, const std::string& bot)
{
    sim::GameConfig c;
    c.level = level;
    c.seed = seed;
    c.bot = bot;
    return c;
}

std::vector<rapidjson::Document> lines(const std::string& trace)
{
    std::vector<rapidjson::Document> out;
    std::istringstream in(trace);
    for (std::string line; std::getline(in, line);) {
        out.emplace_back();
        out.back().Parse(line.c_str());
        EXPECT_FALSE(out.back().HasParseError()) << line;
    }
    return out;
}

std::string withoutWallTime(const std::string& json)
{
    return std::regex_replace(json, std::regex(R"("wallMs":[0-9.eE+-]+)"), "");
}

TEST(Trace, HasAStartALineForEveryTurnAndAnEnd)
{
    const Traced t = traced(game(firstLevelOfType(Gamelogic::COLLECT1), 6, "greedy"));
    const std::vector<rapidjson::Document> doc = lines(t.trace);
    ASSERT_EQ(doc.size(), static_cast<size_t>(t.result.turns) + 2);
    EXPECT_STREQ(doc.front()["event"].GetString(), "start");
    EXPECT_EQ(doc.front()["level"].GetInt(), firstLevelOfType(Gamelogic::COLLECT1));
    EXPECT_GT(doc.front()["draws"].Size(), 0u); // the first board's colours
    int swaps = 0;
    for (size_t i = 1; i + 1 < doc.size(); ++i) {
        const rapidjson::Document& d = doc[i];
        EXPECT_STREQ(d["event"].GetString(), "turn");
        EXPECT_EQ(d["turn"].GetInt(), static_cast<int>(i));
        if (!d["swap"].IsNull()) {
            ++swaps;
            ASSERT_EQ(d["swap"].Size(), 4u);
        }
        for (const char* key : {"colours", "kinds", "ice"})
            ASSERT_EQ(d["board"][key].Size(), static_cast<unsigned>(kBoardRows)) << key;
        EXPECT_EQ(d["targets"].Size(), 3u);
    }
    EXPECT_EQ(swaps, t.result.moves);
    const rapidjson::Document& end = doc.back();
    EXPECT_STREQ(end["event"].GetString(), "end");
    EXPECT_EQ(end["won"].GetBool(), t.result.won);
    EXPECT_EQ(end["score"].GetInt(), t.result.score);
    EXPECT_EQ(end["bonusMoves"].Size(), t.result.bonusMoves.size());
}

TEST(Trace, ATracedGameRepeatsFromItsSeedAndTracingChangesNothing)
{
    for (const std::string& bot : sim::botNames()) {
        const sim::GameConfig c = game(firstLevelOfType(Gamelogic::bDown1), 8, bot);
        const Traced a = traced(c), b = traced(c);
        EXPECT_EQ(a.trace, b.trace) << bot;
        EXPECT_EQ(withoutWallTime(sim::resultJson(c, a.result)),
                  withoutWallTime(sim::resultJson(c, sim::playGame(c))))
            << bot;
    }
}

// Plays the swaps of a trace, in order.
class ScriptBot : public sim::Bot {
public:
    explicit ScriptBot(std::deque<sim::Swap> swaps) : Bot(0), swaps_(std::move(swaps)) {}
    std::optional<sim::Swap> choose(const Orblixgamescene&, const sim::BoardView&,
                                    const std::vector<sim::Swap>&) override
    {
        if (swaps_.empty()) return std::nullopt;
        const sim::Swap s = swaps_.front();
        swaps_.pop_front();
        return s;
    }

private:
    std::deque<sim::Swap> swaps_;
};

// Hands out recorded values; past their end, zeros (a replay that needs
// more draws than were recorded then departs from its trace).
class RecordedDraws : public eng::RandomSource {
public:
    explicit RecordedDraws(std::vector<uint32_t> values) : values_(std::move(values)) {}
    uint32_t next() override { return i_ < values_.size() ? values_[i_++] : 0; }

private:
    std::vector<uint32_t> values_;
    size_t i_ = 0;
};

TEST(Trace, ItsSwapsAndDrawsReplayTheGame)
{
    struct Case {
        int level;
        uint64_t seed;
        const char* bot;
        bool cutShort; // a timed level whose seconds run out during a swap's turn
    };
    const Case cases[] = {
        {firstLevelOfType(Gamelogic::MOVES), 12, "random", false},
        {firstLevelOfType(Gamelogic::Pearl1), 12, "random", false},
        {firstLevelOfType(Gamelogic::bDown1), 12, "random", false},
        {16, 7, "greedy", true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "level " << k.level << " seed " << k.seed);
        const sim::GameConfig c = game(k.level, k.seed, k.bot);
        const Traced original = traced(c);
        ASSERT_TRUE(original.result.notes.empty());
        std::deque<sim::Swap> swaps;
        std::vector<uint32_t> draws;
        int unsettled = 0;
        const std::vector<rapidjson::Document> doc = lines(original.trace);
        for (const rapidjson::Document& d : doc) {
            for (const auto& v : d["draws"].GetArray())
                draws.push_back(v.GetUint());
            if (d.HasMember("swap") && !d["swap"].IsNull()) {
                const auto& s = d["swap"];
                swaps.push_back({s[0].GetInt(), s[1].GetInt(), s[2].GetInt(), s[3].GetInt()});
            }
            if (d.HasMember("settled") && !d["settled"].GetBool()) ++unsettled;
        }
        // Every swap that stood is in the trace; a turn the level end cut
        // short is the last turn line, with the score of that moment.
        EXPECT_EQ(static_cast<int>(swaps.size()), original.result.moves);
        EXPECT_EQ(unsettled, k.cutShort ? 1 : 0);
        if (k.cutShort) {
            const rapidjson::Document& last = doc[doc.size() - 2];
            EXPECT_FALSE(last["settled"].GetBool());
            EXPECT_EQ(last["turn"].GetInt(), original.result.turns + 1);
            EXPECT_FALSE(last["swap"].IsNull());
            EXPECT_EQ(last["timeLeft"].GetInt(), 0);
            EXPECT_LE(last["score"].GetInt(), doc.back()["score"].GetInt());
        }
        // The recorded draws stand in for the seeded source, the recorded
        // swaps for the bot.
        sim::GameConfig replay = c;
        ScriptBot bot(swaps);
        replay.customBot = &bot;
        replay.randomSource = [&] { return std::make_unique<RecordedDraws>(draws); };
        MemoryTrace memory;
        sim::TraceWriter writer(memory.file(), c.level, c.seed);
        const Traced again = traced(replay, &writer, &memory);
        EXPECT_EQ(again.trace, original.trace);
        EXPECT_EQ(again.result.score, original.result.score);
    }
}

// Records, with every line, the ball numbers the game has handed out and
// where each ball stands.
class NumberedTrace : public sim::TraceWriter {
public:
    using TraceWriter::TraceWriter;
    void levelStarted(const Orblixgamescene& s) override
    {
        record(s);
        TraceWriter::levelStarted(s);
    }
    void turnSettled(int turn, const std::optional<sim::Swap>& swap,
                     const Orblixgamescene& s) override
    {
        record(s);
        TraceWriter::turnSettled(turn, swap, s);
    }

    struct Snapshot {
        int nextBallId = 0;
        std::map<int, std::pair<int, int>> balls; // id: colour, kind
    };
    std::vector<Snapshot> snapshots;

private:
    void record(const Orblixgamescene& s)
    {
        Snapshot snap;
        snap.nextBallId = s.nextBallId;
        for (int r = 0; r < kBoardRows; ++r) {
            for (int c = 0; c < kBoardCols; ++c) {
                const boardCell* cell = s.getCell(r, c);
                if (cell->tile->hole || !cell->tile->occupied) continue;
                snap.balls[cell->ball->id] = {cell->ball->colour, cell->ball->kind};
            }
        }
        snapshots.push_back(snap);
    }
};

// The plain colour a ball was given when it was made.
int madeColour(int colour, int kind)
{
    return kind == BallKind::Oyster ? colour - BallColour::OysterBase : colour;
}

TEST(Trace, TheDrawsOfATurnAccountForEveryNewBubble)
{
    // On levels without pieces each new bubble of a swap's turn takes one
    // draw, in the order of its number, before anything else of the turn
    // draws. (A reshuffle's turn draws its picks first; the tutorial gives
    // its first new bubbles scripted colours.)
    for (int type : {Gamelogic::MOVES, Gamelogic::COLLECT1, Gamelogic::Pearl1}) {
        int level = firstLevelOfType(type);
        for (int i = 1; level == 0 && i < Gamelogic::kLevelCount; ++i)
            if (Gamelogic::Rules[i][0] == type) level = i;
        for (uint64_t seed : {1u, 2u, 3u}) {
            const sim::GameConfig c = game(level, seed, "greedy");
            MemoryTrace memory;
            NumberedTrace writer(memory.file(), c.level, c.seed);
            const std::vector<rapidjson::Document> doc = lines(traced(c, &writer, &memory).trace);
            ASSERT_EQ(writer.snapshots.size() + 1, doc.size()); // and the end line
            int checked = 0;
            for (size_t i = 1; i < writer.snapshots.size(); ++i) {
                const auto& before = writer.snapshots[i - 1];
                const auto& after = writer.snapshots[i];
                const auto& draws = doc[i]["draws"];
                const int made = after.nextBallId - before.nextBallId;
                ASSERT_GE(static_cast<int>(draws.Size()), made) << "turn " << i;
                if (doc[i]["swap"].IsNull()) continue;
                for (const auto& [id, ck] : after.balls) {
                    if (id < before.nextBallId || ck.second == BallKind::Pearl) continue;
                    const uint32_t draw =
                        draws[static_cast<unsigned>(id - before.nextBallId)].GetUint();
                    EXPECT_EQ(madeColour(ck.first, ck.second), static_cast<int>(draw % 5))
                        << "type " << type << " seed " << seed << " turn " << i << " ball " << id;
                    ++checked;
                }
            }
            EXPECT_GT(checked, 20);
        }
    }
}

TEST(Trace, OnBringDownLevelsEveryNewBubbleHasItsDraws)
{
    const sim::GameConfig c = game(firstLevelOfType(Gamelogic::bDown1), 5, "greedy");
    MemoryTrace memory;
    NumberedTrace writer(memory.file(), c.level, c.seed);
    const std::vector<rapidjson::Document> doc = lines(traced(c, &writer, &memory).trace);
    for (size_t i = 1; i < writer.snapshots.size(); ++i) {
        const int made = writer.snapshots[i].nextBallId - writer.snapshots[i - 1].nextBallId;
        // A colour each, and while no piece came since the swap, a chance and a pick.
        EXPECT_GE(static_cast<int>(doc[i]["draws"].Size()), made) << "turn " << i;
    }
}

TEST(Trace, AFileThatCannotBeWrittenIsReported)
{
    std::FILE* full = std::fopen("/dev/full", "w");
    if (!full) GTEST_SKIP() << "no /dev/full";
    std::setvbuf(full, nullptr, _IONBF, 0);
    sim::TraceWriter writer(full, 0, 1);
    sim::GameConfig c = game(0, 1, "hint");
    c.watcher = &writer;
    sim::playGame(c);
    EXPECT_FALSE(writer.ok());
    std::fclose(full);
}

} // namespace
