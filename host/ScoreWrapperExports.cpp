// The native methods of the host class com.qv.nw.ScoreWrapper. The host
// finds them by their unmangled exported names when it loads the library;
// each converts its host texts and hands over to HostCallbacks.
#ifdef ORBLIX_HAVE_JNI

#include "host/HostCallbacks.h"
#include "host/HostVM.h"

// C linkage keeps C++ from mangling the names, and JNIEXPORT keeps them visible in the library.
#define ORBLIX_EXPORT extern "C" JNIEXPORT

namespace {
// A null Java string becomes "", so the functions below need no null checks of their own.
std::string text(JNIEnv* env, jstring s)
{
    return eng::HostVM::toUtf8(env, s);
}
} // namespace

// Called by the host's machine when it loads this library.
ORBLIX_EXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*)
{
    // The machine calls JNI_OnLoad while loading the library, so the pointer is set before the
    // host uses the native methods.
    eng::HostVM::setJavaVM(vm);
    // The JNI version this library needs; the machine refuses to load a library that returns a
    // version it does not support.
    return JNI_VERSION_1_4;
}

// The name spells out package, class and method, so renaming any of them on the Java side breaks
// the link. The jclass parameter is what JNI passes to static methods.
ORBLIX_EXPORT void JNICALL Java_com_qv_nw_ScoreWrapper_ApiHTTPResponse(JNIEnv* env, jclass,
                                                                       jstring command,
                                                                       jstring body)
{
    // A null body arrives as "" and therefore posts nothing.
    HostCallbacks::ApiHTTPResponse(text(env, command), text(env, body));
}

ORBLIX_EXPORT void JNICALL Java_com_qv_nw_ScoreWrapper_ApiInAppResponse(JNIEnv* env, jclass,
                                                                        jstring coins)
{
    HostCallbacks::ApiInAppResponse(text(env, coins));
}

ORBLIX_EXPORT void JNICALL Java_com_qv_nw_ScoreWrapper_ApiInAppAdResponse(JNIEnv* env, jclass,
                                                                          jstring reward)
{
    HostCallbacks::ApiInAppAdResponse(text(env, reward));
}

ORBLIX_EXPORT void JNICALL Java_com_qv_nw_ScoreWrapper_ApiProductInfo1(JNIEnv* env, jclass,
                                                                       jstring details)
{
    HostCallbacks::ApiProductInfo1(text(env, details));
}

ORBLIX_EXPORT void JNICALL Java_com_qv_nw_ScoreWrapper_ApiRankUpdate(JNIEnv* env, jclass,
                                                                     jstring rank)
{
    HostCallbacks::ApiRankUpdate(text(env, rank));
}

ORBLIX_EXPORT void JNICALL Java_com_qv_nw_ScoreWrapper_ApiResponse(JNIEnv* env, jclass,
                                                                   jstring value)
{
    HostCallbacks::ApiResponse(text(env, value));
}

ORBLIX_EXPORT void JNICALL Java_com_qv_nw_ScoreWrapper_ApiStartChallenge(JNIEnv* env, jclass,
                                                                         jstring challenge)
{
    // The text is converted but goes no further: the notification carries no object.
    HostCallbacks::ApiStartChallenge(text(env, challenge));
}

ORBLIX_EXPORT void JNICALL Java_com_qv_nw_ScoreWrapper_ApiScoreUpdate(JNIEnv* env, jclass,
                                                                      jstring value)
{
    // A null or non-numeric value reads as 0 and sets the stored score to 0.
    HostCallbacks::ApiScoreUpdate(text(env, value));
}

ORBLIX_EXPORT void JNICALL Java_com_qv_nw_ScoreWrapper_ApiCoinUpdate(JNIEnv* env, jclass,
                                                                     jstring amount, jint operation)
{
    // The operation passes through unchecked; 1 adds and every other value subtracts.
    HostCallbacks::ApiCoinUpdate(text(env, amount), operation);
}

ORBLIX_EXPORT void JNICALL Java_com_qv_nw_ScoreWrapper_ApiScoreRestore(JNIEnv* env, jclass,
                                                                       jstring backup)
{
    // A null backup becomes "", which does not parse, so score and game count are set to 0 and
    // sound goes off.
    HostCallbacks::ApiScoreRestore(text(env, backup));
}

ORBLIX_EXPORT jstring JNICALL Java_com_qv_nw_ScoreWrapper_ApiOnBackup(JNIEnv* env, jclass)
{
    // The temporary string lives until newHostString() returns, so viewing it there is valid. The
    // result is a local reference handed to the host, or null if the string could not be made.
    return eng::HostVM::newHostString(env, HostCallbacks::ApiOnBackup());
}

ORBLIX_EXPORT void JNICALL Java_com_qv_nw_ScoreWrapper_ApiMiniGameDisabled(JNIEnv*, jclass)
{
    HostCallbacks::ApiMiniGameDisabled();
}

#endif
