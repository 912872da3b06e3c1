/*
 * Turns the tuned levels into four outputs: the C++ source of the level table, a CSV file, an SVG
 * chart and a text summary. Each is built whole as a string from the same list of TunedLevel; the
 * first three are then saved through writeFile, while the summary is returned to the caller.
 * Nothing here changes a level or judges the run: aims that are missed are only reported. The code
 * takes the list to be in level order without gaps, because table rows, chart positions and
 * neighbour checks go by position in the list.
 */
#include "tools/sim/TuneReport.h"

#include "puzzle/Gamelogic.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace sim {
namespace {

// Passes doubles only, so `fmt` may hold nothing but floating-point conversions; whole numbers go
// through "%.0f". A format that uses fewer than three values ignores the rest. Text beyond 127
// characters is cut, so lists of open length are appended outside it.
std::string format(const char* fmt, double a, double b = 0, double c = 0)
{
    char text[128];
    std::snprintf(text, sizeof text, fmt, a, b, c);
    return text;
}

bool writeFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path);
    out << text;
    // Closing flushes what is still buffered, so a write that fails only at that point is seen by
    // the fail() test as well.
    out.close();
    return !out.fail();
}

// One record as the table's source writes it: the first 16 words in
// columns, the unread words 16 to 27 after them.
std::string recordLine(const Record& r, int level)
{
    // Least widths that line the words up in columns; a longer number is not cut but pushes its
    // row to the right. The array covers words 0 to 15, which is why later words take width 1 in
    // the loop.
    static const int widths[16] = {1, 1, 4, 1, 2, 3, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1};
    std::string line = "    {";
    for (int w = 0; w < Gamelogic::kRecordWords; ++w) {
        char word[16];
        std::snprintf(word, sizeof word, "%*d", w < 16 ? widths[w] : 1, r[w]);
        line += word;
        if (w + 1 < Gamelogic::kRecordWords) line += ", ";
    }
    return line + "}, // " + std::to_string(level) + "\n";
}

// Model 0 is casual, 1 regular and anything else expert. The line colours, the legend labels and
// the summary's columns follow the same order, so they have to change together.
const ModelFigures& figures(const TunedLevel& t, int model)
{
    return model == 0 ? t.casual : model == 1 ? t.regular : t.expert;
}

const char* const kModelNames[] = {"casual", "regular", "expert"};

struct Band {
    const char* name;
    int first, last; // level indexes
};
// Names count levels from 1 as the player does, while first and last are indexes from 0, both
// included: "11-30" covers indexes 10 to 29.
const Band kBands[] = {{"1-10", 0, 9},
                       {"11-30", 10, 29},
                       {"31-100", 30, 99},
                       {"101-200", 100, 199},
                       {"201-291", 200, 290}};

} // namespace

bool writeTableSource(const std::string& path, const std::vector<TunedLevel>& levels,
                      const std::string& howMade)
{
    std::string s;
    // The figures in this header are fixed text, not read from the curve, so a change to the curve
    // or to the designed rows needs the same change here.
    s += "// The level table: one record of 28 words per level index (the words are\n"
         "// described in Gamelogic.h).\n"
         "//\n"
         "// Written by `orblix-sim tune` (docs/tuning.md says how to run it again);\n"
         "// edit the tuner or its curve, not this file, and tune again. The rows the\n"
         "// game is known by (indexes 0, 3, 7, 9, 10, 14, 16, 19, 20, 45 and 290)\n"
         "// are never changed, and every level keeps its type and its holes, so the\n"
         "// table keeps its number of levels of each type. The other levels' limits,\n"
         "// target sizes (word 3) and ice were chosen so that the `regular` player\n"
         "// model wins each level about as often as the curve aims (tools/sim/\n"
         "// LevelCurve.h: 0.97 on levels 1-10, 0.90 on 11-30, a baseline falling\n"
         "// from 0.86 to 0.60 at level 291, and every tenth level from 20 on a\n"
         "// peak 0.17 harder), with `casual` and `expert` above their floors.\n"
         "//\n";
    // Splitting the note gives each of its lines its own comment mark; otherwise its second line
    // would land in the generated source as code.
    std::istringstream made(howMade);
    for (std::string line; std::getline(made, line);)
        s += "// " + line + "\n";
    s += "//\n"
         "// Word 2 is not read: the designed rows keep their simulated difficulty\n"
         "// there, from 100 (easiest) to 2200.\n"
         "#include \"puzzle/Gamelogic.h\"\n"
         "\n"
         "// clang-format off\n"
         "const int Gamelogic::Rules[Gamelogic::kLevelCount][Gamelogic::kRecordWords] = {\n"
         "//  type, word 1, word 2, rule row, hole pair 0 pattern, limit (pair 0 row),\n"
         "//  hole pairs 1 and 2, ice pairs 0 to 2 (pattern, row), words 16 to 27\n";
    // A row's place in the array is its level index. The index written behind it is only a
    // comment, so a list out of order would give levels each other's records.
    for (const TunedLevel& t : levels)
        s += recordLine(t.after, t.level);
    s += "};\n// clang-format on\n";
    return writeFile(path, s);
}

bool writeTuneCsv(const std::string& path, const std::vector<TunedLevel>& levels)
{
    // The column names and the values below are matched by order alone, so a new column goes in at
    // the same place in both. "changed" is 1 when any word of the record differs from before.
    std::string s = "level,type,limit,changed,aim,casual,regular,expert,casual_3star,"
                    "regular_3star,expert_3star,regular_wins_30\n";
    for (const TunedLevel& t : levels) {
        char line[200];
        std::snprintf(line, sizeof line, "%d,%d,%d,%d,%.3f,%.3f,%.3f,%.3f,%.3f,%.3f,%.3f,%d\n",
                      t.level, t.after[0], t.after[5], t.after != t.before ? 1 : 0,
                      t.target.regular, t.casual.winRate, t.regular.winRate, t.expert.winRate,
                      t.casual.threeStarShare, t.regular.threeStarShare, t.expert.threeStarShare,
                      t.regular.wins30);
        s += line;
    }
    return writeFile(path, s);
}

bool writeTuneSvg(const std::string& path, const std::vector<TunedLevel>& levels, int seeds)
{
    const double left = 60, width = 1160, height = 360, top = 50;
    // Each level gets an equal slice of the plot, about 3.99 units wide for 291 levels. The max
    // avoids a division by zero on an empty list.
    const double step = width / std::max<size_t>(1, levels.size());
    // The half puts a point in the middle of its level's slice.
    auto x = [&](size_t i) { return left + (static_cast<double>(i) + 0.5) * step; };
    // SVG's y grows downwards, so the rate is turned over: 1 lies at 50, 0.5 at 230 and 0 at 410.
    auto y = [&](double rate) { return top + height * (1 - rate); };
    std::ostringstream s;
    s << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << left + width + 170
      << "\" height=\"" << top + height + 70 << "\" font-family=\"sans-serif\" font-size=\"12\">\n"
      << "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n"
      << "<text x=\"" << left << "\" y=\"24\" font-size=\"15\">Win rate by level, " << seeds
      << " seeds a level, for each player model; grey: the band the regular model is tuned to"
      << "</text>\n";
    for (int i = 0; i <= 4; ++i) {
        const double yy = y(i / 4.0);
        s << "<line x1=\"" << left << "\" x2=\"" << left + width << "\" y1=\"" << yy << "\" y2=\""
          << yy << "\" stroke=\"#e4e4e4\"/><text x=\"" << left - 8 << "\" y=\"" << yy + 4
          << "\" text-anchor=\"end\">" << i * 25 << "%</text>\n";
    }
    // The band: a polygon along the aim plus and minus its half width.
    s << "<polygon fill=\"#d0d0d0\" fill-opacity=\"0.7\" points=\"";
    // The outline runs left to right along the upper edge, then back along the lower one, so that
    // the polygon closes without crossing itself. Both edges are held within 0 and 1 to stay
    // inside the plot.
    for (size_t i = 0; i < levels.size(); ++i)
        s << x(i) << "," << y(std::min(1.0, levels[i].target.regular + kCurveBand)) << " ";
    // Testing before the decrement lets the unsigned index reach 0 and stop there without
    // wrapping.
    for (size_t i = levels.size(); i-- > 0;)
        s << x(i) << "," << y(std::max(0.0, levels[i].target.regular - kCurveBand)) << " ";
    s << "\"/>\n";
    const char* colours[] = {"#e15759", "#4e79a7", "#59a14f"};
    for (int m = 0; m < 3; ++m) {
        s << "<polyline fill=\"none\" stroke=\"" << colours[m] << "\" stroke-width=\""
          << (m == 1 ? 1.6 : 1.0) << "\" points=\"";
        for (size_t i = 0; i < levels.size(); ++i)
            s << x(i) << "," << y(figures(levels[i], m).winRate) << " ";
        s << "\"/>\n";
    }
    // The casual floor.
    s << "<line x1=\"" << left << "\" x2=\"" << left + width << "\" y1=\"" << y(0.10) << "\" y2=\""
      << y(0.10) << "\" stroke=\"#e15759\" stroke-dasharray=\"5 4\"/>\n";
    s << "<rect x=\"" << left << "\" y=\"" << top << "\" width=\"" << width << "\" height=\""
      << height << "\" fill=\"none\" stroke=\"#333\"/>\n";
    for (size_t i = 0; i < levels.size(); ++i) {
        const int n = levels[i].level + 1;
        // Numbers are written under level 1, every 25th level and the last one: for 291 levels 1,
        // 25, 50 and so on to 275, then 291.
        if (n != 1 && n % 25 != 0 && i + 1 != levels.size()) continue;
        s << "<text x=\"" << x(i) << "\" y=\"" << top + height + 16 << "\" text-anchor=\"middle\">"
          << n << "</text>\n";
    }
    s << "<text x=\"" << left + width / 2 << "\" y=\"" << top + height + 40
      << "\" text-anchor=\"middle\">level (as the player sees it)</text>\n";
    const char* labels[] = {"casual", "regular", "expert", "casual floor (10 %)", "target band"};
    for (int k = 0; k < 5; ++k) {
        // Legend rows stand 22 units apart, from 64 down to 152, in the 170 units the picture is
        // wider than the plot and its left margin.
        const double ly = top + 14 + 22 * k;
        // The first three entries reuse the line colours; the fourth matches the dashed floor line
        // and the fifth the grey polygon.
        const char* colour = k < 3 ? colours[k] : k == 3 ? "#e15759" : "#d0d0d0";
        s << "<rect x=\"" << left + width + 16 << "\" y=\"" << ly - 9
          << "\" width=\"14\" height=\"10\" fill=\"" << colour << "\"/><text x=\""
          << left + width + 36 << "\" y=\"" << ly << "\">" << labels[k] << "</text>\n";
    }
    s << "</svg>\n";
    return writeFile(path, s.str());
}

std::string tuneSummary(const std::vector<TunedLevel>& levels)
{
    std::string s;
    int changed = 0;
    for (const TunedLevel& t : levels)
        changed += t.after != t.before;
    s += "levels changed: " + std::to_string(changed) + " of " + std::to_string(levels.size()) +
         "\n\n";

    // Bands: mean win rate and three-star share of the wins, per model.
    s += "band       casual        regular       expert        (win rate, three-star share)\n";
    for (const Band& b : kBands) {
        char head[16];
        std::snprintf(head, sizeof head, "%-9s", b.name);
        s += head;
        for (int m = 0; m < 3; ++m) {
            double rate = 0, share = 0;
            int n = 0;
            for (const TunedLevel& t : levels) {
                if (t.level < b.first || t.level > b.last) continue;
                // Rates are summed level by level, so each level weighs the same however many
                // games it had: 0.9 and 0.7 average to 80.0 %. The three-star share is likewise a
                // mean of the levels' shares, not a share of all wins.
                rate += figures(t, m).winRate;
                share += figures(t, m).threeStarShare;
                ++n;
            }
            // The max keeps a band without levels from dividing by zero; it prints 0.
            s += format("  %5.1f %% %4.0f %%", 100 * rate / std::max(1, n),
                        100 * share / std::max(1, n));
        }
        s += "\n";
    }

    // Win rate against limit.
    s += "\nwin rate by limit     levels  casual  regular  expert\n";
    struct Bucket {
        bool timed;
        int low, high;
    };
    // Both ends of a range are included, and ranges of the same kind do not overlap, so a level
    // counts in one row at most. A limit outside all of them, such as 9 moves, is in no row.
    const Bucket buckets[] = {{false, 10, 19},  {false, 20, 29},  {false, 30, 44}, {false, 45, 60},
                              {false, 61, 90},  {false, 91, 210}, {true, 10, 59},  {true, 60, 99},
                              {true, 100, 149}, {true, 150, 210}};
    for (const Bucket& b : buckets) {
        double rate[3] = {};
        int n = 0;
        for (const TunedLevel& t : levels) {
            // Seconds and moves are different measures, so a timed level is compared only with
            // timed ones.
            if (Gamelogic::isSecondLimited(t.after[0]) != b.timed) continue;
            if (t.after[5] < b.low || t.after[5] > b.high) continue;
            for (int m = 0; m < 3; ++m)
                rate[m] += figures(t, m).winRate;
            ++n;
        }
        char line[160];
        std::snprintf(line, sizeof line, "%-7s %3d-%-3d %s  %6d  %5.1f %%  %5.1f %%  %5.1f %%\n",
                      b.timed ? "seconds" : "moves", b.low, b.high, b.timed ? "s" : " ", n,
                      n ? 100 * rate[0] / n : 0.0, n ? 100 * rate[1] / n : 0.0,
                      n ? 100 * rate[2] / n : 0.0);
        s += line;
    }

    // The curve's checks.
    s += "\ncurve checks (regular unless named):\n";
    // Lowest values start at 1 and the highest at 0, so the first level that qualifies replaces
    // them. If none does, the start value is what gets printed.
    double low10 = 1, low30 = 1, high30 = 0, casual10 = 1, expert50 = 1, lowPeak = 1;
    int offBand = 0, casualUnder = 0;
    std::string jumps, peaks, casualLow;
    for (size_t i = 0; i < levels.size(); ++i) {
        const TunedLevel& t = levels[i];
        const double r = t.regular.winRate;
        const int n = t.level + 1;
        if (n <= 10) low10 = std::min(low10, r), casual10 = std::min(casual10, t.casual.winRate);
        if (n >= 11 && n <= 30 && !t.target.peak)
            low30 = std::min(low30, r), high30 = std::max(high30, r);
        if (n <= 50) expert50 = std::min(expert50, t.expert.winRate);
        // Counts misses on both sides of the aim, too easy as well as too hard, and peaks as well,
        // each against its own aim.
        if (std::fabs(r - t.target.regular) > kCurveBand) ++offBand;
        // The same 0.10 is written out for the dashed line of the chart and in its legend, so the
        // floor has to be changed in all of them.
        if (t.casual.winRate < 0.10) {
            ++casualUnder;
            casualLow += " " + std::to_string(n);
        }
        if (t.target.peak) {
            lowPeak = std::min(lowPeak, r);
            double around = 0;
            int k = 0;
            // For the first level i - 1 wraps to a huge number, which the size test drops just as
            // it drops i + 1 after the last level. k counts the neighbours that were really there.
            for (size_t j : {i - 1, i + 1})
                if (j < levels.size()) around += levels[j].regular.winRate, ++k;
            // With neighbours at 0.80 and 0.78 and a peak at 0.62, level 20 prints as " 20:17"; a
            // negative figure means the peak was easier than its neighbours.
            peaks += format(" %.0f:%.0f", n, 100 * (around / std::max(1, k) - r));
        }
        // Pairs that touch a peak are left out, since a peak is meant to stand apart from its
        // neighbours. Each remaining pair is looked at once, from its lower level.
        if (i + 1 < levels.size() && !t.target.peak && !levels[i + 1].target.peak) {
            const double jump = std::fabs(levels[i + 1].regular.winRate - r);
            // Rates of 0.80 on level 41 and 0.62 on level 42 would be listed as " 41-42:18".
            if (jump > kMaxNeighbourJump) jumps += format(" %.0f-%.0f:%.0f", n, n + 1, 100 * jump);
        }
    }
    // The aims and thresholds in these texts are fixed words, and only the measured figures are
    // filled in, so they need editing by hand when the curve's constants change.
    s += format("  levels 1-10: lowest %.1f %% (aim 95 or more)\n", 100 * low10);
    s += format("  levels 11-30 (not peaks): %.1f to %.1f %% (aim 85 to 95)\n", 100 * low30,
                100 * high30);
    s += format("  levels off the band (more than 5 points from the aim): %.0f\n", offBand);
    s += format("  peaks: lowest %.1f %% (aim 35 or more); level:points below its neighbours\n   ",
                100 * lowPeak);
    s += peaks + "\n";
    s += "  jumps of more than 15 points between neighbours (not peaks):" +
         (jumps.empty() ? std::string(" none") : jumps) + "\n";
    s += format("  casual, levels 1-10: lowest %.1f %% (aim 80 or more)\n", 100 * casual10);
    s += "  casual under 10 %: " + std::to_string(casualUnder) + " level(s)" + casualLow + "\n";
    s += format("  expert, levels 1-50: lowest %.1f %% (aim 90 or more)\n", 100 * expert50);
    return s;
}

} // namespace sim
