// The desktop program with its host: it sends the game's start-up requests
// to the server its settings name, and it runs on without a host when no
// Java machine can start.
#include "LoopbackServer.h"

#include "tests/support/RunProgram.h"
#include "tests/support/WorldTest.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/wait.h>
#include <utility>
#include <vector>

#ifdef ORBLIX_DESKTOP_PROGRAM // runProgram finds it in the build's bin folder

namespace {

struct Outcome {
    int status = -1;
    std::string output; // stdout and stderr together
};

class ProgramTest : public WorldTest {
protected:
    // Runs the program for a screenshot after `seconds` of game time, with
    // the variables of `environment` set for it and `flags` after the command.
    Outcome run(const std::vector<std::pair<std::string, std::string>>& environment, double seconds,
                const std::string& flags = "")
    {
        const std::string shot = tempDir() + "/shot.png";
        for (const auto& [name, value] : environment)
            setenv(name.c_str(), value.c_str(), 1);
        setenv("ORBLIX_SPEECH", "log", 1);
        const testsupport::ProgramRun run = testsupport::runProgram(
            "orblix", "--data-dir '" + tempDir() + "/data' --screenshot '" + shot + "' --after " +
                          std::to_string(seconds) + " " + flags + " 2>&1");
        for (const auto& [name, value] : environment)
            unsetenv(name.c_str());
        unsetenv("ORBLIX_SPEECH");
        EXPECT_TRUE(run.started);
        EXPECT_TRUE(std::filesystem::exists(shot)) << run.out;
        return {WIFEXITED(run.exitCode) ? WEXITSTATUS(run.exitCode) : -1, run.out};
    }
};

TEST_F(ProgramTest, TheProgramSendsItsRequestsToTheServerItsSettingsName)
{
    desktoptest::LoopbackServer server;
    server.setReply({200, R"({"status":"success","key":"K-5"})", 0});
    // The splash sends them (the run opens on the cross-ad screen, which
    // waits for the player); 20 s of game time in fixed frames is long
    // enough in real time for them to go out before the program ends.
    const Outcome r = run({{"ORBLIX_SERVER_HOST", server.hostAndPort()},
                           {"ORBLIX_SERVER_CREDENTIAL", "T3JibGl4VGVzdDE2"}},
                          20, "--screen splash");
    EXPECT_EQ(r.status, 0) << r.output;
    bool sawReferralKey = false;
    for (const auto& seen : server.seen()) {
        EXPECT_EQ(seen.auth, "Basic T3JibGl4VGVzdDE2") << seen.path;
        sawReferralKey = sawReferralKey || seen.path == "/users.svc/Rest/key";
    }
    EXPECT_TRUE(sawReferralKey) << r.output;
    EXPECT_EQ(r.output.find("T3JibGl4VGVzdDE2"), std::string::npos) << "the credential was printed";
}

TEST_F(ProgramTest, WithoutAJavaMachineTheProgramSaysSoOnceAndRunsWithoutAHost)
{
    const Outcome r = run({{"ORBLIX_JVM", "/nonexistent/libjvm.so"}}, 0.5);
    EXPECT_EQ(r.status, 0) << r.output;
    const std::string notice = "no desktop host (no Java runtime found";
    const size_t first = r.output.find(notice);
    ASSERT_NE(first, std::string::npos) << r.output;
    EXPECT_EQ(r.output.find(notice, first + 1), std::string::npos) << r.output;
}

} // namespace

#endif
