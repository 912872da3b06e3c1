#include "HostTestSupport.h"

#include "app/gameData.h"
#include "host/HostVM.h"
#include "host/javaInvoke.h"

#include <cstdlib>

namespace hosttest {

namespace {

// The fixture records only these names, so an empty posted_ says nothing about a notification
// missing from this list.
const char* const kNotifications[] = {"httpresponse",   "assigninapp",  "assigninappads",
                                      "showbuyscreen",  "rankupdate",   "datarecieved",
                                      "challengestart", "inapprecieved"};

JavaVM* gVM = nullptr;
// Must be global because it outlives the call that finds the class; it stays null when the host
// class is absent.
jclass gHost = nullptr; // global reference

std::string fromJava(JNIEnv* e, jstring s)
{
    return eng::HostVM::toUtf8(e, s);
}

// Returns a local reference that the caller has to delete.
jstring toJava(const std::string& s)
{
    return eng::HostVM::newHostString(env(), s);
}

// Call it right after a Java call: with an exception pending, most JNI functions may not be used.
// Clearing it lets the test go on, with a non-fatal failure recorded.
void failOnException(const char* what)
{
    if (env()->ExceptionCheck()) {
        env()->ExceptionDescribe();
        env()->ExceptionClear();
        ADD_FAILURE() << "Java exception in " << what;
    }
}

jmethodID hostMethod(const char* name, const char* signature)
{
    // A name or signature that does not match leaves an exception pending, which is reported here
    // under the method's name.
    jmethodID id = env()->GetStaticMethodID(gHost, name, signature);
    if (!id) failOnException(name);
    return id;
}

// Takes over the local reference and deletes it. A null array and an empty one both give an empty
// string.
std::string bytesOf(jbyteArray array)
{
    if (!array) return {};
    const jsize n = env()->GetArrayLength(array);
    std::string out(static_cast<size_t>(n), '\0');
    env()->GetByteArrayRegion(array, 0, n, reinterpret_cast<jbyte*>(out.data()));
    env()->DeleteLocalRef(array);
    return out;
}

// Carries arbitrary bytes, including ones that are not UTF-8 and could not pass through a Java
// string. The caller deletes the reference.
jbyteArray byteArray(const std::string& bytes)
{
    jbyteArray array = env()->NewByteArray(static_cast<jsize>(bytes.size()));
    env()->SetByteArrayRegion(array, 0, static_cast<jsize>(bytes.size()),
                              reinterpret_cast<const jbyte*>(bytes.data()));
    return array;
}

// Starts the one JVM of the process when the tests run (not when they are
// listed) and never destroys it: a process can make only one.
class JvmEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        jsize count = 0;
        // SetUp can run more than once in a process, as with --gtest_repeat; the existing machine
        // is then adopted, since a second could not be created.
        if (JNI_GetCreatedJavaVMs(&gVM, 1, &count) != JNI_OK || count == 0) {
            // The option below only points into this string, so it must live until
            // JNI_CreateJavaVM has returned.
            std::string classPath = std::string("-Djava.class.path=") +
                                    (hostClassAbsent() ? "/nonexistent" : ORBLIX_HOST_TEST_JAR);
            JavaVMOption options[2];
            options[0].optionString = classPath.data();
            // Makes the machine check how JNI is used, so misuse by the bridge or by these helpers
            // shows up in the test output.
            options[1].optionString = const_cast<char*>("-Xcheck:jni");
            JavaVMInitArgs args{};
            args.version = JNI_VERSION_1_8;
            args.nOptions = 2;
            args.options = options;
            args.ignoreUnrecognized = JNI_FALSE;
            JNIEnv* e = nullptr;
            // Also attaches the calling thread, which is what lets env() work on it afterwards.
            ASSERT_EQ(JNI_CreateJavaVM(&gVM, reinterpret_cast<void**>(&e), &args), JNI_OK);
        }
        if (hostClassAbsent()) {
            // Nothing loads the library here, so nothing calls JNI_OnLoad.
            eng::HostVM::setJavaVM(gVM);
            return;
        }
        jclass local = env()->FindClass("com/qv/nw/ScoreWrapper");
        ASSERT_NE(local, nullptr) << "test host class missing from " << ORBLIX_HOST_TEST_JAR;
        gHost = static_cast<jclass>(env()->NewGlobalRef(local));
        env()->DeleteLocalRef(local);
        // The host loads the game library as on a phone: its natives resolve
        // by their exported names, and JNI_OnLoad hands the machine over.
        jstring path = toJava(ORBLIX_GAME_LIBRARY);
        env()->CallStaticVoidMethod(gHost, hostMethod("loadLibrary", "(Ljava/lang/String;)V"),
                                    path);
        failOnException("loadLibrary");
        env()->DeleteLocalRef(path);
        // On this path nothing here calls setJavaVM, so the pointer must have come from loading
        // the library.
        ASSERT_EQ(eng::HostVM::javaVM(), gVM) << "JNI_OnLoad did not hand the machine over";
    }
};

// Registered while static objects are initialised, before the tests run. The test framework owns
// and deletes the environment.
[[maybe_unused]] const auto* const kJvm = ::testing::AddGlobalTestEnvironment(new JvmEnvironment);

} // namespace

bool hostClassAbsent()
{
    // Only the first character counts: unset, empty or 0 means the class is present.
    const char* value = std::getenv(kNoHostClassVariable);
    return value && *value == '1';
}

JavaVM* vm()
{
    return gVM;
}

// Asks the machine each time because a JNIEnv belongs to one thread. Gives null before set-up and
// on a thread that is not attached; it does not attach one.
JNIEnv* env()
{
    JNIEnv* e = nullptr;
    if (!gVM) return nullptr;
    if (gVM->GetEnv(reinterpret_cast<void**>(&e), JNI_VERSION_1_4) != JNI_OK) return nullptr;
    return e;
}

std::vector<std::string> takeCalls()
{
    auto calls = static_cast<jobjectArray>(
        env()->CallStaticObjectMethod(gHost, hostMethod("takeCalls", "()[Ljava/lang/String;")));
    failOnException("takeCalls");
    std::vector<std::string> out;
    const jsize n = calls ? env()->GetArrayLength(calls) : 0;
    for (jsize i = 0; i < n; ++i) {
        auto s = static_cast<jstring>(env()->GetObjectArrayElement(calls, i));
        out.push_back(fromJava(env(), s));
        // Test code does not return to Java between calls, so local references would pile up if
        // they were not deleted one by one.
        env()->DeleteLocalRef(s);
    }
    if (calls) env()->DeleteLocalRef(calls);
    return out;
}

std::string lastArgUtf8(int index)
{
    auto bytes = static_cast<jbyteArray>(
        env()->CallStaticObjectMethod(gHost, hostMethod("lastArgUtf8", "(I)[B"), index));
    failOnException("lastArgUtf8");
    return bytesOf(bytes);
}

std::u16string lastArgUnits(int index)
{
    auto units = static_cast<jcharArray>(
        env()->CallStaticObjectMethod(gHost, hostMethod("lastArgUnits", "(I)[C"), index));
    failOnException("lastArgUnits");
    if (!units) return {};
    // Copies the UTF-16 units without decoding them, so unpaired surrogates stay visible to the
    // test.
    std::u16string out(static_cast<size_t>(env()->GetArrayLength(units)), u'\0');
    env()->GetCharArrayRegion(units, 0, static_cast<jsize>(out.size()),
                              reinterpret_cast<jchar*>(out.data()));
    env()->DeleteLocalRef(units);
    return out;
}

void setHostString(const char* field, const std::string& value)
{
    jfieldID id = env()->GetStaticFieldID(gHost, field, "Ljava/lang/String;");
    // A fatal assertion leaves only this helper; the calling test goes on with the failure
    // recorded.
    ASSERT_NE(id, nullptr) << field;
    jstring s = toJava(value);
    env()->SetStaticObjectField(gHost, id, s);
    env()->DeleteLocalRef(s);
}

void setHostBool(const char* field, bool value)
{
    jfieldID id = env()->GetStaticFieldID(gHost, field, "Z");
    ASSERT_NE(id, nullptr) << field;
    env()->SetStaticBooleanField(gHost, id, value ? JNI_TRUE : JNI_FALSE);
}

void setHostInt(const char* field, int value)
{
    jfieldID id = env()->GetStaticFieldID(gHost, field, "I");
    ASSERT_NE(id, nullptr) << field;
    env()->SetStaticIntField(gHost, id, value);
}

// The text may be null and remains the caller's to delete; only the name's reference is released
// here.
void callBack(const std::string& name, jstring text, int number)
{
    jstring jname = toJava(name);
    env()->CallStaticVoidMethod(gHost,
                                hostMethod("callBack", "(Ljava/lang/String;Ljava/lang/String;I)V"),
                                jname, text, number);
    failOnException(name.c_str());
    env()->DeleteLocalRef(jname);
}

void callBack(const std::string& name, const std::string& text, int number)
{
    jstring jtext = toJava(text);
    callBack(name, jtext, number);
    env()->DeleteLocalRef(jtext);
}

std::string replyBytes(const std::string& command, const std::string& bytes)
{
    jstring jcommand = toJava(command);
    jbyteArray body = byteArray(bytes);
    env()->CallStaticVoidMethod(gHost, hostMethod("replyBytes", "(Ljava/lang/String;[B)V"),
                                jcommand, body);
    failOnException("replyBytes");
    // The same bytes are decoded by the host a second time to learn the text it saw. For bytes
    // that are not UTF-8 this can differ from the input, so tests compare against this result.
    auto seen = static_cast<jbyteArray>(
        env()->CallStaticObjectMethod(gHost, hostMethod("hostTextOf", "([B)[B"), body));
    failOnException("hostTextOf");
    env()->DeleteLocalRef(body);
    env()->DeleteLocalRef(jcommand);
    return bytesOf(seen);
}

void resetHost()
{
    env()->CallStaticVoidMethod(gHost, hostMethod("reset", "()V"));
    failOnException("reset");
}

std::string backupSeenByHost()
{
    auto s = static_cast<jstring>(
        env()->CallStaticObjectMethod(gHost, hostMethod("backup", "()Ljava/lang/String;")));
    failOnException("backup");
    // Converted before the reference is deleted, as the text cannot be read afterwards.
    std::string out = fromJava(env(), s);
    if (s) env()->DeleteLocalRef(s);
    return out;
}

// The explicit length keeps embedded zeros, and units are passed on unchecked, so tests can build
// malformed UTF-16. The caller deletes the reference.
jstring javaString(const std::u16string& units)
{
    return env()->NewString(reinterpret_cast<const jchar*>(units.data()),
                            static_cast<jsize>(units.size()));
}

void HostFixture::SetUp()
{
    gameData::destroyInstance();
    eng::setLogLevel(eng::LogLevel::Debug); // the bridge logs its failures at debug
    observer_ = eng::makeRef<eng::Ref>();
    for (const char* name : kNotifications) {
        world().notifications().addObserver(
            observer_.get(),
            [this, name](const eng::NotificationCenter::Object& object) {
                posted_.push_back({name, object});
            },
            name);
    }
    // Every test meets the host as it starts, whatever the test before it
    // set; the whole binary runs in one process as well as one test each.
    if (!hostClassAbsent()) resetHost();
}

void HostFixture::TearDown()
{
    javaInvoke::setHostHandler({});
    if (!hostClassAbsent()) resetHost();
    world().notifications().removeAllObservers(observer_.get());
    gameData::destroyInstance();
    observer_.reset();
    WorldTest::TearDown();
}

std::vector<std::string> HostFixture::bridgeLog() const
{
    std::vector<std::string> lines;
    for (const auto& line : logLines())
        if (line.tag == javaInvoke::logTag) lines.push_back(line.message);
    return lines;
}

bool HostFixture::logged(const std::string& line) const
{
    // Matches a whole message under the bridge's tag, unlike anyLogContains, which looks for a
    // part in lines of any tag.
    for (const auto& l : bridgeLog())
        if (l == line) return true;
    return false;
}

bool HostFixture::anyLogContains(const std::string& part) const
{
    for (const auto& l : logLines())
        if (l.message.find(part) != std::string::npos) return true;
    return false;
}

} // namespace hosttest
