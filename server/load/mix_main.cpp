// orblix-mix: seeds a server database with many players, and runs the
// game's read-mostly mix against a server or a proxy, per command.
//
//   orblix-mix seed --db URL --players N [--seed S] [--time-offset SECONDS]
//   orblix-mix run --port P --credential-file F --players N [--clients C]
//                  [--seconds S] [--seed S] [--accounts PER_MILLE]
//                  [--verify-db URL]
//   orblix-mix probe --port P --credential-file F [--seconds S]
//       devices of a game of their own with known scores, whose ranks are
//       asked again and again: every answer must be right (a restart of
//       the ranks' store under load, say)
#include "server/Sql.h"
#include "server/load/MixRun.h"
#include "server/load/Seed.h"

#include <httplib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <map>
#include <string>

#include <unistd.h>

namespace {

// Returns 2, so callers can write "return usage()". That keeps a wrong command line apart from
// exit status 1, which the verbs use when their work failed.
int usage()
{
    std::fputs("usage: orblix-mix seed --db URL --players N [--seed S] [--time-offset SECONDS]\n"
               "       orblix-mix run --port P --credential-file F --players N [--clients C]\n"
               "                      [--seconds S] [--seed S] [--accounts PER_MILLE]\n"
               "                      [--verify-db URL]\n"
               "       orblix-mix probe --port P --credential-file F [--seconds S]\n",
               stderr);
    return 2;
}

// Every score answered with success is in the database (or a later one).
int verify(const std::string& url, const serverload::MixReport& report)
{
    // The database is opened directly by its URL, not through the server under load, so the check
    // sees what was really stored.
    auto database = server::openDatabase(url);
    auto db = database->connect();
    std::size_t missing = 0;
    for (const auto& [did, score] : report.acknowledged) {
        const auto rows = db->run(
            "SELECT score FROM scores WHERE game = 'qorlix' AND period = 'all' AND did = ?", {did});
        // A missing row counts as lost, and the empty test must come first because rows[0] needs a
        // row. An equal or higher stored score passes: after an answer for 500, a row with 700 is
        // fine and one with 400 is lost.
        if (rows.empty() || rows[0].real(0) < score) {
            // Only the first five losses are printed, but the increment runs for each one, so the
            // total below is complete.
            if (missing++ < 5)
                std::printf("lost: device %s was answered success for %.0f\n", did.c_str(), score);
        }
    }
    std::printf("verified %zu acknowledged posts: %zu lost\n", report.acknowledged.size(), missing);
    return missing == 0 ? 0 : 1;
}

// Ten devices in a game of this run's own with scores 100, 200, ..., two
// of them tied; their ranks must never change while they are asked.
int probe(int port, const std::string& credential, double seconds)
{
    // Time and process id make the name differ from run to run. The expected ranks end in "/10",
    // which holds only while no other device has a score in this game.
    const std::string game = "probe" + std::to_string(static_cast<long long>(std::time(nullptr))) +
                             "-" + std::to_string(static_cast<long long>(::getpid()));
    httplib::Client client("127.0.0.1", port);
    client.set_keep_alive(true);
    client.set_read_timeout(10, 0);
    const httplib::Headers headers{{"VeldoAuth", "Basic " + credential}};
    // Cuts a string value out of a reply without parsing the JSON: it looks for the name with its
    // quotes, colon and opening quote, then reads up to the next quote. In {"devid":"abc"} the key
    // is 9 characters long and starts at 1, the closing quote is at 13, and 13 - 1 - 9 = 3
    // characters give abc. A name that is absent, or whose value is not a string, gives an empty
    // string.
    auto member = [](const std::string& body, const std::string& name) {
        const std::string key = "\"" + name + "\":\"";
        const auto at = body.find(key);
        if (at == std::string::npos) return std::string();
        const auto end = body.find('"', at + key.size());
        return body.substr(at + key.size(), end - at - key.size());
    };
    constexpr int kDevices = 10;
    // Scores, expected ranks and devices share one index, so the arrays must change together. A
    // rank is one more than the number of higher scores: six are above 300, so both tied devices
    // are 7/10, place 8 is skipped, and 200 with eight above it is 9/10.
    const int scores[kDevices] = {100, 200, 300, 300, 500, 600, 700, 800, 900, 1000};
    const char* const expected[kDevices] = {"10/10", "9/10", "7/10", "7/10", "6/10",
                                            "5/10",  "4/10", "3/10", "2/10", "1/10"};
    std::vector<std::string> devices;
    for (int i = 0; i < kDevices; ++i) {
        auto made = client.Post("/Score.svc/Rest/devid", headers, R"({"game":")" + game + R"("})",
                                "application/json");
        const std::string did = made ? member(made->body, "devid") : "";
        auto posted = client.Post("/Score.svc/Rest/score", headers,
                                  R"({"game":")" + game + R"(","did":")" + did + R"(","scr":)" +
                                      std::to_string(scores[i]) + R"(,"ahead":2})",
                                  "application/json");
        // Both requests are judged here, after the score was posted. The null test on the reply
        // has to come before its status is read, since a connection failure leaves no response.
        if (did.empty() || !posted || posted->status != 200) {
            std::printf("probe: could not set up its devices\n");
            return 1;
        }
        devices.push_back(did);
    }
    long long asked = 0, right = 0, wrong = 0, refused = 0;
    const auto end = std::chrono::steady_clock::now() +
                     std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
    // The clock is read once per sweep of all ten devices, so a run can go past its end by the
    // sweep in progress.
    while (std::chrono::steady_clock::now() < end) {
        for (int i = 0; i < kDevices; ++i) {
            auto reply = client.Post("/Score.svc/Rest/myrank", headers,
                                     R"({"game":")" + game + R"(","devID":")" + devices[i] +
                                         R"(","asc":0,"ahead":2,"report":"all"})",
                                     "application/json");
            ++asked;
            // No reply, another HTTP status or a reply without success counts as refused and not
            // as wrong: while a store restarts, a request may fail, but an answer that is given
            // must be right.
            if (!reply || reply->status != 200 ||
                reply->body.find(R"("status":"success")") == std::string::npos) {
                ++refused;
                continue;
            }
            // A success without a rank member yields an empty string here, which matches no
            // expected rank and so counts as wrong.
            const std::string rank = member(reply->body, "rank");
            if (rank == expected[i]) {
                ++right;
            } else if (wrong++ < 5) {
                std::printf("probe: wrong rank %s for the device of %d (want %s)\n", rank.c_str(),
                            scores[i], expected[i]);
            }
        }
    }
    std::printf("probe: %lld ranks asked, %lld right, %lld wrong, %lld refused\n", asked, right,
                wrong, refused);
    // Refused requests are reported but do not change the exit status; a single wrong rank does.
    return wrong == 0 ? 0 : 1;
}

} // namespace

// Reads the verb, collects the remaining arguments as name and value pairs, and hands over to one
// branch per verb. Each branch checks the options it needs before it starts work, and an unknown
// verb falls through to the usage text.
int main(int argc, char** argv)
{
    if (argc < 2) return usage();
    const std::string verb = argv[1];
    std::map<std::string, std::string> args;
    for (int i = 2; i + 1 < argc; i += 2) {
        // rfind with position 0 is a prefix test. The dashes are dropped below, so "--db URL" is
        // stored as args["db"], and a name given twice keeps its last value.
        if (std::string(argv[i]).rfind("--", 0) != 0) return usage();
        args[argv[i] + 2] = argv[i + 1];
    }
    // Text that is not a number becomes 0 through atoll, so "--port abc" is caught by the port
    // check in the verbs that need one.
    auto number = [&](const char* name, long long fallback) {
        const auto it = args.find(name);
        return it == args.end() ? fallback : std::atoll(it->second.c_str());
    };
    if (verb == "seed") {
        if (!args.count("db")) return usage();
        serverload::SeedOptions options;
        options.databaseUrl = args["db"];
        options.players = number("players", 0);
        options.seed = static_cast<std::uint32_t>(number("seed", 1));
        // The offset moves the clock that picks the day and week lists; 86400 seeds the lists of
        // tomorrow.
        options.now = static_cast<std::int64_t>(std::time(nullptr)) + number("time-offset", 0);
        const auto start = std::chrono::steady_clock::now();
        std::string error;
        if (!serverload::seedPlayers(options, error)) {
            std::fprintf(stderr, "orblix-mix: seeding failed: %s\n", error.c_str());
            return 1;
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("seeded %lld players in %.1f s (%.0f players/s)\n",
                    static_cast<long long>(options.players), seconds, options.players / seconds);
        return 0;
    }
    if (verb == "run") {
        serverload::MixOptions options;
        options.port = static_cast<int>(number("port", 0));
        // Reads the first word only, so the newline at the end of the file is left out. Without
        // the option or with an unreadable file the credential stays empty, and the check below
        // answers with the usage text.
        std::ifstream(args["credential-file"]) >> options.credential;
        options.players = number("players", 0);
        options.clients = static_cast<int>(number("clients", 16));
        options.seconds = static_cast<double>(number("seconds", 10));
        // Defaults to 1 as in the seed verb, so the two agree when neither is given a seed.
        options.seed = static_cast<std::uint32_t>(number("seed", 1));
        options.accountsPerMille = static_cast<int>(number("accounts", 0));
        if (options.port <= 0 || options.players <= 0 || options.credential.empty()) return usage();
        const serverload::MixReport report = serverload::runMix(options);
        std::fputs(serverload::describe(report).c_str(), stdout);
        // The exit status depends on the acknowledged posts only when a database to compare with
        // was named.
        if (args.count("verify-db")) return verify(args["verify-db"], report);
        return 0;
    }
    if (verb == "probe") {
        std::string credential;
        std::ifstream(args["credential-file"]) >> credential;
        const int port = static_cast<int>(number("port", 0));
        if (port <= 0 || credential.empty()) return usage();
        return probe(port, credential, static_cast<double>(number("seconds", 10)));
    }
    return usage();
}
