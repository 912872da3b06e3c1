#include "desktop/DesktopHost.h"

#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Scheduler.h"
#include "engine/World.h"
#include "host/HostVM.h"
#include "host/ServerSettings.h"

#ifdef ORBLIX_HAVE_JNI
#include "desktop/JvmLauncher.h"

#include <dlfcn.h>
#include <unistd.h>
#endif

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace desktop {

#ifdef ORBLIX_HAVE_JNI

namespace {

struct HostState {
    bool tried = false;
    bool running = false;
    std::string error;
    JavaVM* vm = nullptr;
    jclass runtime = nullptr; // global references: found once, valid from any thread
    jclass host = nullptr;
    jmethodID configure = nullptr;
    jmethodID deliver = nullptr;
    jmethodID exitRequested = nullptr;
    jmethodID awaitStarted = nullptr;
};

HostState& state()
{
    static HostState s;
    return s;
}

// A JNIEnv belongs to one thread, so it is fetched for each call and never stored. A thread the
// machine does not know yet is attached and stays attached; null means there is no machine or it
// refused the thread.
JNIEnv* env()
{
    JNIEnv* e = nullptr;
    if (!state().vm) return nullptr;
    if (state().vm->GetEnv(reinterpret_cast<void**>(&e), JNI_VERSION_1_8) == JNI_OK) return e;
    if (state().vm->AttachCurrentThread(reinterpret_cast<void**>(&e), nullptr) == JNI_OK) return e;
    return nullptr;
}

// Clears a pending Java exception; true when there was one.
bool cleared(JNIEnv* e, const char* what)
{
    if (!e->ExceptionCheck()) return false;
    e->ExceptionDescribe();
    e->ExceptionClear();
    std::fprintf(stderr, "orblix: the desktop host failed in %s\n", what);
    return true;
}

// Null when the class is not found, with the pending Java error cleared so that the caller may go
// on using JNI.
jclass globalClass(JNIEnv* e, const char* path)
{
    jclass local = e->FindClass(path);
    if (!local) {
        e->ExceptionClear();
        return nullptr;
    }
    auto global = static_cast<jclass>(e->NewGlobalRef(local));
    e->DeleteLocalRef(local);
    return global;
}

// A process that ends within moments of its start (a short test, a quick
// screenshot) waits, at most this long, for the host's start-up work on its
// own thread to finish: ended in its middle, it would leave files of the
// Java runtime open (a directory listing), which the sanitizer builds'
// leak check at exit reports as a leak.
constexpr jlong kAwaitStartAtExitMs = 3000;

void awaitStartAtExit()
{
    HostState& s = state();
    if (!s.vm || !s.runtime || !s.awaitStarted) return;
    JNIEnv* e = env();
    if (!e) return;
    e->CallStaticBooleanMethod(s.runtime, s.awaitStarted, kAwaitStartAtExitMs);
    if (e->ExceptionCheck()) e->ExceptionClear();
}

// The game's call-backs, by the names and signatures the host declares.
struct NativeCallback {
    const char* name;
    const char* signature;
};
// Name and signature must match a native method the class declares, or the registration fails. The
// signatures are in JNI form: (Ljava/lang/String;I)V takes a String and an int and returns
// nothing.
constexpr NativeCallback kCallbacks[] = {
    {"ApiHTTPResponse", "(Ljava/lang/String;Ljava/lang/String;)V"},
    {"ApiInAppResponse", "(Ljava/lang/String;)V"},
    {"ApiInAppAdResponse", "(Ljava/lang/String;)V"},
    {"ApiProductInfo1", "(Ljava/lang/String;)V"},
    {"ApiRankUpdate", "(Ljava/lang/String;)V"},
    {"ApiResponse", "(Ljava/lang/String;)V"},
    {"ApiStartChallenge", "(Ljava/lang/String;)V"},
    {"ApiScoreUpdate", "(Ljava/lang/String;)V"},
    {"ApiCoinUpdate", "(Ljava/lang/String;I)V"},
    {"ApiScoreRestore", "(Ljava/lang/String;)V"},
    {"ApiOnBackup", "()Ljava/lang/String;"},
    {"ApiMiniGameDisabled", "()V"},
};

// Binds the host's natives to the game's exported functions, found by
// their exported names, as a phone's machine finds them. A machine
// inside a program does not look into the program itself, hence the
// explicit registration.
bool registerCallbacks(JNIEnv* e, jclass host, std::string& error)
{
    std::vector<JNINativeMethod> methods;
    for (const NativeCallback& c : kCallbacks) {
        // ApiResponse becomes Java_com_qv_nw_ScoreWrapper_ApiResponse. JNI escapes an underscore
        // within a method name as _1; no name in the table has one, so plain joining is enough.
        const std::string symbol = std::string("Java_com_qv_nw_ScoreWrapper_") + c.name;
        void* fn = dlsym(RTLD_DEFAULT, symbol.c_str());
        if (!fn) {
            error = "the game does not export " + symbol;
            return false;
        }
        methods.push_back({const_cast<char*>(c.name), const_cast<char*>(c.signature), fn});
    }
    if (e->RegisterNatives(host, methods.data(), static_cast<jint>(methods.size())) != JNI_OK) {
        e->ExceptionClear();
        error = "the host class refused the game's call-backs";
        return false;
    }
    return true;
}

// Needs state().runtime and state().configure to be set. The local references are deleted by hand
// because a native thread that does not return to Java would otherwise pile them up.
void callConfigure(JNIEnv* e, const std::string& key, const std::string& value)
{
    jstring k = eng::HostVM::newHostString(e, key);
    jstring v = eng::HostVM::newHostString(e, value);
    if (k && v) e->CallStaticVoidMethod(state().runtime, state().configure, k, v);
    cleared(e, "configure");
    if (k) e->DeleteLocalRef(k);
    if (v) e->DeleteLocalRef(v);
}

bool startOnce(const DesktopHost::Options& options, std::string& error)
{
    const std::string jar = options.jar.empty() ? DesktopHost::defaultJar() : options.jar;
    if (jar.empty() || access(jar.c_str(), R_OK) != 0) {
        error = "the host's classes are missing (" + (jar.empty() ? "no jar" : jar) + ")";
        return false;
    }
    std::vector<std::string> jvmOptions{
        "-Djava.class.path=" + jar,
        "-Xrs", // the program, not the machine, handles Ctrl+C and termination
        "-Djava.awt.headless=true",
        "-XX:+UseSerialGC",        // one small heap, few threads
        "-XX:TieredStopAtLevel=1", // quick start over peak speed: the host does little
        "-Xss1m",
        "-Xmx96m",
        // A game's requests come in bursts: an idle connection to the server
        // is closed after half a minute rather than kept for twenty.
        "-Djdk.httpclient.keepalive.timeout=30",
    };
    jvmOptions.insert(jvmOptions.end(), options.jvmOptions.begin(), options.jvmOptions.end());
    const JvmStart jvm = startJvm(jvmOptions);
    if (!jvm.vm) {
        error = jvm.error;
        return false;
    }
    HostState& s = state();
    s.vm = jvm.vm;
    JNIEnv* e = jvm.env;
    s.host = globalClass(e, "com/qv/nw/ScoreWrapper");
    s.runtime = globalClass(e, "com/qv/nw/HostRuntime");
    if (!s.host || !s.runtime) {
        error = "the host's classes are not in " + jar;
        return false;
    }
    s.configure =
        e->GetStaticMethodID(s.runtime, "configure", "(Ljava/lang/String;Ljava/lang/String;)V");
    s.deliver = e->GetStaticMethodID(s.runtime, "deliver", "()I");
    s.exitRequested = e->GetStaticMethodID(s.runtime, "exitRequested", "()Z");
    if (!s.configure || !s.deliver || !s.exitRequested) {
        e->ExceptionClear();
        error = "the host's classes in " + jar + " are of another version";
        return false;
    }
    if (!registerCallbacks(e, s.host, error)) return false;

    // What the host needs from the game's own settings.
    callConfigure(e, "server.host", ServerSettings::hostName());
    callConfigure(e, "server.credential", ServerSettings::credential());
    callConfigure(e, "server.plainhttp", ServerSettings::plainHttp() ? "1" : "0");
    callConfigure(e, "files.dir", options.filesDir);
    if (jmethodID begin = e->GetStaticMethodID(s.runtime, "start", "()V")) {
        e->CallStaticVoidMethod(s.runtime, begin);
        cleared(e, "start");
    } else {
        e->ExceptionClear();
    }
    s.awaitStarted = e->GetStaticMethodID(s.runtime, "awaitStarted", "(J)Z");
    if (!s.awaitStarted) e->ExceptionClear();
    std::atexit(awaitStartAtExit);
    eng::HostVM::setJavaVM(s.vm);
    return true;
}

} // namespace

// The attempt is marked before it is made, so a failed start is not repeated and the options of a
// later call are ignored. On success the caller's error string becomes empty.
bool DesktopHost::start(const Options& options, std::string& error)
{
    HostState& s = state();
    if (!s.tried) {
        s.tried = true;
        s.running = startOnce(options, s.error);
    }
    error = s.error;
    return s.running;
}

bool DesktopHost::running()
{
    return state().running;
}

// A setting given before a successful start is dropped, not kept for later.
void DesktopHost::configure(const std::string& key, const std::string& value)
{
    if (!state().running) return;
    if (JNIEnv* e = env()) callConfigure(e, key, value);
}

int DesktopHost::deliverPending()
{
    if (!state().running) return 0;
    JNIEnv* e = env();
    if (!e) return 0;
    const jint ran = e->CallStaticIntMethod(state().runtime, state().deliver);
    // After an exception the returned number has no meaning, so it is replaced by 0.
    if (cleared(e, "deliver")) return 0;
    return ran;
}

bool DesktopHost::exitRequested()
{
    if (!state().running) return false;
    JNIEnv* e = env();
    if (!e) return false;
    const bool asked = e->CallStaticBooleanMethod(state().runtime, state().exitRequested);
    // The exception check must come first: it clears the exception even when asked is false, and
    // asked means nothing if the call threw.
    return !cleared(e, "exitRequested") && asked;
}

#else // a build without the native interface has no host to start

bool DesktopHost::start(const Options&, std::string& error)
{
    error = "this build has no Java native interface";
    return false;
}
bool DesktopHost::running()
{
    return false;
}
void DesktopHost::configure(const std::string&, const std::string&) {}
int DesktopHost::deliverPending()
{
    return 0;
}
bool DesktopHost::exitRequested()
{
    return false;
}

#endif

std::string DesktopHost::defaultJar()
{
    // A path from the environment is returned without a check; startOnce tests that it can be
    // read.
    if (const char* jar = std::getenv("ORBLIX_HOST_JAR"); jar && *jar) return jar;
    std::error_code ec;
    const auto program = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        // A program at /opt/orblix/bin/orblix looks for /opt/orblix/lib/orblix-host.jar.
        const auto beside = program.parent_path().parent_path() / "lib" / "orblix-host.jar";
        if (std::filesystem::exists(beside, ec)) return beside.string();
    }
#ifdef ORBLIX_HOST_JAR
    return ORBLIX_HOST_JAR;
#else
    return {};
#endif
}

// The target is a plain Ref whose only use here is as the key under which the update is scheduled
// and later removed.
HostDelivery::HostDelivery(eng::World& world) : world_(world), target_(eng::makeRef<eng::Ref>())
{
    world_.scheduler().scheduleUpdate(target_.get(), [this](float) {
        DesktopHost::deliverPending();
        if (DesktopHost::exitRequested()) world_.director().end();
    });
}

// The scheduled function holds this, so it has to be removed before the object goes. The world
// must therefore outlive this object.
HostDelivery::~HostDelivery()
{
    world_.scheduler().unscheduleUpdate(target_.get());
}

bool startDesktopHost(const std::string& dataDir)
{
    DesktopHost::Options options;
    options.filesDir = dataDir;
    std::string error;
    const auto began = std::chrono::steady_clock::now();
    if (DesktopHost::start(options, error)) {
        const std::chrono::duration<double, std::milli> took =
            std::chrono::steady_clock::now() - began;
        ENG_LOGI("DesktopHost", "the desktop host started in %.0f ms", took.count());
        return true;
    }
    std::fprintf(stderr,
                 "orblix: no desktop host (%s): the game runs without server requests, speech, "
                 "store, videos or sharing\n",
                 error.c_str());
    return false;
}

} // namespace desktop
