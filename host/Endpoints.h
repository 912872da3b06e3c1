// Every request the game sends to its server: command name and URL path.
#pragma once

#include <span>
#include <string>

struct ServerEndpoint {
    const char* command;
    const char* path;
};

// The whole table, in a fixed order.
std::span<const ServerEndpoint> serverEndpoints();
// The path of `command`, or "" for a command that is not in the table.
std::string endpointPath(const std::string& command);
