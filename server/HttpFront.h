// The HTTP side of the server: POST requests on the endpoint paths, the
// credential checked before anything else, bodies of at most 64 KiB (after
// any chunked or gzip decoding), the access log, and JSON failure replies
// for every refusal.
//
// Connections are served by a few I/O threads that never block; a request
// takes a worker only once it has been read whole, so idle or slow
// connections hold no worker. Every request must arrive within a deadline
// (its header, then its body), headers are bounded in size and count,
// framing is strict (one Content-Length, or chunked, never both), and after
// any refusal the connection is closed, so no unread byte can be taken as
// another request. Pipelined requests are answered one after the other, in
// order. Each client address may hold a bounded number of connections.
#pragma once

#include "server/Options.h"
#include "server/Service.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace server {

inline constexpr std::size_t kMaxBodyBytes = 64 * 1024;
inline constexpr std::size_t kMaxHeaderBytes = 8 * 1024;
inline constexpr std::size_t kMaxHeaderFields = 64;

// A reply to GET or HEAD from a handler of files.
struct StaticReply {
    int status = 200;
    std::string contentType;
    std::string body;
    std::string contentEncoding; // "" when the body is sent as it is
};
// Answers a GET or HEAD request for `path` (as sent, not decoded), given the
// client's Accept-Encoding; nothing when the path is not one of its own.
using StaticHandler = std::function<std::optional<StaticReply>(const std::string& path,
                                                               const std::string& acceptEncoding)>;

// The workers that answer requests, from --threads or the cores.
int requestWorkers(const Options& options);

class HttpFront {
public:
    HttpFront(Service& service, const Options& options, std::string credential);
    ~HttpFront();

    // GET and HEAD requests go to `handler` (before run()); without one
    // they are refused as every method but POST is.
    void setStaticHandler(StaticHandler handler);
    // Binds the listening socket; returns the port, or -1 (with `error`).
    int bind(std::string& error);
    // Serves until stop(); returns false when serving failed.
    bool run();
    // Stops accepting, lets the requests being answered finish (for at
    // most two seconds) and drops every connection.
    void stop();

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace server
