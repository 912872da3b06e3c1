// The day's and week's lists of periods that are over leave the database;
// the all-time list and the current periods' stay.
#include "tests/server/ServerFixture.h"

#include <chrono>
#include <thread>

namespace {

class PeriodUpkeepTest : public ServerTest {};
ORBLIX_ON_BOTH_DATABASES(PeriodUpkeepTest);

TEST_P(PeriodUpkeepTest, ListsOfPeriodsOverForADayAreRemovedAfterStart)
{
    const std::string did = game().getDevKey().text("devid");
    ASSERT_TRUE(game().postScore(did, 40).ok());
    auto periods = [&] { return rows("SELECT period FROM scores ORDER BY period"); };
    ASSERT_EQ(periods().size(), 3u);

    // Two days on the day list is gone, the week's is in its grace day or
    // current; fifteen days on only the all-time entry is left.
    restartWith({"--time-offset", std::to_string(2 * 86400)});
    const std::string other = game().getDevKey().text("devid");
    ASSERT_TRUE(game().postScore(other, 50).ok());
    for (int i = 0;
         i < 200 &&
         rows("SELECT 1 FROM scores WHERE did = '" + did + "' AND period LIKE 'd%'").size() == 1;
         ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    EXPECT_TRUE(
        rows("SELECT 1 FROM scores WHERE did = '" + did + "' AND period LIKE 'd%'").empty());
    EXPECT_EQ(rows("SELECT COUNT(*) FROM scores WHERE did = '" + other + "'"),
              std::vector<std::string>{"3"});

    restartWith({"--time-offset", std::to_string(15 * 86400)});
    for (int i = 0; i < 200 && rows("SELECT COUNT(*) FROM scores")[0] != "2"; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    EXPECT_EQ(periods(), (std::vector<std::string>{"all", "all"}));
    EXPECT_EQ(game().getMyRank(did).text("rank"), "2/2");
    EXPECT_EQ(game().getMyRank(did, "daily").text("rank"), "");
}

} // namespace
