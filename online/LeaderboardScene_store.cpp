// The coin store (UIType 1): the game's credits (the stored total score)
// exchanged for coins kept on the server under the player's id, and back,
// at conversionRate credits a coin.
//
//   getCoinStoreLayer   the screen: balances, rules, the amount box, buttons
//   coinStoreCallback   Login/Logout, Cash Out and Cash In, with their limits
//   getCoins, updateCredits, and the "coins" and "coinsupdate" replies
//
// One exchange at a time: a press while one is in flight is refused, so a
// reply is always applied with the amounts it was sent with. A successful
// exchange is saved at once; otherwise quitting before the next save would
// bring the credits back while the server keeps the coins.
#include "app/Notifications.h"
#include "app/ReplyBody.h"
#include "app/gameData.h"
#include "app/gameSound.h"
#include "engine/World.h"
#include "host/JSONX.h"
#include "host/javaInvoke.h"
#include "online/LeaderboardScene.h"
#include "online/LoginDialog.h"
#include "online/OnlineText.h"
#include "online/OnlineWidgets.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace {

constexpr eng::Color3B kGreen = eng::Color3B::green();
constexpr eng::Color3B kRed = eng::Color3B::red();
// Limits both the edit box and amountInBox, so the largest amount is 99999.
constexpr int kAmountChars = 5;
// Cash In brings back at most this many conversions' worth of credits, and
// only while the total score is below it.
constexpr int kCashInConversions = 3;

using eng::notifications;

std::string picture(const char* name)
{
    return std::string(LeaderboardScene::pref) + name;
}

// The format must hold exactly one %lld, because the value is passed as long long. Text beyond 127
// characters is cut.
std::string formatted(const char* format, long long value)
{
    char text[128];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Prints the double directly instead of casting it to an integer, so a total beyond the int range
// still shows. NaN and infinity show as 0.
std::string wholeScore(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.0f", std::isfinite(value) ? value : 0.0);
    return text;
}

} // namespace

// Returns 0 for anything that is not an amount, including a missing box; the callers refuse
// everything below 1, so 0 needs no error of its own.
int LeaderboardScene::amountInBox() const
{
    if (!nameBox) return 0;
    const std::string& text = nameBox->getText();
    // Five digits at most keep the sum below within an int. "250" builds up as 2, 25, 250, and
    // "0042" reads as 42.
    if (text.empty() || text.size() > static_cast<size_t>(kAmountChars)) return 0;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return 0; // "1000x" is not an amount
        value = value * 10 + (c - '0');
    }
    return value;
}

void LeaderboardScene::getCoinStoreLayer(const std::string& text)
{
    scoreText = text;
    screenItems.clear();
    // The coin balance starts at 0 and shows so until the "coins" reply brings the server's
    // figure.
    storeCoins = coinAmount = creditAmount = 0;
    exchangeInFlight_ = 0;
    fontSize = F * 0.9f;
    const float W = static_cast<float>(screenWidth), H = static_cast<float>(screenHeight);
    const double total = gameData::getData()->totalScore;
    const int R = conversionRate;

    addScaleGraphics(0, 0, W, H, picture("loginbg.png"));
    eng::Label* title = addLabel1(W / 2, 35, "Veldo Coin Store", kTextFont, F);
    totalCoinsLabel = addLabel1(W / 2, 135, formatted("Total Coins: %lld", 0), kTextFont, F);
    gameCreditsLabel = addLabel1(W / 2, 215, "Game Credits: " + wholeScore(total), kTextFont, F);
    for (eng::Label* l : {totalCoinsLabel, gameCreditsLabel})
        if (l) l->setColor(online::kTextColor);
    if (title) title->setColor(online::kHeadingColor);

    // The three numbers in the text are the rate, three times the rate and the rate again; at a
    // rate of 100 they would read 100, 300 and 100.
    char rules[512];
    std::snprintf(rules, sizeof rules,
                  "Enter amount you want to Cashin/ Cashout, please note that you will not be able "
                  "to cashin back to game to post on score leaderboard until total credits are "
                  "below threshould (%d) and you can cashin upto %d  credits ta a time. Them "
                  "conversion rate: 1 Coin = %d credits",
                  R, kCashInConversions * R, R);
    const auto addNote = [&](float y, const std::string& note) {
        eng::RefPtr<eng::Label> label =
            eng::Label::createWithSystemFont(note, kTextFont, F * 0.8f, eng::Size(700, 450), 1, 0);
        if (!label) return;
        label->setColor(online::kTextColor);
        addLabel(W / 2, y, label);
    };
    addNote(500, rules);
    addNote(800, "* Coins are listed on the richest players' leaderboard and can be spent in "
                 "other Veldo games too: Orbit Drop, Gem Lanes and Word Tiles.");

    if (eng::Label* l = addLabel1(150, H - 480, "Enter amount:", kTextFont,
                                  static_cast<float>(static_cast<int>(F * 0.9f))))
        l->setColor(online::kTextColor);
    nameBox = addEditControl(W / 2, 400, "Tap to enter amount", F * 0.8f, kAmountChars);
    // This only chooses the keyboard; amountInBox still checks each character.
    if (nameBox) nameBox->setInputMode(eng::EditBox::InputMode::Numeric);

    const float y = H - 255;
    // Centres a row 700 wide holding four buttons 175 apart. On a screen 1080 wide, x0 is 190 and
    // the buttons stand at 190, 365, 540 and 715.
    const float x0 = static_cast<float>((screenWidth - 700) / 2);
    // Three buttons share this callback, and the tag is what tells them apart there.
    const auto storeButton = [this](eng::Ref* sender) { coinStoreCallback(sender); };
    const std::string& pid = gameData::getData()->pid;
    loginButton = addLabelButton(x0, y, storeButton, pid.empty() ? "Login" : "Logout", 0);
    // The next addLabelButton call overwrites lastButtonLabel, so the login label has to be taken
    // now. It is kept so that login and logout can change its text.
    loginLabel = lastButtonLabel;
    // addLabelButton does not use its tag argument, so the tag is set here; without it the press
    // would not reach the right case in coinStoreCallback.
    if (loginButton) loginButton->setTag(pid.empty() ? kStoreLoginTag : kStoreLogoutTag);
    if (eng::ImageButton* b = addLabelButton(x0 + 175, y, storeButton, "Cash Out", kCashOutTag))
        b->setTag(kCashOutTag);
    online::fitOnOneLine(lastButtonLabel, F * 0.5f);
    if (eng::ImageButton* b = addLabelButton(x0 + 350, y, storeButton, "Cash In", kCashInTag))
        b->setTag(kCashInTag);
    online::fitOnOneLine(lastButtonLabel, F * 0.5f);
    addLabelButton(
        x0 + 525, y, [this](eng::Ref* s) { closeCallback(s); }, "Close", 0);

    statusLabel = addLabel1(W / 2, H - 305, "", kTextFont, fontSize);
    if (statusLabel) statusLabel->setColor(kGreen);
    // Observing starts before the balance is requested, so its reply can be received. Without a
    // player id there is no account to ask about.
    observeReplies();
    if (!pid.empty()) getCoins(pid);
}

void LeaderboardScene::coinStoreCallback(eng::Ref* sender)
{
    auto* button = dynamic_cast<eng::ImageButton*>(sender);
    if (!button || dialogShown) return;
    gameSound::playEffect("positive");
    gameData* data = gameData::getData();
    int tag = button->getTag();
    // Without a player id, a cash press becomes a login. The exchange is not resumed afterwards:
    // the login leads to coinStoreLoggedIn, which fetches the coins, and the player presses again.
    if ((tag == kCashOutTag || tag == kCashInTag) && data->pid.empty()) tag = kStoreLoginTag;

    switch (tag) {
    case kStoreLoginTag:
        // In background mode loginReply would return before closing the dialog and running the
        // pending action.
        backgroundMode = false;
        openLoginDialog(kStoreLogin);
        return;
    case kStoreLogoutTag:
        data->pid.clear();
        data->save();
        if (loginLabel) loginLabel->setString("Login");
        if (loginButton) loginButton->setTag(kStoreLoginTag);
        // The coins shown were that player's.
        storeCoins = 0;
        showStoreBalances();
        return;
    case kCashOutTag:
    case kCashInTag:
        break;
    default:
        return;
    }

    // The amounts of the running exchange sit in coinAmount and creditAmount until its reply. A
    // second press would overwrite them, and the reply would then be applied with the wrong
    // figures.
    if (exchangeInFlight_) {
        showStatus("Please wait for the last exchange to finish", kRed);
        return;
    }
    const int R = conversionRate;
    const int limit = kCashInConversions * R;
    const double total = data->totalScore;
    const int a = amountInBox();
    if (tag == kCashOutTag) {
        if (a < 1) return showStatus("Enter a valid amount to cashout", kRed);
        // Cashing out the whole total is allowed; only an amount above it is refused.
        if (total - a < 0) return showStatus("Insufficient credits to cashout!", kRed);
        // Only whole coins are bought. At a rate of 100, an amount of 250 leaves 50 over and is
        // refused, while 300 gives 3 coins for 300 credits.
        if (a % R != 0) return showStatus(formatted("Enter multiple of %lld", R), kRed);
        coinAmount = a / R;
        creditAmount = a;
    } else {
        // The limit applies to the total before the exchange. At a rate of 100 the limit is 300: a
        // total of 299 may still take in 3 coins and end at 599, but a total of 300 is refused.
        if (total >= limit)
            return showStatus("You have sufficient credits, no need to cashin", kRed);
        if (a < 1) return showStatus("Enter a valid amount to cashin", kRed);
        if (storeCoins - a < 0)
            return showStatus("Insufficient coins in store! re-enter the amount", kRed);
        // Multiplied as long long, since a five-digit amount times the rate may not fit an int.
        // Once this test has passed, the int product for creditAmount below is at most the limit.
        if (static_cast<long long>(a) * R > limit)
            return showStatus(
                formatted("you can not cashin more than threshould limit %lld", limit), kRed);
        coinAmount = a;
        creditAmount = a * R;
    }
    pendingAction = tag == kCashOutTag ? kCashOut : kCashIn;
    // Kept apart from pendingAction, which opening the login dialog overwrites. 0 means no
    // exchange is running, so both action values must differ from 0.
    exchangeInFlight_ = pendingAction;
    showStatus("", kGreen);
    // The box's number goes out unconverted: credits for a cash-out, coins for a cash-in. The op
    // value tells the server which.
    updateCredits(data->pid, std::to_string(a), tag == kCashOutTag ? kCashOutOp : kCashInOp);
}

void LeaderboardScene::coinStoreLoggedIn()
{
    // totalCoinsLabel also serves as the sign that the store screen is up; the reply handlers test
    // it the same way.
    if (!totalCoinsLabel) return;
    const std::string& pid = gameData::getData()->pid;
    if (!pid.empty()) getCoins(pid);
}

void LeaderboardScene::showStoreBalances()
{
    if (totalCoinsLabel) totalCoinsLabel->setString(formatted("Total Coins: %lld", storeCoins));
    if (gameCreditsLabel)
        gameCreditsLabel->setString("Game Credits: " + wholeScore(gameData::getData()->totalScore));
}

// Goes straight to javaInvoke and not through send, so outstanding_ does not count it. The same
// holds for updateCredits.
void LeaderboardScene::getCoins(const std::string& pid)
{
    JSONX body;
    body.add("pid", pid.c_str());
    javaInvoke::executeHTTPRequest("coins", "/users.svc/Rest/coins", body.getJSON());
}

void LeaderboardScene::updateCredits(const std::string& pid, const std::string& amount, int op)
{
    JSONX body;
    body.add("pid", pid.c_str());
    body.add("crd", amount.c_str());
    body.addInt("op", op);
    javaInvoke::executeHTTPRequest("coinsupdate", "/users.svc/Rest/credits", body.getJSON());
}

// Decides whether this screen should skip a reply. The store takes only its own two commands, the
// challenge frame only commands it has waiting, and any other screen takes all. The store test
// must precede the count test, because store requests are not counted.
bool LeaderboardScene::ignoresReply(const std::string& command) const
{
    if (command == "login") return false; // its login dialog's
    if (totalCoinsLabel) return command != "coins" && command != "coinsupdate";
    if (challengeFrame_) {
        // Reads the count without lowering it, so it has to be asked before the reply's handler
        // calls takeOutstanding.
        auto it = outstanding_.find(command);
        return it == outstanding_.end() || it->second == 0;
    }
    return false;
}

void LeaderboardScene::coinsReply(const ServerReply& reply)
{
    if (!totalCoinsLabel) return;
    if (!reply.succeeded()) {
        if (!backgroundMode) showStatus("Error! while retrieving coins", kRed);
        return;
    }
    // The balance as text (or a number), a whole number within 0 to 2^31-1.
    const ReplyBody body(reply.data);
    std::string text = body.text("crd");
    if (text.empty()) {
        // The default of -1 marks a missing or unusable number, which keeps a real balance of 0
        // apart from no answer.
        const int n = body.integer("crd", -1);
        if (n >= 0) text = std::to_string(n);
    }
    long long coins = -1;
    // Ten digits are enough for 2^31-1 and keep stoll from overflowing. The range test below is
    // still needed: 2147483648 also has ten digits.
    if (!text.empty() && text.size() <= 10 &&
        text.find_first_not_of("0123456789") == std::string::npos)
        coins = std::stoll(text);
    if (coins < 0 || coins > std::numeric_limits<int>::max()) {
        showStatus("Error! while retrieving coins", kRed);
        return;
    }
    storeCoins = static_cast<int>(coins);
    showStoreBalances();
    showStatus("Successfully fetched coins!", kGreen);
}

void LeaderboardScene::coinsUpdateReply(const ServerReply& reply)
{
    // Without a running exchange there are no amounts to apply, so a repeated reply changes
    // nothing.
    if (!totalCoinsLabel || !exchangeInFlight_) return;
    const int op = exchangeInFlight_;
    // Cleared before the result is looked at, so a failed exchange also frees the buttons for
    // another try.
    exchangeInFlight_ = 0;
    if (!reply.succeeded()) {
        showStatus("Error! while updating coins", kRed);
        return;
    }
    gameData* data = gameData::getData();
    // The balances move by the amounts stored at the press, with no new query. At a rate of 100,
    // cashing out 300 takes 300 credits off the total and adds 3 coins; cashing in 3 coins does
    // the reverse.
    if (op == kCashOut) {
        data->totalScore -= creditAmount;
        storeCoins += coinAmount;
    } else {
        data->totalScore += creditAmount;
        storeCoins -= coinAmount;
    }
    data->save();
    showStoreBalances();
    showStatus(op == kCashOut ? "Coins chashedout successfully!" : "Coins cashedin successfully!",
               kGreen);
    // The menus show the total score.
    notifications().postNotification(notify::kUpdateInventory, wholeScore(data->totalScore));
}
