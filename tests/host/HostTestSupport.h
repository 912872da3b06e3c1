// Test support for the host bridge: one JVM per test process playing the
// platform host (the Java class com.qv.nw.ScoreWrapper of tests/host/java),
// and a fixture with a fresh world that records notifications and log lines.
#pragma once

#include "engine/Log.h"
#include "engine/NotificationCenter.h"
#include "engine/Ref.h"
#include "tests/support/WorldTest.h"

#include <gtest/gtest.h>
#include <jni.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace hosttest {

// Set in the environment of a child test process whose JVM runs without the
// host class on its class path.
constexpr const char* kNoHostClassVariable = "ORBLIX_TEST_NO_HOST_CLASS";
bool hostClassAbsent();

// The JVM of this process (started by the test environment) and the main
// thread's environment.
JavaVM* vm();
JNIEnv* env();

// --- talking to the Java host class ---
std::vector<std::string> takeCalls(); // "method(arg|arg)" in call order
std::string lastArgUtf8(int index);   // encoded by Java, not by the bridge
std::u16string lastArgUnits(int index);
void setHostString(const char* field, const std::string& value);
void setHostBool(const char* field, bool value);
void setHostInt(const char* field, int value);
// ScoreWrapper.callBack(name, text, number): the host calling a native.
void callBack(const std::string& name, jstring text, int number = 0);
void callBack(const std::string& name, const std::string& text, int number = 0);
// ScoreWrapper.replyBytes(command, bytes): a reply as the host's transport
// hands it over; returns what the host text is in UTF-8.
std::string replyBytes(const std::string& command, const std::string& bytes);
// ScoreWrapper.reset(): the host's answers as at its start, no calls recorded.
void resetHost();
// ScoreWrapper.backup(): "[text]" or "<null>".
std::string backupSeenByHost();
jstring javaString(const std::u16string& units);

// The fresh world of WorldTest, plus: notifications of the bridge are
// recorded, its debug log lines are kept, the game-state record starts anew
// and no host handler is left installed.
class HostFixture : public WorldTest {
protected:
    struct Posted {
        std::string name;
        eng::NotificationCenter::Object object;
    };

    void SetUp() override;
    void TearDown() override;

    // Everything logged under the bridge's tag, one entry per line.
    std::vector<std::string> bridgeLog() const;
    bool logged(const std::string& line) const;
    bool anyLogContains(const std::string& part) const;

    std::vector<Posted> posted_;

private:
    eng::RefPtr<eng::Ref> observer_;
};

} // namespace hosttest
