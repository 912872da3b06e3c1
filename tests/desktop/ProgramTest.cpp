// The desktop program with its host: it sends the game's start-up requests
// to the server its settings name, and it runs on without a host when no
// Java machine can start.
#include "LoopbackServer.h"

#include "tests/support/WorldTest.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sys/wait.h>

#ifdef ORBLIX_DESKTOP_PROGRAM

namespace {

struct Outcome {
    int status = -1;
    std::string output; // stdout and stderr together
};

class ProgramTest : public WorldTest {
protected:
    // Runs the program for a screenshot after `seconds`, with `environment`
    // ("NAME=value ..." put before the command).
    Outcome run(const std::string& environment, double seconds)
    {
        const std::string shot = tempDir() + "/shot.png";
        const std::string command = "env " + environment + " ORBLIX_SPEECH=log '" +
                                    ORBLIX_DESKTOP_PROGRAM + "' --data-dir '" + tempDir() +
                                    "/data' --screenshot '" + shot + "' --after " +
                                    std::to_string(seconds) + " 2>&1";
        Outcome r;
        FILE* p = popen(command.c_str(), "r");
        if (!p) return r;
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
            r.output.append(buf, n);
        const int raw = pclose(p);
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        EXPECT_TRUE(std::filesystem::exists(shot)) << r.output;
        return r;
    }
};

TEST_F(ProgramTest, TheProgramSendsItsRequestsToTheServerItsSettingsName)
{
    desktoptest::LoopbackServer server;
    server.setReply({200, R"({"status":"success","key":"K-5"})", 0});
    // 20 s of game time in fixed frames: long enough in real time for the
    // start-up requests to go out before the program ends.
    const Outcome r = run("ORBLIX_SERVER_HOST=" + server.hostAndPort() +
                              " ORBLIX_SERVER_CREDENTIAL=T3JibGl4VGVzdDE2",
                          20);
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
    const Outcome r = run("ORBLIX_JVM=/nonexistent/libjvm.so", 0.5);
    EXPECT_EQ(r.status, 0) << r.output;
    const std::string notice = "no desktop host (no Java runtime found";
    const size_t first = r.output.find(notice);
    ASSERT_NE(first, std::string::npos) << r.output;
    EXPECT_EQ(r.output.find(notice, first + 1), std::string::npos) << r.output;
}

} // namespace

#endif
