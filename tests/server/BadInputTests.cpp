// Bad input from outside: malformed JSON (the JSON test suite's every
// file), naughty strings in the text members, wrong types, huge bodies
// and wrong credentials. Each gets a readable failure and changes nothing.
#include "host/Endpoints.h"
#include "tests/server/ServerFixture.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// Opens in binary mode so the corpus bytes arrive unchanged, line ends included. A file that
// cannot be opened gives an empty string rather than an error, so callers have to notice missing
// input themselves.
std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Parses the corpus file as one JSON array of strings and copies each out, so the result outlives
// the document. The entries are not checked: GetArray and GetString rely on the file having that
// shape.
std::vector<std::string> naughtyStrings()
{
    rapidjson::Document doc;
    const std::string text = readFile(fs::path(ORBLIX_CORPORA_DIR) / "blns" / "blns.json");
    doc.Parse(text.c_str());
    std::vector<std::string> out;
    // The length is passed along because a string may contain a NUL character, at which a copy
    // from the bare pointer would stop.
    for (const auto& v : doc.GetArray())
        out.emplace_back(v.GetString(), v.GetStringLength());
    return out;
}

// A failure the game can read: a JSON object whose "status" is not
// "success" and whose "error" says something.
::testing::AssertionResult readableFailure(const Answer& answer)
{
    // A failed parse leaves a new document null, so the IsObject check below catches malformed
    // text as well as valid JSON of another kind, such as an array. It has to come first, because
    // the later checks look for members in the body.
    rapidjson::Document doc;
    doc.Parse(answer.body.c_str());
    if (!doc.IsObject()) return ::testing::AssertionFailure() << "not JSON: " << answer.body;
    if (answer.ok()) return ::testing::AssertionFailure() << "succeeded: " << answer.body;
    if (answer.text("error").empty())
        return ::testing::AssertionFailure() << "no error text: " << answer.body;
    return ::testing::AssertionSuccess();
}

// Well-formed bodies of every command, as the game writes them (the ids in
// them need not exist: members are checked before anything is looked up).
const std::vector<std::pair<std::string, std::string>>& validBodies()
{
    // Built once on the first call and returned by reference, so callers may keep references into
    // it. The kind of each value matters: EveryMemberOfTheWrongTypeIsNamedInTheError reads from it
    // which replacements are wrong. A new command needs a body here to be covered by that test.
    static const std::vector<std::pair<std::string, std::string>> bodies{
        {"login", R"({"uid":"YW5u","pass":"c2VjcmV0"})"},
        {"pwdreset", R"({"email":"YUBiLm9yZw=="})"},
        {"account", R"({"name":"A","email":"","uid":"YW5u","pass":"c2VjcmV0","type":1})"},
        {"profile", R"({"pid":"p1"})"},
        {"updateprofile", R"({"name":"A","email":"","pid":"p1","pass":"","city":"","cont":""})"},
        {"messages", R"({"game":"123456","type":1,"thid":0,"pid":0,"index":0,"count":10})"},
        {"messagepost", R"({"game":"123456","type":1,"thid":0,"pid":"p1","message":"hi"})"},
        {"devkey", R"({"game":"qorlix"})"},
        {"topscores", R"({"game":"qorlix","report":"all","did":"d1","count":10,"asc":0,"cat":1})"},
        {"richest", R"({"pid":"p1"})"},
        {"myrank", R"({"game":"qorlix","devID":"d1","asc":0,"ahead":2,"report":"all"})"},
        {"postscore", R"({"game":"qorlix","did":"d1","scr":10.5,"ahead":2})"},
        {"backup",
         R"({"game":"qorlix","did":"d1","name":"A","city":"","cont":"","data":"","scr":10.5})"},
        {"restore", R"({"game":"qorlix","pid":"p1"})"},
        {"activate", R"({"game":"qorlix","did":"d1","pid":"p1"})"},
        {"coins", R"({"pid":"p1"})"},
        {"coinsupdate", R"({"pid":"p1","crd":"1000","op":3})"},
        {"referralKey", R"({"game":"orblix"})"},
        {"referralbonus", R"({"game":"orblix","key":"k1"})"},
    };
    return bodies;
}

// Returns the body with one existing member's value replaced by the given JSON text: {"pid":"p1"}
// with "pid" and 7 becomes {"pid":7}. The member must already be there, since RapidJSON's
// operator[] does not add one, and valueJson must itself be valid JSON.
std::string withMember(const std::string& body, const std::string& name, const char* valueJson)
{
    rapidjson::Document doc, value;
    doc.Parse(body.c_str());
    value.Parse(valueJson);
    // The value belongs to another document with its own allocator, so it is deep-copied into
    // doc's allocator instead of being moved across.
    doc[name.c_str()].CopyFrom(value, doc.GetAllocator());
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    doc.Accept(writer);
    return buffer.GetString();
}

// Each test starts with one account and one device already stored. Fingerprints are therefore
// taken inside the tests, after this set-up, and show only what the bad requests changed.
class BadInputTest : public ServerTest {
protected:
    // A player and a device to aim naughty strings at.
    void SetUp() override
    {
        ServerTest::SetUp();
        // A skip or a fatal failure in the base set-up only returns from that function, so it has
        // to be looked for here before requests are sent.
        if (IsSkipped() || HasFatalFailure()) return;
        game().createAccount("Ann", "ann", "ann@example.org", "secret");
        pid_ = game().login("ann", "secret").text("pid");
        did_ = game().getDevKey().text("devid");
        // Checks the sign-up and the login together: if either failed there is no player id, and
        // tests that aim at pid_ would be refused for the wrong reason.
        ASSERT_FALSE(pid_.empty());
    }
    std::string pid_, did_;
};
ORBLIX_ON_BOTH_DATABASES(BadInputTest);

// Sends every file to every endpoint and compares the stored data once at the end. Well-formed
// files must be refused too, so parsing alone is not enough for a request to succeed.
TEST_P(BadInputTest, EveryFileOfTheJsonSuiteOnEveryPathIsRefused)
{
    const std::string before = fingerprint();
    const fs::path suite = fs::path(ORBLIX_CORPORA_DIR) / "JSONTestSuite" / "test_parsing";
    int files = 0;
    for (const auto& entry : fs::directory_iterator(suite)) {
        const std::string body = readFile(entry.path());
        ++files;
        for (const ServerEndpoint& endpoint : serverEndpoints()) {
            const Answer answer = game().send(endpoint.command, body);
            // An ASSERT, so the first unreadable answer ends the test instead of repeating the
            // failure for each remaining file and endpoint.
            ASSERT_TRUE(readableFailure(answer))
                << entry.path().filename() << " to " << endpoint.path;
            // The suite's largest files are past the body limit.
            EXPECT_TRUE(answer.http == 400 || (answer.http == 413 && body.size() > 65536))
                << entry.path().filename() << " to " << endpoint.path << ": " << answer.http;
        }
    }
    // An empty suite folder would run no iterations and let the test pass without having checked
    // anything.
    EXPECT_GT(files, 0);
    EXPECT_EQ(fingerprint(), before);
}

TEST_P(BadInputTest, MalformedAndHugeBodiesAreRefused)
{
    const std::string before = fingerprint();
    // 60000 brackets stay under the limit of 65536 bytes, so the body is refused for its nesting
    // with 400 and not for its size with 413. The long name below keeps under the limit for the
    // same reason.
    const std::string deep(60000, '[');
    std::string longName = R"({"name":")" + std::string(60000, 'a') +
                           R"(","email":"","pid":"p","pass":"","city":"","cont":""})";
    struct Case {
        const char* what;
        std::string command, body;
        int http;
        const char* error;
    };
    // The status and error text together pin down which check refused the body. For instance,
    // 1e400 does not fit a double and fails as invalid JSON, while 1e300 does fit, parses, and is
    // refused by the range check on "scr". In the UTF-8 case, C3 announces a two-byte character
    // but 28 cannot be its second byte.
    const std::vector<Case> cases{
        {"empty body", "devkey", "", 400, "not valid JSON"},
        {"null", "devkey", "null", 400, "not a JSON object"},
        {"array", "devkey", R"(["qorlix"])", 400, "not a JSON object"},
        {"cut short", "devkey", R"({"game":"qor)", 400, "not valid JSON"},
        {"invalid UTF-8", "devkey", "{\"game\":\"\xC3\x28\"}", 400, "not valid JSON"},
        {"nested 60000 deep", "devkey", deep, 400, "not valid JSON"},
        {"a text past its length", "updateprofile", longName, 400, "longer than 32"},
        {"over 64 KiB", "devkey", R"({"game":"qorlix","x":")" + std::string(65536, 'x') + "\"}",
         413, "64 KiB"},
        {"Base64 with a bad character", "login", R"({"uid":"YW5u*","pass":"c2VjcmV0"})", 400,
         "not Base64"},
        {"Base64 of bytes that are not UTF-8", "login", R"({"uid":"/w==","pass":"c2VjcmV0"})", 400,
         "not UTF-8"},
        {"a game name with a slash", "devkey", R"({"game":"../etc"})", 400, "only letters"},
        {"a report that does not exist", "myrank",
         R"({"game":"qorlix","devID":"d1","asc":0,"ahead":2,"report":"yearly"})", 400,
         "daily, weekly or all"},
        {"a number past the range of doubles", "postscore",
         R"({"game":"qorlix","did":"d1","scr":1e400,"ahead":2})", 400, "not valid JSON"},
        {"a score past the largest kept", "postscore",
         R"({"game":"qorlix","did":"d1","scr":1e300,"ahead":2})", 400, "\"scr\" is out of range"},
        {"a negative score", "postscore", R"({"game":"qorlix","did":"d1","scr":-5,"ahead":2})", 400,
         "out of range"},
        {"an unknown exchange", "coinsupdate", R"({"pid":"p1","crd":"1000","op":1})", 400,
         "\"op\" must be from 2 to 3"},
        {"bytes after a NUL", "devkey", std::string(R"({"game":"qorlix"})") + '\0' + "{\"x\":1}",
         400, "not valid JSON"},
        {"a member given twice", "coinsupdate", R"({"pid":"p1","crd":"1000","op":3,"crd":"9000"})",
         400, "\"crd\" twice"},
    };
    for (const Case& c : cases) {
        const Answer answer = game().send(c.command, c.body);
        EXPECT_TRUE(readableFailure(answer)) << c.what;
        EXPECT_EQ(answer.http, c.http) << c.what << ": " << answer.body;
        EXPECT_NE(answer.text("error").find(c.error), std::string::npos)
            << c.what << ": " << answer.body;
    }
    EXPECT_EQ(fingerprint(), before);
}

// Starts from a valid body and spoils one member at a time, so the error can only be about that
// member.
TEST_P(BadInputTest, EveryMemberOfTheWrongTypeIsNamedInTheError)
{
    const std::string before = fingerprint();
    for (const auto& [command, body] : validBodies()) {
        rapidjson::Document doc;
        doc.Parse(body.c_str());
        for (const auto& member : doc.GetObject()) {
            const std::string name = member.name.GetString();
            // Swaps the kind: a string such as "pid":"p1" becomes the number 7, and a number such
            // as "count":10 becomes the string "7". The other four replacements are wrong for both
            // kinds.
            const char* sameKindWrong = member.value.IsString() ? "7" : "\"7\"";
            for (const char* wrong : {sameKindWrong, "null", "[]", "{}", "true"}) {
                const Answer answer = game().send(command, withMember(body, name, wrong));
                EXPECT_EQ(answer.http, 400) << command << "." << name << " = " << wrong;
                // The name is searched for with its quotes, so a longer name or a word that merely
                // contains it does not count.
                EXPECT_NE(answer.text("error").find("\"" + name + "\""), std::string::npos)
                    << command << "." << name << " = " << wrong << ": " << answer.body;
            }
            // Only whole-number members get these two: "count":10 does, while "scr":10.5 is
            // skipped because 1.5 would be a proper score. The twenty nines exceed 64 bits, so
            // RapidJSON reads them as a double and withMember sends them on in that form.
            if (member.value.IsInt()) {
                for (const char* wrong : {"1.5", "99999999999999999999"})
                    EXPECT_EQ(game().send(command, withMember(body, name, wrong)).http, 400)
                        << command << "." << name << " = " << wrong;
            }
        }
    }
    EXPECT_EQ(fingerprint(), before);
}

TEST_P(BadInputTest, NaughtyStringsAreStoredExactlyOrRefusedWithNothingChanged)
{
    int stored = 0, refused = 0;
    for (const std::string& s : naughtyStrings()) {
        // Taken anew for each string, because an accepted update or post changes the data for the
        // rounds that follow.
        const std::string before = fingerprint();
        // The same string goes into name, city and cont in one request. If any of them is refused,
        // the unchanged fingerprint shows that the others were not stored either.
        const Answer update = game().updateProfile(pid_, s, "", "", s, s);
        if (update.ok()) {
            const Answer profile = game().getProfile(pid_);
            EXPECT_EQ(profile.text("name"), s);
            EXPECT_EQ(profile.text("city"), s);
            EXPECT_EQ(profile.text("cont"), s);
            ++stored;
        } else {
            EXPECT_TRUE(readableFailure(update)) << s;
            EXPECT_EQ(fingerprint(), before) << s;
            ++refused;
        }
        // The profile update above may have been stored, so the post needs its own starting point.
        const std::string beforePost = fingerprint();
        const Answer post = game().createMessage(kSupportGame, pid_, 1, s);
        if (post.ok()) {
            // Asks for a single message and expects the one just posted, so this relies on the
            // newest message coming first.
            const auto top = game().getMessages(kSupportGame, 1, 0, 1).items("itemlist");
            ASSERT_EQ(top.size(), 1u);
            EXPECT_EQ(itemText(top[0], "msg"), s);
        } else {
            EXPECT_TRUE(readableFailure(post)) << s;
            EXPECT_EQ(fingerprint(), beforePost) << s;
        }
        const std::string beforeIds = fingerprint();
        // As an id, a user name or an e-mail address: never found, never stored.
        EXPECT_TRUE(readableFailure(game().getProfile(s))) << s;
        EXPECT_TRUE(readableFailure(game().getCoins(s))) << s;
        EXPECT_TRUE(readableFailure(game().activateBackup(did_, s))) << s;
        EXPECT_EQ(fingerprint(), beforeIds) << s;
        // A recovery is answered alike whether or not an account has the
        // address (only its throttle counts it).
        const Answer recovery = game().recoverPwd(s);
        // Stays last in the round: a counted recovery alters the fingerprint, and the next round
        // takes a fresh one before it compares anything.
        EXPECT_TRUE(recovery.ok() || readableFailure(recovery)) << s;
    }
    // The corpus has both kinds: text to keep as it is, and text to refuse.
    EXPECT_GT(stored, 0);
    // Both counters follow the profile update only, not the posts. Without them a server that
    // refused everything, or accepted everything, would leave one branch untested.
    EXPECT_GT(refused, 0);
    // The only account is the one from SetUp, so no naughty string created another. Query results
    // come back as text, hence "1".
    EXPECT_EQ(rows("SELECT COUNT(*) FROM accounts"), std::vector<std::string>{"1"});
}

TEST_P(BadInputTest, AWrongCredentialIsRefusedBeforeAnythingIsDone)
{
    const std::string before = fingerprint();
    // A complete sign-up for a new user, so a server that acted before checking the credential
    // would leave an account behind and change the fingerprint.
    const std::string body = R"({"name":"Eve","email":"","uid":"ZXZl","pass":"ZXZl","type":1})";
    // The real credential is used to build near misses: with one character added, without its
    // scheme, and under another scheme. A check that compared only a prefix, or ignored the
    // scheme, would let one of them through.
    const std::string right = server().credential();
    struct Case {
        const char* what;
        std::vector<std::string> headers;
        int http;
    };
    const std::vector<Case> cases{
        {"no header", {}, 401},
        {"empty", {"VeldoAuth: Basic "}, 401},
        {"wrong", {"VeldoAuth: Basic AAAAAAAAAAAAAAAA"}, 401},
        {"one character more", {"VeldoAuth: Basic " + right + "A"}, 401},
        {"without Basic", {"VeldoAuth: " + right}, 401},
        {"another scheme", {"Authorization: Bearer " + right}, 401},
    };
    const std::string path = endpointPath("account");
    for (const Case& c : cases) {
        const auto reply = testsupport::httpPost(server().port(), path, body, c.headers);
        EXPECT_EQ(reply.status, c.http) << c.what;
        EXPECT_TRUE(readableFailure({reply.status, reply.body})) << c.what;
    }
    EXPECT_EQ(fingerprint(), before);
    // The header name is matched without regard to case, and Authorization
    // carries the credential as well.
    for (const std::string& header : {"veldoauth: Basic " + right, "Authorization: Basic " + right})
        EXPECT_EQ(testsupport::httpPost(server().port(), endpointPath("devkey"),
                                        R"({"game":"qorlix"})", {header})
                      .status,
                  200)
            << header;
}

TEST_P(BadInputTest, OtherMethodsUnknownPathsAndMissingMembersGetReadableRefusals)
{
    // The credential is right here, so the 405 answers come from the method and not from a failed
    // login.
    const std::vector<std::string> auth{"VeldoAuth: Basic " + server().credential()};
    for (const char* method : {"GET", "PUT", "DELETE"}) {
        const auto reply =
            testsupport::httpRequest(server().port(), method, endpointPath("devkey"), "", auth);
        EXPECT_EQ(reply.status, 405) << method;
        EXPECT_TRUE(readableFailure({reply.status, reply.body})) << method;
    }
    // An empty object is valid JSON of the right kind, so only the missing member is left to
    // refuse.
    EXPECT_EQ(game().send("devkey", "{}").http, 400);
    const auto unknown = server().post("/users.svc/Rest/nothing", R"({"game":"qorlix"})");
    EXPECT_EQ(unknown.status, 404);
    EXPECT_TRUE(readableFailure({unknown.status, unknown.body}));
}

// Sends requests that carry passwords, a user name, an e-mail address and a player id, both
// accepted and refused, then searches the whole log for them. Each password contains SECRET, so
// one search covers all three.
TEST_P(BadInputTest, TheLogHasOneLinePerRequestAndNoSecret)
{
    game().createAccount("Mallory", "mallory", "m@example.org", "Pa55-SECRET");
    game().login("mallory", "Pa55-SECRET");
    game().login("mallory", "Wrong-SECRET");
    game().updateProfile(pid_, "Ann", "ann@example.org", "N3w-SECRET", "", "");
    game().recoverPwd("m@example.org");
    const std::string log = server().log();
    for (const std::string& secret :
         {std::string("SECRET"), std::string("UGE1NS1TRUNSRVQ="), server().credential(),
          std::string("mallory"), std::string("m@example.org"), pid_})
        EXPECT_EQ(log.find(secret), std::string::npos) << secret << " in\n" << log;
    // time, method, path, status, milliseconds
    const std::regex line(
        R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z POST /users\.svc/Rest/valid 200 \d+\.\d ms)");
    // Searches for the pattern anywhere in the log, because other requests have written lines of
    // their own. The wrong password does not disturb the 200 in it, as that check still succeeds
    // and merely answers "no".
    EXPECT_TRUE(std::regex_search(log, line)) << log;
}

} // namespace
