#include "server/HttpFront.h"

#include "server/AccessLog.h"
#include "server/Credential.h"
#include "server/StaticFiles.h"

#include <httplib.h>

#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace server {

namespace {

using Clock = std::chrono::steady_clock;

// When the request being served on this thread started.
thread_local Clock::time_point requestStart;
thread_local bool requestTimed = false;

void sendReply(httplib::Response& res, const Reply& reply)
{
    res.status = reply.httpStatus();
    res.set_content(reply.body(), "application/json");
}

const char* refusalText(int status)
{
    switch (status) {
    case 400:
        return "Bad request: the request could not be read";
    case 401:
        return "The server credential is missing or wrong";
    case 404:
        return "There is no such request on this server";
    case 405:
        return "Requests to this server are POST requests";
    case 413:
        return "The request body is larger than 64 KiB";
    case 414:
        return "The request path is too long";
    default:
        return status >= 500 ? "The server failed to answer" : "The request was refused";
    }
}

// "Basic CREDENTIAL" from the game's header, else from Authorization.
std::string presentedCredential(const httplib::Request& req)
{
    for (const char* header : {"VeldoAuth", "Authorization"}) {
        const std::string value = req.get_header_value(header);
        if (value.starts_with("Basic ")) return value.substr(6);
    }
    return {};
}

// The address the login throttle counts: the peer's, or behind a proxy
// the one the proxy appended to X-Forwarded-For (earlier entries come from
// the client and prove nothing).
std::string clientAddress(const httplib::Request& req, bool behindProxy)
{
    if (!behindProxy || !req.has_header("X-Forwarded-For")) return req.remote_addr;
    std::string forwarded = req.get_header_value("X-Forwarded-For");
    if (const auto comma = forwarded.rfind(','); comma != std::string::npos)
        forwarded = forwarded.substr(comma + 1);
    const auto first = forwarded.find_first_not_of(' ');
    const auto last = forwarded.find_last_not_of(' ');
    if (first == std::string::npos) return req.remote_addr;
    return forwarded.substr(first, std::min<std::size_t>(last - first + 1, 64));
}

} // namespace

HttpFront::HttpFront(Service& service, const Options& options, std::string credential)
    : service_(service), options_(options), credential_(std::move(credential))
{
    if (!options_.certFile.empty()) {
        http_ = std::make_unique<httplib::SSLServer>(options_.certFile.c_str(),
                                                     options_.keyFile.c_str());
    } else {
        http_ = std::make_unique<httplib::Server>();
    }
    if (!options_.webDir.empty()) {
        web_ = std::make_unique<StaticFiles>(options_.webDir);
        web_->addGenerated("/host-settings.json", "application/json",
                           pageHostSettings(credential_));
    }
    installHandlers();
}

HttpFront::~HttpFront() = default;

void HttpFront::installHandlers()
{
    const int threads =
        options_.threads > 0
            ? options_.threads
            : std::max(32, 8 * static_cast<int>(std::thread::hardware_concurrency()));
    http_->new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    http_->set_payload_max_length(kMaxBodyBytes);
    http_->set_keep_alive_max_count(1000);
    http_->set_keep_alive_timeout(5);
    http_->set_read_timeout(10, 0);
    http_->set_tcp_nodelay(true);
    http_->set_socket_options([this](socket_t sock) {
        httplib::default_socket_options(sock);
        listenSocket_ = sock;
    });
    http_->set_write_timeout(10, 0);

    http_->set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        requestStart = Clock::now();
        requestTimed = true;
        // --- the web page (--web DIR): GET and HEAD of its files, which a
        // browser asks for without the credential; everything else below.
        if (web_ && (req.method == "GET" || req.method == "HEAD")) {
            const StaticReply page = web_->get(req.path, req.get_header_value("Accept-Encoding"));
            res.status = page.status;
            if (!page.encoding.empty()) res.set_header("Content-Encoding", page.encoding);
            res.set_header("Cache-Control", "no-cache");
            res.set_header("Vary", "Accept-Encoding");
            res.set_content(page.body, page.contentType);
            return httplib::Server::HandlerResponse::Handled;
        }
        // --- end of the web page
        if (!sameCredential(credential_, presentedCredential(req))) {
            // Nothing is read or done for a request without the credential.
            sendReply(res, Reply::failure(refusalText(401), 401));
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });

    http_->Post(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
        if (!service_.knowsPath(req.path)) {
            sendReply(res, Reply::failure(refusalText(404), 404));
            return;
        }
        CallInfo info;
        info.clientAddress = clientAddress(req, options_.behindProxy);
        info.requestId = req.get_header_value("X-Request-Id").substr(0, 64);
        sendReply(res, service_.handle(req.path, req.body, info));
    });
    const auto notPost = [](const httplib::Request&, httplib::Response& res) {
        sendReply(res, Reply::failure(refusalText(405), 405));
    };
    http_->Get(R"(/.*)", notPost);
    http_->Put(R"(/.*)", notPost);
    http_->Delete(R"(/.*)", notPost);
    http_->Patch(R"(/.*)", notPost);
    http_->Options(R"(/.*)", notPost);

    http_->set_error_handler(
        httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
            if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
            sendReply(res, Reply::failure(refusalText(res.status), res.status));
            return httplib::Server::HandlerResponse::Handled;
        }));
    http_->set_exception_handler(
        [](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
            sendReply(res, Reply::failure(refusalText(500), 500));
        });
    http_->set_logger([](const httplib::Request& req, const httplib::Response& res) {
        double millis = 0;
        if (requestTimed)
            millis = std::chrono::duration<double, std::milli>(Clock::now() - requestStart).count();
        requestTimed = false;
        logAccess(req.method, req.path, res.status, millis);
    });
}

int HttpFront::bind(std::string& error)
{
    if (!http_->is_valid()) {
        error = "the certificate or key could not be loaded";
        return -1;
    }
    int port = options_.port;
    if (port == 0) {
        port = http_->bind_to_any_port(options_.host.c_str());
    } else if (!http_->bind_to_port(options_.host.c_str(), port)) {
        port = -1;
    }
    if (port <= 0) {
        error = "cannot listen on " + options_.host + ":" + std::to_string(options_.port);
        return -1;
    }
    // The library listens with a short queue of new connections; a burst
    // of clients connecting at once would wait for their connect to be
    // tried again. Listening again on the same socket lengthens the queue.
    if (listenSocket_ >= 0) ::listen(listenSocket_, SOMAXCONN);
    return port;
}

bool HttpFront::run()
{
    const bool served = http_->listen_after_bind();
    finished_ = true;
    return served;
}

void HttpFront::stop()
{
    // A stop asked for before the serving loop runs would be lost.
    while (!http_->is_running() && !finished_)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    http_->stop();
}

} // namespace server
