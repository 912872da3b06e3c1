// Test support for the desktop host: one Java machine per test process,
// started by the desktop program's own start-up code with the real host
// classes, and a fixture with a fresh world whose frames deliver the host's
// call-backs. The host works in real time (threads, processes, sockets), so
// the fixture runs frames with short real pauses until what a test waits
// for has happened, bounded in time.
#pragma once

#include "desktop/DesktopHost.h"
#include "engine/NotificationCenter.h"
#include "engine/Ref.h"
#include "tests/support/WorldTest.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace desktoptest {

// The host's files folder in these tests.
std::string filesDir();

class DesktopHostTest : public WorldTest {
protected:
    struct Posted {
        std::string name;
        std::string object; // "" when there was none
        std::thread::id thread;
    };

    void SetUp() override;
    void TearDown() override;

    static void configure(const std::string& key, const std::string& value);
    // What the host recorded since the last take: "method(arg|arg)" per
    // host method call, and its log lines.
    static std::vector<std::string> hostCalls();
    std::vector<std::string> hostLog(); // also kept in seenLog_
    // Where the host would send a request for `path` now ("" for nowhere).
    static std::string serverAddress(const std::string& path);
    // Waits (running frames) until a host log line contains `part`.
    bool waitForHostLog(const std::string& part, double seconds = 10);

    // Runs frames until `done()` or `seconds` of real time.
    bool runFramesUntil(const std::function<bool()>& done, double seconds = 10);
    void runFramesFor(double seconds);
    // The notifications of `name` posted so far.
    std::vector<Posted> postedOf(const std::string& name) const;

    std::vector<Posted> posted_;
    std::vector<std::string> seenLog_;

private:
    std::unique_ptr<desktop::HostDelivery> delivery_;
    eng::RefPtr<eng::Ref> observer_;
};

} // namespace desktoptest
