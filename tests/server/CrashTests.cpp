// The server killed with SIGKILL in the middle of load, again and again:
// afterwards every request that was answered with success is in the
// database, no exchange is applied twice or lost, and the database passes
// its integrity and ledger checks (orblix-load does the run and the check).
#include "tests/support/RunProgram.h"

#include <gtest/gtest.h>

namespace {

TEST(ServerCrash, KilledDuringLoadItLosesNothingItAnsweredWithSuccess)
{
    const auto run = testsupport::runProgram(
        "orblix-load", "--clients 8 --seconds 1 --kill-rounds 6 --round-seconds 0.25 2>&1");
    ASSERT_TRUE(run.started) << "orblix-load is not built";
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_NE(run.out.find("0 failed"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("killed 6 times"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("all there"), std::string::npos) << run.out;
}

} // namespace
