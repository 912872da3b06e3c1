/*
 * Maps a time in Unix seconds to the text keys of its score lists, numbering days and weeks from
 * 1970.
 */
#include "server/Periods.h"

namespace server {

namespace {
std::int64_t dayOf(std::int64_t now)
{
    // Rounds down before 1970 too: -1 gives day -1, where plain division would give 0.
    return now >= 0 ? now / 86400 : (now - 86399) / 86400;
}
// 1 January 1970 was a Thursday: day 0 is three days into its week.
std::string dayKey(std::int64_t now)
{
    return "d" + std::to_string(dayOf(now));
}
std::string weekKey(std::int64_t now)
{
    // Monday 5 January 1970 is day 4, and (4 + 3) / 7 starts week 1.
    const std::int64_t shifted = dayOf(now) + 3;
    return "w" + std::to_string(shifted >= 0 ? shifted / 7 : (shifted - 6) / 7);
}
} // namespace

std::vector<std::string> periodsOf(std::int64_t now)
{
    return {dayKey(now), weekKey(now), "all"};
}

std::string periodOfReport(const std::string& report, std::int64_t now)
{
    if (report == "daily") return dayKey(now);
    if (report == "weekly") return weekKey(now);
    if (report == "all") return "all";
    return {};
}

} // namespace server
