// Stand-ins for the platform host's HTTP transport, for tests of the online
// screens. Both take the game's real requests where the bridge hands them
// to the host (javaInvoke's host handler, so the game's own path through
// javaInvoke::executeHTTPRequest is unchanged) and give the replies back
// through the real host call-back, HostCallbacks::ApiHTTPResponse, on the
// main thread: the game sees exactly what a phone host would deliver.
//
// RecordedRepliesHost answers from replies the test records beforehand or
// hands over when it chooses:
//
//   RecordedRepliesHost host;                       // installed until destroyed
//   host.answer("login", R"({"status":"success","valid":"yes","pid":"7"})");
//   tap(loginButton);                               // the game sends "login"
//   host.deliver();                                 // the reply arrives now
//   EXPECT_EQ(host.requestsOf("login")[0].json("uid"), base64("ann"));
//
// LoopbackServerHost forwards every request (path, JSON body, the
// credential header) to a real server on 127.0.0.1 over HTTP, on a worker
// thread, and delivers each reply when the test pumps it:
//
//   LoopbackServerHost host(port, credential);
//   ...                                             // the game sends requests
//   ASSERT_TRUE(host.waitForReplies(runner));       // bounded in time
//
// Every other host call is recorded and answered from `answers` (method
// name -> result text), as the spine tests' host does.
#pragma once

#include "engine/headless/HeadlessRunner.h"
#include "host/javaInvoke.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

// One server request as the host received it.
struct HostRequest {
    std::string command;
    std::string path;
    std::string body;
    // A member of the JSON body as text (numbers in their JSON spelling);
    // nullopt when the body has no such member.
    std::optional<std::string> json(const std::string& name) const;
};

// What both stand-ins share: installing the host handler, recording calls.
class StandInHost {
public:
    StandInHost(const StandInHost&) = delete;
    StandInHost& operator=(const StandInHost&) = delete;
    virtual ~StandInHost();

    // Every server request so far, in the order sent.
    const std::vector<HostRequest>& requests() const { return requests_; }
    std::vector<HostRequest> requestsOf(const std::string& command) const;
    std::vector<std::string> commands() const;
    // Every other bridge call, in order.
    const std::vector<javaInvoke::HostCall>& calls() const { return calls_; }
    std::vector<javaInvoke::HostCall> callsTo(const std::string& method) const;
    // Results of the other host methods, by method name.
    std::map<std::string, std::string> answers;

protected:
    StandInHost();
    virtual void received(const HostRequest& request) = 0;

private:
    std::vector<HostRequest> requests_;
    std::vector<javaInvoke::HostCall> calls_;
};

class RecordedRepliesHost : public StandInHost {
public:
    RecordedRepliesHost() = default;

    // Records the reply body for the next request of `command`; replies of
    // one command are used in the order recorded.
    void answer(const std::string& command, const std::string& body);
    // Delivers, in the order the requests were sent, the recorded replies
    // of every request still waiting that has one (replies that requests
    // made by these replies trigger wait for the next call). Returns how
    // many were delivered.
    int deliver();
    // Delivers `body` now as the reply to the oldest waiting request of
    // `command`; false (and nothing delivered) when none waits.
    bool reply(const std::string& command, const std::string& body);
    // Requests that have not been answered yet.
    std::vector<HostRequest> waiting() const { return {waiting_.begin(), waiting_.end()}; }

private:
    void received(const HostRequest& request) override;
    std::map<std::string, std::deque<std::string>> recorded_;
    std::deque<HostRequest> waiting_;
};

class LoopbackServerHost : public StandInHost {
public:
    // The server at http://127.0.0.1:port; `credential` goes into the
    // authorisation header as the phone host sends it.
    LoopbackServerHost(int port, std::string credential);
    ~LoopbackServerHost() override;

    // Delivers the replies that have come back so far; returns how many.
    // An answer that is not HTTP 200 with a body is delivered as nothing,
    // as the host does with a failed transfer.
    int pump();
    // Steps the game and pumps until no request is outstanding, at most
    // `limit` of wall time. False when requests were still outstanding.
    bool waitForReplies(eng::HeadlessRunner& runner,
                        std::chrono::milliseconds limit = std::chrono::seconds(10));
    size_t outstanding() const;
    // HTTP status of every exchange, in order (0 when the server could not be reached).
    std::vector<int> statuses() const;

private:
    struct Reply {
        std::string command, body;
        int status = 0;
    };
    void received(const HostRequest& request) override;
    void work();

    int port_;
    std::string credential_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<HostRequest> queue_; // waiting to be sent
    std::deque<Reply> replies_;     // back, waiting for the main thread
    std::vector<int> statuses_;
    size_t inFlight_ = 0; // sent or queued, not yet delivered
    bool stopping_ = false;
    std::thread worker_;
};

} // namespace testsupport
