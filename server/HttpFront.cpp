/*
 * Serves HTTP, over TLS when a certificate is given, with a few I/O threads for the sockets and a
 * separate pool of workers for answering. accept() makes a Session for each admitted connection,
 * which reads a header, checks it, reads the body, has a worker answer and writes the reply, then
 * starts over if the connection is kept open. A Session lives through the shared pointer held by
 * its pending handler, so a step that starts nothing new ends it. bind() has to succeed before
 * run(), which blocks until stop() is called.
 */
#include "server/HttpFront.h"

#include "server/AccessLog.h"
#include "server/BodyDecoding.h"
#include "server/Credential.h"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>

#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

namespace server {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

namespace {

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
        // The figure is plain text, not derived from kMaxBodyBytes, so the two have to be changed
        // together.
        return "The request body is larger than 64 KiB";
    case 414:
        return "The request path is too long";
    case 415:
        return "The request body's encoding is not one the server reads";
    case 431:
        return "The request's header is too large";
    case 503:
        return "The server is busy; please try again shortly";
    default:
        return status >= 500 ? "The server failed to answer" : "The request was refused";
    }
}

std::string_view trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

bool sameWord(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

using Request = http::request<http::string_body>;

// An error of the parser (a malformed request), not of the connection.
bool isHttpError(const beast::error_code& ec)
{
    // Beast's HTTP errors share one category, so comparing with that of any one of them is enough.
    // Socket errors, TLS errors and Beast's own timeout belong to other categories.
    return ec.category() == make_error_code(http::error::end_of_stream).category();
}

// "Basic CREDENTIAL" from the game's header, else from Authorization.
std::string presentedCredential(const Request& req)
{
    for (const char* header : {"VeldoAuth", "Authorization"}) {
        const auto it = req.find(header);
        if (it == req.end()) continue;
        const std::string_view value(it->value().data(), it->value().size());
        // A header without the "Basic " prefix is passed over, so Authorization still counts when
        // VeldoAuth holds something else. The first value with the prefix is final, even if it
        // turns out to be wrong.
        if (value.starts_with("Basic ")) return std::string(value.substr(6));
    }
    return {};
}

// The address the throttles count: the peer's, or behind a proxy the one
// the proxy appended to X-Forwarded-For (earlier entries come from the
// client and prove nothing).
std::string clientAddress(const Request& req, const std::string& peer, bool behindProxy)
{
    const auto it = req.find("X-Forwarded-For");
    if (!behindProxy || it == req.end()) return peer;
    std::string_view forwarded(it->value().data(), it->value().size());
    // From "a, b" this keeps " b", which is then trimmed to "b". Without a comma the whole value
    // is used, and a blank entry falls back to the peer.
    if (const auto comma = forwarded.rfind(','); comma != std::string_view::npos)
        forwarded = forwarded.substr(comma + 1);
    forwarded = trimmed(forwarded);
    if (forwarded.empty()) return peer;
    return std::string(forwarded.substr(0, 64));
}

// What a request needs from its header once the header has been checked.
struct Accepted {
    bool forStatic = false;
    std::string method, path;
};

// The number of connections each client address holds.
class AddressCounts {
public:
    bool take(const std::string& address, int cap)
    {
        std::lock_guard lock(mutex_);
        int& count = counts_[address];
        // A cap of 0 or less means no limit, but the connection is counted all the same, so that
        // the later give() finds its entry. A refused take() adds nothing and must not be followed
        // by give().
        if (cap > 0 && count >= cap) {
            if (count == 0) counts_.erase(address);
            return false;
        }
        ++count;
        return true;
    }
    void give(const std::string& address)
    {
        std::lock_guard lock(mutex_);
        const auto it = counts_.find(address);
        // Dropping the entry at zero keeps the map to addresses that have a connection open,
        // instead of growing with every address ever seen.
        if (it != counts_.end() && --it->second <= 0) counts_.erase(it);
    }

private:
    std::mutex mutex_;
    std::unordered_map<std::string, int> counts_;
};

} // namespace

class HttpFront::Impl {
public:
    // A quarter of the hardware threads, kept within 1 to 4, does the I/O: 2 give 1, 8 give 2 and
    // 32 give 4. Members are initialised in the order of their declaration, so `ioThreads_` has to
    // stay declared before `ioc_`, which takes it as its concurrency hint.
    Impl(Service& service, const Options& options, std::string credential)
        : service_(service), options_(options), credential_(std::move(credential)),
          workers_(static_cast<std::size_t>(requestWorkers(options))),
          ioThreads_(std::clamp(static_cast<int>(std::thread::hardware_concurrency()) / 4, 1, 4)),
          ioc_(ioThreads_), acceptor_(ioc_), acceptPause_(ioc_)
    {
        // Holds 64 descriptors back from client connections for whatever else the process opens: a
        // limit of 1024 allows 960 connections.
        maxConnections_ = raisedDescriptorLimit() - 64;
    }

    ~Impl()
    {
        // Joining here, before any member is destroyed, means that a worker in the middle of a
        // request can still use the service reference, the handler and `ioc_`.
        workers_.stop();
        workers_.join();
    }

    // Every connection needs a descriptor: take all the system allows.
    static int raisedDescriptorLimit()
    {
        rlimit limit{};
        if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return 1024;
        if (limit.rlim_cur < limit.rlim_max) {
            limit.rlim_cur = limit.rlim_max;
            setrlimit(RLIMIT_NOFILE, &limit);
            // Read again because setrlimit may have failed; the result is then the limit really in
            // force. The cap of 1 << 20 below also makes an unlimited value fit an int.
            getrlimit(RLIMIT_NOFILE, &limit);
        }
        return static_cast<int>(std::min<rlim_t>(limit.rlim_cur, 1 << 20));
    }

    int bind(std::string& error)
    {
        // Without a certificate file `tls_` stays null, and accept() takes that as the sign to
        // serve plain HTTP.
        if (!options_.certFile.empty()) {
            tls_ = std::make_unique<asio::ssl::context>(asio::ssl::context::tls_server);
            boost::system::error_code ec;
            tls_->set_options(asio::ssl::context::default_workarounds |
                              asio::ssl::context::no_sslv2 | asio::ssl::context::no_sslv3 |
                              asio::ssl::context::no_tlsv1 | asio::ssl::context::no_tlsv1_1);
            tls_->use_certificate_chain_file(options_.certFile, ec);
            // Each step runs only if the one before it succeeded, so `ec` still holds the first
            // error when it is tested. The chain from open() to listen() below works the same way.
            if (!ec) tls_->use_private_key_file(options_.keyFile, asio::ssl::context::pem, ec);
            if (ec) {
                error = "the certificate or key could not be loaded";
                return -1;
            }
        }
        boost::system::error_code ec;
        tcp::resolver resolver(ioc_);
        const auto found = resolver.resolve(options_.host, std::to_string(options_.port),
                                            tcp::resolver::passive, ec);
        if (!ec && !found.empty()) {
            // Only the first address the name resolves to is listened on, even if there are
            // several.
            const tcp::endpoint endpoint = *found.begin();
            acceptor_.open(endpoint.protocol(), ec);
            if (!ec) acceptor_.set_option(asio::socket_base::reuse_address(true), ec);
            if (!ec) acceptor_.bind(endpoint, ec);
            if (!ec) acceptor_.listen(asio::socket_base::max_listen_connections, ec);
        }
        if (ec || found.empty()) {
            error = "cannot listen on " + options_.host + ":" + std::to_string(options_.port);
            return -1;
        }
        // Asks the socket rather than returning the option, so that with port 0 the caller learns
        // which port the system chose. Failures return -1 with `error` set.
        return acceptor_.local_endpoint().port();
    }

    bool run()
    {
        // The first accept has to be pending before the context runs, because run() on a context
        // without work returns at once. The calling thread is itself one of the I/O threads, hence
        // the loop from 1: with `ioThreads_` 4 it starts three more.
        accept();
        std::vector<std::thread> threads;
        for (int i = 1; i < ioThreads_; ++i)
            threads.emplace_back([this] { ioc_.run(); });
        ioc_.run();
        for (auto& thread : threads)
            thread.join();
        return true;
    }

    // Closes the listener, gives requests already with the workers up to two seconds, then makes
    // run() return. `busy_` is lowered on an I/O thread, so the context must keep running during
    // the wait, and the caller must not be an I/O thread itself: with just one of them, nothing
    // could lower the count while it sleeps here.
    void stop()
    {
        asio::post(ioc_, [this] {
            boost::system::error_code ignored;
            acceptor_.close(ignored);
            acceptPause_.cancel();
        });
        const auto deadline = Clock::now() + std::chrono::seconds(2);
        while (busy_ > 0 && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ioc_.stop();
    }

    // To be called before run(): the I/O threads and workers read the handler without a lock.
    void setStaticHandler(StaticHandler handler) { staticHandler_ = std::move(handler); }

    template <class Stream> class Session;

private:
    void accept();

    Service& service_;
    Options options_;
    std::string credential_;
    StaticHandler staticHandler_;
    // Session destructors touch the address counts and `connections_`, and sessions still held by
    // pending handlers are destroyed together with `ioc_`. Both members therefore have to be
    // declared before it, so that they are destroyed after it.
    AddressCounts addresses_;
    std::atomic<int> connections_{0};
    std::atomic<int> busy_{0}; // requests being answered by a worker
    int maxConnections_ = 1024;
    // Workers outlive the I/O: a worker's last post lands in a stopped
    // context and is dropped with it.
    asio::thread_pool workers_;
    int ioThreads_;
    asio::io_context ioc_;
    tcp::acceptor acceptor_;
    asio::steady_timer acceptPause_;
    std::unique_ptr<asio::ssl::context> tls_;
};

template <class Stream>
class HttpFront::Impl::Session : public std::enable_shared_from_this<Session<Stream>> {
public:
    template <class... Args>
    Session(Impl& front, std::string peer, Args&&... args)
        : front_(front), peer_(std::move(peer)), stream_(std::forward<Args>(args)...)
    {
    }

    ~Session()
    {
        // Undoes exactly what accept() counted: the address is taken only when there is no proxy
        // in front, the connection in every case.
        if (!front_.options_.behindProxy) front_.addresses_.give(peer_);
        --front_.connections_;
    }

    // Separate from the constructor because shared_from_this() works only once a shared pointer
    // owns the session.
    void start()
    {
        if constexpr (std::is_same_v<Stream, beast::tcp_stream>) {
            readHeader();
        } else {
            // The handshake has a deadline of its own. If it fails, the handler starts nothing
            // more, the last shared pointer goes away and the destructor closes the socket.
            lowest().expires_after(timeout());
            stream_.async_handshake(asio::ssl::stream_base::server,
                                    [self = this->shared_from_this()](beast::error_code ec) {
                                        if (!ec) self->readHeader();
                                    });
        }
    }

private:
    // The TCP stream under the TLS layer, or the stream itself without TLS. The deadlines are set
    // on it, and they cover the TLS reads and writes above it too.
    beast::tcp_stream& lowest() { return beast::get_lowest_layer(stream_); }
    std::chrono::milliseconds timeout() const
    {
        return std::chrono::milliseconds(front_.options_.requestTimeoutMillis);
    }

    // The whole header must arrive within the deadline, counted from when
    // the connection is ready for it; a connection kept open between
    // requests has the same time to start the next one.
    void readHeader()
    {
        // A parser reads a single message, so every request gets a new one. `buffer_` is
        // deliberately kept, as it may already hold the start of the next request.
        parser_.emplace();
        parser_->header_limit(static_cast<std::uint32_t>(kMaxHeaderBytes));
        parser_->body_limit(kMaxBodyBytes);
        lowest().expires_after(timeout());
        http::async_read_header(stream_, buffer_, *parser_,
                                [self = this->shared_from_this()](
                                    beast::error_code ec, std::size_t) { self->onHeader(ec); });
    }

    void onHeader(beast::error_code ec)
    {
        // Timing starts once the header is in, so the logged duration leaves out the time a
        // kept-open connection sat idle.
        started_ = Clock::now();
        if (ec) {
            // Method and path are not known yet. send() takes the empty method as a sign to write
            // no access log line.
            if (ec == http::error::header_limit) return refuse(431, "", "");
            // A Content-Length past the limit is refused before any of the
            // body is read.
            if (ec == http::error::body_limit) return refuse(413, "", "");
            // A closed or timed-out connection gets no reply; a header that
            // cannot be read gets a refusal.
            if (ec == http::error::end_of_stream || ec == beast::error::timeout ||
                ec == asio::error::operation_aborted || !isHttpError(ec))
                return close();
            return refuse(400, "", "");
        }
        const Request& req = parser_->get();
        const std::string method(req.method_string());
        const std::string_view target(req.target().data(), req.target().size());
        // The path as sent: nothing in it is decoded, so no escaped slash
        // can turn into a path of the server.
        const std::string path(target.substr(0, target.find('?')));
        if (static_cast<std::size_t>(std::distance(req.begin(), req.end())) > kMaxHeaderFields)
            return refuse(431, method, path);
        const auto transfer = req.find(http::field::transfer_encoding);
        // Only a plain "chunked", in any case and with blanks around it, is accepted. A list such
        // as "gzip, chunked" is refused, because the body would still be compressed after the
        // chunks are joined.
        if (transfer != req.end() &&
            !sameWord(trimmed({transfer->value().data(), transfer->value().size()}), "chunked"))
            return refuse(400, method, path);
        const bool hasBody = parser_->chunked() || parser_->content_length().value_or(0) > 0;

        // Static requests are answered without a credential, so this branch has to come before
        // that check. With no static handler set, GET and HEAD fall through to the 405 below.
        if ((req.method() == http::verb::get || req.method() == http::verb::head) &&
            front_.staticHandler_) {
            // The static path never reads a body. On a connection kept open, its bytes would be
            // taken for the header of the next request.
            if (hasBody) return refuse(400, method, path);
            const auto accept = req.find(http::field::accept_encoding);
            const std::string acceptEncoding =
                accept == req.end() ? "" : std::string(accept->value());
            return answerStatic(method, path, acceptEncoding, req.keep_alive(),
                                req.method() == http::verb::head);
        }
        if (req.method() != http::verb::post) return refuse(405, method, path);
        // Nothing is read or done for a request without the credential.
        if (!sameCredential(front_.credential_, presentedCredential(req)))
            return refuse(401, method, path);
        if (path.size() > 256) return refuse(414, method, path);
        if (!front_.service_.knowsPath(path)) return refuse(404, method, path);
        const auto encoding = req.find(http::field::content_encoding);
        const std::string contentEncoding =
            encoding == req.end() ? "" : std::string(encoding->value());
        std::string probe;
        // An empty body and a bound of 0 test just the encoding's name: "gzip" yields Malformed
        // and "identity" yields Done, both of which pass here. Only an unknown name yields
        // Unsupported, so the 415 goes out before any body is read.
        if (decodeBody(contentEncoding, "", 0, probe) == BodyDecoding::Unsupported)
            return refuse(415, method, path);

        CallInfo info;
        info.clientAddress = clientAddress(req, peer_, front_.options_.behindProxy);
        const auto id = req.find("X-Request-Id");
        if (id != req.end()) info.requestId = std::string(id->value()).substr(0, 64);
        const auto expect = req.find(http::field::expect);
        if (expect != req.end() &&
            sameWord(trimmed({expect->value().data(), expect->value().size()}), "100-continue")) {
            // A client that sent this Expect waits for the line before sending its body, so it
            // goes out only after all header checks have passed. It is static because
            // asio::buffer() keeps just a pointer, which must stay valid until the write is done.
            static const std::string continueLine = "HTTP/1.1 100 Continue\r\n\r\n";
            lowest().expires_after(timeout());
            asio::async_write(stream_, asio::buffer(continueLine),
                              [self = this->shared_from_this(), method, path, contentEncoding,
                               info](beast::error_code ec, std::size_t) mutable {
                                  if (ec) return self->close();
                                  self->readBody(std::move(method), std::move(path),
                                                 std::move(contentEncoding), std::move(info));
                              });
            return;
        }
        readBody(method, path, contentEncoding, std::move(info));
    }

    // Goes on with the parser and buffer that read the header, since the first part of the body
    // may have arrived with it. The remaining arguments travel through the handler, so each
    // request carries its own values.
    void readBody(std::string method, std::string path, std::string contentEncoding, CallInfo info)
    {
        lowest().expires_after(timeout());
        http::async_read(stream_, buffer_, *parser_,
                         [self = this->shared_from_this(), method = std::move(method),
                          path = std::move(path), contentEncoding = std::move(contentEncoding),
                          info = std::move(info)](beast::error_code ec, std::size_t) mutable {
                             self->onBody(ec, std::move(method), std::move(path),
                                          std::move(contentEncoding), std::move(info));
                         });
    }

    void onBody(beast::error_code ec, std::string method, std::string path,
                std::string contentEncoding, CallInfo info)
    {
        if (ec == http::error::body_limit) return refuse(413, method, path);
        if (ec) {
            // A body cut short or late ends the connection; one that
            // cannot be read (a broken chunk) gets a refusal.
            const bool unreadable = isHttpError(ec) && ec != http::error::end_of_stream &&
                                    ec != http::error::partial_message;
            return unreadable ? refuse(400, method, path) : close();
        }
        Request req = parser_->release();
        const bool keepAlive = req.keep_alive();
        std::string body;
        // The same limit applies twice: the parser holds the bytes as sent to it, and this call
        // the inflated ones. A small gzip body that grows past the limit is thus a 413 as well.
        switch (decodeBody(contentEncoding, req.body(), kMaxBodyBytes, body)) {
        case BodyDecoding::Done:
            break;
        case BodyDecoding::TooLarge:
            return refuse(413, method, path);
        case BodyDecoding::Unsupported:
            return refuse(415, method, path);
        case BodyDecoding::Malformed:
            return refuse(400, method, path);
        }
        req.body().clear();
        req.body().shrink_to_fit();
        // Raised before the post, so that stop() does not see zero while the request is still
        // waiting for a free worker.
        ++front_.busy_;
        asio::post(front_.workers_, [self = this->shared_from_this(), method = std::move(method),
                                     path = std::move(path), body = std::move(body),
                                     info = std::move(info), keepAlive]() mutable {
            // Set up as the failure first: if handle() throws, the catch has nothing to do and
            // this 500 is what gets sent.
            Reply reply = Reply::failure(refusalText(500), 500);
            try {
                reply = self->front_.service_.handle(path, body, info);
            } catch (const std::exception&) {
            }
            const int status = reply.httpStatus();
            std::string text = reply.body();
            // Back to the connection's strand, because the stream, the response and the other
            // session members are used there without a lock. The worker itself touches none of
            // them beyond asking for the executor.
            asio::post(self->stream_.get_executor(),
                       [self, method = std::move(method), path = std::move(path),
                        text = std::move(text), status, keepAlive]() mutable {
                           --self->front_.busy_;
                           self->send(status, "application/json", std::move(text), "", keepAlive,
                                      false, std::move(method), std::move(path));
                       });
        });
    }

    void answerStatic(const std::string& method, const std::string& path,
                      const std::string& acceptEncoding, bool keepAlive, bool headOnly)
    {
        ++front_.busy_;
        asio::post(front_.workers_, [self = this->shared_from_this(), method, path, acceptEncoding,
                                     keepAlive, headOnly] {
            // Still empty after the call means that the handler does not answer this path, which
            // becomes a 405. An exception is turned into a 500 reply instead.
            std::optional<StaticReply> reply;
            try {
                reply = self->front_.staticHandler_(path, acceptEncoding);
            } catch (const std::exception&) {
                reply = StaticReply{500, "application/json",
                                    Reply::failure(refusalText(500), 500).body(), ""};
            }
            asio::post(self->stream_.get_executor(), [self, method, path, keepAlive, headOnly,
                                                      reply = std::move(reply)]() mutable {
                --self->front_.busy_;
                if (!reply) return self->refuse(405, method, path);
                // A static reply of 400 or above closes the connection, whatever the client asked
                // for.
                const bool fine = reply->status < 400;
                self->send(reply->status, reply->contentType, std::move(reply->body),
                           reply->contentEncoding, keepAlive && fine, headOnly, method, path);
            });
        });
    }

    // A refusal closes the connection after its reply: whatever the client
    // sent after the header is never read as a request.
    void refuse(int status, const std::string& method, const std::string& path)
    {
        send(status, "application/json", Reply::failure(refusalText(status), status).body(), "",
             false, false, method, path);
    }

    void send(int status, const std::string& contentType, std::string body,
              const std::string& contentEncoding, bool keepAlive, bool headOnly, std::string method,
              std::string path)
    {
        // The response and its serializer are members because the write goes on after this
        // function returns, and the serializer only refers to the response. A session therefore
        // has one reply under way at a time.
        response_ = {};
        response_.version(11);
        response_.result(static_cast<unsigned>(status));
        response_.set(http::field::content_type, contentType);
        if (!contentEncoding.empty()) response_.set(http::field::content_encoding, contentEncoding);
        // Needs the version set above: for HTTP/1.1 staying open is the default, so only false
        // adds a "Connection: close" field.
        response_.keep_alive(keepAlive);
        response_.body() = std::move(body);
        // Sets Content-Length from the body, so the body of a HEAD reply may be cleared only
        // afterwards. The client then sees the length that the matching GET would have.
        response_.prepare_payload();
        if (headOnly) response_.body().clear();
        serializer_.emplace(response_);
        if (headOnly) serializer_->split(true);
        lowest().expires_after(timeout());
        const auto done = [self = this->shared_from_this(), status, keepAlive,
                           method = std::move(method),
                           path = std::move(path)](beast::error_code ec, std::size_t) {
            // Logged once the write has ended, so the duration includes the sending, and a reply
            // whose write failed is logged too.
            if (!method.empty())
                logAccess(method, path, status,
                          std::chrono::duration<double, std::milli>(Clock::now() - self->started_)
                              .count());
            if (ec || !keepAlive) return self->finish();
            self->readHeader();
        };
        if (headOnly)
            http::async_write_header(stream_, *serializer_, done);
        else
            http::async_write(stream_, *serializer_, done);
    }

    // Ends the sending side, then reads and drops what the client still
    // sends for a moment, so that the reply is not lost to a reset when
    // unread bytes are waiting.
    void finish()
    {
        beast::error_code ignored;
        lowest().socket().shutdown(tcp::socket::shutdown_send, ignored);
        // One second for the whole drain: drain() does not renew the deadline, so a client that
        // trickles bytes cannot hold the connection longer.
        lowest().expires_after(std::chrono::seconds(1));
        drain();
    }

    void drain()
    {
        // Reads beneath any TLS layer, as the bytes are thrown away and need no decrypting. A fast
        // sender is cut off after four times the body limit.
        lowest().async_read_some(asio::buffer(discard_), [self = this->shared_from_this()](
                                                             beast::error_code ec, std::size_t n) {
            self->drained_ += n;
            if (ec || self->drained_ > 4 * kMaxBodyBytes) return self->close();
            self->drain();
        });
    }

    // Starts no further operation, so the session is destroyed when the handler that called this
    // lets go of its pointer.
    void close()
    {
        beast::error_code ignored;
        lowest().socket().close(ignored);
    }

    Impl& front_;
    std::string peer_;
    Stream stream_;
    // The argument is a ceiling, not a size allocated up front: one header and one body, both at
    // their limits, fit in it.
    beast::flat_buffer buffer_{kMaxHeaderBytes + kMaxBodyBytes};
    std::optional<http::request_parser<http::string_body>> parser_;
    http::response<http::string_body> response_;
    std::optional<http::response_serializer<http::string_body>> serializer_;
    Clock::time_point started_ = Clock::now();
    std::array<char, 4096> discard_{};
    // Not reset between requests, since draining happens once, at the end of the connection.
    std::size_t drained_ = 0;
};

void HttpFront::Impl::accept()
{
    // Every connection gets its own strand, so its handlers do not overlap although several
    // threads run the context. Sessions need no mutex because of that.
    acceptor_.async_accept(
        asio::make_strand(ioc_), [this](beast::error_code ec, tcp::socket socket) {
            // stop() has closed the listener; returning without another accept() ends the chain.
            if (!acceptor_.is_open()) return;
            if (ec) {
                // Out of descriptors or a similar passing trouble: try again
                // in a moment rather than spin.
                acceptPause_.expires_after(std::chrono::milliseconds(20));
                acceptPause_.async_wait([this](beast::error_code waited) {
                    // The wait ends with an error when stop() cancels the timer, and no new accept
                    // is started then.
                    if (!waited) accept();
                });
                return;
            }
            beast::error_code ignored;
            socket.set_option(tcp::no_delay(true), ignored);
            const auto remote = socket.remote_endpoint(ignored);
            // The client may be gone already, in which case its address cannot be read. Such
            // connections share the name "?" and one count.
            std::string peer = ignored ? std::string("?") : remote.address().to_string();
            // Behind a proxy the peer is the proxy itself, and a cap per address would limit all
            // clients together.
            const bool countAddress = !options_.behindProxy;
            // The total is tested first, so take() does not run when the server is full. A socket
            // turned away here gets no Session, and neither count has been raised for it.
            if (connections_ >= maxConnections_ ||
                (countAddress && !addresses_.take(peer, options_.maxConnectionsPerAddress))) {
                socket.close(ignored);
            } else {
                // Raised before the Session exists, as its destructor lowers it. Only one accept
                // is pending at a time, so no other accept can slip in between the test and this
                // step.
                ++connections_;
                if (tls_) {
                    std::make_shared<Session<beast::ssl_stream<beast::tcp_stream>>>(
                        *this, std::move(peer), std::move(socket), *tls_)
                        ->start();
                } else {
                    std::make_shared<Session<beast::tcp_stream>>(*this, std::move(peer),
                                                                 std::move(socket))
                        ->start();
                }
            }
            accept();
        });
}

// Without a setting, eight workers per hardware thread but at least 32: 2 threads give 32, 8 give
// 64. An unknown thread count, reported as 0, also gives 32.
int requestWorkers(const Options& options)
{
    return options.threads > 0
               ? options.threads
               : std::max(32, 8 * static_cast<int>(std::thread::hardware_concurrency()));
}

HttpFront::HttpFront(Service& service, const Options& options, std::string credential)
    : impl_(std::make_unique<Impl>(service, options, std::move(credential)))
{
}

// Defined here, where Impl is a complete type, because the owning pointer has to be able to delete
// it.
HttpFront::~HttpFront() = default;

void HttpFront::setStaticHandler(StaticHandler handler)
{
    impl_->setStaticHandler(std::move(handler));
}

int HttpFront::bind(std::string& error)
{
    return impl_->bind(error);
}

bool HttpFront::run()
{
    return impl_->run();
}

void HttpFront::stop()
{
    impl_->stop();
}

} // namespace server
