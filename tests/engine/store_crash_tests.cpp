// Crash safety of the store: a writer process saving as fast as it can is
// killed (SIGKILL) at random moments, over and over; after every kill the
// reopened store must hold one complete save, never a mix of two, and
// nothing older than the last save the writer saw committed.
#include "engine/KeyValueStore.h"
#include "tests/support/WorldTest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <random>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace eng;

namespace {

constexpr int kKeysPerSave = 25;

// Every key of save `n` carries n, so a mix of two saves shows.
void writeSave(KeyValueStore& store, int n)
{
    store.beginBatch();
    store.setIntegerForKey("save", n);
    for (int i = 0; i < kKeysPerSave - 2; ++i) {
        std::string key = "key" + std::to_string(i);
        switch (i % 4) {
        case 0:
            store.setIntegerForKey(key, n * 100 + i);
            break;
        case 1:
            store.setDoubleForKey(key, n + i / 100.0);
            break;
        case 2:
            store.setBoolForKey(key, (n + i) % 2 == 0);
            break;
        default:
            store.setStringForKey(key, std::to_string(n) + ":" + std::to_string(i));
            break;
        }
    }
    // A long value spreads the save over several pages of the file, so that
    // kills often land in the middle of writing them.
    store.setStringForKey("long", std::string(6000 + n % 1000, static_cast<char>('a' + n % 26)));
    store.commitBatch();
}

// The save number the store holds, or a failure naming the first key that
// does not belong to that save.
testing::AssertionResult holdsOneCompleteSave(const KeyValueStore& store, int& n)
{
    n = store.getIntegerForKey("save", -1);
    if (n < 0) return testing::AssertionSuccess(); // nothing saved yet
    for (int i = 0; i < kKeysPerSave - 2; ++i) {
        std::string key = "key" + std::to_string(i);
        bool ok = false;
        switch (i % 4) {
        case 0:
            ok = store.getIntegerForKey(key, -1) == n * 100 + i;
            break;
        case 1:
            ok = store.getDoubleForKey(key, -1) == n + i / 100.0;
            break;
        case 2:
            ok = store.hasKey(key) && store.getBoolForKey(key) == ((n + i) % 2 == 0);
            break;
        default:
            ok = store.getStringForKey(key) == std::to_string(n) + ":" + std::to_string(i);
            break;
        }
        if (!ok) return testing::AssertionFailure() << key << " is not from save " << n;
    }
    if (store.getStringForKey("long") !=
        std::string(6000 + n % 1000, static_cast<char>('a' + n % 26)))
        return testing::AssertionFailure() << "long is not from save " << n;
    return testing::AssertionSuccess();
}

// Child side: save forever, telling the parent each save number once its
// commit has returned. Ends only by the parent's kill (or the parent's end).
[[noreturn]] void runWriter(const std::string& path, int reportFd)
{
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    KeyValueStore store(path);
    for (int n = store.getIntegerForKey("save", 0) + 1;; ++n) {
        writeSave(store, n);
        int32_t done = n;
        if (write(reportFd, &done, sizeof done) != sizeof done) _exit(1);
    }
}

// Reads every report waiting in the pipe; the last one is the latest save
// known to be committed. Waits up to `timeoutMs` for the first.
int drainReports(int fd, int last, int timeoutMs)
{
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) <= 0) return last;
    int32_t n;
    while (read(fd, &n, sizeof n) == sizeof n)
        last = n;
    return last;
}

class StoreCrashTest : public WorldTest {};

TEST_F(StoreCrashTest, KilledMidSaveTheStoreHoldsTheLastCompleteSave)
{
    const std::string path = tempDir() + "/orblix.sqlite";
    const unsigned seed = static_cast<unsigned>(
        std::chrono::steady_clock::now().time_since_epoch().count() & 0xffffffff);
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delayUs(0, 3000);

    constexpr int kRounds = 100;
    int committed = 0; // the latest save a writer reported committed
    int previous = 0;  // the save found at the last reopen
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int fds[2];
        ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
        std::fflush(nullptr); // nothing buffered is written twice by the child
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            runWriter(path, fds[1]);
        }
        close(fds[1]);
        fcntl(fds[0], F_SETFL, O_NONBLOCK);

        // Let it get going (at least one save of its own), then kill it at
        // a random moment: with nothing but saves to do, that is almost
        // always inside one.
        committed = drainReports(fds[0], committed, 10000);
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the writer ended by itself";
        committed = drainReports(fds[0], committed, 0);
        close(fds[0]);
        ASSERT_GT(committed, previous) << "the writer saved nothing";

        int found = -1;
        {
            KeyValueStore store(path);
            ASSERT_TRUE(store.isPersistent());
            ASSERT_TRUE(holdsOneCompleteSave(store, found));
        }
        // A commit that returned is never lost; at most one more commit
        // landed between its return and the report.
        EXPECT_GE(found, committed);
        EXPECT_LE(found, committed + 1);
        previous = found;
        committed = found;
    }
    EXPECT_EQ(logLines().size(), 0u) << "no store was found damaged";
}

} // namespace
