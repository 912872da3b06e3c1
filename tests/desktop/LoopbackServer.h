// A small HTTP server on 127.0.0.1 for one test: it records every request
// and answers with the reply set for it, optionally after holding the
// request back (released when the server stops, so a test never hangs).
#pragma once

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace desktoptest {

class LoopbackServer {
public:
    struct Seen {
        std::string method, path, body, auth, contentType;
    };
    struct Reply {
        int status = 200;
        std::string body = R"({"status":"success"})";
        double holdSeconds = 0; // time before the answer
    };

    LoopbackServer()
    {
        server_.Post(".*", [this](const httplib::Request& req, httplib::Response& res) {
            Reply reply;
            {
                std::unique_lock lock(mutex_);
                seen_.push_back({req.method, req.path, req.body, req.get_header_value("VeldoAuth"),
                                 req.get_header_value("Content-Type")});
                reply = reply_;
                changed_.notify_all();
                changed_.wait_for(lock, std::chrono::duration<double>(reply.holdSeconds),
                                  [this] { return stopping_; });
            }
            res.status = reply.status;
            res.set_content(reply.body, "application/json");
        });
        server_.set_keep_alive_max_count(1); // no idle connection holds up stop()
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        for (int i = 0; i < 400 && !server_.is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }

    ~LoopbackServer()
    {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
            changed_.notify_all();
        }
        server_.stop();
        thread_.join();
    }

    int port() const { return port_; }
    std::string hostAndPort() const { return "127.0.0.1:" + std::to_string(port_); }
    void setReply(const Reply& reply)
    {
        std::lock_guard lock(mutex_);
        reply_ = reply;
    }
    std::vector<Seen> seen() const
    {
        std::lock_guard lock(mutex_);
        return seen_;
    }
    // Waits up to `seconds` until `count` requests have arrived.
    bool waitForRequests(size_t count, double seconds)
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::duration<double>(seconds),
                                 [&] { return seen_.size() >= count; });
    }

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = -1;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Seen> seen_;
    Reply reply_;
    bool stopping_ = false;
};

} // namespace desktoptest
