#include "desktop/LeakReports.h"

#if defined(__SANITIZE_ADDRESS__)
#define ORBLIX_KEEP_LIBRARIES 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORBLIX_KEEP_LIBRARIES 1
#endif
#endif

#ifdef ORBLIX_KEEP_LIBRARIES

#include <dlfcn.h>
#include <link.h>

#include <string>
#include <vector>

namespace {

// Loaded libraries whose file name says they draw: libEGL*, libGL*
// (libGLX, libGLdispatch), libglapi, libgallium, the *_dri.so drivers.
bool isGraphicsLibrary(const std::string& path)
{
    const std::string name = path.substr(path.find_last_of('/') + 1);
    for (const char* prefix : {"libEGL", "libGL", "libglapi", "libgallium", "libgbm"})
        if (name.rfind(prefix, 0) == 0) return true;
    return name.find("_dri.so") != std::string::npos;
}

} // namespace

void keepGraphicsLibrariesForLeakReports()
{
    std::vector<std::string> found;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) {
            if (info->dlpi_name && isGraphicsLibrary(info->dlpi_name))
                static_cast<std::vector<std::string>*>(out)->push_back(info->dlpi_name);
            return 0;
        },
        &found);
    // Taking one more reference that is never given back, and marking the
    // library as never to be unloaded.
    for (const std::string& path : found)
        dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

#else

void keepGraphicsLibrariesForLeakReports() {}

#endif
