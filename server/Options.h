// The command line of orblix-server.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace server {

struct Options {
    std::string host = "127.0.0.1";
    int port = 8080;            // 0: any free port, printed when listening
    std::string database;       // "" = sqlite: in the data folder
    std::string credentialFile; // "" = server.credential in the data folder
    std::string outbox;         // "" = outbox/ in the data folder
    std::string certFile, keyFile;
    int threads = 0; // 0 = a default from the number of cores
    std::int64_t timeOffset = 0;
    // Behind a proxy or load balancer: the client's address is the last
    // one of X-Forwarded-For (the one the proxy added), not the peer's.
    bool behindProxy = false;
    // Limits on what one client can hold: the time a request's header (and
    // then its body) may take to arrive, and the connections one address
    // may keep open at once (0: no limit; not counted behind a proxy).
    int requestTimeoutMillis = 10000;
    int maxConnectionsPerAddress = 256;
    // Password hashing: threads (0 = one per core) and Argon2id's memory
    // (KiB) and passes for new hashes.
    int hashThreads = 0;
    int hashMemoryKib = 19456;
    int hashPasses = 2;
    // Database connections per process (see ServiceSettings), and a file
    // holding the PostgreSQL password.
    int dbPool = 16;
    std::string dbPasswordFile;
    std::string logFile; // "" = standard error; reopened on SIGHUP
    // Sign-ups one address may make an hour (load runs from one address
    // raise it).
    int signUpsPerAddress = 20;
    // A folder of web pages (the browser build) served on GET and HEAD
    // beside the endpoints, from the same origin; "" serves none.
    std::string webDir;
    bool check = false; // check the database and exit
    std::string ranks;  // "redis://HOST:PORT": ranks held in Redis
    bool help = false;
};

// Parses argv; on a mistake returns nothing and sets `error`.
std::optional<Options> parseOptions(int argc, char** argv, std::string& error);
std::string usage();

} // namespace server
