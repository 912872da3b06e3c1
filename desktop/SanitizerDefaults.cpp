// A program with a Java machine inside, built with AddressSanitizer, runs
// clean with no options: the machine keeps its own allocations for the life
// of the process, and these are left out of the leak check.
//
// The sanitizer builds also link libjvm into the program (desktop/CMakeLists.txt):
// this toolchain's leak checker misreads the dynamic thread-local storage of
// a library loaded only with dlopen, and stops with a fault at exit; linked,
// libjvm's thread-local storage is static, and dlopen finds the library
// already loaded.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libjvm.so\n"
           "leak:libjli.so\n"
           "leak:libjava.so\n"
           "leak:libzip.so\n"
           "leak:libz.so\n";
}
#endif
