// The challenge screen (UIType 2): a tabbed frame whose first tab, Global,
// shows the player's challenge standing for matches of 50, 100 and 200
// games and offers to start one, and whose other tabs show ranking lists
// (1 To 1 the daily list, My Challenges the weekly one, I Challenged the
// players ahead).
//
//   getChallengeLayer  the frame and its four tabs
//   showScreen1        the switcher (showScreen with the Global builder)
//   getGlobalLayer     screen 0 and the actions of its six buttons
//
// The game keeps no challenge standing of its own, so the six value labels
// read "-". The buttons act as the submission screen's: "50 Games" posts the
// score, "100 Games" and "200 Games" of the first row restore it, and those
// of the second row back it up and restore it.
#include "app/gameData.h"
#include "app/gameSound.h"
#include "online/LeaderboardScene.h"
#include "online/OnlineWidgets.h"

namespace {

std::string picture(const char* name)
{
    return std::string(LeaderboardScene::pref) + name;
}

} // namespace

void LeaderboardScene::getChallengeLayer(const std::string& text)
{
    scoreText = text;
    screenItems.clear();
    fontSize = F * 0.9f;
    challengeFrame_ = true;
    const float W = static_cast<float>(screenWidth), H = static_cast<float>(screenHeight);
    addScaleGraphics(0, 0, W, H, picture("bg21.png"));
    addScaleGraphics(0, 0, W, 130, picture("header.png"));

    struct Tab {
        const char* text;
        void (LeaderboardScene::*callback)(eng::Ref*);
    };
    static const Tab kTabs[] = {
        {"Global", &LeaderboardScene::globalCallback},
        {"1 To 1", &LeaderboardScene::oneOnoneCallback},
        {"My Challenges", &LeaderboardScene::MyChallengeCallback},
        {"I Challenged", &LeaderboardScene::IChallengedCallback},
    };
    const int x0 = (screenWidth - 720) / 2;
    tabs.clear();
    for (int i = 0; i < 4; ++i) {
        const auto callback = kTabs[i].callback;
        std::vector<eng::RefPtr<eng::Node>> caption;
        tabs[i] = addLabelButton1(
            static_cast<float>(x0 + i * 180), 29, 180, 85,
            [this, callback](eng::Ref* sender) { (this->*callback)(sender); }, kTabs[i].text, i,
            &caption);
        for (const auto& node : caption)
            online::fitOnOneLine(dynamic_cast<eng::Label*>(node.get()), F * 0.5f);
    }
    currentTab = tabs[kGlobal];
    currentScreen = -1;
    backgroundMode = false;
    observeReplies();
    showScreen1(kGlobal);
}

void LeaderboardScene::showScreen1(int id)
{
    showScreen(id);
}

std::vector<eng::RefPtr<eng::Node>> LeaderboardScene::getGlobalLayer()
{
    std::vector<eng::RefPtr<eng::Node>> items;
    const float W = static_cast<float>(screenWidth), H = static_cast<float>(screenHeight);
    // The screen's headings and standing, in the gold of the panels' frames.
    const auto red = [](eng::Label* l) {
        if (l) l->setColor(online::kHeadingColor);
        return l;
    };
    const float whole = static_cast<float>(static_cast<int>(F));
    const float small = static_cast<float>(static_cast<int>(F * 0.8f));

    items.push_back(eng::RefPtr<eng::Node>(
        addScaleGraphics(W / 2 - 450, 123, 900, H - 125, picture("board.png"))));
    red(addLabel1(W / 2 - 100, 200, "See Top Challengers", kTextFont, whole));
    if (eng::ImageButton* close = addLabelButton(
            W - 180, 150, [this](eng::Ref* s) { closeCallback(s); }, "Close", 0, &items))
        items.push_back(eng::RefPtr<eng::Node>(close));

    // What each game-count button does, first row then second row.
    using Action = void (LeaderboardScene::*)(eng::Ref*);
    const Action firstRow[] = {&LeaderboardScene::challengePostCallback,
                               &LeaderboardScene::restoreCallback,
                               &LeaderboardScene::restoreCallback};
    const Action secondRow[] = {&LeaderboardScene::challengePostCallback,
                                &LeaderboardScene::backupCallback,
                                &LeaderboardScene::restoreCallback};
    const char* const counts[] = {"50 Games", "100 Games", "200 Games"};
    const int rowX = (screenWidth - 750) / 2 + 40;
    const auto addRow = [&](float y, const Action* actions) {
        for (int i = 0; i < 3; ++i) {
            const Action action = actions[i];
            eng::ImageButton* b = addLabelButton2(
                static_cast<float>(rowX + 250 * i), y,
                [this, action](eng::Ref* s) { (this->*action)(s); }, counts[i], i, &items);
            if (!b) continue;
            items.push_back(eng::RefPtr<eng::Node>(b));
            if (i == 0) postButton = b;
            if (i == 1) backupButton = b;
        }
    };
    addRow(255, firstRow);

    if (eng::Label* l = addLabel1(W / 2, 400, "My Challenge Score:", kTextFont,
                                  static_cast<float>(static_cast<int>(F * 0.9f))))
        l->setColor(online::kTextColor);
    red(addLabel1(W / 2 - 300, 500, "Game", kTextFont, F));
    red(addLabel1(W / 2, 500, "Score", kTextFont, F));
    red(addLabel1(W / 2 + 300, 500, "Rank", kTextFont, F));
    const char* const games[] = {"50 Game", "100 Game", "200 Game"};
    for (int i = 0; i < 3; ++i) {
        const float y = 600.0f + 100.0f * static_cast<float>(i);
        red(addLabel1(W / 2 - 300, y, games[i], kTextFont, small));
        challengeScoreLabels[i] = red(addLabel1(W / 2, y, "-", kTextFont, small));
        challengeRankLabels[i] = red(addLabel1(W / 2 + 300, y, "-", kTextFont, small));
    }
    red(addLabel1(W / 2, H - 300, "Play - Challenge Other Players", kTextFont, F));
    addRow(H - 255, secondRow);

    // Below the second row: over the heading above it a message could not be read.
    statusLabel = addLabel1(W / 2, H - 80, "", kTextFont, fontSize);
    if (statusLabel) {
        statusLabel->setColor(eng::Color3B::green());
        items.push_back(eng::RefPtr<eng::Node>(statusLabel));
    }
    return items;
}

void LeaderboardScene::challengePostCallback(eng::Ref* sender)
{
    if (dialogShown) return;
    // The entry is posted for this device: without its id the server could
    // not tell whose score it is. Registering it lets the next press work.
    if (gameData::getData()->devid.empty()) {
        gameSound::playEffect("positive");
        showStatus("This device is not registered yet, try again in a moment", eng::Color3B::red());
        getDevKey(gameData::gameName);
        return;
    }
    // This screen has no name, city or country boxes: the stored ones are sent.
    submitCallback(sender);
}
