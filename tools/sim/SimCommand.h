// Sub-commands of orblix-sim. Each command lives in its own file and
// registers itself with a static SimCommandRegistrar, so adding one never
// touches main.cpp.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace sim {

struct SimCommand {
    std::string summary; // one line for --help
    std::string usage;   // flags, shown by --help
    std::function<int(const std::vector<std::string>& args)> run;
};

std::map<std::string, SimCommand>& commands();

struct SimCommandRegistrar {
    SimCommandRegistrar(const std::string& name, SimCommand command)
    {
        commands()[name] = std::move(command);
    }
};

// Small helpers for "--flag value" arguments.
bool hasFlag(const std::vector<std::string>& args, const std::string& flag);
// The value after `flag`, or `fallback` when absent.
std::string flagValue(const std::vector<std::string>& args, const std::string& flag,
                      const std::string& fallback = "");

} // namespace sim
