// orblix-sim levels: every level of the table as the game reads it, one
// JSON object a line in index order: the record's 28 words and the goal the
// game builds from it.
#include "puzzle/Gamelogic.h"
#include "puzzle/LevelGoal.h"
#include "puzzle/LevelTarget.h"
#include "tools/sim/SimCommand.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdio>

namespace {

using Writer = rapidjson::Writer<rapidjson::StringBuffer>;

void member(Writer& w, const char* name, int v)
{
    w.Key(name);
    w.Int(v);
}

// The index goes into the rule table unchecked, so the caller must keep it from 0 to below
// kLevelCount. The raw words and the goal built from them stand side by side, which lets a reader
// compare the two.
std::string levelJson(int index, const LevelTarget& goal)
{
    rapidjson::StringBuffer out;
    Writer w(out);
    w.StartObject();
    member(w, "index", index);
    w.Key("words");
    w.StartArray();
    // The words keep the record's own order, so a position in the array is the position in the
    // table.
    for (int word : Gamelogic::Rules[index])
        w.Int(word);
    w.EndArray();
    member(w, "gameType", goal.gameType);
    member(w, "limit", goal.limit);
    member(w, "limitKind", goal.limitKind);
    member(w, "targetScore", goal.targetScore);
    member(w, "iceCount", goal.iceCount);
    w.Key("targets");
    w.StartArray();
    for (const eng::RefPtr<BallTarget>& target : goal.targets) {
        w.StartObject();
        member(w, "type", target->type);
        member(w, "needed", target->needed);
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();
    // Copies the text into a string before the buffer goes away.
    return out.GetString();
}

int runLevels(const std::vector<std::string>& args)
{
    // Any argument at all is refused, so a mistyped flag isn't silently ignored.
    if (!args.empty()) {
        std::fprintf(stderr, "orblix-sim levels: takes no flags\n");
        return 2;
    }
    // One set of lists serves every call in the loop and lives until the last goal has been
    // printed.
    LevelPictureLists lists;
    for (int i = 0; i < Gamelogic::kLevelCount; ++i) {
        eng::RefPtr<LevelTarget> goal = buildLevelTarget(i, lists);
        std::printf("%s\n", levelJson(i, *goal).c_str());
    }
    return 0;
}

sim::SimCommandRegistrar registrar("levels",
                                   {"print every level's record and goal, one JSON object a line",
                                    "(no flags)", runLevels});

} // namespace
