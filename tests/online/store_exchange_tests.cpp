// The coin store: balances, the limits of Cash Out and Cash In, exchanges
// and their replies, and the login it asks for.
#include "online/LeaderboardScene.h"
#include "tests/online/SupportStoreFixture.h"

namespace {

// The hint text doubles as the name by which box() and type() find the amount field.
constexpr const char* kAmountBox = "Tap to enter amount";

// Each test puts a balance and an account in place, opens the store, then taps and delivers
// replies. Labels show what the player sees, while storedTotal() shows what was saved.
class StoreTest : public OnlineScreenTest {
protected:
    // An empty pid opens the store logged out. Total, pid and UIType are set before create(), so
    // that the scene is built from them. Saving first also gives storedTotal() a known start
    // value.
    void openStore(double total, const std::string& pid = "")
    {
        gameData* data = gameData::getData();
        data->totalScore = total;
        data->pid = pid;
        data->save();
        LeaderboardScene::UIType = 1;
        auto scene = eng::Scene::create();
        scene->addChild(LeaderboardScene::create());
        push(scene);
    }
    // Opens the store for `pid` with `coins` on the server.
    void openStoreWithCoins(double total, int coins, const std::string& pid = "P-1")
    {
        // The pid must not be empty: the reply below answers the coins request that the store
        // sends on opening, and logged out it sends none.
        openStore(total, pid);
        reply("coins", R"({"status":"success","crd":")" + std::to_string(coins) + "\"}");
    }
    void exchange(const std::string& button, const std::string& amount)
    {
        // Typing adds to what the box holds. Without clearing, "3000" after "1000" would become
        // "10003000", cut by the box's limit of five characters.
        if (eng::EditBox* b = box(kAmountBox)) b->setText("");
        type(kAmountBox, amount);
        tapButton(button);
    }
    // The default -1 tells a total that was never saved from a saved 0.
    double storedTotal() { return store().getDoubleForKey("totalscore", -1); }
    eng::Color3B colourOf(const std::string& text)
    {
        eng::Label* l = label(text);
        // A missing label gives a colour that is neither red nor green, so the comparison fails
        // cleanly instead of reading through null.
        return l ? l->getColor() : eng::Color3B{1, 2, 3};
    }
};

TEST_F(StoreTest, LoggedOutItShowsTheCreditsAndAsksForNothing)
{
    openStore(2500);
    EXPECT_TRUE(shows("Veldo Coin Store"));
    EXPECT_TRUE(shows("Total Coins: 0"));
    EXPECT_TRUE(shows("Game Credits: 2500"));
    EXPECT_TRUE(shows("Login"));
    bool rules = false;
    // The three fragments have to appear in one and the same text, so finding them spread over
    // several labels does not count.
    for (const std::string& t : runner().visibleTexts())
        rules = rules || (t.find("threshould (1000)") != std::string::npos &&
                          t.find("cashin upto 3000  credits") != std::string::npos &&
                          t.find("1 Coin = 1000 credits") != std::string::npos);
    EXPECT_TRUE(rules);
    ASSERT_NE(box(kAmountBox), nullptr);
    EXPECT_EQ(box(kAmountBox)->getMaxLength(), 5);
    EXPECT_TRUE(host->requests().empty());
}

TEST_F(StoreTest, LoggedInItFetchesTheCoins)
{
    openStore(0, "P-1");
    EXPECT_TRUE(shows("Logout"));
    ASSERT_EQ(sentCount("coins"), 1u);
    EXPECT_EQ(last("coins").path, "/users.svc/Rest/coins");
    // The whole body is compared, so an added field or a changed order would fail here.
    EXPECT_EQ(last("coins").body, R"({"pid":"P-1"})");
    reply("coins", R"({"status":"success","crd":"12"})");
    EXPECT_TRUE(shows("Total Coins: 12"));
    EXPECT_TRUE(shows("Successfully fetched coins!"));
    EXPECT_EQ(colourOf("Successfully fetched coins!"), eng::Color3B::green());
}

TEST_F(StoreTest, ABalanceThatIsNotAWholeNumberIsRefused)
{
    // Each body fails for one reason: a failed status despite a good number, an empty or missing
    // balance, a negative one, trailing letters, a number too big for a 32-bit int, a fraction, an
    // array, or no JSON. The balance must stay 0 in each case.
    for (const char* body :
         {R"({"status":"failed","crd":"5"})", R"({"status":"success","crd":""})",
          R"({"status":"success"})", R"({"status":"success","crd":"-3"})",
          R"({"status":"success","crd":"12abc"})", R"({"status":"success","crd":"99999999999"})",
          R"({"status":"success","crd":1.5})", R"({"status":"success","crd":[1]})", "not json"}) {
        SCOPED_TRACE(body);
        freshRun();
        openStore(0, "P-1");
        reply("coins", body);
        EXPECT_TRUE(shows("Total Coins: 0"));
        EXPECT_TRUE(shows("Error! while retrieving coins"));
        EXPECT_EQ(colourOf("Error! while retrieving coins"), eng::Color3B::red());
        tapButton("Close");
    }
    openStore(0, "P-1");
    reply("coins", R"({"status":"success","crd":7})");
    EXPECT_TRUE(shows("Total Coins: 7")) << "a plain number is a balance too";
}

// Every refused amount shows its reason in red and sends nothing.
TEST_F(StoreTest, TheLimitsOfBothExchanges)
{
    struct Case {
        double total;
        int coins;
        const char* button;
        const char* typed;
        const char* message;
    } cases[] = {
        {1000, 0, "Cash Out", "0", "Enter a valid amount to cashout"},
        {1000, 0, "Cash Out", "abc", "Enter a valid amount to cashout"},
        {5000, 0, "Cash Out", "1000x", "Enter a valid amount to cashout"},
        {5000, 0, "Cash Out", "-1000", "Enter a valid amount to cashout"},
        {5000, 0, "Cash Out", " 1000", "Enter a valid amount to cashout"},
        {1000, 0, "Cash Out", "2000", "Insufficient credits to cashout!"},
        {5000, 0, "Cash Out", "1500", "Enter multiple of 1000"},
        {3000, 9, "Cash In", "1", "You have sufficient credits, no need to cashin"},
        {9000, 9, "Cash In", "x", "You have sufficient credits, no need to cashin"},
        {0, 9, "Cash In", "", "Enter a valid amount to cashin"},
        {0, 9, "Cash In", "2x", "Enter a valid amount to cashin"},
        {0, 1, "Cash In", "2", "Insufficient coins in store! re-enter the amount"},
        {0, 10, "Cash In", "4", "you can not cashin more than threshould limit 3000"},
        {0, 99999, "Cash In", "99999", "you can not cashin more than threshould limit 3000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.button) + " \"" + c.typed + "\"");
        // Each row starts from a fresh run, so a message or request from an earlier row cannot
        // satisfy or spoil its checks.
        freshRun();
        openStoreWithCoins(c.total, c.coins);
        if (*c.typed) type(kAmountBox, c.typed);
        tapButton(c.button);
        EXPECT_TRUE(shows(c.message));
        EXPECT_EQ(colourOf(c.message), eng::Color3B::red());
        EXPECT_TRUE((sentCount("coinsupdate") == 0));
        tapButton("Close");
    }
}

TEST_F(StoreTest, CashOutMovesCreditsToCoinsAndSavesAtOnce)
{
    openStoreWithCoins(1000, 4);
    PostRecorder inventory(notifications(), "updateinventory");
    // The leading zero shows that the text is parsed and the number written anew: "01000" is sent
    // as "1000".
    exchange("Cash Out", "01000");
    ASSERT_EQ(sentCount("coinsupdate"), 1u);
    const testsupport::HostRequest r = last("coinsupdate");
    EXPECT_EQ(r.path, "/users.svc/Rest/credits");
    EXPECT_EQ(r.body, R"({"pid":"P-1","crd":"1000","op":3})") << "the checked number is sent";

    reply("coinsupdate", R"({"status":"success"})");
    EXPECT_TRUE(shows("Game Credits: 0"));
    // 1000 credits make 1 coin, so 4 coins become 5 and the credits drop from 1000 to 0. Cashing
    // out the entire balance is allowed.
    EXPECT_TRUE(shows("Total Coins: 5"));
    EXPECT_TRUE(shows("Coins chashedout successfully!"));
    EXPECT_EQ(colourOf("Coins chashedout successfully!"), eng::Color3B::green());
    EXPECT_EQ(storedTotal(), 0) << "saved before anything else can happen";
    ASSERT_EQ(inventory.posts.size(), 1u);
    // The notification carries the new total as text, not the amount exchanged.
    EXPECT_EQ(inventory.posts[0], std::optional<std::string>("0"));
}

TEST_F(StoreTest, CashInMovesCoinsToCredits)
{
    openStoreWithCoins(0, 5);
    exchange("Cash In", "2");
    // Cash In sends the number of coins, with op 2; Cash Out sends credits, with op 3. Two coins
    // add 2000 credits and leave 3 of 5.
    EXPECT_EQ(last("coinsupdate").body, R"({"pid":"P-1","crd":"2","op":2})");
    reply("coinsupdate", R"({"status":"success"})");
    EXPECT_TRUE(shows("Game Credits: 2000"));
    EXPECT_TRUE(shows("Total Coins: 3"));
    EXPECT_TRUE(shows("Coins cashedin successfully!"));
    EXPECT_EQ(storedTotal(), 2000);
}

TEST_F(StoreTest, OneExchangeAtATime)
{
    openStoreWithCoins(5000, 0);
    exchange("Cash Out", "1000");
    // The first request is still unanswered, so this one is refused although 3000 is within the
    // balance.
    exchange("Cash Out", "3000");
    EXPECT_EQ(sentCount("coinsupdate"), 1u);
    EXPECT_EQ(colourOf("Please wait for the last exchange to finish"), eng::Color3B::red());

    reply("coinsupdate", R"({"status":"success"})");
    // The box now holds 3000, but the reply belongs to the exchange of 1000: 5000 - 1000 = 4000.
    // Reading the box again here would give 2000.
    EXPECT_TRUE(shows("Game Credits: 4000")) << "applied with the amounts it was sent with";
    EXPECT_TRUE(shows("Total Coins: 1"));
    // A reply that answers nothing in flight changes nothing.
    unsolicited("coinsupdate", R"({"status":"success"})");
    EXPECT_TRUE(shows("Game Credits: 4000"));

    // The same amount that was refused before goes out now, because the reply ended the first
    // exchange.
    exchange("Cash Out", "3000");
    EXPECT_EQ(sentCount("coinsupdate"), 2u);
}

TEST_F(StoreTest, AFailedExchangeChangesNeitherBalance)
{
    openStoreWithCoins(2000, 1);
    exchange("Cash Out", "2000");
    reply("coinsupdate", R"({"status":"failed","error":"limit"})");
    EXPECT_TRUE(shows("Error! while updating coins"));
    EXPECT_EQ(colourOf("Error! while updating coins"), eng::Color3B::red());
    EXPECT_TRUE(shows("Game Credits: 2000"));
    EXPECT_TRUE(shows("Total Coins: 1"));
    EXPECT_EQ(storedTotal(), 2000);
    // A failure must also end the exchange in progress, or the store would ask the player to wait
    // forever.
    exchange("Cash Out", "1000");
    EXPECT_EQ(sentCount("coinsupdate"), 2u) << "the next exchange may go";
}

TEST_F(StoreTest, LoginFetchesTheCoinsAndLogoutForgetsThem)
{
    openStore(0);
    // No amount was entered, yet the login dialog opens instead of an error: the login is checked
    // before the amount.
    tapButton("Cash Out");
    ASSERT_GT(countOf("LoginDialog"), 0u) << "an exchange needs a login";
    tapButton("Close");
    ASSERT_EQ(countOf("LoginDialog"), 0u);

    tapButton("Login");
    type("Enter User Name", "ann");
    type("Enter Password", "secret");
    tapButton("Login");
    reply("login", R"({"status":"success","valid":"yes","pid":"P-8"})");
    EXPECT_EQ(countOf("LoginDialog"), 0u);
    EXPECT_TRUE(shows("Logout"));
    // The store was opened logged out, so this single request comes from the login and carries the
    // new pid.
    ASSERT_EQ(sentCount("coins"), 1u);
    EXPECT_EQ(last("coins").json("pid"), "P-8");
    reply("coins", R"({"status":"success","crd":"6"})");
    EXPECT_TRUE(shows("Total Coins: 6"));

    tapButton("Logout");
    EXPECT_TRUE(shows("Login"));
    EXPECT_TRUE(shows("Total Coins: 0"));
    EXPECT_EQ(store().getStringForKey("pid", "<none>"), "");
    // After logging out, an exchange asks for a login again, as it did at the start.
    tapButton("Cash In");
    EXPECT_GT(countOf("LoginDialog"), 0u);
}

TEST_F(StoreTest, RepliesToOtherScreensRequestsLeaveItAlone)
{
    openStoreWithCoins(0, 2);
    // The background instance uploads the score while the store is open.
    for (const char* command : {"backup", "activate", "myrank", "topscores", "restore"}) {
        SCOPED_TRACE(command);
        // The body reports success and carries fields that several commands use, so the store has
        // to go by the command name. The old status line and the credits must both remain.
        unsolicited(command, R"({"status":"success","backup":"e30=","list":[],"rank":"1"})");
        EXPECT_TRUE(shows("Successfully fetched coins!"));
        EXPECT_TRUE(shows("Game Credits: 0"));
    }
}

TEST_F(StoreTest, CloseAndTheBackKeyLeaveTheStore)
{
    openStore(0);
    tapButton("Close");
    EXPECT_TRUE(backAtBase());
    openStore(0);
    runner().backKey();
    runner().step();
    EXPECT_TRUE(backAtBase());
    // These replies arrive after the store has closed. Nothing is asserted about them; the test
    // passes if delivering them does no harm.
    unsolicited("coinsupdate", R"({"status":"success"})");
    unsolicited("coins", R"({"status":"success","crd":"3"})");
}

} // namespace
