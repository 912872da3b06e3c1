// The raw request text, the reply-body extractor, replaceAll, the endpoint
// table and the server settings behind the raw request.
#include "HostTestSupport.h"

#include "host/Endpoints.h"
#include "host/HostVM.h"
#include "host/ServerSettings.h"
#include "host/javaInvoke.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

namespace {

namespace fs = std::filesystem;

// Points the data folder and both setting variables at a scratch state.
class ServerSettingsTest : public hosttest::HostFixture {
protected:
    // The old values are saved before any variable is changed; otherwise TearDown would put back
    // the test's own values. Clearing the host and credential keeps settings from the developer's
    // shell from overriding the ones a test writes.
    void SetUp() override
    {
        HostFixture::SetUp();
        dir_ = tempDir();
        remember("ORBLIX_DATA_DIR");
        remember("ORBLIX_SERVER_HOST");
        remember("ORBLIX_SERVER_CREDENTIAL");
        ::setenv("ORBLIX_DATA_DIR", dir_.c_str(), 1);
        ::unsetenv("ORBLIX_SERVER_HOST");
        ::unsetenv("ORBLIX_SERVER_CREDENTIAL");
    }
    // The environment belongs to the whole process, so changes left behind would reach later
    // tests. A variable that was unset is removed again rather than set to an empty text.
    void TearDown() override
    {
        for (const auto& [name, value] : saved_) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
        HostFixture::TearDown();
    }
    // The temporary stream closes at the end of the statement, so the text is on disk before a
    // test reads it. A second call replaces the file.
    void writeConfig(const std::string& text) { std::ofstream(dir_ / "server.conf") << text; }

    fs::path dir_;

private:
    // Copies the value at once, because the pointer from getenv may no longer hold the old text
    // after a later setenv.
    void remember(const std::string& name)
    {
        const char* value = std::getenv(name.c_str());
        saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
    // Each variable's name with its former value; nullopt means that it was unset.
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(ServerSettingsTest, RawRequestCarriesTheSettingsAndTheBody)
{
    ::setenv("ORBLIX_SERVER_HOST", "game.example.test", 1);
    ::setenv("ORBLIX_SERVER_CREDENTIAL", "QWxhZGRpbjpvcGVu", 1);
    const std::string body = R"({"uid":"a\u00e9","pwd":"c2VjcmV0"})";
    EXPECT_EQ(javaInvoke::getHTTPRequestData("/users.svc/Rest/valid", body),
              "POST /users.svc/Rest/valid HTTP/1.1\r\n"
              "VeldoAuth: Basic QWxhZGRpbjpvcGVu\r\n"
              "Content-Type: application/json\r\n"
              "Host: game.example.test\r\n"
              "Content-Length: " +
                  std::to_string(body.size()) + "\r\n\r\n" + body);
}

TEST_F(ServerSettingsTest, ContentLengthCountsBytes)
{
    const std::string body = "\xc3\xa9\xf0\x9f\x98\x80"; // 2 + 4 bytes, 2 characters
    const std::string request = javaInvoke::getHTTPRequestData("/p", body);
    // The searched text runs from the length through the blank line into the body, so it also
    // requires Content-Length to be the last header.
    EXPECT_NE(request.find("Content-Length: 6\r\n\r\n" + body), std::string::npos);
    EXPECT_EQ(request.substr(request.size() - body.size()), body); // no line end after it
}

TEST_F(ServerSettingsTest, SettingsFileIsReadWhenTheEnvironmentSaysNothing)
{
    // Covers a comment, a blank line and spaces around the equals sign. The credential ends in an
    // equals sign of its own, so only the first one on a line may separate name from value.
    writeConfig("# server\nhost = files.example.test\n\ncredential=ZmlsZWNyZWRlbnQ=\n");
    EXPECT_EQ(ServerSettings::hostName(), "files.example.test");
    EXPECT_EQ(ServerSettings::credential(), "ZmlsZWNyZWRlbnQ=");
    ::setenv("ORBLIX_SERVER_HOST", "env.example.test", 1);
    // The variable wins over the file, and it takes effect although the host was already read once
    // from the file.
    EXPECT_EQ(ServerSettings::hostName(), "env.example.test");
}

TEST_F(ServerSettingsTest, TheSettingsFileOfTheProgramsOwnDataFolderIsRead)
{
    // Both folders get a file with a different host, so the name read back tells which one was
    // used: the data folder in the options wins over ORBLIX_DATA_DIR.
    writeConfig("host=default.example.test\n");
    const fs::path given = dir_ / "given";
    fs::create_directories(given);
    std::ofstream(given / "server.conf") << "host=given.example.test\n";
    eng::WorldOptions options = defaultOptions();
    options.dataDir = given.string();
    reopen(options);
    EXPECT_EQ(ServerSettings::configPath(), (given / "server.conf").string());
    EXPECT_EQ(ServerSettings::hostName(), "given.example.test");
}

// Only a host (name or address, optional port) and a 16-character Base64
// credential are taken; anything else reads as unset.
TEST_F(ServerSettingsTest, OnlyAHostAndACredentialOfTheRightShapeAreTaken)
{
    // Three labels of 63, one of 61 and three dots make 253. One more letter gives 254 with each
    // label still within 63, so that row is refused for its total length; the row with 64 letters
    // fails on its label alone.
    const std::string longName = std::string(63, 'a') + "." + std::string(63, 'b') + "." +
                                 std::string(63, 'c') + "." + std::string(61, 'd'); // 253
    // Ports run from 1 to 65535, and an IPv6 address needs its brackets, since its colons would
    // otherwise be confused with the one before a port. A credential may end in at most two equals
    // signs and uses the standard Base64 alphabet, so the URL variant with - and _ is refused.
    const struct {
        const char* variable;
        std::string value;
        bool taken;
    } cases[] = {
        {"ORBLIX_SERVER_HOST", "game.example.test", true},
        {"ORBLIX_SERVER_HOST", "game-1.example.test:8080", true},
        {"ORBLIX_SERVER_HOST", "localhost", true},
        {"ORBLIX_SERVER_HOST", "192.0.2.7:443", true},
        {"ORBLIX_SERVER_HOST", "[2001:db8::1]", true},
        {"ORBLIX_SERVER_HOST", "[2001:db8::1]:65535", true},
        {"ORBLIX_SERVER_HOST", longName, true},
        {"ORBLIX_SERVER_HOST", longName + "e", false},
        {"ORBLIX_SERVER_HOST", std::string(64, 'a') + ".test", false},
        {"ORBLIX_SERVER_HOST", "game.example.test:0", false},
        {"ORBLIX_SERVER_HOST", "game.example.test:65536", false},
        {"ORBLIX_SERVER_HOST", "game.example.test:", false},
        {"ORBLIX_SERVER_HOST", "game.example.test:80:80", false},
        {"ORBLIX_SERVER_HOST", "game.example.test/path", false},
        {"ORBLIX_SERVER_HOST", "user@game.example.test", false},
        {"ORBLIX_SERVER_HOST", "-game.example.test", false},
        {"ORBLIX_SERVER_HOST", "game..test", false},
        {"ORBLIX_SERVER_HOST", "game_1.test", false},
        {"ORBLIX_SERVER_HOST", "[not:an:address]", false},
        {"ORBLIX_SERVER_HOST", "2001:db8::1", false},
        {"ORBLIX_SERVER_CREDENTIAL", "QWxhZGRpbjpvcGVu", true},
        {"ORBLIX_SERVER_CREDENTIAL", "QWxhZGRpbjpvcA==", true},
        {"ORBLIX_SERVER_CREDENTIAL", "QWxhZGRpbjpvcGE=", true},
        {"ORBLIX_SERVER_CREDENTIAL", "QWxhZGRpbjpvcGVuIQ==", false}, // 20
        {"ORBLIX_SERVER_CREDENTIAL", "QWxhZGRpbjpvcGV", false},      // 15
        {"ORBLIX_SERVER_CREDENTIAL", "QWxh=GRpbjpvcGVu", false},
        {"ORBLIX_SERVER_CREDENTIAL", "QWxhZGRpbjpvc===", false},
        {"ORBLIX_SERVER_CREDENTIAL", "QWxhZGRpbjpvcG-_", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        ::setenv(c.variable, c.value.c_str(), 1);
        const std::string read = std::string(c.variable) == "ORBLIX_SERVER_HOST"
                                     ? ServerSettings::hostName()
                                     : ServerSettings::credential();
        // A refused value reads as empty; it is neither shortened nor repaired.
        EXPECT_EQ(read, c.taken ? c.value : "");
        ::unsetenv(c.variable);
    }
}

TEST_F(ServerSettingsTest, UnsetSettingsAreEmptyNotBuiltIn)
{
    EXPECT_EQ(ServerSettings::hostName(), "");
    EXPECT_EQ(ServerSettings::credential(), "");
    // The header line is still written when no credential is set. The search runs on into the next
    // header to show that nothing follows "Basic ".
    EXPECT_NE(javaInvoke::getHTTPRequestData("/p", "{}").find("VeldoAuth: Basic \r\nContent-Type"),
              std::string::npos);
}

TEST_F(ServerSettingsTest, ValuesThatWouldBreakTheHeaderAreRefusedWithoutBeingLogged)
{
    // A line break inside a value would end its header early and turn the rest into a header of
    // its own; a space would break the value in two.
    const struct {
        const char* variable;
        const char* value;
    } cases[] = {
        {"ORBLIX_SERVER_CREDENTIAL", "QWxh\r\nX-Evil: 1"},
        {"ORBLIX_SERVER_CREDENTIAL", "QWxh ZGRp"},
        {"ORBLIX_SERVER_HOST", "host.test\r\nX-Evil: 1"},
        {"ORBLIX_SERVER_HOST", "two words"},
    };
    for (const auto& c : cases) {
        ::setenv(c.variable, c.value, 1);
        const std::string request = javaInvoke::getHTTPRequestData("/p", "{}");
        EXPECT_EQ(request.find("X-Evil"), std::string::npos) << c.value;
        EXPECT_EQ(request.find(c.value), std::string::npos) << c.value;
        EXPECT_FALSE(anyLogContains(c.value));
        ::unsetenv(c.variable);
    }
    // The refusal is still reported, so a wrong setting can be noticed from the log even though
    // its value isn't shown.
    EXPECT_TRUE(anyLogContains("malformed"));
}

TEST_F(ServerSettingsTest, NeitherCredentialNorBodyIsEverLogged)
{
    // Sixteen Base64 characters, so the value passes the shape check and really takes part in the
    // request; a refused one would make the search below meaningless.
    const std::string secret = "U2VjcmV0U2VjcmV0";
    const std::string body = R"({"pwd":"cGFzc3dvcmQ=","email":"me@example.org"})";
    ::setenv("ORBLIX_SERVER_CREDENTIAL", secret.c_str(), 1);
    javaInvoke::getHTTPRequestData("/users.svc/Rest/valid", body);
    javaInvoke::executeHTTPRequest("login", "/users.svc/Rest/valid", body);
    // Kept so that it can be put back before the checks run; the rest of the process needs the
    // same machine.
    JavaVM* vm = eng::HostVM::javaVM();
    eng::HostVM::setJavaVM(nullptr); // the failing path logs
    javaInvoke::executeHTTPRequest("login", "/users.svc/Rest/valid", body);
    eng::HostVM::setJavaVM(vm);
    // Without this the loop below would also pass on an empty log.
    EXPECT_FALSE(bridgeLog().empty()); // the failed calls did log
    for (const auto& line : logLines()) {
        EXPECT_EQ(line.message.find(secret), std::string::npos) << line.message;
        EXPECT_EQ(line.message.find("cGFzc3dvcmQ="), std::string::npos) << line.message;
        EXPECT_EQ(line.message.find("me@example.org"), std::string::npos) << line.message;
    }
}

TEST(ParseHTTPData, BodyThroughContentLength)
{
    // Ends with a line break, so each row can append its own length header or go straight to the
    // blank line.
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n";
    // The body is counted back from the end of the reply: with 3 announced, "hello" gives "llo". A
    // length beyond what was received gives all that follows the blank line, and digits too large
    // for an integer behave the same way. When no line end follows the length header, what stands
    // after it is returned instead, and a header at position 0 counts as absent.
    const struct {
        std::string reply;
        std::string body;
        const char* why;
    } cases[] = {
        {head + "Content-Length: 5\r\n\r\nhello", "hello", "the announced length"},
        {head + "Content-Length: 3\r\n\r\nhello", "llo", "the last n bytes"},
        {head + "Content-Length: 0\r\n\r\nhello", "", "zero"},
        {head + "Content-Length: 99\r\n\r\nhello", "hello", "more announced than received"},
        {head + "Content-Length: 4000000000\r\n\r\nhi", "hi", "huge announced length"},
        {head + "Content-Length: 99999999999999999999999\r\n\r\nhi", "hi", "overflowing digits"},
        {head + "Content-Length: -5\r\n\r\nhello", "", "a negative length reads as 0"},
        {head + "Content-Length: x\r\n\r\nhello", "", "no digits read as 0"},
        {head + "Content-Length: 9\r\nX-A: b\r\n\r\n{\"a\":1}\n", "{\"a\":1}\n",
         "headers after the length"},
        {head + "Content-Length: 50\r\nX-A: b", "", "no blank line, no body"},
        {"HTTP/1.1 200 OK\r\nContent-Length: 5", "5", "no line end: the rest itself"},
        {"HTTP/1.1 200 OK\r\nContent-Length: \r\nabc", "\r\nabc", "line end at once: the rest"},
        {"HTTP/1.1 200 OK\r\nContent-Length:", "", "header at the very end"},
        {"HTTP/1.1 200 OK\r\nContent-Length:x", "", "fewer than 16 bytes left"},
        {"Content-Length: 5\r\n\r\nhello", "", "header at the first position"},
        {head + "\r\nhello", "", "no Content-Length"},
        {"", "", "empty reply"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(javaInvoke::parseHTTPData(c.reply), c.body) << c.why;
}

TEST(ReplaceAll, ReplacesEveryMatchAndNeverSearchesInsertedText)
{
    const struct {
        std::string text, from, to, result;
    } cases[] = {
        {"a+b+c", "+", "%2B", "a%2Bb%2Bc"},
        {"aaa", "a", "aa", "aaaaaa"}, // inserted text is not searched again
        {"abab", "ab", "", ""},
        {"xyz", "", "q", "xyz"}, // an empty pattern changes nothing
        {"hello", "hello world", "x", "hello"},
        {"", "a", "b", ""},
        {"a\nb\n", "\n", "\\n", "a\\nb\\n"},
    };
    // Each row is copied because replaceAll changes its first argument in place and the table is
    // const.
    for (auto c : cases) {
        // The search must resume behind the inserted text: "aaa" with a turned into aa ends at six
        // letters, whereas searching the insertion again would never finish.
        javaInvoke::replaceAll(c.text, c.from, c.to);
        EXPECT_EQ(c.text, c.result);
    }
}

TEST(Endpoints, EveryCommandHasItsPath)
{
    const auto table = serverEndpoints();
    // Adding or removing an endpoint means changing this count too.
    EXPECT_EQ(table.size(), 19u);
    std::set<std::string> commands;
    for (const auto& e : table) {
        // insert reports false for a name already seen; a repeated command would leave the lookup
        // with two candidate paths.
        EXPECT_TRUE(commands.insert(e.command).second) << "duplicate " << e.command;
        // The path goes straight into the request line after "POST ", so it has to bring its own
        // leading slash.
        EXPECT_EQ(e.path[0], '/');
        EXPECT_EQ(endpointPath(e.command), e.path);
    }
    // These paths are spelled out because they can't be derived from the command: coinsupdate, for
    // example, goes to credits.
    EXPECT_EQ(endpointPath("login"), "/users.svc/Rest/valid");
    EXPECT_EQ(endpointPath("devkey"), "/Score.svc/Rest/devid");
    EXPECT_EQ(endpointPath("coinsupdate"), "/users.svc/Rest/credits");
    EXPECT_EQ(endpointPath("referralbonus"), "/users.svc/Rest/bonus");
    // An unknown command gives an empty path, not an error, so callers can test for it.
    EXPECT_EQ(endpointPath("appsettings"), ""); // only ever sent by the host itself
}

} // namespace
