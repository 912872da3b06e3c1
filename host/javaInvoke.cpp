/*
 * Every call the game makes to the platform host passes through here, along with the building and
 * reading of raw HTTP text. The named operations pack their arguments and a native signature into
 * one common call routine. That routine hands the call to this thread's installed handler if there
 * is one, and otherwise finds the class and method through JNI, calls it and releases the
 * references. Results travel back as optional text, where no value means the call failed, and each
 * operation turns that into its own fallback. Callers outside that routine look a method up first
 * and then make the call with the same info record.
 */
#include "host/javaInvoke.h"

#include "app/gameData.h"
#include "engine/Log.h"
#include "host/HostCallbacks.h"
#include "host/HostVM.h"
#include "host/ServerSettings.h"
#include "host/UnsentRequests.h"

#include <utility>

namespace {

constexpr const char* kTag = javaInvoke::logTag;
constexpr const char* kVoidText = "(Ljava/lang/String;)V";
constexpr const char* kVoidTextTextInt = "(Ljava/lang/String;Ljava/lang/String;I)V";

// One per thread: each thread runs worlds of its own. It stands for the
// platform's host, which outlives a run: worlds leave it as they find it.
javaInvoke::HostHandler& handlerSlot()
{
    thread_local javaInvoke::HostHandler handler;
    return handler;
}

// One argument of a host call.
struct Arg {
    enum class Kind { Text, Int, Bool };
    Kind kind;
    std::string text;
    int number = 0;

    // This overload is needed for literals and char pointers: without it the built-in
    // pointer-to-bool conversion would win over std::string, and a text would be sent as a Bool. A
    // null pointer becomes the empty text.
    static Arg of(const char* value) { return {Kind::Text, value ? value : "", 0}; }
    static Arg of(const std::string& value) { return {Kind::Text, value, 0}; }
    static Arg of(int value) { return {Kind::Int, {}, value}; }
    static Arg of(bool value) { return {Kind::Bool, {}, value ? 1 : 0}; }

    std::string asText() const { return kind == Kind::Text ? text : std::to_string(number); }
};

// Selects which family of JNI call is used, so it must agree with the return type at the end of
// the signature, for example Bool with "()Z".
enum class Result { Void, Bool, Int, Text };

// Calls the host static method `method` with `args` in host order. Returns
// the result as text ("" for void, "1"/"0" for bool, decimal for int), or
// nullopt when the call could not be made or the host method threw.
std::optional<std::string> callHost(const char* method, const char* signature, Result result,
                                    const std::vector<Arg>& args)
{
    // An installed handler takes precedence over the virtual machine. Its answer is passed on
    // unconverted, so a bool may come back as "true" here, while the JNI path below produces only
    // "1" or "0".
    if (const auto& handler = handlerSlot()) {
        javaInvoke::HostCall call{method, signature, {}};
        for (const Arg& arg : args)
            call.args.push_back(arg.asText());
        return handler(call);
    }
    JniMethodInfo info;
    // On success this function owns the class reference in info and has to release it on every
    // path that follows.
    if (!javaInvoke::getStaticMethodInfo(info, method, signature)) return std::nullopt;
#ifdef ORBLIX_HAVE_JNI
    JNIEnv* env = info.env;
    // One slot per argument, in the same order. The call reads each slot by the type in the
    // signature, not by its Kind, so a mismatch would read the wrong member of the union.
    std::vector<jvalue> values(args.size());
    // Keeps the created host strings so that they can be released after the call. Local references
    // are otherwise freed only on return to Java code or on detaching, and a thread that stays
    // attached in native code would pile them up.
    std::vector<jstring> strings;
    for (size_t i = 0; i < args.size(); ++i) {
        switch (args[i].kind) {
        case Arg::Kind::Text:
            values[i].l = eng::HostVM::newHostString(env, args[i].text);
            strings.push_back(static_cast<jstring>(values[i].l));
            break;
        case Arg::Kind::Int:
            values[i].i = args[i].number;
            break;
        case Arg::Kind::Bool:
            values[i].z = args[i].number ? JNI_TRUE : JNI_FALSE;
            break;
        }
    }
    std::string out;
    // Stays null for the other result kinds and when the host returns null. A null text therefore
    // counts as a successful call with an empty result, not as a failed one.
    jobject returned = nullptr;
    switch (result) {
    case Result::Void:
        env->CallStaticVoidMethodA(info.classID, info.methodID, values.data());
        break;
    case Result::Bool:
        out = env->CallStaticBooleanMethodA(info.classID, info.methodID, values.data()) ? "1" : "0";
        break;
    case Result::Int:
        out = std::to_string(env->CallStaticIntMethodA(info.classID, info.methodID, values.data()));
        break;
    case Result::Text:
        returned = env->CallStaticObjectMethodA(info.classID, info.methodID, values.data());
        break;
    }
    // A pending host exception would make every later call of the native
    // interface illegal: report the call as failed and clear it.
    const bool threw = env->ExceptionCheck();
    if (threw) {
        env->ExceptionClear();
        ENG_LOGD(kTag, "Host method %s threw an exception", method);
    } else if (returned) {
        // Reached only when nothing was thrown, because the conversion uses the native interface
        // again.
        out = eng::HostVM::toUtf8(env, static_cast<jstring>(returned));
    }
    if (returned) env->DeleteLocalRef(returned);
    for (jstring s : strings)
        if (s) env->DeleteLocalRef(s);
    env->DeleteLocalRef(info.classID);
    // After an exception the value collected in out means nothing, so it is dropped and the caller
    // sees a failed call.
    if (threw) return std::nullopt;
    return out;
#else
    (void)result;
    return std::nullopt;
#endif
}

void callVoid(const char* method, const char* signature, const std::vector<Arg>& args = {})
{
    // The outcome is dropped on purpose of the signature: callers of a void operation cannot tell
    // a delivered call from a failed one.
    callHost(method, signature, Result::Void, args);
}

std::string callText(const char* method)
{
    // A failed call and a host that answers with an empty text look the same to the caller.
    return callHost(method, "()Ljava/lang/String;", Result::Text, {}).value_or("");
}

} // namespace

// --- plumbing ---

JNIEnv* javaInvoke::getJNIEnv()
{
#ifdef ORBLIX_HAVE_JNI
    JavaVM* vm = eng::HostVM::javaVM();
    if (!vm) {
        ENG_LOGD(kTag, "Failed to get JNIEnv. JavaVM is not set");
        return nullptr;
    }
    JNIEnv* env = nullptr;
    // An environment pointer is valid only on its own thread, so it is asked for on each call
    // instead of being stored.
    switch (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_4)) {
    case JNI_OK:
        return env;
    case JNI_EDETACHED:
        // Attached for good: the thread is the engine's, it lives as long as the app.
        if (vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) < 0) {
            ENG_LOGD(kTag, "Failed to get the environment using AttachCurrentThread()");
            return nullptr;
        }
        return env;
    case JNI_EVERSION:
        ENG_LOGD(kTag, "JNI interface version 1.4 not supported");
        [[fallthrough]];
    default:
        ENG_LOGD(kTag, "Failed to get the environment using GetEnv()");
        return nullptr;
    }
#else
    ENG_LOGD(kTag, "Failed to get JNIEnv. This build has no native interface to a host");
    return nullptr;
#endif
}

jclass javaInvoke::getClassID(JNIEnv* env)
{
#ifdef ORBLIX_HAVE_JNI
    if (!env) return nullptr;
    jclass found = env->FindClass(classPath);
    // A failed lookup leaves an exception pending; later calls need it cleared.
    if (!found && env->ExceptionCheck()) env->ExceptionClear();
    return found;
#else
    (void)env;
    return nullptr;
#endif
}

bool javaInvoke::getStaticMethodInfo(JniMethodInfo& info, const char* name, const char* signature)
{
    // Clears whatever an earlier lookup left, so that a failed one cannot leave usable old ids
    // behind.
    info = JniMethodInfo{};
    if (!name || !signature) return false;
    // Only the pointer is kept, so the name and signature texts must outlive the info record.
    info.name = name;
    info.signature = signature;
    // Success here leaves env, classID and methodID null. The record can then be used only through
    // callStaticVoidMethod, which reads the name and signature instead.
    if (handlerSlot()) return true; // the handler answers; there is no machine to ask
    JNIEnv* env = getJNIEnv();
    if (!env) return false;
    jclass classID = getClassID(env);
    if (!classID) {
        ENG_LOGD(kTag, "Failed to find class of %s", classPath);
        return false;
    }
#ifdef ORBLIX_HAVE_JNI
    jmethodID methodID = env->GetStaticMethodID(classID, name, signature);
    if (!methodID) {
        // A failed method lookup raises a host exception, which must be cleared before the class
        // reference is released and further calls are made.
        if (env->ExceptionCheck()) env->ExceptionClear();
        ENG_LOGD(kTag, "Failed to find static method id of %s", name);
        env->DeleteLocalRef(classID);
        return false;
    }
    info.env = env;
    // Ownership of the local reference passes to the caller with the record.
    info.classID = classID;
    info.methodID = methodID;
    return true;
#else
    return false;
#endif
}

void javaInvoke::callStaticVoidMethod(JniMethodInfo& info, int a, int b)
{
    if (const auto& handler = handlerSlot()) {
        if (info.name && info.signature)
            handler(HostCall{info.name, info.signature, {std::to_string(a), std::to_string(b)}});
        return;
    }
#ifdef ORBLIX_HAVE_JNI
    // Ends the call quietly after a failed lookup, and also on a second use of the same record,
    // whose classID was cleared by the first.
    if (!info.env || !info.classID || !info.methodID) return;
    info.env->CallStaticVoidMethod(info.classID, info.methodID, static_cast<jint>(a),
                                   static_cast<jint>(b));
    if (info.env->ExceptionCheck()) {
        info.env->ExceptionClear();
        ENG_LOGD(kTag, "Host method %s threw an exception", info.name ? info.name : "?");
    }
    info.env->DeleteLocalRef(info.classID);
    info.classID = nullptr;
#endif
}

void javaInvoke::setHostHandler(HostHandler handler)
{
    // Affects the calling thread only. The assignment destroys the previous handler, so it must
    // not be made from inside a handler that is still running.
    handlerSlot() = std::move(handler);
}

// --- host methods the game calls ---

void javaInvoke::executeHTTPRequest(const std::string& command, const std::string& path,
                                    const std::string& body)
{
    // Any value counts as carried, even the empty text, so a handler must return "" rather than
    // nullopt for a request it accepts. With nullopt, or when the host method throws, a failure
    // reply is queued as well.
    const bool carried =
        callHost("ExecuteRequest", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V",
                 Result::Void, {Arg::of(path), Arg::of(body), Arg::of(command)})
            .has_value();
    // A request no host took is answered like one to an unreachable server.
    if (!carried) UnsentRequests::answerLater(command);
}

void javaInvoke::SpeakOut(const char* text)
{
    const gameData* data = gameData::getData();
    if (!data->sound || !data->speakSound) return;
    callVoid("SpeakOut", kVoidText, {Arg::of(text)});
}

std::string javaInvoke::getFileDir()
{
    return callText("getFileDir");
}

void javaInvoke::showInAppPurchase(int market, int amount)
{
    callVoid("showInAppPurchase", "(II)V", {Arg::of(market), Arg::of(amount)});
}

void javaInvoke::getProductInfo()
{
    callVoid("GetProductDetails", "()V");
}

std::string javaInvoke::getPrice()
{
    return callText("getPrice");
}

bool javaInvoke::isVideoAdAvailable()
{
    const auto answer = callHost("isVideoAd", "()Z", Result::Bool, {});
    // Accepts both spellings because a handler's text arrives as written. A failed call reads as
    // no video.
    return answer && (*answer == "1" || *answer == "true");
}

void javaInvoke::showVideoAd(int n)
{
    callVoid("showVideoAd", "(I)V", {Arg::of(n)});
}

void javaInvoke::showAds(int flag)
{
    callVoid("showAds", "(I)V", {Arg::of(flag)});
}

void javaInvoke::showAd()
{
    // Shares its host name with showAds(int); the signature without parameters is what selects the
    // other overload.
    callVoid("showAds", "()V");
}

void javaInvoke::showExitAd()
{
    callVoid("showPauseAds", "()V");
}

void javaInvoke::showAppDownload(const char* package, int market)
{
    callVoid("showAppDownload", "(Ljava/lang/String;I)V", {Arg::of(package), Arg::of(market)});
}

void javaInvoke::showAppSharing(const char* title, const char* text, int market)
{
    callVoid("showAppSharing", kVoidTextTextInt, {Arg::of(title), Arg::of(text), Arg::of(market)});
}

void javaInvoke::showAppRating(const char* title, const char* package, int market)
{
    callVoid("showAppRating", kVoidTextTextInt,
             {Arg::of(title), Arg::of(package), Arg::of(market)});
}

void javaInvoke::showFB()
{
    callVoid("showFB", "()V");
}

void javaInvoke::updateNotification(int flag)
{
    callVoid("setBonusNotification", "(I)V", {Arg::of(flag)});
}

// --- host methods offered but not called by the game ---

void javaInvoke::startStopBannerAds(bool start)
{
    callVoid("startStopBannerAds", "(Z)V", {Arg::of(start)});
}

int javaInvoke::getHeight()
{
    const auto answer = callHost("getHeight", "()I", Result::Int, {});
    // The number arrives as text on both paths and is parsed back here; a call that failed gives
    // 0.
    return answer ? HostCallbacks::wholeNumber(*answer) : 0;
}

void javaInvoke::scheduleNotification(int seconds)
{
    callVoid("scheduledNotification", "(I)V", {Arg::of(seconds)});
}

void javaInvoke::upadteDownloadCount(const char* a, const char* b, int n)
{
    callVoid("updateDownloadCount", kVoidTextTextInt, {Arg::of(a), Arg::of(b), Arg::of(n)});
}

void javaInvoke::showBonusGames(const char* text, bool flag)
{
    callVoid("showBonusGames", "(Ljava/lang/String;Z)V", {Arg::of(text), Arg::of(flag)});
}

void javaInvoke::addChallengeScore(int a, int b)
{
    callVoid("addChallengeScore", "(II)V", {Arg::of(a), Arg::of(b)});
}

void javaInvoke::showGames(int n)
{
    callVoid("showGames", "(I)V", {Arg::of(n)});
}

void javaInvoke::showLeaderBoard(const char* text, int n)
{
    // The name is looked up letter by letter, so it has to stay identical to the host's spelling.
    callVoid("showLearboard", "(Ljava/lang/String;I)V", {Arg::of(text), Arg::of(n)});
}

void javaInvoke::setScreenOrientation(int orientation)
{
    callVoid("setScreenOrientation", "(I)V", {Arg::of(orientation)});
}

std::string javaInvoke::getDBData()
{
    return callText("getDBData");
}

void javaInvoke::ExecuteRequest(const char* a, const char* b)
{
    // The two-text overload of the host method. Unlike executeHTTPRequest, it queues no failure
    // reply when the call fails.
    callVoid("ExecuteRequest", "(Ljava/lang/String;Ljava/lang/String;)V", {Arg::of(a), Arg::of(b)});
}

void javaInvoke::updateTopScore(const char* text, int n)
{
    callVoid("updateTopScore", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;I)V",
             {Arg::of(gameData::gameName), Arg::of(gameData::getData()->devid), Arg::of(text),
              Arg::of(n)});
}

// --- server frame helpers ---

std::string javaInvoke::getHTTPRequestData(const std::string& path, const std::string& body)
{
    std::string request;
    request += "POST " + path + " HTTP/1.1\r\n";
    request += "VeldoAuth: Basic " + ServerSettings::credential() + "\r\n";
    request += "Content-Type: application/json\r\n";
    request += "Host: " + ServerSettings::hostName() + "\r\n";
    // The length counts bytes, not characters: a body holding one two-byte UTF-8 letter announces
    // 2.
    request += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    request += "\r\n";
    request += body;
    return request;
}

// Works back from the end of the reply. In "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello", 43
// bytes long, the header is found at 17, its value at 33 and the body at 38, so the last 5 bytes,
// "hello", are returned. An announced 9 would be cut to the 5 received.
std::string javaInvoke::parseHTTPData(const std::string& reply)
{
    static const std::string header = "Content-Length:";
    const size_t at = reply.find(header);
    if (at == std::string::npos || at == 0) return {};
    // The header name, its colon and one space.
    const size_t restStart = at + header.size() + 1;
    // Keeps the substr below within range, since a start beyond the end would throw.
    if (restStart >= reply.size()) return {};
    const std::string_view rest = std::string_view(reply).substr(restStart);
    const size_t lineEnd = rest.find("\r\n");
    if (lineEnd == std::string_view::npos || lineEnd == 0) return std::string(rest);

    // The announced length: leading blanks, then digits; anything else is 0.
    size_t i = 0;
    while (i < lineEnd && (rest[i] == ' ' || rest[i] == '\t'))
        ++i;
    size_t announced = 0;
    for (; i < lineEnd && rest[i] >= '0' && rest[i] <= '9'; ++i) {
        announced = announced * 10 + static_cast<size_t>(rest[i] - '0');
        // Stopping early also keeps the multiplication from overflowing. In a 43-byte reply,
        // "99999" stops at 99, and the minimum below brings it down to the bytes received.
        if (announced > reply.size()) break; // more than could ever be there
    }
    // Never more than the body actually received: what follows the blank
    // line that ends the headers; without that line no body has arrived.
    const size_t blank = reply.find("\r\n\r\n", at);
    const size_t bodyStart = blank != std::string::npos ? blank + 4 : reply.size();
    const size_t available = reply.size() - bodyStart;
    const size_t n = announced < available ? announced : available;
    return reply.substr(reply.size() - n);
}

void javaInvoke::replaceAll(std::string& text, const std::string& from, const std::string& to)
{
    // An empty search text is found at every position, so the loop below would never end.
    if (from.empty()) return;
    size_t at = 0;
    while ((at = text.find(from, at)) != std::string::npos) {
        text.replace(at, from.size(), to);
        // Steps past the inserted text, so a replacement that contains the search text still ends:
        // "a" to "aa" in "aba" gives "aaba", continues at 2 and finishes with "aabaa".
        at += to.size();
    }
}
