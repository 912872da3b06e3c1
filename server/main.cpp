// orblix-server: the game server. Parses the command line, opens the
// database, and serves until SIGINT or SIGTERM.
#include "engine/KeyValueStore.h"
#include "server/AccessLog.h"
#include "server/Check.h"
#include "server/Credential.h"
#include "server/HttpFront.h"
#include "server/Options.h"
#include "server/RedisRanks.h"
#include "server/Passwords.h"
#include "server/Service.h"
#include "server/StaticFiles.h"

#include <sodium.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <thread>

namespace {

// Logs the reason and returns 1, so main can leave with "return fail(...)". A bad command line
// returns 2 instead.
int fail(const std::string& text)
{
    server::logServer(text);
    return 1;
}

} // namespace

// Sets the process up in an order that matters: signals are blocked before any thread starts, the
// database password is in the environment before the database is opened, and password hashing is
// configured before requests can arrive. With --check it ends after comparing the stored data and
// never listens. Otherwise a second thread serves while this one waits for signals.
int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("orblix-server %s\n", ORBLIX_VERSION);
        return 0;
    }
    std::string error;
    const auto options = server::parseOptions(argc, argv, error);
    if (!options) {
        std::fprintf(stderr, "orblix-server: %s\n", error.c_str());
        return 2;
    }
    if (options->help) {
        std::fputs(server::usage().c_str(), stdout);
        return 0;
    }
    // sodium_init returns 1 when the library was already initialised, so only a negative result is
    // a failure.
    if (sodium_init() < 0) return fail("the random source could not be opened");

    // Signals go to the main thread only, which waits for them below.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGHUP);
    // New threads inherit this mask, so it must be set before the first one is created. A thread
    // without it could receive the signal and end the process by the default action, and sigwait
    // below needs the signals blocked.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // Writing to a connection the client has closed then returns an error instead of ending the
    // process.
    std::signal(SIGPIPE, SIG_IGN);

    const std::string dataDir = eng::defaultDataDir();
    const std::string dbUrl =
        options->database.empty() ? "sqlite:" + dataDir + "/server.sqlite" : options->database;
    if (!options->logFile.empty() && !server::openLogFile(options->logFile, error))
        return fail(error);
    if (!options->dbPasswordFile.empty()) {
        // Read here, so the password never stands on the command line;
        // the PostgreSQL client takes it from the environment.
        std::ifstream in(options->dbPasswordFile);
        std::string password;
        // Only the first line is used, without its newline. An empty file fails here as an
        // unreadable one does.
        if (!in || !std::getline(in, password))
            return fail("cannot read the database password from " + options->dbPasswordFile);
        // The last argument replaces a PGPASSWORD that is already set, so the file wins. setenv is
        // not safe beside threads that read the environment, another reason to do this early.
        setenv("PGPASSWORD", password.c_str(), 1);
    } else if (server::urlHoldsPassword(dbUrl)) {
        server::logServer("the database password given in --db shows in the process list; "
                          "give it with --db-password-file or PGPASSWORD instead");
    }
    // Tested before the open, so a mistyped path is reported as missing. "sqlite:" is 7
    // characters, so substr(7) leaves the file path.
    if (options->check && dbUrl.starts_with("sqlite:") && !std::filesystem::exists(dbUrl.substr(7)))
        return fail("check failed: there is no database at " + dbUrl.substr(7));
    std::unique_ptr<server::Database> database;
    try {
        database = server::openDatabase(dbUrl);
    } catch (const std::exception& e) {
        return fail(e.what());
    }

    if (options->check) {
        try {
            auto problems = server::checkDatabase(*database);
            if (!options->ranks.empty()) {
                // Redis against the database, for the current periods.
                server::RedisRanks ranks(
                    options->ranks, *database,
                    [offset = options->timeOffset] {
                        // The same offset goes to the service settings below, so the check looks
                        // at the day and week the server itself would be using.
                        return static_cast<std::int64_t>(std::time(nullptr)) + offset;
                    },
                    false);
                for (auto& problem : ranks.compare())
                    problems.push_back(std::move(problem));
            }
            for (const auto& problem : problems)
                std::cout << problem << "\n";
            if (problems.empty()) std::cout << "ok\n";
            return problems.empty() ? 0 : 1;
        } catch (const std::exception& e) {
            return fail(std::string("check failed: ") + e.what());
        }
    }

    const bool defaultCredential = options->credentialFile.empty();
    const std::string credentialPath =
        defaultCredential ? dataDir + "/server.credential" : options->credentialFile;
    const auto credential = server::loadCredential(credentialPath, defaultCredential, error);
    if (!credential) return fail(error);

    // The queue is four times the hash threads, capped so that threads and queue together fill
    // half the request workers. With 64 workers and 8 threads, 4 * 8 = 32 is cut to 64 / 2 - 8 =
    // 24, and 24 + 8 = 32. The outer max keeps the queue at 1 when the subtraction gives zero or
    // less.
    server::PasswordSettings passwords;
    // hardware_concurrency may return 0 when the count is unknown; the max turns that into one
    // thread.
    passwords.threads = options->hashThreads > 0
                            ? options->hashThreads
                            : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    // Request workers waiting for a hash never take more than half of all
    // request workers: the other half goes on answering everything else.
    passwords.queue =
        std::max(1, std::min(4 * passwords.threads,
                             server::requestWorkers(*options) / 2 - passwords.threads));
    passwords.memoryKib = static_cast<std::uint32_t>(options->hashMemoryKib);
    passwords.passes = static_cast<std::uint32_t>(options->hashPasses);
    server::configurePasswords(passwords);

    server::ServiceSettings settings;
    settings.outboxDir = options->outbox.empty() ? dataDir + "/outbox" : options->outbox;
    settings.timeOffset = options->timeOffset;
    settings.ranksUrl = options->ranks;
    settings.poolSize = options->dbPool;
    settings.signUpsPerAddress = options->signUpsPerAddress;
    std::unique_ptr<server::Service> service;
    try {
        // The service takes over the database and the local pointer is null from here on; later
        // code must go through service->database().
        service = std::make_unique<server::Service>(std::move(database), settings);
    } catch (const std::exception& e) {
        return fail(std::string("cannot open the database: ") + e.what());
    }

    // Declared after the service it refers to, so it is destroyed first.
    server::HttpFront front(*service, *options, *credential);
    // --web DIR: the browser build's page, on GET and HEAD beside the endpoints.
    if (!options->webDir.empty()) {
        // Shared because the handler outlives this block: its captured copy keeps the page alive.
        auto page = std::make_shared<server::StaticFiles>(options->webDir);
        page->addGenerated("/host-settings.json", "application/json",
                           server::pageHostSettings(*credential));
        front.setStaticHandler([page](const std::string& path, const std::string& acceptEncoding) {
            return std::optional<server::StaticReply>(page->get(path, acceptEncoding));
        });
    }
    // Binding is separate from serving so that the real port is known before it is announced; with
    // port 0 the system picks one.
    const int port = front.bind(error);
    if (port < 0) return fail(error);
    const std::string scheme = options->certFile.empty() ? "http" : "https";
    // An IPv6 address needs brackets to keep its colons apart from the port: "::1" becomes
    // "[::1]". The std::endl below also flushes, without which a parent reading through a pipe
    // could wait for the line in vain.
    const std::string host =
        options->host.find(':') != std::string::npos ? "[" + options->host + "]" : options->host;
    // The first line of standard output says where to connect (with port 0
    // it is the only place the port is told).
    std::cout << "orblix-server listening on " << scheme << "://" << host << ":" << port
              << std::endl;
    server::logServer("serving " + service->database().describe() + " on " + host + ":" +
                      std::to_string(port) + ", credential from " + credentialPath);

    // Written by the serving thread and read only after the join, so it needs no lock.
    bool served = true;
    std::thread serving([&] { served = front.run(); });
    int received = 0;
    // SIGHUP reopens the log file (after a rotation); the others stop.
    while (sigwait(&stopSignals, &received) == 0 && received == SIGHUP)
        server::reopenLogFile();
    // stop must come before join, which waits for run to return.
    front.stop();
    serving.join();
    server::logServer(std::string("stopped by ") + (received == SIGINT ? "SIGINT" : "SIGTERM"));
    return served ? 0 : 1;
}
