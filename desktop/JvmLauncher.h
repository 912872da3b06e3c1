// Starts the Java virtual machine inside this process, from the JDK's
// libjvm found at run time: ORBLIX_JVM (a path to libjvm.so) when set,
// else the OpenJDK 17 of the system (/usr/lib/jvm/java-17-openjdk-ARCH),
// else the JDK of the build, else $JAVA_HOME. A process can hold one machine, ever: when one exists
// already it is taken as it is, and the machine is never destroyed.
#pragma once

#ifdef ORBLIX_HAVE_JNI

#include <jni.h>

#include <string>
#include <vector>

namespace desktop {

struct JvmStart {
    JavaVM* vm = nullptr;
    JNIEnv* env = nullptr; // the calling thread's
    std::string error;     // why there is no machine
};

// libjvm.so files to try, in order.
std::vector<std::string> jvmLibraryCandidates();

// The machine of this process, created with `options` ("-Djava.class.path=...")
// when there is none yet.
JvmStart startJvm(const std::vector<std::string>& options);

} // namespace desktop

#endif
