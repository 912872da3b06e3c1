// GET and HEAD requests handed to a handler of files, in the server's own
// HTTP front run in this process: the handler gets the path as sent and the
// client's Accept-Encoding, HEAD gets the header alone, and paths the
// handler does not know are refused as before.
#include "server/HttpFront.h"
#include "server/Service.h"
#include "server/Sql.h"
#include "tests/support/ServerProcess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <thread>

namespace {

TEST(StaticRouteTest, GetAndHeadReachTheHandlerOfFiles)
{
    namespace fs = std::filesystem;
    const fs::path folder =
        fs::temp_directory_path() / ("orblix-static-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    server::Service service(server::openDatabase("sqlite:" + (folder / "s.sqlite").string()), {});
    server::Options options;
    options.port = 0;
    options.threads = 2;
    server::HttpFront front(service, options, "QmVuY2hDcmVkMTIz");
    std::mutex mutex;
    std::vector<std::string> asked;
    front.setStaticHandler(
        [&](const std::string& path,
            const std::string& acceptEncoding) -> std::optional<server::StaticReply> {
            std::lock_guard lock(mutex);
            asked.push_back(path + " " + acceptEncoding);
            if (path != "/index.html") return std::nullopt;
            return server::StaticReply{200, "text/html", "<p>hello</p>", ""};
        });
    std::string error;
    const int port = front.bind(error);
    ASSERT_GT(port, 0) << error;
    std::thread serving([&] { front.run(); });

    const auto get =
        testsupport::httpRequest(port, "GET", "/index.html", "", {"Accept-Encoding: gzip"});
    EXPECT_EQ(get.status, 200);
    EXPECT_EQ(get.body, "<p>hello</p>");
    const auto head = testsupport::httpRequest(port, "HEAD", "/index.html", "", {});
    EXPECT_EQ(head.status, 200);
    EXPECT_EQ(head.body, "");
    EXPECT_EQ(testsupport::httpRequest(port, "GET", "/missing%2findex.html", "", {}).status, 405);
    // POST requests still need the credential.
    EXPECT_EQ(testsupport::httpPost(port, "/Score.svc/Rest/devid", "{}", {}).status, 401);

    front.stop();
    serving.join();
    EXPECT_EQ(asked, (std::vector<std::string>{"/index.html gzip", "/index.html ",
                                               "/missing%2findex.html "}));
    fs::remove_all(folder);
}

} // namespace
