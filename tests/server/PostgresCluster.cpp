/*
 * Starts a throwaway PostgreSQL server in a temporary folder the first time it is needed and
 * creates a new database in it for each request. Each step is a shell command whose error text
 * ends up in problem_, where an empty string means success. started_ is set only after both initdb
 * and pg_ctl succeed, and it decides whether databases can be created and whether there is a
 * server to stop.
 */
#include "tests/server/PostgresCluster.h"

#include <pwd.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>

namespace {
constexpr const char* kBin = "/usr/lib/postgresql/15/bin";
}

// The static is built on the first call and destroyed at normal program exit, which stops the
// server and removes its folder.
PostgresCluster& PostgresCluster::shared()
{
    static PostgresCluster cluster;
    return cluster;
}

// PostgreSQL refuses to run as root, so under root each command runs as nobody. Output is returned
// only on failure; a silent failure still yields a text, so empty reliably means success.
std::string PostgresCluster::run(const std::string& command) const
{
    const std::string asUser = ::geteuid() == 0 ? "runuser -u nobody -- " : "";
    FILE* p = ::popen((asUser + command + " 2>&1").c_str(), "r");
    if (!p) return "cannot run " + command;
    std::string out;
    std::array<char, 512> buf;
    while (std::fgets(buf.data(), buf.size(), p))
        out += buf.data();
    return ::pclose(p) == 0 ? std::string() : (out.empty() ? "failed: " + command : out);
}

PostgresCluster::PostgresCluster()
{
    namespace fs = std::filesystem;
    if (!fs::exists(std::string(kBin) + "/initdb") || !fs::exists(std::string(kBin) + "/pg_ctl")) {
        absent_ = true;
        problem_ = std::string("PostgreSQL 15 is not installed (no ") + kBin + "/initdb)";
        return;
    }
    // mkdtemp replaces the X characters in place, so `pattern` holds the real path afterwards.
    std::string pattern = (fs::temp_directory_path() / "orblix-pg-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        problem_ = "cannot make a temporary folder";
        return;
    }
    folder_ = pattern;
    // mkdtemp makes the folder accessible to its owner only, so nobody could not enter it while
    // root owns it.
    if (::geteuid() == 0) {
        const passwd* nobody = ::getpwnam("nobody");
        if (!nobody || ::chown(folder_.c_str(), nobody->pw_uid, nobody->pw_gid) != 0) {
            problem_ = "cannot hand the cluster folder to the user nobody";
            return;
        }
    }
    problem_ = run(std::string(kBin) + "/initdb -D " + folder_ +
                   "/data -A trust -U orblix -E UTF8 --no-sync --no-instructions");
    if (!problem_.empty()) return;
    // The server listens only on a Unix socket inside the folder, so no TCP port can clash. The
    // command waits up to 60 seconds for it to accept connections.
    problem_ = run(std::string(kBin) + "/pg_ctl -D " + folder_ + "/data -l " + folder_ +
                   "/log -w -t 60 -o \"-k " + folder_ +
                   " -c listen_addresses='' -c fsync=off -c shared_buffers=16MB"
                   " -c max_connections=200\" start");
    started_ = problem_.empty();
}

PostgresCluster::~PostgresCluster()
{
    // The server must stop before its files are removed. Immediate mode skips the orderly
    // shutdown, since the data is deleted next.
    if (started_) run(std::string(kBin) + "/pg_ctl -D " + folder_ + "/data -m immediate -w stop");
    if (!folder_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
}

std::string PostgresCluster::freshDatabase()
{
    if (!started_) return {};
    // Process id and counter keep names apart: process 4242 gets orblix_4242_1, then
    // orblix_4242_2.
    const std::string name =
        "orblix_" + std::to_string(::getpid()) + "_" + std::to_string(++databases_);
    const std::string failed =
        run(std::string(kBin) + "/psql -h " + folder_ + " -U orblix -d postgres -qAt -c " +
            "'CREATE DATABASE " + name + "'");
    if (!failed.empty()) {
        problem_ = failed;
        return {};
    }
    return "postgresql:///" + name + "?host=" + folder_ + "&user=orblix";
}
