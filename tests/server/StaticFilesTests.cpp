// The web page's files as orblix-server --web serves them: paths confined
// to the folder, types, compression.
#include "server/StaticFiles.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

std::string gunzip(const std::string& data)
{
    // 15 is the largest window and 16 makes zlib accept only the gzip format, so plain zlib data
    // fails too.
    z_stream z{};
    inflateInit2(&z, 15 + 16);
    // The single inflate() call needs room for everything: more than 1 MiB of output would not
    // reach Z_STREAM_END and would be reported as not gzip.
    std::string out(1 << 20, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int result = inflate(&z, Z_FINISH);
    out.resize(z.total_out);
    inflateEnd(&z);
    return result == Z_STREAM_END ? out : "(not gzip)";
}

class StaticFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and test name keep tests that run at the same time apart; a folder left
        // by an earlier process with the same id is removed first.
        root_ = fs::temp_directory_path() /
                ("orblix-static-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_ / "page" / "sub");
        fs::create_directories(root_ / "page" / ".build");
        write("page/index.html", "<!doctype html><title>page</title>");
        // One repeated letter packs very well, which the size limit of 200 bytes in the
        // compression test relies on.
        write("page/orblix.wasm", std::string(4096, 'w'));
        write("page/sub/a.js", "console.log(1);");
        write("page/.build/CMakeCache.txt", "private");
        // The words "outside" here and "private" above are what the refusal test looks for in the
        // replies.
        write("secret.txt", "outside the folder");
        // The link's own path has nothing unusual in it; only its target lies outside the page
        // folder.
        fs::create_symlink(root_ / "secret.txt", root_ / "page" / "link.txt");
    }
    void TearDown() override { fs::remove_all(root_); }
    void write(const std::string& name, const std::string& text)
    {
        // The temporary stream closes at the end of the statement, so the file is complete when
        // write() returns.
        std::ofstream(root_ / name, std::ios::binary) << text;
    }
    std::string page() const { return (root_ / "page").string(); }
    fs::path root_;
};

TEST_F(StaticFilesTest, ServesTheFolderAndNothingOutsideIt)
{
    server::StaticFiles files(page());
    EXPECT_EQ(files.get("/", "").body, "<!doctype html><title>page</title>");
    EXPECT_EQ(files.get("/%69ndex.html", "").status, 200); // an escaped letter is the letter
    EXPECT_EQ(files.get("/sub/a.js", "").status, 200);
    // Some of these would end at a file that may be served, such as /sub/../index.html: dot
    // segments are refused, not resolved.
    const char* refused[] = {
        "/../secret.txt",
        "/sub/../../secret.txt",
        "/sub/../index.html",
        "/./index.html",
        "/.build/CMakeCache.txt",
        "//index.html",
        "/sub/",
        "/sub",
        "/link.txt",
        "/sub\\a.js",
        "index.html",
        "",
        "/missing.html",
        // Escapes are decoded, but never into a slash, a backslash or a NUL.
        "/%2e%2e/secret.txt",
        "/sub/%2E%2E/%2E%2E/secret.txt",
        "/sub%2fa.js",
        "/sub%5ca.js",
        "/index.html%00.png",
        "/index.html%",
        "/index.html%zz",
        "/%2ebuild/CMakeCache.txt",
    };
    for (const char* path : refused) {
        const server::StaticReply reply = files.get(path, "gzip");
        EXPECT_EQ(reply.status, 404) << path;
        EXPECT_EQ(reply.body.find("outside"), std::string::npos) << path;
        EXPECT_EQ(reply.body.find("private"), std::string::npos) << path;
    }
    // The length of 16 keeps the NUL and what follows it; without it the string would end at
    // /index.html, which is served.
    EXPECT_EQ(files.get(std::string("/index.html\0.png", 16), "").status, 404);
}

TEST_F(StaticFilesTest, TypesAndCompressionFollowTheFileAndTheBrowser)
{
    server::StaticFiles files(page());
    EXPECT_EQ(files.get("/orblix.wasm", "").contentType, "application/wasm");
    EXPECT_EQ(files.get("/index.html", "").contentType, "text/html; charset=utf-8");
    EXPECT_EQ(files.get("/sub/a.js", "").contentType, "text/javascript; charset=utf-8");

    const server::StaticReply plain = files.get("/orblix.wasm", "br");
    EXPECT_EQ(plain.contentEncoding, "");
    EXPECT_EQ(plain.body, std::string(4096, 'w'));
    // gzip counts wherever it stands in the list and with any weight above zero; q=0 further down
    // means the browser refuses it.
    const server::StaticReply packed = files.get("/orblix.wasm", "deflate, gzip;q=0.8");
    EXPECT_EQ(packed.contentEncoding, "gzip");
    EXPECT_LT(packed.body.size(), 200u);
    EXPECT_EQ(gunzip(packed.body), std::string(4096, 'w'));
    EXPECT_EQ(files.get("/orblix.wasm", "gzip;q=0").contentEncoding, "");
    // A file too small to gain is sent as it is.
    EXPECT_EQ(files.get("/sub/a.js", "gzip").contentEncoding, "");

    // A rewritten file is compressed again, not served from the old copy.
    write("page/orblix.wasm", std::string(5000, 'v'));
    // The new content differs in length as well as in its bytes.
    EXPECT_EQ(gunzip(files.get("/orblix.wasm", "gzip").body), std::string(5000, 'v'));
}

TEST_F(StaticFilesTest, GeneratedFilesComeFromMemory)
{
    // SetUp() writes no host-settings.json, so the reply can only come from addGenerated().
    server::StaticFiles files(page());
    files.addGenerated("/host-settings.json", "application/json",
                       server::pageHostSettings("abcdEFGH1234+/=="));
    const server::StaticReply reply = files.get("/host-settings.json", "gzip");
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.contentType, "application/json");
    // The body is plain although gzip was accepted, and the +, / and = of the credential appear in
    // the JSON without escapes.
    EXPECT_EQ(reply.body, R"({"credential":"abcdEFGH1234+/=="})");
}

} // namespace
