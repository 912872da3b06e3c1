// tools/cluster.sh end to end, small: PostgreSQL, Redis, two servers behind
// HAProxy in a temporary folder; the mix through the proxy, one server
// killed (the proxy routes around it), the check of Redis against the
// database, and everything stopped.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

struct Shell {
    int exitCode = -1;
    std::string out;
};

Shell run(const std::string& command)
{
    Shell shell;
    FILE* p = ::popen((command + " 2>&1").c_str(), "r");
    if (!p) return shell;
    std::array<char, 512> buf;
    while (std::fgets(buf.data(), buf.size(), p))
        shell.out += buf.data();
    shell.exitCode = ::pclose(p);
    return shell;
}

TEST(ClusterScriptTest, StartsLoadsSurvivesAKilledServerChecksAndStops)
{
    for (const char* program :
         {"/usr/sbin/haproxy", "/usr/bin/redis-server", "/usr/lib/postgresql/15/bin/initdb"})
        if (!fs::exists(program)) GTEST_SKIP() << program << " is not installed";
    std::string folder = (fs::temp_directory_path() / "orblix-cluster-XXXXXX").string();
    ASSERT_NE(::mkdtemp(folder.data()), nullptr);
    // As root, PostgreSQL runs as "nobody", which must reach its folder.
    fs::permissions(folder, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    const std::string cluster = "ORBLIX_CLUSTER_DIR='" + folder + "/cluster' ORBLIX_BIN_DIR='" +
                                ORBLIX_BIN_DIR + "' bash '" + ORBLIX_SOURCE_DIR +
                                "/tools/cluster.sh' ";
    // Whatever fails below, nothing of the cluster is left running.
    struct StopAtEnd {
        std::string command, folder;
        ~StopAtEnd()
        {
            run(command + "stop");
            std::error_code ec;
            fs::remove_all(folder, ec);
        }
    } stopAtEnd{cluster, folder};
    const Shell started = run(cluster + "start --servers 2 --players 2000");
    ASSERT_EQ(started.exitCode, 0) << started.out;
    EXPECT_NE(started.out.find("2 servers behind"), std::string::npos) << started.out;

    const Shell loaded = run(cluster + "load --clients 4 --seconds 1");
    EXPECT_EQ(loaded.exitCode, 0) << loaded.out;
    EXPECT_NE(loaded.out.find("0 lost"), std::string::npos) << loaded.out;

    // Server 1 gone: after the proxy's health check every request goes to
    // server 2 and succeeds.
    ASSERT_EQ(run(cluster + "kill-server 1").exitCode, 0);
    ::sleep(2);
    const Shell routed = run(cluster + "load --clients 4 --seconds 1");
    EXPECT_EQ(routed.exitCode, 0) << routed.out;
    for (const char* command : {"myrank", "postscore", "topscores"}) {
        const auto at = routed.out.find(command);
        ASSERT_NE(at, std::string::npos) << routed.out;
        const std::string line = routed.out.substr(at, routed.out.find('\n', at) - at);
        EXPECT_NE(line.find(" 0 refused"), std::string::npos) << line;
        EXPECT_NE(line.find(" 0 no reply"), std::string::npos) << line;
    }

    // The servers fill Redis in the background; the check agrees once they have.
    Shell checked;
    for (int i = 0; i < 40; ++i) {
        checked = run(cluster + "check");
        if (checked.exitCode == 0) break;
        ::usleep(250000);
    }
    EXPECT_EQ(checked.exitCode, 0) << checked.out;

    const Shell stopped = run(cluster + "stop");
    EXPECT_EQ(stopped.exitCode, 0) << stopped.out;
    EXPECT_FALSE(fs::exists(folder + "/cluster"));
}

} // namespace
