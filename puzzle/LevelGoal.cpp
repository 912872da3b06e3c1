// The goal of a level: target score, limit, ice and collect targets, read
// from the level record and the rule tables it points into.
#include "puzzle/LevelGoal.h"

#include "engine/Log.h"
#include "puzzle/Gamelogic.h"

#include <climits>
#include <cstdint>
#include <cstdio>

namespace {

constexpr int kColours = 5;
constexpr int kIceAmountPerPattern = 6400; // per ice pattern number + 1
constexpr int kIceCellsPerPair = 6;

std::string numberedPicture(const char* format, int n)
{
    char name[32];
    std::snprintf(name, sizeof name, format, "ball", n);
    return name;
}

void fillPictureLists(int gameType, LevelPictureLists& lists)
{
    lists.perlList = {"pearl1.png", "pearl2.png"};
    lists.Balltype.clear();
    lists.specialballList2.clear();
    const bool pearls = Gamelogic::isPearlType(gameType);
    for (int i = 1; i <= kColours; ++i) {
        if (pearls) {
            lists.Balltype.push_back(numberedPicture("%s%d3.png", i));
            lists.specialballList2.push_back(numberedPicture("%s%d4.png", i));
        } else {
            lists.Balltype.push_back(numberedPicture("%s%d.png", i));
        }
    }
}

// Truncation towards zero; a value beyond the int range (no record of the
// table comes near) saturates instead of being undefined.
int truncated(double v)
{
    if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(v);
}

// The score to reach before ice, from the limit L and the level index.
// Each formula is evaluated in double precision in the order written and
// truncated towards zero; the products the game takes in integers first
// are taken in 64 bits, which gives the same values for every real record.
int baseTargetScore(int gameType, int limit, int level)
{
    const int64_t L = limit;
    switch (gameType) {
    case Gamelogic::MOVES:
    case Gamelogic::COLLECT1:
    case Gamelogic::bDown1:
        if (level < 2) return truncated((L * L + 2.1) * level + 200 + 1);
        return truncated((L * L + 3.06) * 1.5 * level + 200);
    case Gamelogic::Pearl1:
        return truncated(static_cast<double>(L * L * level) / 2.5);
    case Gamelogic::Pearl2:
        return truncated(L * 1.104 * 24 / 7 * (level + 2));
    case Gamelogic::TIME:
    case Gamelogic::COLLECT2:
    case Gamelogic::bDown2:
        return truncated(static_cast<double>(L * 30) * 1.04 / 7 * (level + 3));
    default:
        return 0;
    }
}

// The value of rule cursor position h for the record's game type, or 0
// once h runs past the end of the rule row (no table row is that short).
int ruleValue(int gameType, int ruleRow, int h)
{
    switch (gameType) {
    case Gamelogic::bDown1:
    case Gamelogic::bDown2:
        if (ruleRow < 0 || ruleRow >= 4 || h >= 2) return 0;
        return Gamelogic::BringdownRules[ruleRow][h];
    case Gamelogic::Pearl1:
    case Gamelogic::Pearl2:
        if (ruleRow < 0 || ruleRow + h >= 4) return 0;
        return Gamelogic::perlcollection[ruleRow + h];
    default:
        if (ruleRow < 0 || ruleRow >= 8 || h >= kColours) return 0;
        return Gamelogic::collectRules[ruleRow][h];
    }
}

int targetCount(int gameType)
{
    switch (gameType) {
    case Gamelogic::Pearl1:
    case Gamelogic::Pearl2:
        return 1;
    case Gamelogic::bDown1:
    case Gamelogic::bDown2:
        return 2;
    default:
        return 3;
    }
}

int targetType(int gameType, int k)
{
    switch (gameType) {
    case Gamelogic::Pearl1:
    case Gamelogic::Pearl2:
        return BallTarget::kPearlType;
    case Gamelogic::bDown1:
    case Gamelogic::bDown2:
        return BallTarget::kPieceType + k;
    default:
        return k; // the colour
    }
}

// One target per wanted count; a cursor runs on across the targets and
// skips the rule row's zeros, so each target takes the next non-zero entry.
std::vector<eng::RefPtr<BallTarget>> buildTargets(int gameType, int ruleRow)
{
    std::vector<eng::RefPtr<BallTarget>> targets;
    int h = 0;
    for (int n = targetCount(gameType); n > 0; --n) {
        int v = 0;
        int k = 0;
        // Bounded by the longest rule row: a row with too few entries
        // gives fewer targets rather than reading past its end.
        while (v == 0 && h < kColours) {
            v = ruleValue(gameType, ruleRow, h);
            k = h++;
        }
        if (v == 0) break;
        targets.push_back(BallTarget::create(v, targetType(gameType, k)));
    }
    return targets;
}

} // namespace

eng::RefPtr<LevelTarget> buildLevelTarget(int level, LevelPictureLists& lists)
{
    if (!Gamelogic::isValidLevel(level)) {
        ENG_LOGW("Gamelogic", "no level %d in the level table", level);
        return nullptr;
    }
    return buildLevelTarget(std::span<const int, Gamelogic::kRecordWords>(Gamelogic::record(level),
                                                                          Gamelogic::kRecordWords),
                            level, lists);
}

eng::RefPtr<LevelTarget> buildLevelTarget(std::span<const int, Gamelogic::kRecordWords> rec,
                                          int level, LevelPictureLists& lists)
{
    const int gameType = rec[0];
    const int limit = rec[5];

    fillPictureLists(gameType, lists);

    eng::RefPtr<LevelTarget> goal = LevelTarget::create();
    goal->gameType = gameType;
    goal->limit = limit;
    goal->limitKind =
        Gamelogic::isMoveLimited(gameType) ? LevelTarget::kMoves : LevelTarget::kSeconds;
    goal->targetScore = baseTargetScore(gameType, limit, level);

    // Ice pairs 1 and 2 add to the score; both amounts come from pair 1's
    // pattern (nothing when pair 1 is unset). Ice pair 0 adds nothing.
    const int icePattern1 = rec[12];
    const int icePattern2 = rec[14];
    const int iceAmount = icePattern1 == -1 ? 0 : (icePattern1 + 1) * kIceAmountPerPattern;
    if (icePattern1 != -1) {
        goal->targetScore += iceAmount;
        goal->iceCount = kIceCellsPerPair;
    }
    if (icePattern2 != -1) {
        goal->targetScore += iceAmount;
        goal->iceCount += kIceCellsPerPair;
    }

    goal->targets = buildTargets(gameType, rec[3]);
    return goal;
}
