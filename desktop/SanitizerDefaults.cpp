// A program with a Java machine inside, built with AddressSanitizer: the
// machine keeps its own allocations for the life of the process, which the
// leak check would report at exit, and so do the system's graphics and
// desktop libraries (EGL and GL with the Mesa driver, D-Bus under X11;
// the program keeps them loaded to its end so that their leaks carry their
// names, desktop/LeakReports.h). They are left out by default, so a
// sanitizer run of the program needs no options.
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
           "leak:libz.so\n"
           // The runtime's file and network natives (a directory listing
           // kept by one of its own threads).
           "leak:libnio.so\n"
           "leak:libnet.so\n"
           "leak:libEGL_mesa.so\n"
           "leak:libEGL.so\n"
           "leak:libGLX_mesa.so\n"
           "leak:libGLX.so\n"
           "leak:libGL.so\n"
           "leak:libGLdispatch.so\n"
           "leak:libglapi.so\n"
           "leak:libgallium\n"
           "leak:_dri.so\n"
           "leak:libdbus-1.so\n";
}
#endif
