// Runs one of the project's programs from build/bin and reads what it printed.
#pragma once

#include <string>

namespace testsupport {

struct ProgramRun {
    bool started = false; // false when the program is not built
    int exitCode = -1;    // as pclose reports it
    std::string out;      // standard output
};

// `program` is a name in build/bin ("orblix-sim"); `args` are appended as
// they stand (quote them yourself).
ProgramRun runProgram(const std::string& program, const std::string& args);

} // namespace testsupport
