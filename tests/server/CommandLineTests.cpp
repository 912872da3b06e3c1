// orblix-server's command line: help and mistakes, what it makes in its
// data folder when given nothing, the offline check, and HTTPS.
#include "server/Sql.h"
#include "tests/server/GameRequests.h"
#include "tests/support/RunProgram.h"
#include "tests/support/ServerProcess.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <thread>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// Collects only what the command writes to standard output. The exit status from pclose is dropped
// and a failed popen also gives an empty string, so callers must judge success by the text they
// get back.
std::string shellOutput(const std::string& command)
{
    std::string out;
    FILE* p = ::popen(command.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    ::pclose(p);
    return out;
}

TEST(ServerCommandLine, HelpAndMistakes)
{
    const auto help = testsupport::runProgram("orblix-server", "--help");
    ASSERT_TRUE(help.started);
    EXPECT_EQ(help.exitCode, 0);
    for (const char* flag : {"--listen", "--db sqlite:", "--db postgresql://", "--credential-file",
                             "--outbox", "--cert", "--check", "--ranks redis://", "--web"})
        EXPECT_NE(help.out.find(flag), std::string::npos) << flag;

    struct Case {
        const char* args;
        const char* says;
    };
    for (const Case& c : std::vector<Case>{
             {"--frobnicate", "unknown option --frobnicate"},
             {"--listen 127.0.0.1", "HOST:PORT"},
             {"--listen 127.0.0.1:99999", "HOST:PORT"},
             {"--db", "needs a value"},
             {"--db mysql://x", "sqlite:PATH or postgresql://"},
             {"--cert c.pem", "--cert and --key go together"},
             {"--ranks http://127.0.0.1:6379", "redis://HOST:PORT"},
             {"--ranks redis://127.0.0.1", "redis://HOST:PORT"},
             {"--ranks redis://:6379", "redis://HOST:PORT"},
             {"--ranks redis://127.0.0.1:0", "redis://HOST:PORT"},
             // Argon2id is never set below 19 MiB and 2 passes.
             {"--hash-memory-kib 4096", "--hash-memory-kib takes a number from 19456"},
             {"--hash-passes 1", "--hash-passes takes a number from 2"},
             {"--request-timeout 0", "--request-timeout takes seconds"},
             {"--db-pool 0", "--db-pool takes a number from 1"},
             {"--web /nonexistent/orblix-page", "--web takes a folder"},
         }) {
        const auto run = testsupport::runProgram("orblix-server", std::string(c.args) + " 2>&1");
        EXPECT_NE(run.exitCode, 0) << c.args;
        EXPECT_NE(run.out.find(c.says), std::string::npos) << c.args << ": " << run.out;
    }
}

TEST(ServerCommandLine, WithNoSettingsItKeepsEverythingInTheDataFolder)
{
    testsupport::ServerProcess::Config config;
    config.defaults = true;
    testsupport::ServerProcess server(config);
    ASSERT_TRUE(server.running()) << server.log() << "|" << server.folder();
    const std::string credentialFile = server.folder() + "/server.credential";
    ASSERT_TRUE(fs::exists(credentialFile));
    // Sixteen Base64 characters without padding carry 12 bytes, since each character holds 6 bits.
    EXPECT_EQ(server.credential().size(), 16u);
    struct stat info {};
    ASSERT_EQ(::stat(credentialFile.c_str(), &info), 0);
    // The mask drops the file type bits from st_mode and leaves the permissions. 0600 means that
    // the owner may read and write, and one bit for group or others would fail the test.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(server.log().find(server.credential()), std::string::npos);

    GameRequests game(server);
    ASSERT_TRUE(game.getDevKey().ok());
    ASSERT_TRUE(game.createAccount("A", "ann", "ann@example.org", "pw").ok());
    // The address has to be that of the account just created. This request is what should leave a
    // message in the outbox folder examined below.
    ASSERT_TRUE(game.recoverPwd("ann@example.org").ok());
    ASSERT_TRUE(fs::exists(server.folder() + "/server.sqlite"));
    ASSERT_EQ(::stat((server.folder() + "/server.sqlite").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_FALSE(fs::is_empty(server.folder() + "/outbox"));

    // A restart keeps the credential and the data.
    const std::string credential = server.credential();
    // An exit code of 0 shows that the server ended in an orderly way. `game` refers to the same
    // `server` object, so it can be used again after the restart without being rebuilt.
    EXPECT_EQ(server.stop(), 0);
    ASSERT_TRUE(server.start());
    EXPECT_EQ(std::ifstream(credentialFile).good(), true);
    EXPECT_TRUE(game.login("ann", "pw").ok());
    EXPECT_EQ(server.credential(), credential);
}

// The server is already running once `server` is constructed, so it is stopped first, its
// credential file is overwritten in the existing folder, and only the second start meets the bad
// content.
TEST(ServerCommandLine, ACredentialFileThatIsNotSixteenBase64CharactersStopsTheStart)
{
    testsupport::ServerProcess server;
    server.stop();
    // The temporary stream closes at the end of this statement, so the text is on file before the
    // server starts again.
    std::ofstream(server.folder() + "/credential") << "short\n";
    EXPECT_FALSE(server.start());
    EXPECT_NE(server.log().find("must hold 16 Base64 characters"), std::string::npos);
    // The log has to name the rule without quoting what the file held, because a mistyped
    // credential may still be close to a real one.
    EXPECT_EQ(server.log().find("short"), std::string::npos);
}

// The same database is checked twice: once as the server left it after a backup and a coin update,
// and once after a change made behind the ledger's back. The first run shows that the second fails
// because of that change alone.
TEST(ServerCommandLine, TheCheckFindsALedgerThatDoesNotAddUp)
{
    testsupport::ServerProcess server;
    GameRequests game(server);
    const auto player = game.playerWithCredits("ann", 2000);
    ASSERT_TRUE(game.updateCredits(player.pid, "1000", 3).ok());
    server.stop();
    const std::string db = "--db sqlite:" + server.sqlitePath();
    const auto good = testsupport::runProgram("orblix-server", "--check " + db);
    EXPECT_EQ(good.exitCode, 0);
    EXPECT_EQ(good.out, "ok\n");

    // Coins that no ledger entry accounts for.
    {
        // The inner block closes the session and then the database before the check opens the same
        // file.
        auto database = server::openDatabase("sqlite:" + server.sqlitePath());
        auto session = database->connect();
        // Without a WHERE clause, this raises each account by 5 while the ledger stays as it was.
        session->run("UPDATE accounts SET coins = coins + 5");
    }
    const auto bad = testsupport::runProgram("orblix-server", "--check " + db);
    EXPECT_NE(bad.exitCode, 0);
    EXPECT_NE(bad.out.find("does not add up"), std::string::npos) << bad.out;
}

TEST(ServerCommandLine, TheCheckOfAMistypedPathCreatesNothing)
{
    const fs::path dir = fs::temp_directory_path() / ("orblix-check-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path missing = dir / "no-such.sqlite";
    const auto run = testsupport::runProgram("orblix-server",
                                             "--check --db sqlite:" + missing.string() + " 2>&1");
    EXPECT_NE(run.exitCode, 0);
    EXPECT_NE(run.out.find("there is no database at"), std::string::npos) << run.out;
    EXPECT_FALSE(fs::exists(missing));
    fs::remove_all(dir);
}

TEST(ServerCommandLine, TheDatabasePasswordComesFromAFileNotTheCommandLine)
{
    const auto missing = testsupport::runProgram(
        "orblix-server", "--db-password-file /nonexistent/orblix-pw --listen 127.0.0.1:0 2>&1");
    EXPECT_NE(missing.exitCode, 0);
    EXPECT_NE(missing.out.find("cannot read the database password from /nonexistent/orblix-pw"),
              std::string::npos)
        << missing.out;
    EXPECT_TRUE(server::urlHoldsPassword("postgresql://ann:secret@db.example.org/orblix"));
    EXPECT_TRUE(server::urlHoldsPassword("postgresql://db.example.org/orblix?password=secret"));
    EXPECT_FALSE(server::urlHoldsPassword("postgresql://ann@db.example.org:5432/orblix"));
    EXPECT_FALSE(server::urlHoldsPassword("sqlite:/tmp/a:b@c"));
}

TEST(ServerCommandLine, TheLogFileIsReopenedOnSighupAfterARotation)
{
    testsupport::ServerProcess::Config config;
    config.folder =
        (fs::temp_directory_path() / ("orblix-log-" + std::to_string(::getpid()))).string();
    fs::create_directories(config.folder);
    const std::string log = config.folder + "/access.log";
    config.args = {"--log", log};
    {
        testsupport::ServerProcess server(config);
        ASSERT_TRUE(server.running());
        ASSERT_EQ(server.post("/Score.svc/Rest/devid", R"({"game":"qorlix"})").status, 200);
        fs::rename(log, log + ".1");
        ASSERT_EQ(::kill(server.pid(), SIGHUP), 0);
        // The reopen is asynchronous: wait until the new file appears.
        for (int i = 0; i < 200 && !fs::exists(log); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_EQ(server.post("/Score.svc/Rest/topscores", "{}").status, 400);
        EXPECT_TRUE(server.running());
        server.stop();
    }
    const auto read = [](const std::string& path) {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    EXPECT_NE(read(log + ".1").find("/Score.svc/Rest/devid 200"), std::string::npos);
    EXPECT_EQ(read(log + ".1").find("topscores"), std::string::npos);
    EXPECT_NE(read(log).find("/Score.svc/Rest/topscores 400"), std::string::npos) << read(log);
    fs::remove_all(config.folder);
}

TEST(ServerCommandLine, HttpsWithACertificateAndKey)
{
    // This first server only lends its folder to the certificate, the key and the request file. It
    // is declared before `secure`, so it is destroyed after it and outlives the server that uses
    // those files.
    testsupport::ServerProcess plain;
    const std::string dir = plain.folder();
    const std::string cert = dir + "/cert.pem", key = dir + "/key.pem";
    // The -nodes option leaves the key without a passphrase, so the server can load it unattended.
    const int made = std::system(("openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj "
                                  "/CN=127.0.0.1 -keyout " +
                                  key + " -out " + cert + " >/dev/null 2>&1")
                                     .c_str());
    ASSERT_EQ(made, 0) << "openssl could not make a certificate";
    testsupport::ServerProcess::Config config;
    config.args = {"--cert", cert, "--key", key};
    testsupport::ServerProcess secure(config);
    ASSERT_TRUE(secure.running()) << secure.log();

    const std::string body = R"({"game":"qorlix"})";
    // The request is written by hand because it goes through openssl as raw bytes. Content-Length
    // must match the body exactly, here 17 bytes. "Connection: close" asks the server to end the
    // connection after its reply, which lets s_client finish; with -quiet it does not stop at the
    // end of its input.
    const std::string request = "POST /Score.svc/Rest/devid HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                "VeldoAuth: Basic " +
                                secure.credential() + "\r\nConnection: close\r\nContent-Length: " +
                                std::to_string(body.size()) + "\r\n\r\n" + body;
    std::ofstream(dir + "/request.txt", std::ios::binary) << request;
    const std::string reply =
        shellOutput("openssl s_client -quiet -connect 127.0.0.1:" + std::to_string(secure.port()) +
                    " < " + dir + "/request.txt 2>/dev/null");
    EXPECT_NE(reply.find("HTTP/1.1 200"), std::string::npos) << reply;
    EXPECT_NE(reply.find("\"devid\":\""), std::string::npos) << reply;
    // Plain HTTP to the HTTPS port gets no reply.
    EXPECT_EQ(testsupport::httpPost(secure.port(), "/Score.svc/Rest/devid", body, {}).status, 0);
}

} // namespace
