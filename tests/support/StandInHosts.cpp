/*
 * Takes the host's place behind the game's bridge: the base handler records each ExecuteRequest
 * and passes it to received(), and logs other calls. One host keeps requests waiting until the
 * test supplies a reply; the other sends them to a loopback server from a worker thread. In both,
 * the game gets its replies on the thread that calls deliver(), reply() or pump(). The worker and
 * that thread share the queues, statuses and in-flight count under one mutex.
 */
#include "tests/support/StandInHosts.h"

#include "host/HostCallbacks.h"

#include <httplib.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <utility>

namespace testsupport {

std::optional<std::string> HostRequest::json(const std::string& name) const
{
    rapidjson::Document doc;
    doc.Parse(body.c_str(), body.size());
    // A body that fails to parse leaves the document null, so it ends here too.
    if (!doc.IsObject()) return std::nullopt;
    auto it = doc.FindMember(name.c_str());
    if (it == doc.MemberEnd()) return std::nullopt;
    if (it->value.IsString())
        return std::string(it->value.GetString(), it->value.GetStringLength());
    // Values other than strings come back as JSON text: 5 gives "5", and a JSON null gives "null",
    // which differs from a missing name.
    rapidjson::StringBuffer out;
    rapidjson::Writer<rapidjson::StringBuffer> writer(out);
    it->value.Accept(writer);
    return std::string(out.GetString(), out.GetSize());
}

// --- StandInHost ---

StandInHost::StandInHost()
{
    javaInvoke::setHostHandler(
        [this](const javaInvoke::HostCall& call) -> std::optional<std::string> {
            // ExecuteRequest receives path, body, command, in this order.
            if (call.method == "ExecuteRequest" && call.args.size() == 3) {
                HostRequest request{call.args[2], call.args[0], call.args[1]};
                requests_.push_back(request);
                received(request);
                return std::string();
            }
            calls_.push_back(call);
            // Looked up at each call, so a test can change an answer between calls.
            auto it = answers.find(call.method);
            if (it != answers.end()) return it->second;
            return std::nullopt;
        });
}

StandInHost::~StandInHost()
{
    javaInvoke::setHostHandler({});
}

std::vector<HostRequest> StandInHost::requestsOf(const std::string& command) const
{
    std::vector<HostRequest> out;
    for (const HostRequest& r : requests_)
        if (r.command == command) out.push_back(r);
    return out;
}

std::vector<std::string> StandInHost::commands() const
{
    std::vector<std::string> out;
    for (const HostRequest& r : requests_)
        out.push_back(r.command);
    return out;
}

std::vector<javaInvoke::HostCall> StandInHost::callsTo(const std::string& method) const
{
    std::vector<javaInvoke::HostCall> out;
    for (const auto& c : calls_)
        if (c.method == method) out.push_back(c);
    return out;
}

// --- RecordedRepliesHost ---

void RecordedRepliesHost::received(const HostRequest& request)
{
    waiting_.push_back(request);
}

void RecordedRepliesHost::answer(const std::string& command, const std::string& body)
{
    // Replies to one command are used up in the order they were recorded, one for each request.
    recorded_[command].push_back(body);
}

int RecordedRepliesHost::deliver()
{
    // Only the requests waiting now: replies may make the game send more.
    std::deque<HostRequest> now;
    now.swap(waiting_);
    int delivered = 0;
    std::deque<HostRequest> unanswered;
    for (const HostRequest& request : now) {
        auto it = recorded_.find(request.command);
        if (it == recorded_.end() || it->second.empty()) {
            unanswered.push_back(request);
            continue;
        }
        // A copy is needed, since pop_front destroys the stored string before the callback uses
        // it.
        const std::string body = it->second.front();
        it->second.pop_front();
        HostCallbacks::ApiHTTPResponse(request.command, body);
        ++delivered;
    }
    // Requests made while delivering queue behind the ones still unanswered.
    for (auto& r : waiting_)
        unanswered.push_back(std::move(r));
    // If A and B wait, only A has a reply, and that reply makes the game send C, the queue becomes
    // B, C.
    waiting_ = std::move(unanswered);
    return delivered;
}

bool RecordedRepliesHost::reply(const std::string& command, const std::string& body)
{
    for (auto it = waiting_.begin(); it != waiting_.end(); ++it) {
        if (it->command != command) continue;
        // The oldest match leaves the queue before the callback, which may queue new requests and
        // so invalidate the iterator; the function returns without using it again.
        waiting_.erase(it);
        HostCallbacks::ApiHTTPResponse(command, body);
        return true;
    }
    return false;
}

// --- LoopbackServerHost ---

LoopbackServerHost::LoopbackServerHost(int port, std::string credential)
    : port_(port), credential_(std::move(credential))
{
    worker_ = std::thread([this] { work(); });
}

LoopbackServerHost::~LoopbackServerHost()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Set under the mutex, so the worker cannot miss it between testing the condition and
        // going to sleep. Requests still queued are dropped, while join() waits for one already
        // being sent.
        stopping_ = true;
    }
    wake_.notify_all();
    worker_.join();
}

void LoopbackServerHost::received(const HostRequest& request)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.push_back(request);
        // A request counts from here until pump() takes up its reply, so the time in the queue and
        // in transfer is included.
        ++inFlight_;
    }
    wake_.notify_all();
}

// One request at a time, in the order sent, as a simple phone transport does.
void LoopbackServerHost::work()
{
    httplib::Client client("127.0.0.1", port_);
    client.set_connection_timeout(std::chrono::seconds(2));
    client.set_read_timeout(std::chrono::seconds(5));
    for (;;) {
        HostRequest request;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            // The condition also covers a request queued before the wait began, and wake-ups
            // without cause.
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (stopping_) return;
            request = queue_.front();
            queue_.pop_front();
        }
        // The mutex is free during the transfer, so the game can queue more requests without
        // waiting for the network.
        httplib::Headers headers{{"VeldoAuth", "Basic " + credential_}};
        auto result = client.Post(request.path.c_str(), headers, request.body, "application/json");
        // Status 0 stays when no HTTP reply came. A status such as 500 is recorded, but its body
        // is left empty.
        Reply reply{request.command, {}, 0};
        if (result) {
            reply.status = result->status;
            if (result->status == 200) reply.body = result->body;
        }
        std::lock_guard<std::mutex> lock(mutex_);
        statuses_.push_back(reply.status);
        replies_.push_back(std::move(reply));
    }
}

int LoopbackServerHost::pump()
{
    std::deque<Reply> ready;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ready.swap(replies_);
    }
    for (const Reply& reply : ready) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // The lock ends before the callback, because a request sent from there enters
            // received(), which locks the same mutex and would deadlock.
            --inFlight_;
        }
        // An empty body is what a failed transfer hands over: nothing is posted.
        HostCallbacks::ApiHTTPResponse(reply.command, reply.body);
    }
    return static_cast<int>(ready.size());
}

size_t LoopbackServerHost::outstanding() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return inFlight_;
}

std::vector<int> LoopbackServerHost::statuses() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return statuses_;
}

bool LoopbackServerHost::waitForReplies(eng::HeadlessRunner& runner,
                                        std::chrono::milliseconds limit)
{
    // At least one round runs, even with a limit of zero. The count is read after the step, so
    // requests sent by a callback or by the step itself keep the wait going.
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        pump();
        runner.step();
        if (outstanding() == 0) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

} // namespace testsupport
