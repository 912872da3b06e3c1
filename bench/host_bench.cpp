// Request writing, reply envelopes and Base64: the work done for every
// server request and reply.
#include "host/JSONX.h"
#include "host/ReplyEnvelope.h"
#include "host/base64.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

void BM_RequestBody(benchmark::State& state)
{
    // Encoded once outside the loop, so Base64 does not count towards the time of building the
    // request.
    const std::string uid = base64::base64_encode("player@example.org");
    for (auto _ : state) {
        // A new object for every pass, so its construction and destruction are part of the
        // measured cost.
        JSONX json;
        json.add("uid", uid);
        json.add("game", "orblix");
        json.addInt("score", 123456);
        json.addfloat("ratio", 2.75f);
        benchmark::DoNotOptimize(json.getJSON());
    }
}
BENCHMARK(BM_RequestBody);

// A leaderboard-sized reply with quotes to escape, wrapped and read back.
void BM_ReplyEnvelopeRoundTrip(benchmark::State& state)
{
    // For i = 2 the loop appends {"name":"Player \"2\"","score":74}, with the inner quotes already
    // escaped once; wrapping has to deal with them again.
    std::string body = R"({"status":"success","list":[)";
    for (int i = 0; i < state.range(0); ++i)
        body += R"({"name":"Player \")" + std::to_string(i) + R"(\"","score":)" +
                std::to_string(i * 37) + "},";
    // The empty object follows the last comma, which keeps the list valid JSON.
    body += "{}]}";
    for (auto _ : state) {
        const ServerReply reply = ServerReply::fromEnvelope(makeReplyEnvelope("topscores", body));
        benchmark::DoNotOptimize(reply.status);
    }
    // Counts the bare body once per pass, not the larger envelope.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(body.size()));
}
BENCHMARK(BM_ReplyEnvelopeRoundTrip)->Arg(10)->Arg(100)->Arg(1000);

void BM_Base64RoundTrip(benchmark::State& state)
{
    // Both sizes, 64 and 4096, leave one byte over after groups of three, so the short last group
    // is covered too.
    const std::string data(static_cast<size_t>(state.range(0)), '\x5a');
    for (auto _ : state)
        benchmark::DoNotOptimize(base64::base64_decode(base64::base64_encode(data)));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Base64RoundTrip)->Arg(64)->Arg(4096);

} // namespace
