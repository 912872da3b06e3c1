// Creation, the tabbed frame of the leaderboard, the screen switcher, the
// reply dispatcher, the show/hide notification and Close.
#include "online/LeaderboardScene.h"

#include "app/Notifications.h"
#include "app/gameData.h"
#include "app/gameSound.h"
#include "engine/Director.h"
#include "engine/World.h"
#include "host/javaInvoke.h"
#include "online/LoginDialog.h"
#include "online/OnlineText.h"
#include "online/OnlineWidgets.h"

#include <cmath>
#include <cstdio>

// Builds the online screen that UIType selects and runs it until it is popped. init picks the
// screen; a tabbed frame then goes through showScreen, which builds a tab's nodes on the first
// visit, keeps them in screenItems and afterwards only toggles their visibility. Server replies
// come in as notifications, and requestResponse hands each one to the branch for its command.
// observing_ gates that path, so observeReplies has to run before a reply can be handled, and
// closeCallback ends it before the scene is popped.
const char* const LeaderboardScene::pref = "leaderboard/";
const char* const LeaderboardScene::fontName = "leaderboard/MyriadPro-Bold.otf";

namespace {

using eng::notifications;

std::string picture(const char* name)
{
    return std::string(LeaderboardScene::pref) + name;
}

// The stored total score as the screens write it.
std::string wholeScore(double value)
{
    // A value that is not finite is written as 0, and "%.0f" leaves no decimals or exponent:
    // 1250000 gives "1250000".
    char text[64];
    std::snprintf(text, sizeof text, "%.0f", std::isfinite(value) ? value : 0.0);
    return text;
}

} // namespace

eng::RefPtr<LeaderboardScene> LeaderboardScene::create()
{
    return eng::createNode<LeaderboardScene>();
}

eng::RefPtr<eng::Scene> LeaderboardScene::scene()
{
    // init reads UIType during create(), so it has to be set first; a 1 left by the coin store
    // would build that screen here. If create() yields null, the scene is returned without a
    // layer.
    UIType = 0;
    eng::RefPtr<eng::Scene> scene = eng::Scene::create();
    if (eng::RefPtr<LeaderboardScene> layer = create()) scene->addChild(layer);
    return scene;
}

bool LeaderboardScene::init()
{
    if (!initBase()) return false;
    // Registered for every UIType and apart from the reply observers: stopObservingReplies leaves
    // it in place, and only the destructor removes it.
    notifications().addObserver(
        this, [this](const eng::NotificationCenter::Object& o) { scoreUpdateNotification(o); },
        notify::kUpdateScore);
    const std::string total = wholeScore(gameData::getData()->totalScore);
    // Any other value, 3 included, builds no widget. screenItems and totalCoinsLabel then stay
    // empty, which is how onKeyReleased knows there is no screen to close.
    if (UIType == 0)
        getBackGroundLayer(false, total);
    else if (UIType == 1)
        getCoinStoreLayer(total);
    else if (UIType == 2)
        getChallengeLayer(total);
    return true;
}

LeaderboardScene::~LeaderboardScene()
{
    // The observer lambdas hold a bare this, so they must be gone before the object is. The call
    // is made only while a World exists.
    if (eng::World::current()) notifications().removeAllObservers(this);
    // The tables ask this layer for rows; they go with it, but never ask a
    // half-destroyed one.
    for (auto& [id, list] : lists)
        if (list.table) list.table->setDataSource(nullptr), list.table->setDelegate(nullptr);
}

void LeaderboardScene::setUIType(bool background)
{
    // UIType stays as it is; this sets the background flag and starts listening, which unload()
    // ends.
    backgroundMode = background;
    observeReplies();
}

void LeaderboardScene::unload()
{
    stopObservingReplies();
}

void LeaderboardScene::observeReplies()
{
    // Idempotent: the splash and the first menu both start background work.
    if (observing_) return;
    observing_ = true;
    notifications().addObserver(
        this, [this](const eng::NotificationCenter::Object& o) { requestResponse(o); },
        notify::kHttpResponse);
    notifications().addObserver(
        this, [this](const eng::NotificationCenter::Object& o) { enabledisbalelead(o); },
        notify::kEnableLeaderboard);
}

void LeaderboardScene::stopObservingReplies()
{
    if (!observing_) return;
    observing_ = false;
    notifications().removeObserver(this, notify::kHttpResponse);
    notifications().removeObserver(this, notify::kEnableLeaderboard);
}

// --- the frame ---

void LeaderboardScene::getBackGroundLayer(bool unused, const std::string& text)
{
    (void)unused;
    scoreText = text;
    // showScreen builds a tab only if it has no entry here, so emptying the map makes the first
    // visit to each tab build it anew.
    screenItems.clear();
    fontSize = F * 0.9f;
    const float W = static_cast<float>(screenWidth), H = static_cast<float>(screenHeight);
    addScaleGraphics(0, 0, W, H, picture("bg21.png"));
    addScaleGraphics(0, 0, W, 130, picture("header.png"));

    // Five tabs of 160 take 800, six of 130 take 780. On a screen 1280 wide the five start at
    // (1280 - 800) / 2 - 10 = 230, ten left of centred.
    const int w = bRichest ? 130 : 160;
    const int n = bRichest ? 6 : 5;
    const int firstX = (screenWidth - w * n) / 2 - 10;
    struct Tab {
        const char* text;
        void (LeaderboardScene::*callback)(eng::Ref*);
    };
    // The position in this table is the screen id the tab opens, so the order must follow kSubmit
    // to kRichest. With n at 5 the last entry is left out.
    static const Tab kTabs[] = {
        {"Submit", &LeaderboardScene::submitScoreCallback},
        {"Today", &LeaderboardScene::todayCallback},
        {"Week", &LeaderboardScene::weekCallback},
        {"Ahead Players", &LeaderboardScene::aheadPlayersCallback},
        {"AllTime", &LeaderboardScene::allCallback},
        {"Richest", &LeaderboardScene::richestCallback},
    };
    tabs.clear();
    for (int i = 0; i < n; ++i) {
        const auto callback = kTabs[i].callback;
        tabs[i] = addLabelButton1(
            static_cast<float>(firstX + i * w), 29, static_cast<float>(w), 85,
            [this, callback](eng::Ref* sender) { (this->*callback)(sender); }, kTabs[i].text, i);
    }
    currentTab = tabs[kSubmit];
    // With -1, showScreen finds no earlier screen to hide. Background mode is cleared and the
    // observers are set before any screen is shown, so replies to what a screen requests are heard
    // and may change its widgets.
    currentScreen = -1;
    backgroundMode = false;
    observeReplies();
    showScreen(kSubmit);
}

void LeaderboardScene::tabPressed(int id)
{
    if (dialogShown) return;
    gameSound::playEffect("positive");
    showScreen(id);
}

void LeaderboardScene::showScreen(int id)
{
    // Hiding comes before showing, so a press on the tab already open hides its nodes and shows
    // them again, and they end visible.
    auto shown = screenItems.find(currentScreen);
    if (shown != screenItems.end())
        for (const auto& node : shown->second)
            node->setVisible(false);
    currentScreen = id;
    auto items = screenItems.find(id);
    if (items != screenItems.end()) {
        for (const auto& node : items->second)
            node->setVisible(true);
        // A table shows its own rows again, as its tab last received them.
        if (auto list = lists.find(id); list != lists.end() && list->second.table)
            list->second.table->reloadData();
    } else {
        // The builder runs once per tab. For a list tab it also sends the request, so coming back
        // to that tab later does not ask the server again.
        screenItems[id] = id != kSubmit     ? getListLayer(id)
                          : challengeFrame_ ? getGlobalLayer()
                                            : getSubmitLayer();
    }

    const std::string normal = picture("button3.png"), chosen = picture("button1.png");
    // The current tab rests on button1 and shows button3 when pressed; a tab left behind gets the
    // reverse. The old tab is reset first because on the opening call old and new are the same
    // button, and the chosen look must win.
    if (currentTab) {
        currentTab->setNormalImage(normal);
        currentTab->setSelectedImage(chosen);
    }
    auto tab = tabs.find(id);
    currentTab = tab != tabs.end() ? tab->second : nullptr;
    if (currentTab) {
        currentTab->setNormalImage(chosen);
        currentTab->setSelectedImage(normal);
    }
}

void LeaderboardScene::enabledisbalelead(const eng::NotificationCenter::Object& flag)
{
    // Before screen 0 is built there is nothing to toggle. Afterwards a null flag, or any text but
    // "1", hides it.
    auto items = screenItems.find(kSubmit);
    if (items == screenItems.end()) return;
    // Shown again only while its tab is the current one: a list must not be
    // covered by the submission screen's widgets.
    const bool show = flag && *flag == "1" && currentScreen == kSubmit;
    for (const auto& node : items->second)
        node->setVisible(show);
    // A login checked while this screen stood back (the profile path) may
    // have changed the account: the button says what pressing it does.
    if (show && loginLabel)
        loginLabel->setString(gameData::getData()->pid.empty() ? "Login" : "Logout");
}

void LeaderboardScene::scoreUpdateNotification(const eng::NotificationCenter::Object& value)
{
    if (value) showMyScore("My Score:   ", online::plainText(*value, 24));
}

void LeaderboardScene::showMyScore(const std::string& prefix, const std::string& value)
{
    if (myScoreLabel) OnlineText::fit(myScoreLabel, prefix + value);
    fitMyScore();
}

void LeaderboardScene::closeCallback(eng::Ref* sender)
{
    (void)sender;
    if (dialogShown) return;
    gameSound::playEffect("positive");
    // Stopped before the pop, so a late reply is not handled by a screen that is on its way out.
    stopObservingReplies();
    javaInvoke::showAds(1);
    eng::Director::getInstance()->popScene();
}

void LeaderboardScene::onKeyReleased(eng::KeyCode key)
{
    if (key != eng::KeyCode::Back && key != eng::KeyCode::Escape) return;
    // Not a shown screen (the coin store has no tabbed items, but its labels).
    if ((screenItems.empty() && !totalCoinsLabel) || !isRunning()) return;
    // One press closes one thing: the dialog on top, else the screen.
    if (LoginDialog::closeTopmost(*this)) return;
    closeCallback(this);
}

// --- replies ---

void LeaderboardScene::requestResponse(const eng::NotificationCenter::Object& envelope)
{
    // The flag is tested here too, so a reply handed over after stopObservingReplies is dropped.
    if (!envelope || !observing_) return;
    const eng::RefPtr<LeaderboardScene> keep(this); // a branch may close a dialog
    const ServerReply reply = ServerReply::fromEnvelope(*envelope);
    const std::string& c = reply.command;
    if (ignoresReply(c)) return;
    // At most one branch runs, and a command not named here is ignored. Both kinds of list share
    // listReply, which tells them apart by reply.command.
    if (c == "devkey")
        devKeyReply(reply);
    else if (c == "myrank")
        myRankReply(reply);
    else if (c == "activate" || c == "backup" || c == "postscore")
        scoreReply(reply);
    else if (c == "restore")
        restoreReply(reply);
    else if (c == "topscores" || c == "richest")
        listReply(reply);
    else if (c == "profile")
        profileReply(reply);
    else if (c == "login")
        loginReply(reply);
    else if (c == "coins")
        coinsReply(reply);
    else if (c == "coinsupdate")
        coinsUpdateReply(reply);
}

void LeaderboardScene::fitMyScore()
{
    if (!myScoreLabel) return;
    // Centred 230 left of the middle, a long score would run off the
    // screen's left edge: the line keeps 20 inside the board's frame.
    myScoreLabel->setFontSize(fontSize);
    const float room = 2 * (static_cast<float>(screenWidth) / 2 - 230 - 36);
    online::fitInside(myScoreLabel, eng::Size(room, myScoreLabel->lineHeight()));
}

void LeaderboardScene::showStatus(const std::string& text, eng::Color3B color)
{
    if (backgroundMode || !statusLabel) return;
    statusLabel->setColor(color);
    statusLabel->setFontSize(fontSize);
    OnlineText::fit(statusLabel, text);
    // A message wider than the panel is written smaller rather than off its edges.
    const float tall = statusLabel->lineHeight() * static_cast<float>(statusLabel->lines().size());
    online::fitInside(statusLabel, eng::Size(static_cast<float>(screenWidth) - 60, tall));
}
