/*
 * Starts one Java machine for the test process and gives each test a reset host with quiet
 * settings and a record of the notifications posted. The free helpers reach the static methods of
 * HostRuntime through JNI, on the thread that calls them. Host log lines are taken from the Java
 * side and gathered in seenLog_, while notifications arrive through observers and gather in
 * posted_. The waiting methods all come down to one loop that steps frames until a condition holds
 * or real time runs out.
 */
#include "DesktopHostTest.h"

#include "app/gameData.h"
#include "desktop/DesktopHost.h"
#include "host/HostVM.h"

#include <jni.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace desktoptest {

namespace {

// SetUp observes just these names, so postedOf returns an empty list for a name that is not here,
// even if it was posted.
const char* const kNotifications[] = {"httpresponse",   "assigninapp",   "assigninappads",
                                      "showbuyscreen",  "rankupdate",    "datarecieved",
                                      "challengestart", "inapprecieved", "updateinventory"};

// Fails the test on a pending Java exception (and clears it).
void check(JNIEnv* e, const char* what)
{
    // Most JNI calls are not allowed while an exception is pending, so this runs after each call
    // into Java. The description is printed first because clearing discards the exception.
    if (!e->ExceptionCheck()) return;
    e->ExceptionDescribe();
    e->ExceptionClear();
    ADD_FAILURE() << "Java exception in " << what;
}

JNIEnv* env()
{
    JavaVM* vm = eng::HostVM::javaVM();
    JNIEnv* e = nullptr;
    // GetEnv does not attach a thread. On a thread the machine does not know it fails, and the
    // result is null.
    if (!vm || vm->GetEnv(reinterpret_cast<void**>(&e), JNI_VERSION_1_8) != JNI_OK) return nullptr;
    return e;
}

// HostRuntime's static method `name` returning an array of strings.
std::vector<std::string> runtimeStrings(const char* name)
{
    JNIEnv* e = env();
    std::vector<std::string> out;
    if (!e) return out;
    jclass runtime = e->FindClass("com/qv/nw/HostRuntime");
    jmethodID id = e->GetStaticMethodID(runtime, name, "()[Ljava/lang/String;");
    auto array = static_cast<jobjectArray>(e->CallStaticObjectMethod(runtime, id));
    check(e, name);
    // A null array counts as having no elements.
    const jsize n = array ? e->GetArrayLength(array) : 0;
    for (jsize i = 0; i < n; ++i) {
        auto s = static_cast<jstring>(e->GetObjectArrayElement(array, i));
        check(e, name);
        out.push_back(eng::HostVM::toUtf8(e, s));
        // These calls come from native code that does not return to Java, so local references
        // would pile up unless each is deleted here.
        e->DeleteLocalRef(s);
    }
    if (array) e->DeleteLocalRef(array);
    e->DeleteLocalRef(runtime);
    return out;
}

void resetHost()
{
    JNIEnv* e = env();
    jclass runtime = e->FindClass("com/qv/nw/HostRuntime");
    e->CallStaticVoidMethod(runtime, e->GetStaticMethodID(runtime, "reset", "()V"));
    check(e, "reset");
    e->DeleteLocalRef(runtime);
}

// Starts the one machine of the process when the tests run (not when they
// are listed), through the desktop program's start-up code.
class HostEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        std::filesystem::create_directories(filesDir());
        desktop::DesktopHost::Options options;
        options.jar = ORBLIX_HOST_JAR;
        options.filesDir = filesDir();
        // Idle connections close at once, so that a test's server stops quickly.
        options.jvmOptions = {"-Xcheck:jni", "-Djdk.httpclient.keepalive.timeout=1"};
        std::string error;
        ASSERT_TRUE(desktop::DesktopHost::start(options, error)) << error;
    }
    void TearDown() override
    {
        // With an error code remove_all does not throw, so a file that cannot be deleted does not
        // fail the run.
        std::error_code ignored;
        std::filesystem::remove_all(filesDir(), ignored);
    }
};

// Initialising this constant registers the environment before main runs. GoogleTest owns the
// object and deletes it.
[[maybe_unused]] const auto* const kHost = ::testing::AddGlobalTestEnvironment(new HostEnvironment);

} // namespace

std::string filesDir()
{
    // One folder for the process, of its own, so that runs at once never share it.
    static const std::string dir = [] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "orblix-desktop-host-files-XXXXXX").string();
        // mkdtemp writes the folder's final name over the six X's in the string's own buffer, so
        // pattern then holds the real path. On failure the path is empty.
        return mkdtemp(pattern.data()) ? pattern : std::string();
    }();
    return dir;
}

void DesktopHostTest::SetUp()
{
    ASSERT_TRUE(desktop::DesktopHost::running());
    resetHost();
    // Nothing a test does may reach a real desktop or take real time.
    configure("quiet", "1");
    configure("speech", "log");
    configure("opener", "print");
    configure("notifier", "log");
    configure("store.seconds", "0");
    configure("video.seconds", "0");
    configure("request.seconds", "5");
    configure("server.host", "");
    configure("server.credential", "");
    configure("server.plainhttp", "0");
    gameData::destroyInstance();
    // A bare object whose address marks this fixture's observers, so that TearDown can remove them
    // all in one call.
    observer_ = eng::makeRef<eng::Ref>();
    for (const char* name : kNotifications) {
        world().notifications().addObserver(
            observer_.get(),
            [this, name](const eng::NotificationCenter::Object& object) {
                posted_.push_back({name, object.value_or(""), std::this_thread::get_id()});
            },
            name);
    }
    // Made after the observers are added, so that they already listen when the first delivery
    // comes.
    delivery_ = std::make_unique<desktop::HostDelivery>(world());
}

void DesktopHostTest::TearDown()
{
    // Delivery ends first, then the observers go, because their callbacks hold a pointer to this
    // fixture. The base class comes last, since world() is still used here.
    delivery_.reset();
    world().notifications().removeAllObservers(observer_.get());
    resetHost();
    gameData::destroyInstance();
    observer_.reset();
    WorldTest::TearDown();
}

void DesktopHostTest::configure(const std::string& key, const std::string& value)
{
    desktop::DesktopHost::configure(key, value);
}

std::vector<std::string> DesktopHostTest::hostCalls()
{
    return runtimeStrings("takeCalls");
}

std::string DesktopHostTest::serverAddress(const std::string& path)
{
    JNIEnv* e = env();
    jclass runtime = e->FindClass("com/qv/nw/HostRuntime");
    jmethodID id =
        e->GetStaticMethodID(runtime, "serverAddress", "(Ljava/lang/String;)Ljava/lang/String;");
    jstring jpath = eng::HostVM::newHostString(e, path);
    auto address = static_cast<jstring>(e->CallStaticObjectMethod(runtime, id, jpath));
    check(e, "serverAddress");
    std::string out = eng::HostVM::toUtf8(e, address);
    if (address) e->DeleteLocalRef(address);
    e->DeleteLocalRef(jpath);
    e->DeleteLocalRef(runtime);
    return out;
}

std::vector<std::string> DesktopHostTest::hostLog()
{
    for (auto& line : runtimeStrings("takeLog"))
        seenLog_.push_back(std::move(line));
    return seenLog_;
}

bool DesktopHostTest::waitForHostLog(const std::string& part, double seconds)
{
    return runFramesUntil(
        [&] {
            // hostLog returns every line gathered in this test, so a line logged before the wait
            // began also counts and ends it at once.
            for (const auto& line : hostLog())
                if (line.find(part) != std::string::npos) return true;
            return false;
        },
        seconds);
}

bool DesktopHostTest::runFramesUntil(const std::function<bool()>& done, double seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // The condition is tested before the clock. One that already holds costs no frame, and one
    // that comes true in the last frame still counts.
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        runner().step();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

void DesktopHostTest::runFramesFor(double seconds)
{
    // The condition never holds, so this runs to its deadline. With 5 ms pauses, 0.3 s gives about
    // 60 frames at most.
    runFramesUntil([] { return false; }, seconds);
}

std::vector<DesktopHostTest::Posted> DesktopHostTest::postedOf(const std::string& name) const
{
    std::vector<Posted> out;
    for (const auto& p : posted_)
        if (p.name == name) out.push_back(p);
    return out;
}

} // namespace desktoptest
