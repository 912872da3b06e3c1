// The score lists: every score counts for the day (UTC), the week (weeks
// start on Monday) and all time. A device's entry in each holds the last
// score it posted within that period.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace server {

// The keys of the periods that `now` falls in: day, week, all time.
std::vector<std::string> periodsOf(std::int64_t now);
// The key of the list a "report" member names ("daily", "weekly", "all");
// "" for another name.
std::string periodOfReport(const std::string& report, std::int64_t now);

// When the period of a key ends (seconds since the epoch); 0 for the
// all-time list and for a key that is not a period's.
std::int64_t periodEnd(const std::string& key);

} // namespace server
