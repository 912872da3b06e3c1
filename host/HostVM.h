// The host-call helper: holds the virtual machine of the platform host and
// converts texts between the game's UTF-8 byte strings and host strings.
//
// Conversions go through UTF-16, the host's own string form, instead of the
// modified UTF-8 that the native interface's *UTF calls use: any byte string
// can be handed over (malformed bytes become U+FFFD, NUL bytes survive), and
// any host string can be read back (an unpaired surrogate becomes U+FFFD),
// so a malformed text on either side can never crash the bridge.
#pragma once

#include <string>
#include <string_view>

#ifdef ORBLIX_HAVE_JNI
#include <jni.h>
#endif

namespace eng {

// UTF-8 to UTF-16. Each maximal malformed subsequence (bad lead byte,
// truncated sequence, overlong form, encoded surrogate, value above
// U+10FFFF) becomes one U+FFFD.
std::u16string utf8ToUtf16(std::string_view bytes);
// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string utf16ToUtf8(std::u16string_view units);

#ifdef ORBLIX_HAVE_JNI
class HostVM {
public:
    // The machine the bridge talks to. Set when the host loads the library
    // (JNI_OnLoad), or by a program that created a machine itself.
    static JavaVM* javaVM();
    static void setJavaVM(JavaVM* vm);

    // The text of a host string; a null string gives "".
    static std::string toUtf8(JNIEnv* env, jstring text);
    // A new local host string holding `text`, or nullptr when the machine is
    // out of memory (its exception is cleared).
    static jstring newHostString(JNIEnv* env, std::string_view text);
};
#endif

} // namespace eng
