// A program with a Java machine inside, built with AddressSanitizer: the
// machine keeps its own allocations for the life of the process, which the
// leak check would report at exit. They are left out by default, so a
// sanitizer run of the program needs no options.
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
