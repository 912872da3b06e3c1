// The HTTP side of the server: POST requests on the endpoint paths, the
// credential checked before anything else, bodies of at most 64 KiB, the
// access log, and JSON failure replies for every refusal.
#pragma once

#include "server/Options.h"
#include "server/Service.h"

#include <atomic>
#include <memory>
#include <string>

namespace httplib {
class Server;
}

namespace server {

class StaticFiles;

inline constexpr std::size_t kMaxBodyBytes = 64 * 1024;

class HttpFront {
public:
    HttpFront(Service& service, const Options& options, std::string credential);
    ~HttpFront();

    // Binds the listening socket; returns the port, or -1 (with `error`).
    int bind(std::string& error);
    // Serves until stop(); returns false when serving failed.
    bool run();
    void stop();

private:
    void installHandlers();
    Service& service_;
    Options options_;
    std::string credential_;
    std::unique_ptr<httplib::Server> http_;
    std::unique_ptr<StaticFiles> web_; // --web DIR: the page's files, or none
    std::atomic<bool> finished_{false};
    int listenSocket_ = -1;
};

} // namespace server
