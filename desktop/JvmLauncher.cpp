/*
 * Loads the Java machine's library at run time and returns the machine of this process, creating
 * it if there is none. Candidate paths are tried in order until one loads, and the two entry
 * points are then looked up in it by name. The caller tells success by a vm that is not null;
 * otherwise error holds the reason.
 */
#include "desktop/JvmLauncher.h"

#ifdef ORBLIX_HAVE_JNI

#include <cstdlib>
#include <dlfcn.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace desktop {

namespace {

using CreateJavaVM = jint (*)(JavaVM**, void**, void*);
using GetCreatedJavaVMs = jint (*)(JavaVM**, jsize, jsize*);

// Debian's name for the machine's architecture in the JDK's folder name.
std::string debianArch()
{
    utsname u{};
    if (uname(&u) != 0) return "amd64";
    const std::string machine = u.machine;
    if (machine == "x86_64") return "amd64";
    if (machine == "aarch64") return "arm64";
    // Matches i386 to i686: i686 has four characters, starts with i and reads 86 from index 2.
    if (machine.size() == 4 && machine[0] == 'i' && machine.substr(2) == "86") return "i386";
    return machine;
}

} // namespace

std::vector<std::string> jvmLibraryCandidates()
{
    if (const char* explicitPath = std::getenv("ORBLIX_JVM"); explicitPath && *explicitPath)
        return {explicitPath}; // asked for: nothing else is tried
    std::vector<std::string> out{"/usr/lib/jvm/java-17-openjdk-" + debianArch() +
                                 "/lib/server/libjvm.so"};
#ifdef ORBLIX_BUILD_LIBJVM
    out.push_back(ORBLIX_BUILD_LIBJVM); // the JDK the program was built with
#endif
    if (const char* home = std::getenv("JAVA_HOME"); home && *home)
        out.push_back(std::string(home) + "/lib/server/libjvm.so");
    return out;
}

JvmStart startJvm(const std::vector<std::string>& options)
{
    JvmStart result;
    void* library = nullptr;
    std::string tried;
    for (const std::string& path : jvmLibraryCandidates()) {
        // A file that cannot be read is listed by path alone; one that is readable but does not
        // load also gets the loader's reason.
        if (access(path.c_str(), R_OK) != 0) {
            tried += (tried.empty() ? "" : ", ") + path;
            continue;
        }
        // Kept loaded for the life of the process: the machine cannot be unloaded.
        library = dlopen(path.c_str(), RTLD_NOW | RTLD_GLOBAL);
        if (library) break;
        const char* why = dlerror();
        tried += (tried.empty() ? "" : ", ") + path + " (" + (why ? why : "not loadable") + ")";
    }
    if (!library) {
        result.error = "no Java runtime found (tried " + tried + ")";
        return result;
    }
    auto created = reinterpret_cast<GetCreatedJavaVMs>(dlsym(library, "JNI_GetCreatedJavaVMs"));
    auto create = reinterpret_cast<CreateJavaVM>(dlsym(library, "JNI_CreateJavaVM"));
    if (!created || !create) {
        result.error = "the Java runtime lacks its start-up functions";
        return result;
    }

    // A machine that already runs keeps the options it was started with, so the ones passed in,
    // class path included, have no effect on this path.
    jsize count = 0;
    if (created(&result.vm, 1, &count) == JNI_OK && count > 0) {
        if (result.vm->GetEnv(reinterpret_cast<void**>(&result.env), JNI_VERSION_1_8) != JNI_OK &&
            result.vm->AttachCurrentThread(reinterpret_cast<void**>(&result.env), nullptr) !=
                JNI_OK) {
            result.error = "the Java machine of this process refused this thread";
            result.vm = nullptr;
        }
        return result;
    }

    // JavaVMOption wants writable text, hence the copy. The options point into these strings, so
    // they must stay unchanged until the create call returns.
    std::vector<std::string> texts = options;
    std::vector<JavaVMOption> jvmOptions(texts.size());
    for (size_t i = 0; i < texts.size(); ++i)
        jvmOptions[i].optionString = texts[i].data();
    JavaVMInitArgs args{};
    args.version = JNI_VERSION_1_8;
    args.nOptions = static_cast<jint>(jvmOptions.size());
    args.options = jvmOptions.data();
    // An option the machine does not know makes the creation fail instead of being skipped.
    args.ignoreUnrecognized = JNI_FALSE;
    const jint status = create(&result.vm, reinterpret_cast<void**>(&result.env), &args);
    if (status != JNI_OK) {
        result.error = "the Java machine did not start (status " + std::to_string(status) + ")";
        result.vm = nullptr;
        result.env = nullptr;
    }
    return result;
}

} // namespace desktop

#endif
