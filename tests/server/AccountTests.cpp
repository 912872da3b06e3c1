// Accounts through the game's own requests: sign-up, login, profile and its
// update, password recovery by mail, and the login throttle.
#include "host/base64.h"
#include "tests/server/ServerFixture.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>

namespace {

class AccountTest : public ServerTest {
protected:
    // The first delay of an account after five failures, and a second.
    static constexpr int kDelay = 31;
    // Failed logins one address may make within 15 minutes.
    static constexpr int kAddressFailures = 50;
    // The fingerprint without the throttles' counts, which every attempt
    // adds to.
    std::string fingerprintOfData()
    {
        static const std::regex kThrottles("login_failures:\n(  [^\n]*\n)*");
        return std::regex_replace(fingerprint(), kThrottles, "");
    }
    std::string signUp(const std::string& user, const std::string& password)
    {
        const Answer made =
            game().createAccount(user + " Name", user, user + "@example.org", password);
        EXPECT_TRUE(made.ok()) << made.body;
        return made.text("pid");
    }

    // The texts come in directory order, which the standard library leaves unspecified, so with
    // two mails the last element need not be the newest.
    std::vector<std::string> mails()
    {
        std::vector<std::string> texts;
        // The directory iterator throws on a missing folder, so a missing outbox is taken to mean
        // that no mail was sent.
        if (!std::filesystem::exists(server().outbox())) return texts;
        for (const auto& entry : std::filesystem::directory_iterator(server().outbox())) {
            if (entry.path().extension() != ".eml") continue;
            std::ifstream in(entry.path());
            std::stringstream text;
            text << in.rdbuf();
            texts.push_back(text.str());
        }
        return texts;
    }

    // Captures the run of non-blank characters after the label. A mail without the label gives an
    // empty string, which callers catch by checking the length or by the login that follows.
    static std::string temporaryPassword(const std::string& mail)
    {
        std::smatch m;
        return std::regex_search(mail, m, std::regex("Temporary password: (\\S+)")) ? m[1].str()
                                                                                    : "";
    }
};
ORBLIX_ON_BOTH_DATABASES(AccountTest);

TEST_P(AccountTest, SignUpLoginAndProfileAsTheGameReadsThem)
{
    const std::string pid = signUp("ann", "secret");
    const Answer login = game().login("ann", "secret");
    EXPECT_TRUE(login.ok());
    EXPECT_EQ(login.text("valid"), "yes");
    EXPECT_EQ(login.text("pid"), pid);
    // regex_match must cover the whole text, so the id has to be exactly 32 lower-case hex digits.
    EXPECT_TRUE(std::regex_match(pid, std::regex("[0-9a-f]{32}"))) << pid;

    const Answer profile = game().getProfile(pid);
    ASSERT_TRUE(profile.ok()) << profile.body;
    EXPECT_EQ(profile.text("name"), "ann Name");
    EXPECT_EQ(profile.text("city"), "");
    EXPECT_EQ(profile.text("cont"), "");
    // The e-mail travels as Base64 in the answer while name, city and country are plain text, so
    // only this member is decoded before comparing.
    EXPECT_EQ(base64::base64_decode(profile.text("email")), "ann@example.org");
    // The password is never sent back.
    EXPECT_EQ(profile.text("pass"), "");

    ASSERT_TRUE(game().updateProfile(pid, "Annie", "annie@example.org", "", "Oslo", "Norway").ok());
    const Answer changed = game().getProfile(pid);
    EXPECT_EQ(changed.text("name"), "Annie");
    EXPECT_EQ(changed.text("city"), "Oslo");
    EXPECT_EQ(changed.text("cont"), "Norway");
    EXPECT_EQ(base64::base64_decode(changed.text("email")), "annie@example.org");
    // An update with an empty password keeps the password.
    EXPECT_EQ(game().login("ann", "secret").text("valid"), "yes");

    // A non-empty password takes effect at once: the next two logins show the old one dead and the
    // new one working.
    ASSERT_TRUE(game().updateProfile(pid, "Annie", "annie@example.org", "fresh", "", "").ok());
    EXPECT_EQ(game().login("ann", "secret").text("valid"), "no");
    EXPECT_EQ(game().login("ann", "fresh").text("valid"), "yes");
}

TEST_P(AccountTest, PasswordsAreStoredOnlyAsArgon2idHashes)
{
    signUp("ann", "secret-one");
    const auto pid = signUp("bob", "secret-one");
    // Changing bob's password means his row holds a hash written by the profile update, while
    // ann's still holds the one written at sign-up. Both ways of storing a password are covered by
    // the loop below.
    game().updateProfile(pid, "Bob", "bob@example.org", "secret-two", "", "");
    const auto hashes = rows("SELECT pass_hash FROM accounts ORDER BY uid");
    ASSERT_EQ(hashes.size(), 2u);
    for (const auto& hash : hashes) {
        EXPECT_TRUE(hash.starts_with("$argon2id$")) << hash;
        EXPECT_EQ(hash.find("secret"), std::string::npos);
    }
    // Salted: the same password gives two different hashes.
    EXPECT_NE(hashes[0], hashes[1]);
    EXPECT_EQ(fingerprint().find("secret"), std::string::npos);
}

TEST_P(AccountTest, RefusalsSayWhyAndChangeNothing)
{
    const std::string ann = signUp("ann", "secret");
    signUp("bob", "secret");
    struct Case {
        const char* what;
        std::function<Answer()> send;
        const char* error; // part of the "error" text
    };
    const std::vector<Case> cases{
        {"user name taken", [&] { return game().createAccount("X", "ann", "x@example.org", "p"); },
         "taken"},
        {"e-mail taken",
         [&] { return game().createAccount("X", "xavier", "ANN@example.org", "p"); },
         "already has an account"},
        {"profile of nobody", [&] { return game().getProfile("0123456789abcdef"); }, "no such"},
        {"update of nobody",
         [&] { return game().updateProfile("0123456789abcdef", "N", "", "", "", ""); }, "no such"},
        {"update to another's e-mail",
         [&] { return game().updateProfile(ann, "N", "bob@example.org", "", "", ""); },
         "another account"},
        {"sign-up without a password", [&] { return game().createAccount("X", "carl", "", ""); },
         "\"pass\" is empty"},
        {"sign-up with a malformed e-mail",
         [&] { return game().createAccount("X", "carl", "not-an-address", "p"); },
         "not an e-mail address"},
    };
    const std::string before = fingerprintOfData();
    for (const Case& c : cases) {
        const Answer answer = c.send();
        EXPECT_FALSE(answer.ok()) << c.what << ": " << answer.body;
        EXPECT_NE(answer.text("error").find(c.error), std::string::npos)
            << c.what << ": " << answer.body;
    }
    EXPECT_EQ(fingerprintOfData(), before);
}

TEST_P(AccountTest, WrongPasswordsAreAnsweredAsTheGameExpects)
{
    signUp("ann", "secret");
    // A wrong password or an unknown user is a successful check that says
    // "no", with no player id.
    for (const auto& [user, password] : std::vector<std::pair<std::string, std::string>>{
             {"ann", "wrong"}, {"ann", "Secret"}, {"nobody", "secret"}}) {
        // The three attempts stay below the five failures that trigger the throttle, so these are
        // plain "no" answers. "Secret" shows that the case of a password matters.
        const Answer answer = game().login(user, password);
        EXPECT_TRUE(answer.ok()) << answer.body;
        EXPECT_EQ(answer.text("valid"), "no");
        EXPECT_EQ(answer.text("pid"), "");
    }
}

TEST_P(AccountTest, AGuesserSlowsAnAccountDownButCannotLockItsOwnerOut)
{
    signUp("ann", "secret");
    signUp("bob", "secret");
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(game().login("ann", "guess" + std::to_string(i)).text("valid"), "no");
    // After five failures the account waits a little, even for the right
    // password, with a clear error.
    const Answer refused = game().login("ann", "secret");
    EXPECT_FALSE(refused.ok());
    EXPECT_EQ(refused.http, 429);
    EXPECT_NE(refused.text("error").find("try again in 1 minute"), std::string::npos)
        << refused.body;
    // Another account behind the same address is not held up.
    EXPECT_EQ(game().login("bob", "secret").text("valid"), "yes");

    // After the delay the right password logs in.
    restartWith({"--time-offset", std::to_string(kDelay)});
    EXPECT_EQ(game().login("ann", "secret").text("valid"), "yes");
    // From an address the owner logged in from, guesses elsewhere or here
    // do not keep the owner out.
    for (int i = 0; i < 10; ++i)
        game().login("ann", "guess" + std::to_string(i));
    EXPECT_EQ(game().login("ann", "secret").text("valid"), "yes");
}

TEST_P(AccountTest, OneAddressFailingOnManyAccountsIsThrottledAtAHigherLimit)
{
    signUp("ann", "secret");
    for (int i = 0; i < kAddressFailures - 1; ++i)
        EXPECT_EQ(game().login("user" + std::to_string(i), "x").text("valid"), "no");
    EXPECT_EQ(game().login("ann", "secret").text("valid"), "yes");
    EXPECT_EQ(game().login("user49", "x").text("valid"), "no");
    EXPECT_EQ(game().login("ann", "secret").http, 429);
}

TEST_P(AccountTest, PasswordsHashedWithOtherArgon2idSettingsStillLogIn)
{
    const std::string pid = signUp("ann", "secret");
    // "legacy-secret" as hashed at 64 MiB by an earlier server.
    rows("UPDATE accounts SET pass_hash = '$argon2id$v=19$m=65536,t=2,p=1$WP///"
         "gvhm3qCZtPMD9XO1w$HllTmBTbA8ZHMkwaB2o82m7Vb88KWrhgQ+JoyrKzAuQ' WHERE pid = '" +
         pid + "'");
    EXPECT_EQ(game().login("ann", "legacy-secret").text("valid"), "yes");
    EXPECT_EQ(game().login("ann", "secret").text("valid"), "no");
}

TEST_P(AccountTest, SignUpsAndRecoveriesAreThrottledAndRecoveriesTellNoAddress)
{
    signUp("ann", "secret");
    // An address no account has gets the same answer, and no mail.
    EXPECT_TRUE(game().recoverPwd("nobody@example.org").ok());
    EXPECT_TRUE(mails().empty());
    // One address gets at most three mails an hour, answered alike.
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(game().recoverPwd("ann@example.org").ok()) << i;
    EXPECT_EQ(mails().size(), 3u);
    // Ten recoveries an hour from one client address.
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(game().recoverPwd("x" + std::to_string(i) + "@example.org").ok()) << i;
    EXPECT_EQ(game().recoverPwd("y@example.org").http, 429);

    // Twenty sign-ups an hour from one client address (ann was the first).
    for (int i = 1; i < 20; ++i)
        EXPECT_TRUE(game().createAccount("N", "u" + std::to_string(i), "", "pw").ok()) << i;
    const Answer refused = game().createAccount("N", "u20", "", "pw");
    EXPECT_EQ(refused.http, 429);
    EXPECT_NE(refused.text("error").find("Too many new accounts"), std::string::npos)
        << refused.body;
    restartWith({"--time-offset", "3601"});
    EXPECT_TRUE(game().createAccount("N", "u20", "", "pw").ok());
}

TEST_P(AccountTest, BehindAProxyTheAddressItForwardsIsCountedAndOtherwiseTheHeaderIsIgnored)
{
    signUp("ann", "secret");
    auto loginFrom = [&](const std::string& user, const std::string& password,
                         const std::string& forwarded) {
        const std::string body = R"({"uid":")" + base64::base64_encode(user) + R"(","pass":")" +
                                 base64::base64_encode(password) + "\"}";
        return game().send("login", body, {"X-Forwarded-For: " + forwarded});
    };
    // Without --behind-proxy a forged header changes nothing: the peer counts.
    for (int i = 0; i < kAddressFailures; ++i)
        loginFrom("user" + std::to_string(i), "x", "192.0.2." + std::to_string(i));
    EXPECT_FALSE(loginFrom("ann", "secret", "198.51.100.7").ok());

    restartWith({"--behind-proxy", "--time-offset", std::to_string(15 * 60 + 1)});
    // The proxy appends the address it saw; what the client wrote before it proves nothing.
    for (int i = 0; i < kAddressFailures; ++i)
        loginFrom("user" + std::to_string(i), "x", "198.51.100.1, 203.0.113.9");
    EXPECT_FALSE(loginFrom("ann", "secret", "203.0.113.9").ok());
    EXPECT_EQ(loginFrom("ann", "secret", "203.0.113.9, 198.51.100.7").text("valid"), "yes");
}

TEST_P(AccountTest, RecoveryMailsAOneTimeTemporaryPasswordNeverTheOldOne)
{
    signUp("ann", "old-secret");
    ASSERT_TRUE(game().recoverPwd("Ann@Example.org").ok());
    auto sent = mails();
    ASSERT_EQ(sent.size(), 1u);
    // Only the server may read the outbox and its mails.
    namespace fs = std::filesystem;
    EXPECT_EQ(fs::status(server().outbox()).permissions() & fs::perms::all, fs::perms::owner_all);
    for (const auto& entry : fs::directory_iterator(server().outbox()))
        EXPECT_EQ(entry.status().permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_NE(sent[0].find("To: ann@example.org"), std::string::npos) << sent[0];
    EXPECT_EQ(sent[0].find("old-secret"), std::string::npos);
    const std::string first = temporaryPassword(sent[0]);
    ASSERT_EQ(first.size(), 10u) << sent[0];
    EXPECT_FALSE(server().log().find(first) != std::string::npos);

    // Until it is used the old password still works; a second recovery
    // replaces the first temporary password.
    EXPECT_EQ(game().login("ann", "old-secret").text("valid"), "yes");
    ASSERT_TRUE(game().recoverPwd("ann@example.org").ok());
    sent = mails();
    ASSERT_EQ(sent.size(), 2u);
    std::string second = temporaryPassword(sent[0]) == first ? temporaryPassword(sent[1])
                                                             : temporaryPassword(sent[0]);
    ASSERT_NE(second, first);
    EXPECT_EQ(game().login("ann", first).text("valid"), "no");

    EXPECT_EQ(game().login("ann", second).text("valid"), "yes");
    EXPECT_EQ(game().login("ann", "old-secret").text("valid"), "no");
}

TEST_P(AccountTest, ATemporaryPasswordExpiresAfterADay)
{
    signUp("ann", "old-secret");
    ASSERT_TRUE(game().recoverPwd("ann@example.org").ok());
    // at() throws when no mail was written, which fails the test instead of reading past the end.
    const std::string temporary = temporaryPassword(mails().at(0));
    // 24 * 3600 + 60 is 86460 seconds, one minute past the day. The old password still works
    // afterwards because the temporary one was never used.
    restartWith({"--time-offset", std::to_string(24 * 3600 + 60)});
    EXPECT_EQ(game().login("ann", temporary).text("valid"), "no");
    EXPECT_EQ(game().login("ann", "old-secret").text("valid"), "yes");
}

} // namespace
