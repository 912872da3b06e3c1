#include "server/load/MixRun.h"

#include "host/Endpoints.h"
#include "host/base64.h"
#include "server/load/Seed.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <random>
#include <thread>

namespace serverload {

namespace {

using Clock = std::chrono::steady_clock;

struct Timed {
    std::string command;
    double millis;
};

std::string describeFailure(const httplib::Result& result)
{
    if (!result) return "no reply (" + httplib::to_string(result.error()) + ")";
    return std::to_string(result->status) + " " + result->body.substr(0, 200);
}

} // namespace

MixReport runMix(const MixOptions& options)
{
    MixReport report;
    std::mutex mutex;
    std::map<std::string, std::vector<double>> latencies;
    const auto start = Clock::now();
    const auto deadline = start + std::chrono::duration_cast<Clock::duration>(
                                      std::chrono::duration<double>(options.seconds));
    std::vector<std::thread> threads;
    for (int c = 0; c < options.clients; ++c)
        threads.emplace_back([&, c] {
            std::mt19937_64 random(options.seed * 1000003ull + c);
            httplib::Client client(options.host, options.port);
            client.set_keep_alive(true);
            client.set_tcp_nodelay(true);
            client.set_connection_timeout(5, 0);
            client.set_read_timeout(10, 0);
            const httplib::Headers headers{{"VeldoAuth", "Basic " + options.credential}};
            std::map<std::string, CommandStats> stats;
            std::map<std::string, std::vector<double>> mine;
            std::map<std::string, double> acknowledged;
            std::int64_t posts = 0, accounts = 0;
            SeedOptions seeded;
            seeded.seed = options.seed;
            // Each client posts only for its own devices, so that every
            // device's posted scores grow.
            const std::int64_t own = std::max<std::int64_t>(1, options.players / options.clients);
            while (Clock::now() < deadline && !(options.stop && options.stop->load())) {
                const std::int64_t index =
                    c + options.clients * static_cast<std::int64_t>(random() % own);
                const std::string did = seededDevice(index % options.players, options.seed);
                const int pick = static_cast<int>(random() % 1000);
                const int roll = static_cast<int>(random() % 100);
                static const char* const kReports[] = {"all", "all", "daily", "weekly"};
                const char* report = kReports[random() % 4];
                std::string command, body;
                double posted = 0;
                if (pick < options.accountsPerMille) {
                    // A sign-up, then (next time round) a login of it.
                    const std::string user = "mix" + std::to_string(options.seed) + "c" +
                                             std::to_string(c) + "n" + std::to_string(accounts / 2);
                    if (accounts % 2 == 0) {
                        command = "account";
                        body = R"({"name":"Mix","email":"","uid":")" + base64::base64_encode(user) +
                               R"(","pass":")" + base64::base64_encode("mix-pw") + R"(","type":1})";
                    } else {
                        command = "login";
                        body = R"({"uid":")" + base64::base64_encode(user) + R"(","pass":")" +
                               base64::base64_encode("mix-pw") + R"(","type":1})";
                    }
                    ++accounts;
                } else if (roll < options.postShare) {
                    command = "postscore";
                    seeded.maxScore = 10'000'000;
                    posted = seededScore(index, seeded) + 1 + static_cast<double>(++posts);
                    char scr[32];
                    std::snprintf(scr, sizeof scr, "%.0f", posted);
                    body = R"({"game":"qorlix","did":")" + did + R"(","scr":)" + scr +
                           R"(,"ahead":2})";
                } else if (roll < options.postShare + options.rankShare) {
                    command = "myrank";
                    body = R"({"game":"qorlix","devID":")" + did +
                           R"(","asc":0,"ahead":2,"report":")" + report + "\"}";
                } else {
                    const bool ahead = random() % 4 == 0;
                    command = ahead ? "ahead" : "topscores";
                    body = R"({"game":"qorlix","report":")" + std::string(ahead ? "all" : report) +
                           R"(","did":")" + did + R"(","count":10,"asc":0,"cat":)" +
                           (ahead ? "2" : "1") + "}";
                }
                const std::string path =
                    endpointPath(command == "ahead" ? std::string("topscores") : command);
                const auto sent = Clock::now();
                auto result = client.Post(path.c_str(), headers, body, "application/json");
                const double millis =
                    std::chrono::duration<double, std::milli>(Clock::now() - sent).count();
                CommandStats& s = stats[command];
                if (!result) {
                    ++s.noReply;
                    if (s.firstFailure.empty()) s.firstFailure = describeFailure(result);
                    continue;
                }
                ++s.answered;
                mine[command].push_back(millis);
                const bool ok = result->status == 200 &&
                                result->body.find(R"("status":"success")") != std::string::npos;
                // A login of an account whose sign-up failed is expected to fail.
                if (ok) {
                    ++s.succeeded;
                    if (command == "postscore")
                        acknowledged[did] = std::max(acknowledged[did], posted);
                } else {
                    ++s.refused;
                    if (s.firstFailure.empty()) s.firstFailure = describeFailure(result);
                }
            }
            std::lock_guard lock(mutex);
            for (auto& [name, s] : stats) {
                CommandStats& all = report.commands[name];
                all.answered += s.answered;
                all.succeeded += s.succeeded;
                all.refused += s.refused;
                all.noReply += s.noReply;
                if (all.firstFailure.empty()) all.firstFailure = s.firstFailure;
            }
            for (auto& [name, list] : mine)
                latencies[name].insert(latencies[name].end(), list.begin(), list.end());
            for (const auto& [did, score] : acknowledged)
                report.acknowledged[did] = std::max(report.acknowledged[did], score);
        });
    for (auto& t : threads)
        t.join();
    report.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    for (auto& [name, list] : latencies) {
        std::sort(list.begin(), list.end());
        CommandStats& s = report.commands[name];
        if (list.empty()) continue;
        s.p50Ms = list[list.size() / 2];
        s.p99Ms = list[std::min(list.size() - 1, list.size() * 99 / 100)];
        s.maxMs = list.back();
    }
    for (const auto& [name, s] : report.commands) {
        report.requests += s.answered + s.noReply;
        report.succeeded += s.succeeded;
    }
    return report;
}

std::string describe(const MixReport& report)
{
    std::string out;
    char line[256];
    std::snprintf(line, sizeof line, "%.0f requests/s answered with success over %.1f s\n",
                  report.perSecond(), report.seconds);
    out += line;
    for (const auto& [name, s] : report.commands) {
        std::snprintf(line, sizeof line,
                      "  %-10s %8lld ok %6lld refused %6lld no reply   p50 %7.2f ms  p99 %7.2f "
                      "ms  max %8.2f ms\n",
                      name.c_str(), static_cast<long long>(s.succeeded),
                      static_cast<long long>(s.refused), static_cast<long long>(s.noReply), s.p50Ms,
                      s.p99Ms, s.maxMs);
        out += line;
        if (!s.firstFailure.empty()) out += "             first failure: " + s.firstFailure + "\n";
    }
    return out;
}

} // namespace serverload
