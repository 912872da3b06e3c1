/*
 * Runs a built program through the shell and gathers its standard output until the pipe closes.
 */
#include "tests/support/RunProgram.h"

#include <cstdio>
#include <filesystem>

namespace testsupport {

ProgramRun runProgram(const std::string& program, const std::string& args)
{
    ProgramRun run;
    const std::string path = std::string(ORBLIX_BIN_DIR) + "/" + program;
    if (!std::filesystem::exists(path)) return run;
    const std::string cmd = "'" + path + "' " + args;
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return run;
    run.started = true;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        run.out.append(buf, n);
    // This is a wait status, not the bare code: on Linux an exit with 1 reads 256.
    run.exitCode = ::pclose(p);
    return run;
}

} // namespace testsupport
