#include "ui/OrblixMenu.h"

#include "app/SplashScene.h"
#include "app/gameData.h"
#include "app/gameSound.h"
#include "engine/Director.h"
#include "engine/World.h"
#include "host/javaInvoke.h"
#include "online/LeaderboardScene.h"
#include "ui/Orblixlevel.h"

#include <cstdio>

int OrblixMenu::Count = 1;
bool OrblixMenu::isFirst = true;
std::string OrblixMenu::strRank;

namespace {

eng::NotificationCenter& notifications()
{
    return eng::World::current()->notifications();
}

std::string formatInt(int v)
{
    return std::to_string(v);
}

std::string totalScoreLine(double totalScore)
{
    char line[64];
    std::snprintf(line, sizeof line, "Total Score: %.0f", totalScore);
    return line;
}

} // namespace

void OrblixMenu::resetStatics()
{
    Count = 1;
    isFirst = true;
    strRank.clear();
}

eng::RefPtr<OrblixMenu> OrblixMenu::create()
{
    return eng::createNode<OrblixMenu>();
}

eng::RefPtr<eng::Scene> OrblixMenu::scene()
{
    auto scene = eng::Scene::create();
    if (auto layer = create()) scene->addChild(layer);
    return scene;
}

OrblixMenu::~OrblixMenu()
{
    if (eng::World::current()) notifications().removeAllObservers(this);
}

bool OrblixMenu::init()
{
    if (!initBase()) return false;
    gameData* data = gameData::getData();
    data->currentLevel = -1;
    notifications().addObserver(
        this, [this](const eng::NotificationCenter::Object&) { updateInventory(); },
        "updateinventory");
    notifications().addObserver(
        this, [this](const eng::NotificationCenter::Object&) { updateInventory(); },
        "inapprecieved");

    const float W = static_cast<float>(screenWidth);
    addGraphics(0, 0, "backlevels.png");
    addGraphics(W / 2 - 377, 0, "menutopheader.png");
    addGraphics(W / 2 - 332, 22, "heart.png")->setScale(1.5f);
    addGraphics(W / 2 + 3, 22, "coin.png");

    livesLabel = addBMLabel(W / 2 - 297, 43, formatInt(data->lives), U * 0.65f);
    coinsLabel = addBMLabel(W / 2 + 143, 53, formatInt(data->coins), U * 0.65f);
    totalScoreLabel = addBMLabel(W / 2, 160, totalScoreLine(data->totalScore), U * 0.6f);
    rankLabel = addBMLabel(W / 2, 205, "My Rank: N/A", U * 0.55f);

    playButton =
        addButton(W / 2 - 272, 755, "play.png", [this](eng::Ref* sender) { playCallback(sender); });
    addGraphics(W / 2 - 326, 330, "logo.png");
    addGraphics(W / 2, 680, "veldologo.png");

    gameSound::loadSound();
    gameSound::musicVolume(data->musicVol);
    gameSound::effectVolume(data->effectVol);
    gameSound::playMusic(1); // plays only while music and sound are on

    // The rating request comes with the second menu of each run.
    if (Count == 2)
        javaInvoke::showAppRating("Orblix", gameData::packageID, gameData::DownloadMarket);
    ++Count;

    notifications().addObserver(
        this, [this](const eng::NotificationCenter::Object& o) { rankUpdate1(o); }, "rankupdate");
    if (isFirst) {
        if (SplashScene::leaderboard) SplashScene::leaderboard->getMyLeaderboardRank();
    } else if (!strRank.empty() && rankLabel) {
        rankLabel->setString(strRank);
    }
    javaInvoke::showAds(1);
    return true;
}

void OrblixMenu::onEnterTransitionDidFinish()
{
    GraphicsBase::onEnterTransitionDidFinish();
    isFirst = false;
}

void OrblixMenu::updateInventory()
{
    gameData* data = gameData::getData();
    if (livesLabel) livesLabel->setString(formatInt(data->lives));
    if (coinsLabel) coinsLabel->setString(formatInt(data->coins));
    if (totalScoreLabel) totalScoreLabel->setString(totalScoreLine(data->totalScore));
}

void OrblixMenu::rankUpdate1(const eng::NotificationCenter::Object& object)
{
    if (!object) return;
    const std::string& text = *object;
    const auto slash = text.find('/');
    if (slash == std::string::npos) return; // no rank and count: the line stays
    std::string rest = text.substr(slash + 1);
    rest = rest.substr(0, rest.find('/'));
    strRank = "My Rank: " + text.substr(0, slash) + " |" + rest;
    if (rankLabel) rankLabel->setString(strRank);
}

void OrblixMenu::stopObserving()
{
    auto& center = notifications();
    for (const char* name : {"updateinventory", "assigninappads", "inapprecieved",
                             "referralAvailable", "rankupdate", "showbuyscreen"})
        center.removeObserver(this, name);
}

void OrblixMenu::playCallback(eng::Ref* sender)
{
    (void)sender;
    if (dialogShown) return;
    gameSound::playEffect("positive");
    if (gameData::getData()->lives <= 0) return; // the buy-life dialog comes with its own work
    stopObserving();
    eng::Director::getInstance()->replaceScene(Orblixlevel::scene());
}
