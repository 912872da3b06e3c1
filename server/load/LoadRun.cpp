#include "server/load/LoadRun.h"

#include "host/Endpoints.h"
#include "host/base64.h"
#include "server/Check.h"
#include "server/Sql.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <random>
#include <thread>

namespace serverload {

namespace {

using Clock = std::chrono::steady_clock;

// The outcome of one send: `answered` means a reply of any status arrived, `succeeded` that it was
// a 200 whose body says success. `millis` times the last try alone, without earlier tries or
// pauses.
struct Sent {
    bool answered = false;
    bool succeeded = false;
    std::string body;
    double millis = 0;
};

class Connection {
public:
    Connection(const LoadOptions& options) : options_(options) {}

    // One request; a request without reply is sent again while
    // retryDropped holds, until `giveUp`.
    Sent send(const std::string& command, const std::string& body, const std::string& requestId,
              Clock::time_point giveUp, std::int64_t& resent)
    {
        httplib::Headers headers{{"VeldoAuth", "Basic " + options_.credential}};
        if (!requestId.empty()) headers.emplace("X-Request-Id", requestId);
        const std::string path = endpointPath(command);
        for (;;) {
            const int port = options_.port->load();
            if (!client_ || port != port_) {
                client_ = std::make_unique<httplib::Client>(options_.host, port);
                client_->set_keep_alive(true);
                client_->set_connection_timeout(10, 0);
                client_->set_tcp_nodelay(true);
                client_->set_read_timeout(10, 0);
                port_ = port;
            }
            const auto start = Clock::now();
            auto result = client_->Post(path.c_str(), headers, body, "application/json");
            Sent sent;
            sent.millis = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            // A server too busy to hash a password now says so at once;
            // like the game's player, the client tries again shortly.
            if (result && result->status == 503 &&
                result->body.find("try again shortly") != std::string::npos &&
                Clock::now() < giveUp) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                continue;
            }
            if (result) {
                sent.answered = true;
                sent.body = result->body;
                sent.succeeded = result->status == 200 &&
                                 result->body.find(R"("status":"success")") != std::string::npos;
                return sent;
            }
            client_.reset();
            if (!options_.retryDropped || Clock::now() > giveUp) return sent;
            ++resent;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

private:
    const LoadOptions& options_;
    std::unique_ptr<httplib::Client> client_;
    int port_ = 0;
};

// Finds a string member by plain text search: for "pid", a body holding "pid":"42" gives 42. Gives
// an empty string when the name is absent or its value is not quoted; escapes are not decoded.
std::string member(const std::string& body, const std::string& name)
{
    const std::string key = "\"" + name + "\":\"";
    const auto at = body.find(key);
    if (at == std::string::npos) return {};
    const auto end = body.find('"', at + key.size());
    return body.substr(at + key.size(), end - at - key.size());
}

std::string b64(const std::string& text)
{
    return base64::base64_encode(text);
}

} // namespace

// Each thread writes only its own slot of the two lists, which are sized before the threads start,
// so the mutex guards just `error`, where the first failure is kept.
bool preparePlayers(const LoadOptions& options, LoadPlayers& players, std::string& error)
{
    players.devices.assign(options.clients, "");
    players.players.assign(options.clients, "");
    std::mutex mutex;
    std::vector<std::thread> threads;
    // Keeps user names of separate runs apart: seed 1 with a clock remainder of 123456 makes
    // client 0 "load0r1x123456".
    const std::string run = std::to_string(options.seed) + "x" +
                            std::to_string(Clock::now().time_since_epoch().count() % 1000000);
    for (int i = 0; i < options.clients; ++i)
        threads.emplace_back([&, i] {
            Connection connection(options);
            std::int64_t resent = 0;
            // One limit of 60 seconds shared by all four requests of this client.
            const auto giveUp = Clock::now() + std::chrono::seconds(60);
            auto fail = [&](const std::string& what, const Sent& sent) {
                std::lock_guard lock(mutex);
                if (error.empty()) error = what + ": " + (sent.answered ? sent.body : "no reply");
            };
            const Sent device =
                connection.send("devkey", R"({"game":"qorlix"})", "", giveUp, resent);
            const std::string did = member(device.body, "devid");
            if (did.empty()) return fail("registering a device", device);
            const std::string user = "load" + std::to_string(i) + "r" + run;
            const std::string account = R"({"name":"Load )" + std::to_string(i) +
                                        R"(","email":"","uid":")" + b64(user) + R"(","pass":")" +
                                        b64("load-pw") + R"(","type":1})";
            const Sent made = connection.send("account", account, "", giveUp, resent);
            const std::string pid = member(made.body, "pid");
            if (pid.empty()) return fail("making a player", made);
            // 2000 credits: a cash out of 1000 and a cash in of 1 coin in
            // turn stay within the store's limits for ever.
            const std::string backup = R"({"game":"qorlix","did":")" + did +
                                       R"(","name":"Load","city":"","cont":"","data":")" +
                                       b64(R"({"score":2000,"gamecount":1,"sound":"1"})") +
                                       R"(","scr":2000})";
            const Sent backedUp = connection.send("backup", backup, "", giveUp, resent);
            const Sent active = connection.send(
                "activate", R"({"game":"qorlix","did":")" + did + R"(","pid":")" + pid + "\"}", "",
                giveUp, resent);
            if (!backedUp.succeeded || !active.succeeded)
                return fail("backing up", backedUp.succeeded ? active : backedUp);
            // Reached only when all four steps worked; a client that failed keeps empty ids.
            players.devices[i] = did;
            players.players[i] = pid;
        });
    for (auto& t : threads)
        t.join();
    return error.empty();
}

LoadReport runLoad(const LoadOptions& options, const LoadPlayers& players)
{
    LoadReport report;
    std::mutex mutex;
    std::vector<double> latencies;
    const auto start = Clock::now();
    const auto deadline = start + std::chrono::duration_cast<Clock::duration>(
                                      std::chrono::duration<double>(options.seconds));
    std::vector<std::thread> threads;
    for (int i = 0; i < options.clients; ++i)
        threads.emplace_back([&, i] {
            Connection connection(options);
            // Gives each client its own repeatable sequence of picks: seed 1 and client 3 start
            // from 7922.
            std::mt19937 random(options.seed * 7919u + i);
            const std::string& did = players.devices[i];
            const std::string& pid = players.players[i];
            std::vector<double> mine;
            // Counted without locking while the load runs, and merged into the shared report once
            // at the end.
            LoadReport own;
            double score = 2000;
            int exchangesMade = 0;
            while (Clock::now() < deadline) {
                // Of ten equally likely picks, 0 to 3 post a score, 4 and 5 ask for the rank, 6
                // and 7 for the top scores, and 8 and 9 exchange coins.
                const unsigned pick = random() % 10;
                std::string command, body, requestId;
                if (pick < 4) {
                    // Continues from the 2000 in the backup, so the first post is 2010 and each
                    // later one is higher.
                    score += 10;
                    command = "postscore";
                    body = R"({"game":"qorlix","did":")" + did + R"(","scr":)" +
                           std::to_string(static_cast<long long>(score)) + R"(,"ahead":2})";
                } else if (pick < 6) {
                    command = "myrank";
                    body = R"({"game":"qorlix","devID":")" + did +
                           R"(","asc":0,"ahead":2,"report":"all"})";
                } else if (pick < 8) {
                    command = "topscores";
                    body = R"({"game":"qorlix","report":"daily","did":")" + did +
                           R"(","count":10,"asc":0,"cat":1})";
                } else {
                    // exchangesMade grows only on success, so after a failure the next exchange
                    // has the same direction and the same id, and cannot become a second one.
                    const bool cashOut = exchangesMade % 2 == 0;
                    command = "coinsupdate";
                    body = R"({"pid":")" + pid + R"(","crd":")" + (cashOut ? "1000" : "1") +
                           R"(","op":)" + (cashOut ? "3" : "2") + "}";
                    // Seed 1, client 3 and its first exchange make "load-1-3-0"; verifyAfterLoad
                    // finds these ids by their "load-" prefix.
                    requestId = "load-" + std::to_string(options.seed) + "-" + std::to_string(i) +
                                "-" + std::to_string(exchangesMade);
                }
                // The 30 extra seconds let a request caught by a restart near the end still be
                // settled.
                const Sent sent = connection.send(command, body, requestId,
                                                  deadline + std::chrono::seconds(30), own.resent);
                // A failure reply counts here and in `failed`; a request without reply counts only
                // in `failed` and adds no latency.
                if (sent.answered) {
                    ++own.requests;
                    mine.push_back(sent.millis);
                }
                if (!sent.succeeded) {
                    ++own.failed;
                    if (own.firstFailure.empty())
                        own.firstFailure =
                            command + ": " + (sent.answered ? sent.body : "no reply");
                    continue;
                }
                if (command == "postscore") own.lastScore[did] = score;
                if (command == "coinsupdate") {
                    own.exchanges.insert(requestId);
                    ++exchangesMade;
                }
            }
            std::lock_guard lock(mutex);
            report.requests += own.requests;
            report.failed += own.failed;
            report.resent += own.resent;
            // This comes from the first thread to finish with a failure, which need not be the
            // earliest one in time.
            if (report.firstFailure.empty()) report.firstFailure = own.firstFailure;
            report.lastScore.insert(own.lastScore.begin(), own.lastScore.end());
            report.exchanges.insert(own.exchanges.begin(), own.exchanges.end());
            latencies.insert(latencies.end(), mine.begin(), mine.end());
        });
    for (auto& t : threads)
        t.join();
    // Measured after the joins, so time spent on retries past the deadline lowers the rate.
    report.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::sort(latencies.begin(), latencies.end());
    if (!latencies.empty()) {
        // With 200 sorted latencies these are the entries at index 100 and 198; with a single one,
        // both are index 0.
        report.p50Ms = latencies[latencies.size() / 2];
        report.p99Ms = latencies[std::min(latencies.size() - 1, latencies.size() * 99 / 100)];
    }
    return report;
}

std::vector<std::string> verifyAfterLoad(const std::string& databaseUrl, const LoadReport& report)
{
    auto database = server::openDatabase(databaseUrl);
    std::vector<std::string> problems = server::checkDatabase(*database);
    auto session = database->connect();
    for (const auto& [did, score] : report.lastScore) {
        const auto rows = session->run(
            "SELECT score FROM scores WHERE game = 'qorlix' AND period = 'all' AND did = ?", {did});
        // A higher stored score is fine, because a post whose reply was lost may still have been
        // applied.
        if (rows.empty() || rows[0].real(0) < score)
            problems.push_back("the score " + std::to_string(score) + " of device " + did +
                               " was answered with success but is not stored");
    }
    std::set<std::string> applied;
    // Takes the exchanges of any seed, so rows from a run that is not in `report` show up as
    // problems in the last loop.
    for (const auto& row :
         session->run("SELECT request_id FROM ledger WHERE request_id LIKE 'load-%'")) {
        // insert reports false for an id already seen, which means a second ledger row for the
        // same exchange.
        if (!applied.insert(row.text(0)).second)
            problems.push_back("exchange " + row.text(0) + " was applied twice");
    }
    for (const std::string& id : report.exchanges)
        if (!applied.count(id))
            problems.push_back("exchange " + id + " was answered with success but is lost");
    for (const std::string& id : applied)
        if (!report.exchanges.count(id))
            problems.push_back("exchange " + id + " was applied but never answered with success");
    return problems;
}

} // namespace serverload
