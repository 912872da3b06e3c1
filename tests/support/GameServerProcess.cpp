/*
 * Makes the chosen folder before the server member is constructed, because the server starts in
 * its constructor.
 */
#include "tests/support/GameServerProcess.h"

#include <filesystem>

namespace testsupport {

ServerProcess::Config GameServerProcess::configFor(const std::string& folder)
{
    std::error_code ec;
    // The error code form reports through ec instead of throwing, and an existing folder is
    // accepted.
    std::filesystem::create_directories(folder, ec);
    ServerProcess::Config config;
    config.folder = folder;
    return config;
}

GameServerProcess::GameServerProcess(const std::string& folder) : server_(configFor(folder)) {}

std::string GameServerProcess::problem() const
{
    if (running()) return {};
    return "orblix-server did not start; its log:\n" + server_.log();
}

} // namespace testsupport
