// The bridge into the platform host: one static operation per static method
// of the host class com/qv/nw/ScoreWrapper, plus the raw request helpers of
// the server frame.
//
// Every host call looks the class and the method up again (nothing is
// cached), turns each text argument into a new host string, makes the call
// and releases what it created. When the host, its class or the method is
// missing, the call is not made: one debug line is logged under the tag
// "JavaInvoke" and the operation returns its failure result (nothing, false,
// 0 or an empty text). Without the native interface (ORBLIX_HAVE_JNI unset)
// every operation takes that path, unless a host handler is installed.
//
// Texts are byte strings in UTF-8; the conversion to and from host strings
// never fails on malformed input (see host/HostCall.h).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#ifdef ORBLIX_HAVE_JNI
#include <jni.h>
#else
// Opaque stand-ins so that the declarations below read the same either way.
struct _JNIEnv;
using JNIEnv = _JNIEnv;
class _jobject;
class _jclass;
using jclass = _jclass*;
struct _jmethodID;
using jmethodID = _jmethodID*;
#endif

// What getStaticMethodInfo found for one call; lives on the caller's stack
// and is valid for that call only. classID is a local reference that the
// caller releases (callStaticVoidMethod does it).
struct JniMethodInfo {
    JNIEnv* env = nullptr;
    jclass classID = nullptr;
    jmethodID methodID = nullptr;
    // The method asked for; lets a host handler (below) answer the call.
    const char* name = nullptr;
    const char* signature = nullptr;
};

class javaInvoke {
public:
    static constexpr const char* classPath = "com/qv/nw/ScoreWrapper";
    static constexpr const char* logTag = "JavaInvoke";

    // --- plumbing ---
    // The calling thread's environment (attached when needed), or nullptr.
    static JNIEnv* getJNIEnv();
    // A new local reference to the host class, or nullptr.
    static jclass getClassID(JNIEnv* env);
    // Finds the host static method `name` with the native `signature`.
    static bool getStaticMethodInfo(JniMethodInfo& info, const char* name, const char* signature);
    // Calls the method found by getStaticMethodInfo with two ints and
    // releases info.classID. For callers outside the bridge (the cross-ad
    // screen), who then need no native-interface code of their own.
    static void callStaticVoidMethod(JniMethodInfo& info, int a, int b);

    // --- host methods the game calls ---
    // "ExecuteRequest": the host receives path, body, command in this order.
    // When no host takes the call, the reply is a failure on a later frame
    // (host/UnsentRequests.h).
    static void executeHTTPRequest(const std::string& command, const std::string& path,
                                   const std::string& body);
    // "SpeakOut": only when both the "sound" and "speaksound" switches are on.
    static void SpeakOut(const char* text);
    static std::string getFileDir();
    static void showInAppPurchase(int market, int amount);
    static void getProductInfo(); // "GetProductDetails"
    static std::string getPrice();
    static bool isVideoAdAvailable(); // "isVideoAd"
    static void showVideoAd(int n);
    static void showAds(int flag);
    static void showAd();     // "showAds" with no argument
    static void showExitAd(); // "showPauseAds"
    static void showAppDownload(const char* package, int market);
    static void showAppSharing(const char* title, const char* text, int market);
    static void showAppRating(const char* title, const char* package, int market);
    static void showFB();
    static void updateNotification(int flag); // "setBonusNotification"

    // --- host methods offered but not called by the game ---
    static void startStopBannerAds(bool start);
    static int getHeight();
    static void scheduleNotification(int seconds);                        // "scheduledNotification"
    static void upadteDownloadCount(const char* a, const char* b, int n); // "updateDownloadCount"
    static void showBonusGames(const char* text, bool flag);
    static void addChallengeScore(int a, int b);
    static void showGames(int n);
    static void showLeaderBoard(const char* text, int n); // "showLearboard"
    static void setScreenOrientation(int orientation);
    static std::string getDBData();
    static void ExecuteRequest(const char* a, const char* b);
    // "updateTopScore": passes the game code, the stored device id, text, n.
    static void updateTopScore(const char* text, int n);

    // --- server frame helpers ---
    // The raw HTTP request text for a transport that works on raw text.
    static std::string getHTTPRequestData(const std::string& path, const std::string& body);
    // The body of a raw HTTP reply, found through its Content-Length header.
    static std::string parseHTTPData(const std::string& reply);
    // Replaces every occurrence of `from` in `text` with `to`, in place;
    // inserted text is not searched again; an empty `from` changes nothing.
    static void replaceAll(std::string& text, const std::string& from, const std::string& to);

    // --- a host without the native interface ---
    // One call as a host sees it: method name, native signature and the
    // arguments in host order (texts as they are, ints in decimal, bools as
    // "1"/"0").
    struct HostCall {
        std::string method;
        std::string signature;
        std::vector<std::string> args;
    };
    // Answers a call; the result text is read as the method's result (a
    // decimal for ints, "1"/"true" for true). nullopt means "not handled"
    // and gives the failure result.
    using HostHandler = std::function<std::optional<std::string>(const HostCall&)>;
    // While a handler is installed every bridge call goes to it instead of
    // the virtual machine: the desktop program, the simulator and tests of
    // other folders use it to stand in for the platform host. An empty
    // handler restores the normal path.
    static void setHostHandler(HostHandler handler);
};
