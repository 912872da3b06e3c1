#include "tools/sim/LevelTuner.h"

#include "puzzle/Gamelogic.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>

namespace sim {
namespace {

constexpr uint64_t kSearchSeed = 10001; // the search's seeds, apart from the report's
constexpr int kLowestLimit = 10, kHighestLimit = 210;
// Word 3 of collect levels from the fewest bubbles to collect to the most
// (row 0: 36 in all, row 2: 45, row 1: 60, then 75 to 135).
constexpr int kCollectOrder[] = {0, 2, 1, 3, 4, 5, 6, 7};
// Candidates of step 3 per level (besides the level as it was), and the
// seeds `regular` plays them on, in search seeds.
constexpr size_t kShortList = 5;
constexpr int kShortListFactor = 10;

const char* const kModels[] = {"casual", "regular", "expert"};

Record tableRecord(int level)
{
    Record r{};
    std::copy(Gamelogic::Rules[level], Gamelogic::Rules[level] + Gamelogic::kRecordWords,
              r.begin());
    return r;
}

bool timed(const Record& r)
{
    return Gamelogic::isSecondLimited(r[0]);
}

Record withLimit(Record r, double limit)
{
    int l = static_cast<int>(std::lround(limit));
    if (timed(r)) l = static_cast<int>(std::lround(limit / 5.0)) * 5;
    r[5] = std::clamp(l, kLowestLimit, kHighestLimit);
    return r;
}

// How far a candidate misses: the aim (within the noise of the search's
// seeds counted as a hit), the floors (twice as much), and a little for
// changing a level at all.
double cost(const CurveTarget& t, double regular, double casual, double expert, bool changed)
{
    double c = std::max(0.0, std::fabs(regular - t.regular) - 0.01);
    c += 2 * std::max(0.0, t.casualFloor + 0.04 - casual);
    c += 2 * std::max(0.0, t.expertFloor + 0.02 - expert);
    return c + (changed ? 0.015 : 0.0);
}

struct Search {
    int level = 0;
    Record original{};
    CurveTarget target;
    std::vector<Record> tried; // with `regular`
    Record chosen{};
};

Trial trial(const Search& s, const Record& r, const char* model, uint64_t firstSeed)
{
    return {s.level, r, model, firstSeed};
}

} // namespace

bool isKnownRow(int level)
{
    static const std::set<int> known{0, 3, 7, 9, 10, 14, 16, 19, 20, 45, 290};
    return known.count(level) != 0;
}

std::vector<Record> limitLadder(const Record& r)
{
    std::vector<Record> out{r};
    for (double f : {0.5, 0.6, 0.7, 0.8, 0.9, 1.12, 1.25, 1.4, 1.6, 1.8, 2.0, 2.3}) {
        const Record c = withLimit(r, r[5] * f);
        if (std::find(out.begin(), out.end(), c) == out.end()) out.push_back(c);
    }
    return out;
}

std::vector<Record> variants(const Record& r)
{
    std::vector<Record> out;
    auto add = [&](const Record& c) {
        if (c != r && std::find(out.begin(), out.end(), c) == out.end()) out.push_back(c);
    };
    auto withoutIce = [](Record c, bool lastPairOnly) {
        for (int w : {10, 12, 14})
            if (!lastPairOnly || w == 14) c[w] = -1, c[w + 1] = 0;
        return c;
    };
    const bool ice = r[10] != -1 || r[12] != -1 || r[14] != -1;
    // Other target sizes, each also without ice.
    std::vector<int> rows;
    const int type = r[0];
    if (type == Gamelogic::COLLECT1 || type == Gamelogic::COLLECT2)
        rows.assign(std::begin(kCollectOrder), std::end(kCollectOrder));
    if (Gamelogic::isBringDownType(type)) rows = {0, 1, 2};
    for (int row : rows) {
        Record c = r;
        c[3] = row;
        add(c);
        if (ice) add(withoutIce(c, false));
    }
    // Less ice: the last pair, then every pair.
    if (r[14] != -1) add(withoutIce(r, true));
    if (ice) add(withoutIce(r, false));
    return out;
}

bool tuneTable(const TuneOptions& o, TuneCache& cache, std::vector<TunedLevel>& out,
               std::string& error)
{
    std::vector<Search> searches;
    for (int level = o.first; level <= o.last; ++level) {
        if (isKnownRow(level)) continue;
        Search s;
        s.level = level;
        s.original = s.chosen = tableRecord(level);
        s.target = curveTarget(level);
        searches.push_back(s);
    }
    auto regularRate = [&](const Search& s, const Record& r) {
        return cache.result(trial(s, r, "regular", kSearchSeed), o.searchSeeds).winRate();
    };
    auto aimError = [&](const Search& s, const Record& r) {
        return std::fabs(regularRate(s, r) - s.target.regular);
    };
    auto byAim = [&](const Search& s) {
        std::vector<Record> sorted = s.tried;
        std::stable_sort(sorted.begin(), sorted.end(), [&](const Record& a, const Record& b) {
            return aimError(s, a) < aimError(s, b);
        });
        return sorted;
    };

    // 1. The limit.
    std::vector<Trial> trials;
    for (Search& s : searches) {
        s.tried = limitLadder(s.original);
        for (const Record& r : s.tried)
            trials.push_back(trial(s, r, "regular", kSearchSeed));
    }
    if (!cache.ensure(trials, o.searchSeeds, o.jobs, "tune 1/4 (limits, regular)", error))
        return false;

    // 2. Finer limits around the best, and where the limit alone does not
    // reach the band, other targets and less ice.
    trials.clear();
    for (Search& s : searches) {
        const std::vector<Record> best = byAim(s);
        const int bestLimit = best.front()[5];
        std::vector<Record> more;
        for (double f : {0.94, 1.06})
            more.push_back(withLimit(best.front(), bestLimit * f));
        if (aimError(s, best.front()) > kCurveBand) {
            for (const Record& v : variants(best.front()))
                for (double f : {0.8, 1.0, 1.25})
                    more.push_back(withLimit(v, bestLimit * f));
        }
        for (const Record& c : more) {
            if (std::find(s.tried.begin(), s.tried.end(), c) != s.tried.end()) continue;
            s.tried.push_back(c);
            trials.push_back(trial(s, c, "regular", kSearchSeed));
        }
    }
    if (!cache.ensure(trials, o.searchSeeds, o.jobs, "tune 2/4 (finer limits, targets, ice)",
                      error))
        return false;

    // 3. The short list: `regular` again on ten times the seeds (the
    // search's seeds alone leave a rate some 7 points uncertain, these
    // about 2), the other models on four times (their floors are sharp).
    const int shortSeeds = kShortListFactor * o.searchSeeds, otherSeeds = 4 * o.searchSeeds;
    std::vector<Trial> regularTrials;
    trials.clear();
    std::map<int, std::vector<Record>> shortList;
    for (Search& s : searches) {
        std::vector<Record> list = byAim(s);
        list.resize(std::min(list.size(), kShortList));
        if (std::find(list.begin(), list.end(), s.original) == list.end())
            list.push_back(s.original);
        for (const Record& r : list) {
            regularTrials.push_back(trial(s, r, "regular", kSearchSeed));
            for (const char* m : {"casual", "expert"})
                trials.push_back(trial(s, r, m, kSearchSeed));
        }
        shortList[s.level] = list;
    }
    if (!cache.ensure(regularTrials, shortSeeds, o.jobs, "tune 3/4 (short list, regular)", error) ||
        !cache.ensure(trials, otherSeeds, o.jobs, "tune 3/4 (short list, casual and expert)",
                      error))
        return false;
    for (Search& s : searches) {
        double best = 1e9;
        for (const Record& r : shortList[s.level]) {
            const double c = cost(
                s.target, cache.result(trial(s, r, "regular", kSearchSeed), shortSeeds).winRate(),
                cache.result(trial(s, r, "casual", kSearchSeed), otherSeeds).winRate(),
                cache.result(trial(s, r, "expert", kSearchSeed), otherSeeds).winRate(),
                r != s.original);
            if (c < best) {
                best = c;
                s.chosen = r;
            }
        }
    }

    // 3b. Where the choice leaves `casual` under its floor, every other
    // target size and less ice, at the chosen limit and a quarter more,
    // with all three models, for a record that spares the weakest player.
    trials.clear();
    regularTrials.clear();
    std::map<int, std::vector<Record>> rescue;
    for (Search& s : searches) {
        const double casual =
            cache.result(trial(s, s.chosen, "casual", kSearchSeed), otherSeeds).winRate();
        if (casual >= s.target.casualFloor + 0.04) continue;
        std::vector<Record> list{s.chosen};
        for (const Record& v : variants(s.chosen)) {
            for (double f : {1.0, 1.25}) {
                const Record c = withLimit(v, s.chosen[5] * f);
                if (std::find(list.begin(), list.end(), c) == list.end()) list.push_back(c);
            }
        }
        for (const Record& r : list) {
            regularTrials.push_back(trial(s, r, "regular", kSearchSeed));
            for (const char* m : {"casual", "expert"})
                trials.push_back(trial(s, r, m, kSearchSeed));
        }
        rescue[s.level] = list;
    }
    if (!cache.ensure(regularTrials, shortSeeds, o.jobs, "tune 3/4 (casual floor, regular)",
                      error) ||
        !cache.ensure(trials, otherSeeds, o.jobs, "tune 3/4 (casual floor, casual and expert)",
                      error))
        return false;
    for (Search& s : searches) {
        auto it = rescue.find(s.level);
        if (it == rescue.end()) continue;
        double best = 1e9;
        for (const Record& r : it->second) {
            const double c = cost(
                s.target, cache.result(trial(s, r, "regular", kSearchSeed), shortSeeds).winRate(),
                cache.result(trial(s, r, "casual", kSearchSeed), otherSeeds).winRate(),
                cache.result(trial(s, r, "expert", kSearchSeed), otherSeeds).winRate(),
                r != s.original);
            if (c < best) {
                best = c;
                s.chosen = r;
            }
        }
    }

    // The table's limits still run to the longest: where no level keeps
    // it, the level that misses its aim least at that limit takes it.
    std::map<int, Record> table;
    for (int level = 0; level < Gamelogic::kLevelCount; ++level)
        table[level] = tableRecord(level);
    for (const Search& s : searches)
        table[s.level] = s.chosen;
    const bool keepsLongest = std::any_of(
        table.begin(), table.end(), [](const auto& e) { return e.second[5] == kHighestLimit; });
    if (!keepsLongest) {
        Search* pick = nullptr;
        double least = 1e9;
        for (Search& s : searches) {
            const Record longest = withLimit(s.chosen, kHighestLimit);
            if (std::find(s.tried.begin(), s.tried.end(), longest) == s.tried.end()) continue;
            if (aimError(s, longest) < least) {
                least = aimError(s, longest);
                pick = &s;
            }
        }
        if (pick) {
            pick->chosen = withLimit(pick->chosen, kHighestLimit);
            table[pick->level] = pick->chosen;
        }
    }

    // 4. Every level, every model, the report's seeds.
    trials.clear();
    for (const auto& [level, record] : table)
        for (const char* m : kModels)
            trials.push_back({level, record, m, 1});
    if (!cache.ensure(trials, o.finalSeeds, o.jobs, "tune 4/4 (every level, every model)", error))
        return false;
    out.clear();
    for (const auto& [level, record] : table) {
        TunedLevel t;
        t.level = level;
        t.before = tableRecord(level);
        t.after = record;
        t.fixed = isKnownRow(level);
        t.target = curveTarget(level);
        ModelFigures* figures[] = {&t.casual, &t.regular, &t.expert};
        for (int m = 0; m < 3; ++m) {
            const Trial tr{level, record, kModels[m], 1};
            const TrialResult all = cache.result(tr, o.finalSeeds);
            figures[m]->winRate = all.winRate();
            figures[m]->threeStarShare = all.threeStarShare();
            figures[m]->wins30 = cache.result(tr, 30).wins;
        }
        out.push_back(t);
    }
    return true;
}

} // namespace sim
