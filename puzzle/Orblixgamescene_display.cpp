// The puzzle screen's display: score board, target bar, boosters, progress
// bar, goal notice, effects of a clearing, praise and the result dialog.
//
// These are plain working forms that show the numbers; the polished display
// (options menu, star bursts, lightning, the dialog class) replaces them.
#include "puzzle/Orblixgamescene.h"

#include "app/gameData.h"
#include "app/gameSound.h"
#include "engine/Actions.h"
#include "engine/Random.h"
#include "puzzle/LevelTarget.h"

#include <cstdio>

namespace {
constexpr float kU = GraphicsBase::U;

std::string formatInt(const char* fmt, int v)
{
    char text[64];
    std::snprintf(text, sizeof text, fmt, v);
    return text;
}
} // namespace

void Orblixgamescene::buildFixedDisplay()
{
    addGraphics(0, 0, "backlevels.png");
    addGraphics(0, 0, "scoreboard2.png");
    addBMLabel(170, 60, "Target", 0.65f * kU);
    targetLabel = addBMLabel(170, 110, "100", 0.65f * kU);
    limitCaption = addBMLabel(450, 60, "Moves", 0.65f * kU);
    limitLabel = addBMLabel(450, 110, "100", 0.65f * kU);
    addBMLabel(680, 60, "Score", 0.5f * kU);
    scoreLabel = addBMLabel(680, 110, "0", 0.65f * kU);
}

void Orblixgamescene::showGoalInDisplay()
{
    const gameData* data = gameData::getData();
    targetLabel->setString(formatInt("%d", targetScore));
    if (isSecondLimited()) {
        limitCaption->setString("Time");
        limitLabel->setString(formatInt("%d", data->timeLeft));
    } else {
        limitLabel->setString(formatInt("%d", data->movesLeft));
    }
}

void Orblixgamescene::buildTargetBar()
{
    targetBar = GraphicsBase::create();
    targetBar->initBase(static_cast<float>(screenWidth), 140);
    targetBar->setPosition(0, 80);
    addItem(targetBar);
    eng::Sprite* back = targetBar->addGraphics(-25, -30, "bit1.png");
    back->setScaleX(0.75f);
    back->setScaleY(0.4f);

    const int n = static_cast<int>(targets.size());
    const bool pictureByIndex = isPearlLevel() || isBringDownLevel();
    float x = n == 2 ? 210.0f : 100.0f;
    for (int i = 0; i < n; ++i) {
        BallTarget* target = targets[static_cast<size_t>(i)].get();
        const std::vector<std::string>& list = pictureByIndex ? perlList : Balltype;
        const int entry = pictureByIndex ? i : target->type;
        const std::string picture = entry >= 0 && entry < static_cast<int>(list.size())
                                        ? list[static_cast<size_t>(entry)]
                                        : std::string();
        const float iconX = n == 1 ? static_cast<float>(screenWidth) / 2 - 100 : x - 25;
        const float labelX = n == 1 ? static_cast<float>(screenWidth) / 2 + 50 : x + 120;
        target->icon = targetBar->addGraphics(iconX, 20, picture);
        target->icon->setScale(0.7f);
        target->label = targetBar->addBMLabel(
            labelX, 70, formatInt("%d/", target->collected) + formatInt("%d", target->needed),
            0.55f * kU);
        x += 200;
    }
    targetBar->setVisible(gameType != 1 && gameType != 2);
}

void Orblixgamescene::buildBoosters()
{
    const bool ice = iceTotal >= 1;
    dropIcon = addGraphics(ice ? 210.0f : 330.0f, 170, "ball6.png");
    dropIcon->setScale(1.8f);
    dropLabel = addBMLabel(ice ? 335.0f : 455.0f, 200, formatInt("X %d", dropCount), 0.7f * kU);
    if (ice) {
        shovelIcon = addGraphics(400, 160, "shawel.png");
        shovelLabel = addBMLabel(550, 200, formatInt("X %d", shovelCount), 0.7f * kU);
    }
}

void Orblixgamescene::buildProgressBar()
{
    const float w = static_cast<float>(screenWidth), h = static_cast<float>(screenHeight);
    addGraphics(w - 100, h / 2 - 250, "bg2.png");
    progressBar = eng::ProgressBar::create("red.png");
    if (!progressBar) progressBar = eng::makeRef<eng::ProgressBar>();
    progressBar->setMidpoint(eng::Vec2(0, 0));
    progressBar->setBarChangeRate(eng::Vec2(0, 1));
    progressBar->setPosition(w - 75, h / 2 - 42);
    addItem(progressBar);
    progressBar->runAction(eng::ProgressTo::create(1.0f, 0));
}

void Orblixgamescene::buildOptionButton()
{
    // The options menu comes with the full display.
}

void Orblixgamescene::showGoalNotice()
{
    const gameData* data = gameData::getData();
    const float h = static_cast<float>(screenHeight);
    messageBar = addGraphics(0, h / 2 - 50, "bit1.png");
    messageBar->setTag(0);
    const float b = messageBar->getPositionY();
    const char* suffix = " Moves";
    switch (gameType) {
    case 2:
        suffix = " Secs";
        break;
    case 3:
        suffix = " Moves & collect bubbles";
        break;
    case 4:
        suffix = " Secs & collect Bubbles";
        break;
    case 6:
    case 8:
        suffix = " Moves & collect pearls";
        break;
    case 7:
    case 9:
        suffix = " Secs & collect pearls";
        break;
    default:
        break;
    }
    const int limit = isSecondLimited() ? data->timeLeft : data->movesLeft;
    messageLine1 = addBMLabel(static_cast<float>(screenWidth) / 2, b + 60,
                              formatInt("Obtain Score %d Points", targetScore), 0.7f * kU);
    messageLine2 = addBMLabel(static_cast<float>(screenWidth) / 2, b + 120,
                              formatInt("in %d", limit) + suffix, 0.7f * kU);
    scheduleOnce([this](float dt) { scriptmove(dt); }, "scriptmove", 1.8f);
}

void Orblixgamescene::ShowoptionButtton3()
{
    for (const eng::RefPtr<optionsprit>& item : optionItems)
        if (item->button) item->button->removeFromParent();
    optionItems.clear();
    optionsShown = 0;
    if (optionCloseButton) optionCloseButton->removeFromParent();
    optionCloseButton = nullptr;
    optionsAnimating = false;
}

void Orblixgamescene::DrawBreakingStar() {}

void Orblixgamescene::sendStarsToTile(int ball, BackGroundimage* tile)
{
    (void)ball, (void)tile;
}

void Orblixgamescene::showBreakingSpark(int type, BackGroundimage* tile, int row, int unused,
                                        std::string picture)
{
    (void)type, (void)tile, (void)row, (void)unused, (void)picture;
    gameSound::playEffect("line");
}

void Orblixgamescene::showCheerUpMessage(int broken)
{
    static const char* const kWords[3][3] = {
        {"Great Play", "Super Play", "Awesome"},
        {"Nice Play", "Keep it up", "Excellent"},
        {"Good going", "Nice", "Nice"},
    };
    const uint32_t r = eng::randomU32() % 3;
    const int band = broken >= 15 ? 0 : broken >= 9 ? 1 : broken >= 7 ? 2 : -1;
    if (band < 0) return;
    showMessageBubbleBM(static_cast<float>(screenWidth) / 2, static_cast<float>(screenHeight) / 2,
                        kWords[band][r], 1.4f * kU, 100);
}

void Orblixgamescene::openResultDialog(int kind, const int values[5], int limitKind)
{
    (void)limitKind;
    eng::RefPtr<GraphicsBase> dialog = GraphicsBase::create();
    dialog->initBase(770, 930);
    dialog->addGraphics(0, 0, "dialogback.png");
    dialog->addBMLabel(385, 80, "Game Over", kU);
    dialog->addBMLabel(385, 400, kind == 1 ? "Level completed" : "Level Failed", 0.7f * kU);
    dialog->addBMLabel(385, 480, formatInt("Score: %d", values[0]), 0.7f * kU);
    dialog->setName("resultDialog");
    dialog->parentLayer = this;
    dialogShown = true;
    dialog->setPosition(static_cast<float>(screenWidth - dialog->screenWidth) / 2,
                        static_cast<float>(screenHeight - dialog->screenHeight) / 2);
    addChild(dialog, static_cast<int>(getChildrenCount()) + 500);
    resultDialog = dialog;
}
