/*
 * Turns argv into an Options value in one pass from left to right. Each branch takes its value
 * through a local helper, checks it where a range or form applies, and stores it, so an option
 * given twice keeps the last value and one left out keeps the initializer from Options.h. The
 * first mistake ends the parse with a message in `error` and no options at all. Rules that join
 * two options can only be checked after the loop, since they may come in either order.
 */
#include "server/Options.h"

#include <cstdlib>
#include <filesystem>
#include <string_view>

namespace server {

namespace {

// Accepts a whole decimal number within [min, max] and leaves `out` untouched on failure. Trailing
// characters are refused because strtoll must have stopped at the terminator, so "80x" fails. A
// number too large for long long comes back as the nearest limit of the type, which the range
// check refuses as long as the bounds are narrower than the type.
bool parseInt(const std::string& text, long long min, long long max, long long& out)
{
    // strtoll reads an empty text as 0 with the end at the terminator, which would pass as a valid
    // 0 wherever the range includes it.
    if (text.empty()) return false;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    if (*end != '\0' || value < min || value > max) return false;
    out = value;
    return true;
}

// "HOST:PORT", "[V6]:PORT" or ":PORT".
bool parseListen(const std::string& text, Options& options)
{
    std::string host, port;
    if (text.starts_with("[")) {
        // Looks for the bracket and colon together, so the colons inside the address are not taken
        // for the port's. "[::1]:8080" has "]:" at 4, giving the host "::1" and the port from 6
        // on.
        const auto close = text.find("]:");
        if (close == std::string::npos) return false;
        host = text.substr(1, close - 1);
        port = text.substr(close + 2);
    } else {
        // The last colon separates the port, so an unbracketed "::1:8080" still splits into "::1"
        // and "8080".
        const auto colon = text.rfind(':');
        if (colon == std::string::npos) return false;
        host = text.substr(0, colon);
        port = text.substr(colon + 1);
    }
    long long number = 0;
    // The options are written only after the port has passed, so a refused text changes neither
    // host nor port. Port 0 is valid here and asks for any free one.
    if (!parseInt(port, 0, 65535, number)) return false;
    // An empty host, as in ":8080", means loopback and not every interface; listening on all of
    // them has to be asked for by address.
    options.host = host.empty() ? "127.0.0.1" : host;
    options.port = static_cast<int>(number);
    return true;
}

} // namespace

// The defaults in this text are written out by hand, as the limits in parseOptions are, so a
// changed initializer in Options.h needs the same change here.
std::string usage()
{
    return "Usage: orblix-server [options]\n"
           "The Orblix game server: accounts, scores, backups, coins, forum and referrals.\n"
           "\n"
           "  --listen HOST:PORT      address to serve (default 127.0.0.1:8080; port 0 picks a\n"
           "                          free one and prints it)\n"
           "  --db sqlite:PATH        SQLite database file (default: server.sqlite in the\n"
           "                          game's data folder)\n"
           "  --db postgresql://...   PostgreSQL database (any number of servers may share it)\n"
           "  --credential-file F     file holding the credential every request must carry\n"
           "                          (default: server.credential in the data folder, made\n"
           "                          with a random credential when missing)\n"
           "  --outbox DIR            folder for outgoing mail as .eml files (default: outbox/\n"
           "                          in the data folder)\n"
           "  --cert F --key F        serve HTTPS with this certificate and key (PEM)\n"
           "  --threads N             requests served at once (default: 8 per core, at least 32)\n"
           "  --behind-proxy          take the client's address (for the login throttle) from\n"
           "                          the last X-Forwarded-For entry; only behind a proxy that\n"
           "                          sets it\n"
           "  --time-offset SECONDS   run the clock this far ahead (trying out days and weeks)\n"
           "  --request-timeout S     seconds a request's header, and then its body, may take\n"
           "                          to arrive (default 10)\n"
           "  --max-connections-per-address N\n"
           "                          connections one client address may hold (default 256,\n"
           "                          0 = no limit)\n"
           "  --hash-threads N        threads hashing passwords (default: one per core)\n"
           "  --hash-memory-kib N     Argon2id memory of new password hashes (default 19456)\n"
           "  --hash-passes N         Argon2id passes of new password hashes (default 2)\n"
           "  --db-pool N             database connections this process keeps at most\n"
           "                          (default 16; idle ones close after a minute)\n"
           "  --db-password-file F    file holding the PostgreSQL password (else PGPASSWORD or\n"
           "                          ~/.pgpass; a password in --db shows in the process list)\n"
           "  --log FILE              append the log to FILE instead of standard error;\n"
           "                          SIGHUP reopens it (after a rotation)\n"
           "  --signups-per-address N new accounts one client address may make an hour\n"
           "                          (default 20)\n"
           "  --web DIR               also serve the web page in DIR (the browser build) on GET\n"
           "                          and HEAD, from the same address as the endpoints\n"
           "  --check                 check the database's integrity and its ledger, then exit\n"
           "  --ranks redis://HOST:PORT  hold the leaderboards' ranks in Redis too (the\n"
           "                          database stays the record; --check compares the two)\n"
           "  --help                  this text\n"
           "  --version               the version of the server\n"
           "\n"
           "The data folder is $ORBLIX_DATA_DIR, else $XDG_DATA_HOME/orblix, else\n"
           "~/.local/share/orblix. SIGINT or SIGTERM stops the server.\n";
}

std::optional<Options> parseOptions(int argc, char** argv, std::string& error)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Moves `i` on to the value, so the loop does not read it as an option next. The following
        // argument is taken whatever it looks like: "--db --check" makes "--check" the database.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                error = std::string(arg) + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        std::string text;
        long long number = 0;
        // Parsing goes on after this flag, so a mistake in a later argument still returns an error
        // instead of the options.
        if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--check") {
            options.check = true;
        } else if (arg == "--behind-proxy") {
            options.behindProxy = true;
        } else if (arg == "--listen") {
            if (!value(text)) return std::nullopt;
            if (!parseListen(text, options)) {
                error = "--listen takes HOST:PORT, for instance 127.0.0.1:8080";
                return std::nullopt;
            }
        } else if (arg == "--db") {
            if (!value(options.database)) return std::nullopt;
        } else if (arg == "--credential-file") {
            if (!value(options.credentialFile)) return std::nullopt;
        } else if (arg == "--outbox") {
            if (!value(options.outbox)) return std::nullopt;
        } else if (arg == "--cert") {
            if (!value(options.certFile)) return std::nullopt;
        } else if (arg == "--key") {
            if (!value(options.keyFile)) return std::nullopt;
        } else if (arg == "--threads") {
            if (!value(text)) return std::nullopt;
            // 0 is refused here because Options uses it to mean that the number follows from the
            // cores; leaving the option out is how to get that.
            if (!parseInt(text, 1, 4096, number)) {
                error = "--threads takes a number from 1 to 4096";
                return std::nullopt;
            }
            options.threads = static_cast<int>(number);
        } else if (arg == "--time-offset") {
            if (!value(text)) return std::nullopt;
            // Either sign is accepted. The bound of 2^40 seconds, about 34,800 years, leaves ample
            // room for adding a Unix time in 64 bits.
            if (!parseInt(text, -(1LL << 40), 1LL << 40, number)) {
                error = "--time-offset takes a whole number of seconds";
                return std::nullopt;
            }
            options.timeOffset = number;
        } else if (arg == "--ranks") {
            // Ranks in Redis: checked here so that a typing mistake stops
            // the start instead of leaving ranks on the database unseen.
            if (!value(options.ranks)) return std::nullopt;
            const auto colon = options.ranks.rfind(':');
            if (!options.ranks.starts_with("redis://") || colon == std::string::npos ||
                colon <= 8 || !parseInt(options.ranks.substr(colon + 1), 1, 65535, number)) {
                error = "--ranks takes redis://HOST:PORT";
                return std::nullopt;
            }
        } else if (arg == "--request-timeout") {
            // Limits on slow and greedy clients.
            if (!value(text)) return std::nullopt;
            char* end = nullptr;
            const double seconds = std::strtod(text.c_str(), &end);
            // Written as a negated range so that "nan", which strtod accepts and which fails every
            // comparison, is refused too. Fractions are allowed: 2.5 becomes 2500 ms, and the
            // upper limit of 3,600,000 ms fits an int.
            if (text.empty() || *end != '\0' || !(seconds >= 0.05 && seconds <= 3600)) {
                error = "--request-timeout takes seconds from 0.05 to 3600";
                return std::nullopt;
            }
            options.requestTimeoutMillis = static_cast<int>(seconds * 1000);
        } else if (arg == "--max-connections-per-address") {
            if (!value(text)) return std::nullopt;
            // Unlike the other counts, 0 is a valid choice here and means no limit.
            if (!parseInt(text, 0, 1000000, number)) {
                error = "--max-connections-per-address takes a number from 0 to 1000000";
                return std::nullopt;
            }
            options.maxConnectionsPerAddress = static_cast<int>(number);
        } else if (arg == "--hash-threads" || arg == "--hash-memory-kib" ||
                   arg == "--hash-passes") {
            // Password hashing; the minimum strength is 19 MiB and 2 passes.
            if (!value(text)) return std::nullopt;
            // The three options share one path: these flags pick the range, the message and the
            // field to set. "--hash-memory-kib 1024" is refused with the range 19456 to 262144. A
            // new option in this branch needs its own case in all of these choices, or it would be
            // treated as the passes.
            const bool threads = arg == "--hash-threads";
            const bool memory = arg == "--hash-memory-kib";
            const long long min = threads ? 1 : memory ? 19456 : 2;
            const long long max = threads ? 1024 : memory ? 262144 : 16;
            if (!parseInt(text, min, max, number)) {
                error = std::string(arg) + " takes a number from " + std::to_string(min) + " to " +
                        std::to_string(max);
                return std::nullopt;
            }
            (threads  ? options.hashThreads
             : memory ? options.hashMemoryKib
                      : options.hashPasses) = static_cast<int>(number);
        } else if (arg == "--db-pool") {
            if (!value(text)) return std::nullopt;
            if (!parseInt(text, 1, 1000, number)) {
                error = "--db-pool takes a number from 1 to 1000";
                return std::nullopt;
            }
            options.dbPool = static_cast<int>(number);
        } else if (arg == "--signups-per-address") {
            if (!value(text)) return std::nullopt;
            if (!parseInt(text, 1, 100000000, number)) {
                error = "--signups-per-address takes a number from 1 to 100000000";
                return std::nullopt;
            }
            options.signUpsPerAddress = static_cast<int>(number);
        } else if (arg == "--log") {
            if (!value(options.logFile)) return std::nullopt;
        } else if (arg == "--db-password-file") {
            if (!value(options.dbPasswordFile)) return std::nullopt;
        } else if (arg == "--web") {
            // The browser build's page, served beside the endpoints.
            if (!value(options.webDir)) return std::nullopt;
            // Checked at the start, so a mistyped folder ends with a message instead of a server
            // whose pages cannot be found.
            if (!std::filesystem::is_directory(options.webDir)) {
                error = "--web takes a folder (the page " + options.webDir + " is not one)";
                return std::nullopt;
            }
        } else {
            error = "unknown option " + std::string(arg) + " (see --help)";
            return std::nullopt;
        }
    }
    // True when just one of the two is set; both empty means plain HTTP, both set means HTTPS.
    if (options.certFile.empty() != options.keyFile.empty()) {
        error = "--cert and --key go together";
        return std::nullopt;
    }
    return options;
}

} // namespace server
