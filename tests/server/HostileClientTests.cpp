// Clients that do not play by the rules: slow, greedy, oversized or
// ambiguous requests sent byte by byte over raw sockets. Each is refused or
// cut off, and the server goes on answering everyone else at once.
#include "tests/support/ServerProcess.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

const std::string kDevKeyPath = "/Score.svc/Rest/devid";
const std::string kDevKeyBody = R"({"game":"qorlix"})";

// One raw connection to the server.
class RawClient {
public:
    explicit RawClient(int port)
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<uint16_t>(port));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
        const int one = 1;
        if (fd_ >= 0) ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    }
    ~RawClient()
    {
        if (fd_ >= 0) ::close(fd_);
    }
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    bool connected() const { return fd_ >= 0; }

    bool send(const std::string& bytes)
    {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n <= 0) return false;
            done += static_cast<std::size_t>(n);
        }
        return true;
    }

    // Reads until the server closes the connection or `limit` passes.
    // Sets `closed` when the server closed it.
    std::string readUntilClosed(std::chrono::milliseconds limit, bool* closed = nullptr)
    {
        std::string out;
        const auto deadline = Clock::now() + limit;
        if (closed) *closed = false;
        while (Clock::now() < deadline) {
            pollfd p{fd_, POLLIN, 0};
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (::poll(&p, 1, static_cast<int>(std::max<long>(1, left.count()))) <= 0) continue;
            char buf[65536];
            const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
            if (n <= 0) {
                if (closed) *closed = true;
                break;
            }
            out.append(buf, static_cast<std::size_t>(n));
        }
        return out;
    }

    // Reads until `count` whole replies have come (or `limit` passes).
    std::string readReplies(std::size_t count, std::chrono::milliseconds limit)
    {
        std::string out;
        const auto deadline = Clock::now() + limit;
        while (Clock::now() < deadline && statuses(out).size() < count) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            char buf[65536];
            const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
            if (n <= 0) break;
            out.append(buf, static_cast<std::size_t>(n));
        }
        return out;
    }

    // The statuses of the whole replies in `raw`, in order.
    static std::vector<int> statuses(const std::string& raw)
    {
        std::vector<int> out;
        std::size_t at = 0;
        static const std::string kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
        if (raw.starts_with(kContinue)) at = kContinue.size();
        while (raw.compare(at, 9, "HTTP/1.1 ") == 0) {
            const auto headerEnd = raw.find("\r\n\r\n", at);
            if (headerEnd == std::string::npos) break;
            const std::string header = raw.substr(at, headerEnd - at);
            std::smatch length;
            static const std::regex kLength("\r\nContent-Length: (\\d+)", std::regex::icase);
            if (!std::regex_search(header, length, kLength)) break;
            const std::size_t end = headerEnd + 4 + std::stoul(length[1]);
            if (end > raw.size()) break;
            out.push_back(std::atoi(raw.c_str() + at + 9));
            at = end;
        }
        return out;
    }

private:
    int fd_ = -1;
};

std::string gzip(const std::string& text)
{
    z_stream zs{};
    deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&zs, text.size()) + 64, '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    zs.avail_in = static_cast<uInt>(text.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

std::string chunked(const std::string& body, std::size_t piece)
{
    std::string out;
    for (std::size_t at = 0; at < body.size(); at += piece) {
        const std::string part = body.substr(at, piece);
        char size[32];
        std::snprintf(size, sizeof size, "%zx\r\n", part.size());
        out += size + part + "\r\n";
    }
    return out + "0\r\n\r\n";
}

class HostileClientTest : public ::testing::Test {
protected:
    // Short deadlines and a small cap, so that each attack plays out in
    // about a second; four workers, so that holding them would show.
    static constexpr int kCap = 40;
    HostileClientTest()
        : server_(testsupport::ServerProcess::Config{"",
                                                     {"--request-timeout", "1",
                                                      "--max-connections-per-address",
                                                      std::to_string(kCap), "--threads", "4"},
                                                     "",
                                                     false})
    {
    }

    int port() const { return server_.port(); }
    std::string auth() const { return "VeldoAuth: Basic " + server_.credential(); }

    // A complete devkey request with the given framing headers and body.
    std::string request(const std::string& framing, const std::string& body,
                        const std::string& path = kDevKeyPath) const
    {
        return "POST " + path + " HTTP/1.1\r\nHost: x\r\n" + auth() +
               "\r\nContent-Type: application/json\r\n" + framing + "\r\n" + body;
    }
    std::string plain(const std::string& body = kDevKeyBody) const
    {
        return request("Content-Length: " + std::to_string(body.size()) + "\r\n", body);
    }

    // Another client, meanwhile: its request is answered with success,
    // quickly (well inside the deadline the attackers run into).
    ::testing::AssertionResult othersAreServed()
    {
        for (int i = 0; i < 5; ++i) {
            const auto start = Clock::now();
            const auto reply = testsupport::httpPost(port(), kDevKeyPath, kDevKeyBody, {auth()});
            const auto took = Clock::now() - start;
            if (reply.status != 200 || reply.body.find("\"success\"") == std::string::npos)
                return ::testing::AssertionFailure() << "reply " << reply.status << reply.body;
            if (took > 500ms)
                return ::testing::AssertionFailure()
                       << "took " << std::chrono::duration<double>(took).count() << " s";
        }
        return ::testing::AssertionSuccess();
    }

    testsupport::ServerProcess server_;
};

TEST_F(HostileClientTest, SlowAndIdleClientsHoldNoWorkerAndAreCutOffAtTheDeadline)
{
    ASSERT_TRUE(server_.running()) << server_.log();
    // Idle keep-alive connections, far more than workers, each after one
    // answered request.
    std::vector<std::unique_ptr<RawClient>> idle;
    for (int i = 0; i < 15; ++i) {
        idle.push_back(std::make_unique<RawClient>(port()));
        ASSERT_TRUE(idle.back()->send(plain()));
        ASSERT_EQ(RawClient::statuses(idle.back()->readReplies(1, 2s)), std::vector<int>{200});
    }
    // Slow clients: a header that trickles in, and a body that does.
    std::vector<std::unique_ptr<RawClient>> slow;
    for (int i = 0; i < 20; ++i) {
        slow.push_back(std::make_unique<RawClient>(port()));
        ASSERT_TRUE(slow.back()->connected());
    }
    const std::string header = request("Content-Length: 100\r\n", "");
    for (std::size_t i = 1; i < slow.size(); i += 2)
        slow[i]->send(header);
    for (std::size_t at = 0; at < 6; ++at) {
        for (std::size_t i = 0; i < slow.size(); ++i)
            slow[i]->send(i % 2 ? std::string("{") : header.substr(at, 1));
        EXPECT_TRUE(othersAreServed()) << "after " << at + 1 << " bytes";
        std::this_thread::sleep_for(100ms);
    }
    // The deadline (1 s) ends them all, slow and idle, without a request
    // having been served to them.
    for (auto* group : {&slow, &idle})
        for (auto& client : *group) {
            bool closed = false;
            client->readUntilClosed(3s, &closed);
            EXPECT_TRUE(closed);
        }
    EXPECT_TRUE(othersAreServed());
}

TEST_F(HostileClientTest, ABodyThatArrivesTooSlowlyIsCutOff)
{
    RawClient client(port());
    const std::string body = kDevKeyBody;
    ASSERT_TRUE(client.send(
        request("Content-Length: " + std::to_string(body.size()) + "\r\n", body.substr(0, 3))));
    bool closed = false;
    const std::string raw = client.readUntilClosed(3s, &closed);
    EXPECT_TRUE(closed);
    EXPECT_TRUE(RawClient::statuses(raw).empty()) << raw;
    EXPECT_TRUE(othersAreServed());
}

TEST_F(HostileClientTest, TheServerStopsAtOnceWhileSlowClientsStayConnected)
{
    std::vector<std::unique_ptr<RawClient>> slow;
    for (int i = 0; i < 30; ++i) {
        slow.push_back(std::make_unique<RawClient>(port()));
        slow.back()->send("POST / HTTP/1.1\r\nHo");
    }
    const auto start = Clock::now();
    EXPECT_EQ(server_.stop(), 0);
    EXPECT_LT(Clock::now() - start, 3s);
}

TEST_F(HostileClientTest, OversizedHeadersAndBodiesAreRefusedHowEverTheyAreSent)
{
    const std::string bomb = gzip(R"({"game":")" + std::string(4 << 20, 'a') + "\"}");
    ASSERT_LT(bomb.size(), 64u * 1024);
    const std::string big = R"({"game":")" + std::string(256 * 1024, 'a') + "\"}";
    std::string manyFields;
    for (int i = 0; i < 100; ++i)
        manyFields += "X-Filler-" + std::to_string(i) + ": 1\r\n";
    struct Case {
        const char* what;
        std::string bytes;
        int status;
    };
    const std::vector<Case> cases{
        {"one huge header line", request("X-Big: " + std::string(100000, 'a') + "\r\n", ""), 431},
        {"a hundred header lines", request(manyFields + "Content-Length: 2\r\n", "{}"), 431},
        {"a long Content-Length", plain(big), 413},
        {"a chunked body past the limit",
         request("Transfer-Encoding: chunked\r\n", chunked(big, 8000)), 413},
        {"a gzip body that inflates past the limit",
         request("Content-Encoding: gzip\r\nContent-Length: " + std::to_string(bomb.size()) +
                     "\r\n",
                 bomb),
         413},
        {"a chunked gzip body that inflates past the limit",
         request("Content-Encoding: gzip\r\nTransfer-Encoding: chunked\r\n", chunked(bomb, 1000)),
         413},
        {"an unknown body encoding", request("Content-Encoding: br\r\nContent-Length: 2\r\n", "{}"),
         415},
    };
    for (const Case& c : cases) {
        RawClient client(port());
        client.send(c.bytes);
        bool closed = false;
        const std::string raw = client.readUntilClosed(3s, &closed);
        EXPECT_EQ(RawClient::statuses(raw), std::vector<int>{c.status}) << c.what << ": " << raw;
        EXPECT_TRUE(closed) << c.what;
        EXPECT_TRUE(othersAreServed()) << c.what;
    }
}

TEST_F(HostileClientTest, CompressedAndChunkedBodiesWithinTheLimitAreServed)
{
    const std::string zipped = gzip(kDevKeyBody);
    const std::vector<std::string> requests{
        request("Transfer-Encoding: chunked\r\n", chunked(kDevKeyBody, 5)),
        request("Content-Encoding: gzip\r\nContent-Length: " + std::to_string(zipped.size()) +
                    "\r\n",
                zipped),
        request("Content-Encoding: gzip\r\nTransfer-Encoding: chunked\r\n", chunked(zipped, 7)),
        request("Expect: 100-continue\r\nContent-Length: " +
                    std::to_string(std::string(kDevKeyBody).size()) + "\r\n",
                kDevKeyBody),
    };
    for (const std::string& bytes : requests) {
        RawClient client(port());
        client.send(bytes);
        const std::string raw = client.readReplies(1, 3s);
        EXPECT_EQ(RawClient::statuses(raw), std::vector<int>{200}) << bytes << raw;
        EXPECT_NE(raw.find("\"success\""), std::string::npos) << raw;
    }
}

TEST_F(HostileClientTest, AmbiguousFramingIsRefusedAndNothingAfterItIsTakenAsARequest)
{
    // Each smuggles a second request in what the server must not read as
    // one; a refusal ends the connection, so at most one reply comes.
    const std::string body = kDevKeyBody;
    const std::string smuggled = plain();
    const std::string length = std::to_string(body.size());
    struct Case {
        const char* what;
        std::string bytes;
        int status;
    };
    const std::vector<Case> cases{
        {"Content-Length and chunked",
         request("Content-Length: " + length + "\r\nTransfer-Encoding: chunked\r\n",
                 chunked(body, 100) + smuggled),
         400},
        {"chunked and Content-Length",
         request("Transfer-Encoding: chunked\r\nContent-Length: " + length + "\r\n",
                 chunked(body, 100) + smuggled),
         400},
        {"two different Content-Lengths",
         request("Content-Length: " + length + "\r\nContent-Length: 5\r\n", body + smuggled), 400},
        {"a signed Content-Length", request("Content-Length: +" + length + "\r\n", body + smuggled),
         400},
        {"a Content-Length with letters",
         request("Content-Length: " + length + "abc\r\n", body + smuggled), 400},
        {"a transfer coding other than chunked",
         request("Transfer-Encoding: gzip\r\n", body + smuggled), 400},
        {"a refused credential with a body",
         "POST " + kDevKeyPath + " HTTP/1.1\r\nHost: x\r\nContent-Length: " +
             std::to_string(smuggled.size()) + "\r\n\r\n" + smuggled,
         401},
        {"another method with a body",
         "PUT " + kDevKeyPath + " HTTP/1.1\r\nHost: x\r\n" + auth() +
             "\r\nContent-Length: " + std::to_string(smuggled.size()) + "\r\n\r\n" + smuggled,
         405},
        {"an escaped slash in the path",
         request("Content-Length: " + length + "\r\n", body + smuggled,
                 "/Score.svc%2fRest%2fdevid"),
         404},
    };
    for (const Case& c : cases) {
        RawClient client(port());
        client.send(c.bytes);
        bool closed = false;
        const std::string raw = client.readUntilClosed(3s, &closed);
        EXPECT_EQ(RawClient::statuses(raw), std::vector<int>{c.status}) << c.what << ": " << raw;
        EXPECT_TRUE(closed) << c.what;
    }
    EXPECT_TRUE(othersAreServed());
}

TEST_F(HostileClientTest, PipelinedRequestsAreAnsweredInOrder)
{
    RawClient client(port());
    const std::string unknown = request("Content-Length: 2\r\n", "{}", "/Score.svc/Rest/nothing");
    // Two good requests, one refused (which ends the connection), then
    // one that must not be answered.
    ASSERT_TRUE(client.send(plain() + plain(R"({"game":"x y"})") + plain() + unknown + plain()));
    bool closed = false;
    const std::string raw = client.readUntilClosed(3s, &closed);
    EXPECT_EQ(RawClient::statuses(raw), (std::vector<int>{200, 400, 200, 404})) << raw;
    EXPECT_TRUE(closed);
}

TEST_F(HostileClientTest, OneAddressHoldsAtMostItsShareOfConnections)
{
    std::vector<std::unique_ptr<RawClient>> held;
    for (int i = 0; i < kCap; ++i)
        held.push_back(std::make_unique<RawClient>(port()));
    // Give the server a moment to take them all in.
    held.back()->send(plain());
    ASSERT_EQ(RawClient::statuses(held.back()->readReplies(1, 2s)), std::vector<int>{200});
    RawClient extra(port());
    bool closed = false;
    extra.send(plain());
    EXPECT_TRUE(RawClient::statuses(extra.readUntilClosed(2s, &closed)).empty());
    EXPECT_TRUE(closed);
    held.clear();
    std::this_thread::sleep_for(100ms);
    EXPECT_TRUE(othersAreServed());
}

TEST(HostileFloodTest, AFloodOfLoginsIsRefusedAtOnceWhileOthersAreServed)
{
    // One hashing thread: four hashes may wait, the rest are refused.
    testsupport::ServerProcess server(testsupport::ServerProcess::Config{
        "", {"--hash-threads", "1", "--threads", "64"}, "", false});
    ASSERT_TRUE(server.running()) << server.log();
    const std::string auth = "VeldoAuth: Basic " + server.credential();
    const std::string body = R"({"uid":"bm9ib2R5","pass":"Z3Vlc3M="})";
    // A login that meets the account's back-off is refused at once too.
    std::atomic<int> busy{0}, answered{0}, throttled{0};
    std::mutex othersLock;
    std::string others;
    std::vector<std::thread> flood;
    for (int i = 0; i < 40; ++i)
        flood.emplace_back([&] {
            const auto reply =
                testsupport::httpPost(server.port(), "/users.svc/Rest/valid", body, {auth});
            if (reply.status == 503 && reply.body.find("try again shortly") != std::string::npos)
                ++busy;
            else if (reply.status == 200)
                ++answered;
            else if (reply.status == 429 &&
                     reply.body.find("Too many failed logins") != std::string::npos)
                ++throttled;
            else {
                std::lock_guard lock(othersLock);
                others += std::to_string(reply.status) + " " + reply.body + "\n";
            }
        });
    for (int i = 0; i < 5; ++i) {
        const auto start = Clock::now();
        const auto reply = testsupport::httpPost(server.port(), kDevKeyPath, kDevKeyBody, {auth});
        EXPECT_EQ(reply.status, 200);
        EXPECT_LT(Clock::now() - start, 500ms);
    }
    for (auto& t : flood)
        t.join();
    EXPECT_GT(busy.load(), 0);
    EXPECT_GT(answered.load(), 0);
    EXPECT_EQ(busy + answered + throttled, 40) << others << server.log();
}

} // namespace
