// A machine without the host class: every bridge operation logs its lookup
// failure and returns its failure result. The machine of this process has
// the class, and a process gets only one machine, so the checks run in a
// child process started without it.
#include "HostTestSupport.h"

#include "app/gameData.h"
#include "host/javaInvoke.h"

#include <spawn.h>
#include <sys/wait.h>

#include <functional>

extern char** environ;

namespace {

class HostClassAbsent : public hosttest::HostFixture {};

// Runs the checks of this suite in a child process whose machine lacks the
// host class; returns the child's exit status.
int runChild()
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        env.emplace_back(*e);
    env.push_back(std::string(hosttest::kNoHostClassVariable) + "=1");
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    std::string self = "/proc/self/exe";
    std::string filter = "--gtest_filter=HostClassAbsent.*";
    char* argv[] = {self.data(), filter.data(), nullptr};
    pid_t child = 0;
    if (posix_spawn(&child, self.c_str(), nullptr, nullptr, argv, envp.data()) != 0) return -1;
    int status = 0;
    if (waitpid(child, &status, 0) != child) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST_F(HostClassAbsent, EveryOperationLogsAndReturnsItsFailureResult)
{
    if (!hosttest::hostClassAbsent()) {
        EXPECT_EQ(runChild(), 0) << "the checks failed in the child process (output above)";
        return;
    }
    gameData::getData()->sound = true;
    gameData::getData()->speakSound = true;
    const std::function<void()> voidCalls[] = {
        [] { javaInvoke::executeHTTPRequest("login", "/users.svc/Rest/valid", "{}"); },
        [] { javaInvoke::SpeakOut("Sweet"); },
        [] { javaInvoke::showInAppPurchase(1, 100); },
        [] { javaInvoke::getProductInfo(); },
        [] { javaInvoke::showVideoAd(10); },
        [] { javaInvoke::showAds(1); },
        [] { javaInvoke::showAd(); },
        [] { javaInvoke::showExitAd(); },
        [] { javaInvoke::showAppDownload("com.qv.other", 1); },
        [] { javaInvoke::showAppSharing("Orblix", "com.qv.orblix", 1); },
        [] { javaInvoke::showAppRating("Orblix", "com.qv.orblix", 1); },
        [] { javaInvoke::showFB(); },
        [] { javaInvoke::updateNotification(1); },
        [] { javaInvoke::startStopBannerAds(false); },
        [] { javaInvoke::scheduleNotification(60); },
        [] { javaInvoke::upadteDownloadCount("a", "b", 1); },
        [] { javaInvoke::showBonusGames("a", true); },
        [] { javaInvoke::addChallengeScore(1, 2); },
        [] { javaInvoke::showGames(1); },
        [] { javaInvoke::showLeaderBoard("a", 1); },
        [] { javaInvoke::setScreenOrientation(0); },
        [] { javaInvoke::ExecuteRequest("a", "b"); },
        [] { javaInvoke::updateTopScore("1", 1); },
    };
    for (const auto& call : voidCalls)
        call();
    EXPECT_FALSE(javaInvoke::isVideoAdAvailable());
    EXPECT_EQ(javaInvoke::getFileDir(), "");
    EXPECT_EQ(javaInvoke::getPrice(), "");
    EXPECT_EQ(javaInvoke::getDBData(), "");
    EXPECT_EQ(javaInvoke::getHeight(), 0);
    JniMethodInfo info;
    EXPECT_FALSE(javaInvoke::getStaticMethodInfo(info, "showCrossAd", "(II)V"));

    const size_t operations = std::size(voidCalls) + 5 + 1;
    EXPECT_EQ(bridgeLog().size(), operations);
    for (const auto& line : bridgeLog())
        EXPECT_EQ(line, "Failed to find class of com/qv/nw/ScoreWrapper");
    EXPECT_FALSE(hosttest::env()->ExceptionCheck()); // the failed lookups left nothing pending
}

} // namespace
