/*
 * Finds the running executable through /proc/self/exe and derives the install prefix from it; the
 * program's path and the build-tree answer are worked out on first use and then kept.
 */
#include "engine/InstallLayout.h"

#include <filesystem>
#include <system_error>

namespace eng {

const std::string& programFile()
{
    static const std::string file = [] {
        std::error_code ec;
        const auto path = std::filesystem::canonical("/proc/self/exe", ec);
        return ec ? std::string() : path.string();
    }();
    return file;
}

bool runsFromBuildTree()
{
#ifdef ORBLIX_BUILD_BIN_DIR
    static const bool inBuild = [] {
        if (programFile().empty()) return false;
        std::error_code ec;
        const auto bin = std::filesystem::weakly_canonical(ORBLIX_BUILD_BIN_DIR, ec);
        return !ec && std::filesystem::path(programFile()).parent_path() == bin;
    }();
    return inBuild;
#else
    return false;
#endif
}

std::string installedPath(const std::string& relative)
{
    if (programFile().empty()) return {};
    // Two levels up: /opt/app/bin/prog gives the prefix /opt/app. An absolute `relative` would
    // replace the prefix in the join.
    const auto prefix = std::filesystem::path(programFile()).parent_path().parent_path();
    return (prefix / relative).string();
}

} // namespace eng
