// orblix-sim balance: every level of a range played K times by the greedy
// bot or a player model, to see how hard the level table is. Writes balance.csv (one row per
// level) and balance.svg (win rate and score ratio by level) into the out
// folder, shows progress on stderr and prints a summary.
//
// Games run on worker threads, each game in a world of its own (a world
// owns the game's run state, so games on several threads never meet).
#include "puzzle/Gamelogic.h"
#include "tools/sim/LevelRuns.h"
#include "tools/sim/SimCommand.h"
#include "tools/sim/SimGame.h"
#include "tools/sim/SimGameArgs.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Game = sim::RunOutcome;

// Plays a range of levels many times and turns the outcomes into a CSV, a plot and a printed
// summary. runBalance checks the flags, builds one task for each pair of level and seed, and has
// sim::playTasks run them on worker threads. tabulate then folds the games into one row per level,
// in rising level order, and the writers and the summary work from those rows alone. The plot
// depends on that order, since it takes the first and last row as the ends of its axis. A row
// exists only for a level with at least one game, which keeps the divisions by games valid.
struct LevelRow {
    int level = 0, type = 0, limit = 0, target = 0, games = 0, wins = 0, violations = 0;
    int threeStars = 0;
    double winRate = 0, medianRatio = 0, medianMoves = 0;
};

// Takes the list by value, so sorting leaves the caller's order alone. An even count averages the
// two middle values: 1, 3, 4, 10 gives (3 + 4) / 2 = 3.5. The empty case must return first,
// because n / 2 - 1 would wrap round for n = 0.
double median(std::vector<double> v)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Groups by level through an ordered map, so the rows come out by rising level whatever order the
// games arrive in. Levels without games get no row.
std::vector<LevelRow> tabulate(std::vector<Game> games)
{
    std::map<int, std::vector<Game>> byLevel;
    for (const Game& g : games)
        byLevel[g.level].push_back(g);
    std::vector<LevelRow> rows;
    for (auto& [level, list] : byLevel) {
        LevelRow row;
        row.level = level;
        // Type, limit and target are read from the first game only, on the understanding that all
        // games of one level share them.
        row.type = list.front().type;
        row.limit = list.front().limit;
        row.target = list.front().target;
        row.games = static_cast<int>(list.size());
        std::vector<double> ratios, moves;
        for (const Game& g : list) {
            row.wins += g.won ? 1 : 0;
            row.threeStars += g.stars == 3 ? 1 : 0;
            row.violations += g.violations;
            // A score of 4500 against a target of 3000 counts as 1.5. A game without a positive
            // target counts as 0, which avoids the division and still keeps one ratio per game.
            ratios.push_back(g.target > 0 ? static_cast<double>(g.score) / g.target : 0);
            moves.push_back(g.moves);
        }
        row.winRate = static_cast<double>(row.wins) / row.games;
        row.medianRatio = median(ratios);
        row.medianMoves = median(moves);
        rows.push_back(row);
    }
    return rows;
}

bool writeCsv(const std::string& path, const std::vector<LevelRow>& rows)
{
    std::ofstream out(path);
    out << "level,type,limit,target,win_rate,median_score_ratio,median_moves,three_star_share\n";
    char line[160];
    for (const LevelRow& r : rows) {
        // The share is taken of the wins, not of the games: 4 three-star games among 16 wins give
        // 0.250, however many games were lost. A level never won gets 0.
        const double share = r.wins ? static_cast<double>(r.threeStars) / r.wins : 0;
        std::snprintf(line, sizeof line, "%d,%d,%d,%d,%.3f,%.3f,%.1f,%.3f\n", r.level, r.type,
                      r.limit, r.target, r.winRate, r.medianRatio, r.medianMoves, share);
        out << line;
    }
    out.close(); // what is still buffered must reach the file too
    // A failed open, write or close each leave the stream in a failed state, so this one test
    // covers them all.
    return !out.fail();
}

// Types that differ only in their limit share a hue: the darker shade is for moves, the lighter
// for seconds. A number without a case, such as 5, becomes grey.
const char* typeColour(int type)
{
    switch (type) {
    case 1:
        return "#4e79a7";
    case 2:
        return "#a0cbe8";
    case 3:
        return "#f28e2b";
    case 4:
        return "#ffbe7d";
    case 6:
        return "#59a14f";
    case 7:
        return "#8cd17d";
    case 8:
        return "#b07aa1";
    case 9:
        return "#d4a6c8";
    default:
        return "#999999";
    }
}

// Labels for the plot's legend and the summary. A new type needs a case here, one in typeColour
// and an entry in the legend's list in writeSvg, or it shows up as grey and "other".
const char* typeName(int type)
{
    switch (type) {
    case 1:
        return "score, moves";
    case 2:
        return "score, seconds";
    case 3:
        return "collect, moves";
    case 4:
        return "collect, seconds";
    case 6:
        return "pearls, moves";
    case 7:
        return "pearls, seconds";
    case 8:
        return "bring down, moves";
    case 9:
        return "bring down, seconds";
    default:
        return "other";
    }
}

// Two panels over the level index: win rate as bars coloured by level type,
// and the median score ratio as a line (the target, ratio 1, dashed).
bool writeSvg(const std::string& path, const std::vector<LevelRow>& rows, int seeds,
              const std::string& who)
{
    // All in SVG units. The plots run from x = 60 to 1160; the upper panel covers y = 40 to 260
    // and the lower one 320 to 540. The 220 units added to the width hold the legend, and the 60
    // below hold the axis labels.
    const double left = 60, width = 1100, panel = 220, gap = 60, top = 40;
    // Needs the rows sorted by level, as tabulate leaves them. Without rows both ends are 0 and
    // the span is 1, so the bar width stays finite.
    const int first = rows.empty() ? 0 : rows.front().level;
    const int last = rows.empty() ? 0 : rows.back().level;
    const double span = std::max(1, last - first + 1);
    const double barW = width / span;
    // The lower panel's scale follows the largest median ratio but stays between 3 and 20. A
    // largest median of 7 makes the top 7; one of 50 makes it 20, so that a single extreme level
    // can't flatten the rest of the line.
    double ratioTop = 3;
    for (const LevelRow& r : rows)
        ratioTop = std::max(ratioTop, r.medianRatio);
    ratioTop = std::min(ratioTop, 20.0);
    // Gives the left edge of a level's slot; the line and the labels add half a bar width to reach
    // its middle.
    auto x = [&](int level) { return left + (level - first) * barW; };
    const double y1 = top, y2 = top + panel + gap;

    std::ostringstream s;
    s << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << left + width + 220
      << "\" height=\"" << y2 + panel + 60 << "\" font-family=\"sans-serif\" font-size=\"12\">\n";
    s << "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    s << "<text x=\"" << left << "\" y=\"22\" font-size=\"15\">" << who << ", " << seeds
      << " seed(s) per level: win rate (top) and median score / target (bottom)</text>\n";
    for (const double y0 : {y1, y2}) {
        s << "<rect x=\"" << left << "\" y=\"" << y0 << "\" width=\"" << width << "\" height=\""
          << panel << "\" fill=\"none\" stroke=\"#333\"/>\n";
    }
    // Grid lines at each quarter: i = 2 lies at y = 260 - 110 = 150 and is labelled 50%. The extra
    // 4 in the text's y centres the label on its line.
    for (int i = 0; i <= 4; ++i) {
        const double y = y1 + panel - panel * i / 4.0;
        s << "<text x=\"" << left - 8 << "\" y=\"" << y + 4 << "\" text-anchor=\"end\">" << i * 25
          << "%</text>\n";
        s << "<line x1=\"" << left << "\" x2=\"" << left + width << "\" y1=\"" << y << "\" y2=\""
          << y << "\" stroke=\"#ddd\"/>\n";
    }
    for (const LevelRow& r : rows) {
        // SVG's y grows downwards, so a bar starts at the panel's bottom less its height. A win
        // rate of 0.25 gives a height of 55, starting at y = 205.
        const double h = panel * r.winRate;
        // The half unit taken off the width leaves a gap between neighbours, while the minimum of
        // 1 keeps bars visible when many levels share the panel. The title element shows as a
        // tooltip in browsers.
        s << "<rect x=\"" << x(r.level) << "\" y=\"" << y1 + panel - h << "\" width=\""
          << std::max(1.0, barW - 0.5) << "\" height=\"" << h << "\" fill=\"" << typeColour(r.type)
          << "\"><title>level index " << r.level << ": " << r.wins << "/" << r.games
          << " won</title></rect>\n";
    }
    // Ratios above the top of the scale are drawn on the panel's upper edge instead of outside it.
    // With a top of 3, ratio 1 lies a third of the way up, at about y = 466.7.
    auto ry = [&](double ratio) {
        return y2 + panel - panel * std::min(ratio, ratioTop) / ratioTop;
    };
    for (int i = 0; i <= 4; ++i) {
        const double v = ratioTop * i / 4.0;
        char label[32];
        std::snprintf(label, sizeof label, "%.1f", v);
        s << "<text x=\"" << left - 8 << "\" y=\"" << ry(v) + 4 << "\" text-anchor=\"end\">"
          << label << "</text>\n";
    }
    s << "<line x1=\"" << left << "\" x2=\"" << left + width << "\" y1=\"" << ry(1) << "\" y2=\""
      << ry(1) << "\" stroke=\"#c00\" stroke-dasharray=\"6 4\"/>\n";
    s << "<polyline fill=\"none\" stroke=\"#222\" stroke-width=\"1.2\" points=\"";
    // One point per row, so a level without a row would be bridged by a straight line between its
    // neighbours.
    for (const LevelRow& r : rows)
        s << x(r.level) + barW / 2 << "," << ry(r.medianRatio) << " ";
    s << "\"/>\n";
    // Labels the multiples of 25 and the last level, under both panels. The range 10 to 60 gets
    // 25, 50 and 60.
    for (int level = first; level <= last; ++level) {
        if (level % 25 != 0 && level != last) continue;
        for (const double y0 : {y1, y2})
            s << "<text x=\"" << x(level) + barW / 2 << "\" y=\"" << y0 + panel + 16
              << "\" text-anchor=\"middle\">" << level << "</text>\n";
    }
    s << "<text x=\"" << left + width / 2 << "\" y=\"" << y2 + panel + 40
      << "\" text-anchor=\"middle\">level index (the player sees index + 1)</text>\n";
    int k = 0;
    // The legend lists these types whether or not the run met them, which keeps it the same from
    // plot to plot. Entries are 20 units apart: type 3 is the third, so it sits at y = 40 + 10 +
    // 40 = 90.
    for (int type : {1, 2, 3, 4, 6, 7, 8, 9}) {
        const double ly = y1 + 10 + 20 * k++;
        s << "<rect x=\"" << left + width + 20 << "\" y=\"" << ly
          << "\" width=\"12\" height=\"12\" fill=\"" << typeColour(type) << "\"/><text x=\""
          << left + width + 38 << "\" y=\"" << ly + 10 << "\">" << type << ": " << typeName(type)
          << "</text>\n";
    }
    s << "</svg>\n";
    // The drawing is complete in memory before the file is opened; as in writeCsv, closing first
    // lets the test see a failed flush.
    std::ofstream out(path);
    out << s.str();
    out.close();
    return !out.fail();
}

// Adds up the rows again rather than the games. As each row has at least one game, no level can
// count as both never won and always won.
void printSummary(const std::vector<LevelRow>& rows, size_t games, double seconds,
                  const std::string& csv, const std::string& svg)
{
    int wins = 0, violations = 0, never = 0, always = 0, threeStars = 0;
    std::map<int, std::pair<int, int>> byType; // wins, games
    for (const LevelRow& r : rows) {
        wins += r.wins;
        threeStars += r.threeStars;
        violations += r.violations;
        never += r.wins == 0 ? 1 : 0;
        always += r.wins == r.games ? 1 : 0;
        byType[r.type].first += r.wins;
        byType[r.type].second += r.games;
    }
    std::printf("balance: %zu games on %zu levels in %.1f s\n", games, rows.size(), seconds);
    std::printf("  won %d of %zu (%.1f %%)\n", wins, games, games ? 100.0 * wins / games : 0.0);
    std::printf("  three-star wins: %d of %d (%.1f %%)\n", threeStars, wins,
                wins ? 100.0 * threeStars / wins : 0.0);
    std::printf("  levels never won: %d; always won: %d\n", never, always);
    for (const auto& [type, wg] : byType)
        std::printf("  type %d (%s): won %d of %d (%.1f %%)\n", type, typeName(type), wg.first,
                    wg.second, wg.second ? 100.0 * wg.first / wg.second : 0.0);
    std::printf("  rule violations: %d\n", violations);
    std::printf("  wrote %s and %s\n", csv.c_str(), svg.c_str());
}

// Returns 2 for a mistake on the command line, and 1 when the folder or files can't be written or
// a game broke a rule. All flags are checked before the folder is made, so a mistyped command
// leaves nothing behind.
int runBalance(const std::vector<std::string>& args)
{
    std::string error;
    if (!sim::checkFlags(args, {"--seeds", "--levels", "--out", "--jobs", "--player"}, error)) {
        std::fprintf(stderr, "orblix-sim balance: %s\n", error.c_str());
        return 2;
    }
    int seeds = 0, first = 0, last = sim::kLevelCount - 1;
    // hardware_concurrency may return 0 when the number of cores is unknown; the maximum turns
    // that into one thread.
    int jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    if (!sim::parseInt(sim::valueOf(args, "--seeds"), 1, 100000, seeds)) {
        std::fprintf(stderr, "orblix-sim balance: --seeds K is needed (1 or more)\n");
        return 2;
    }
    const std::string levels = sim::valueOf(args, "--levels");
    if (!levels.empty() && !sim::parseLevelRange(levels, first, last)) {
        std::fprintf(stderr, "orblix-sim balance: --levels takes A-B, level indexes 0 to 290\n");
        return 2;
    }
    const std::string jobsText = sim::valueOf(args, "--jobs");
    if (!jobsText.empty() && !sim::parseInt(jobsText, 1, 1024, jobs)) {
        std::fprintf(stderr, "orblix-sim balance: --jobs takes a number of threads, 1 or more\n");
        return 2;
    }
    std::string player;
    if (!sim::readPlayerFlag(args, player, error)) {
        std::fprintf(stderr, "orblix-sim balance: %s\n", error.c_str());
        return 2;
    }
    const std::string who = player.empty() ? "greedy bot" : "player " + player;
    const std::string dir = sim::valueOf(args, "--out");
    if (dir.empty()) {
        std::fprintf(stderr, "orblix-sim balance: --out DIR is needed\n");
        return 2;
    }
    // With an error code the call reports failure instead of throwing, and a folder that is
    // already there is no error.
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        std::fprintf(stderr, "orblix-sim balance: cannot make %s: %s\n", dir.c_str(),
                     ec.message().c_str());
        return 1;
    }

    // Each level gets the same seeds, 1 to K. Levels 10-12 with 3 seeds make 9 tasks, the first
    // three all for level 10.
    std::vector<sim::RunTask> tasks;
    for (int level = first; level <= last; ++level)
        for (int seed = 1; seed <= seeds; ++seed)
            tasks.push_back({level, static_cast<uint64_t>(seed), player, nullptr});
    // More threads than games would have nothing to do: 2 tasks with 8 jobs asked for run on 2.
    jobs = std::min<int>(jobs, static_cast<int>(tasks.size()));
    std::fprintf(stderr, "balance: levels %d-%d, seeds 1-%d, %s, %d thread(s)\n", first, last,
                 seeds, who.c_str(), jobs);

    const auto start = std::chrono::steady_clock::now();
    sim::ProgressLine progress("balance", tasks.size());
    const std::vector<Game> games =
        sim::playTasks(tasks, jobs, [&](size_t done, size_t, const Game& g) {
            progress.done(done, "games (level " + std::to_string(g.level) + " seed " +
                                    std::to_string(g.seed) + ")");
        });
    // Taken before the tables and files are made, so the summary's time covers the play alone.
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::vector<LevelRow> rows = tabulate(games);
    const std::string csv = (std::filesystem::path(dir) / "balance.csv").string();
    const std::string svg = (std::filesystem::path(dir) / "balance.svg").string();
    // The plot is not tried once the CSV has failed.
    if (!writeCsv(csv, rows) || !writeSvg(svg, rows, seeds, who)) {
        std::fprintf(stderr, "orblix-sim balance: cannot write into %s\n", dir.c_str());
        return 1;
    }
    printSummary(rows, games.size(), seconds, csv, svg);
    // Decided last, so a run with violations still leaves both files and its summary to look into.
    int violations = 0;
    for (const LevelRow& r : rows)
        violations += r.violations;
    return violations == 0 ? 0 : 1;
}

// A namespace-scope object: its constructor hands over the name, the help and runBalance during
// static initialisation, so no code here calls it. The unnamed namespace lets other command files
// use the same variable name.
sim::SimCommandRegistrar registrar(
    "balance",
    {"play every level K times with the greedy bot or a player model; a CSV and a plot",
     "--seeds K --out DIR [--levels A-B] [--jobs P] [--player casual|regular|expert]\n"
     "             K: seeds 1 to K per level; A-B: level indexes (default 0-290);\n"
     "             P: worker threads (default: one per core); player: a model of a\n"
     "             person's play instead of the greedy bot. Writes DIR/balance.csv (level,\n"
     "             type, limit, target, win_rate, median_score_ratio, median_moves,\n"
     "             three_star_share of the wins) and DIR/balance.svg. Exit status 1 when\n"
     "             a game broke a rule.",
     runBalance});

} // namespace
