/*
 * Converts between UTF-8 and UTF-16 and, when built with JNI, between UTF-8 and Java strings. The
 * two free functions do the decoding and replace malformed input instead of failing; the HostVM
 * methods only move UTF-16 units in and out of the Java machine around them. The machine pointer
 * is a single process-wide value.
 */
#include "host/HostVM.h"

namespace eng {

namespace {

constexpr char16_t kReplacement = 0xFFFD;

void appendCodePoint(std::u16string& out, char32_t cp)
{
    if (cp < 0x10000) {
        out += static_cast<char16_t>(cp);
    } else {
        // Above U+FFFF the remaining 20 bits are split over a surrogate pair. U+1F600 leaves
        // 0xF600, whose high part 0x3D gives D83D and low part 0x200 gives DE00.
        cp -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (cp >> 10));
        out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    }
}

void appendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        // U+20AC, for example, becomes E2 82 AC.
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

} // namespace

std::u16string utf8ToUtf16(std::string_view bytes)
{
    std::u16string out;
    // Enough for any input: no sequence yields more UTF-16 units than it has bytes.
    out.reserve(bytes.size());
    const size_t n = bytes.size();
    size_t i = 0;
    while (i < n) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80) {
            out += static_cast<char16_t>(lead);
            ++i;
            continue;
        }
        // Continuation count and the allowed range of the second byte; the
        // narrowed ranges rule out overlong forms, surrogates and values
        // above U+10FFFF.
        int need = 0;
        unsigned char low = 0x80, high = 0xBF;
        char32_t cp = 0;
        // C0 and C1 are left out because they could only start overlong forms; they fall through
        // to the replacement below.
        if (lead >= 0xC2 && lead <= 0xDF) {
            need = 1;
            cp = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            need = 2;
            cp = lead & 0x0F;
            // E0 followed by less than A0 would encode a value below U+0800, and ED followed by
            // more than 9F a surrogate.
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            need = 3;
            cp = lead & 0x07;
            // F0 followed by less than 90 would fit in three bytes; F4 followed by more than 8F
            // would pass U+10FFFF.
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        } else {
            out += kReplacement;
            ++i;
            continue;
        }
        size_t j = i + 1;
        bool complete = true;
        for (int k = 0; k < need; ++k, ++j) {
            if (j >= n) {
                complete = false;
                break;
            }
            const auto c = static_cast<unsigned char>(bytes[j]);
            if (c < (k == 0 ? low : 0x80) || c > (k == 0 ? high : 0xBF)) {
                complete = false;
                break;
            }
            cp = (cp << 6) | (c & 0x3F);
        }
        if (complete)
            appendCodePoint(out, cp);
        else
            out += kReplacement; // the malformed prefix read so far, as one character
        // On failure j stands at the byte that did not fit, which is then read as a new lead. E2
        // 82 41 gives U+FFFD and then "A", so no valid character is swallowed.
        i = j;
    }
    return out;
}

std::string utf16ToUtf8(std::u16string_view units)
{
    std::string out;
    // Only a starting size; a unit can need three bytes, and the string then grows.
    out.reserve(units.size());
    for (size_t i = 0; i < units.size(); ++i) {
        const char16_t u = units[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            appendUtf8(out, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (units[i + 1] - 0xDC00));
            // The low surrogate was used with the high one and must not be read again.
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            appendUtf8(out, kReplacement);
        } else {
            appendUtf8(out, u);
        }
    }
    return out;
}

#ifdef ORBLIX_HAVE_JNI

namespace {
JavaVM* gVM = nullptr;
}

JavaVM* HostVM::javaVM()
{
    return gVM;
}

void HostVM::setJavaVM(JavaVM* vm)
{
    gVM = vm;
}

std::string HostVM::toUtf8(JNIEnv* env, jstring text)
{
    if (!env || !text) return {};
    const jsize length = env->GetStringLength(text);
    std::u16string units(static_cast<size_t>(length), u'\0');
    static_assert(sizeof(jchar) == sizeof(char16_t));
    // Copies into our own buffer, so there is nothing to release afterwards.
    env->GetStringRegion(text, 0, length, reinterpret_cast<jchar*>(units.data()));
    if (env->ExceptionCheck()) {
        // A pending Java exception must be cleared before most other JNI calls are allowed.
        env->ExceptionClear();
        return {};
    }
    return utf16ToUtf8(units);
}

jstring HostVM::newHostString(JNIEnv* env, std::string_view text)
{
    if (!env) return nullptr;
    const std::u16string units = utf8ToUtf16(text);
    // The length is passed explicitly, so NUL units do not end the string.
    jstring made = env->NewString(reinterpret_cast<const jchar*>(units.data()),
                                  static_cast<jsize>(units.size()));
    if (!made && env->ExceptionCheck()) env->ExceptionClear();
    return made;
}

#endif

} // namespace eng
