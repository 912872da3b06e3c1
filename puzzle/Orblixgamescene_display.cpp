// The puzzle screen's display and effects.
//
// Sections:
//   fixed display    score board, target bar, boosters, progress bar, goal notice
//   options menu     the option button, the four items sliding out and back
//   dialogs          back key (quit question), result dialog
//   effects          star bursts, lightning of row and column clears, praise
//
// Placement follows GraphicsBase (pictures by their top-left corner, labels
// by their centre, y down from the top of the layer they go on); actions move
// nodes in engine coordinates (their centre, y up).
#include "puzzle/Orblixgamescene.h"

#include "app/Notifications.h"
#include "app/gameData.h"
#include "app/gameSound.h"
#include "engine/Actions.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/KeyValueStore.h"
#include "engine/Random.h"
#include "engine/TextFormat.h"
#include "engine/World.h"
#include "host/javaInvoke.h"
#include "puzzle/Gamelogic.h"
#include "puzzle/LevelTarget.h"
#include "ui/ExitLayer.h"
#include "ui/Orblixlevel.h"

#include <algorithm>
#include <cstdio>

namespace {
constexpr float kU = GraphicsBase::U;

// Options menu.
constexpr int kOptionCount = 4;
constexpr float kOptionTick = 0.05f; // one item slides out per tick
// With a tick of 0.05 s and a slide of 0.1 s, neighbouring items overlap on their way: item 1
// starts at 0.05 s, item 4 at 0.2 s, and the menu is fully out at about 0.3 s.
constexpr float kOptionSlide = 0.1f; // each slide, out or back
// The first item stops this far below the top and each next one 110 higher,
// so that the last (340) stays clear of the close button (160 to 260): at
// 230 it would cover that button and take its touches.
constexpr int kOptionFirstStop = 670;
constexpr int kOptionStep = 110;
constexpr float kOptionHome = 180; // items slide back to this far below the top
constexpr const char* kOptionTimer = "showanimation4";

// Progress bar: a 584-unit tube, full at 2.5 times the target.
constexpr float kTubeLength = 584;
constexpr float kMarkHalf = 34; // half a star mark's height

// Star burst.
constexpr float kStarFlight = 0.45f;
constexpr float kStarScatter = 0.3f;
constexpr float kStarSpin = 0.5f;
constexpr float kStarLifeLimit = 2.0f; // a star never sent off goes after this
// burstStarSlots keeps only the first star of each cell, so this number, the offset tables and the
// cases of scatterNumbered have to agree.
constexpr int kStarsPerCell = 4;

// Lightning.
constexpr float kSparkTick = 0.05f;
constexpr int kColumnSparkFrames = 5;
constexpr int kRowSparkFrames = 7;
constexpr const char* kColumnSparkTimer = "showanimation2";
constexpr const char* kRowSparkTimer = "showanimation3";

using eng::notifications;

// Removes a button made by addButton together with the group it sits in.
void removeButton(eng::Node* button)
{
    if (!button) return;
    eng::Node* group = button->getParent();
    // The group goes too only when this button is its only child; otherwise the siblings must
    // stay, so the button alone is taken out. A null button is ignored.
    if (group && group->getChildrenCount() == 1) {
        group->removeFromParent();
    } else {
        button->removeFromParent();
    }
}
} // namespace

// ---- fixed display ----

void Orblixgamescene::buildFixedDisplay()
{
    addGraphics(0, 0, "backlevels.png");
    addGraphics(0, 0, "scoreboard2.png");
    addBMLabel(170, 60, "Target", 0.65f * kU);
    // The text "100" here and in limitLabel only holds the place until showGoalInDisplay writes
    // the level's numbers.
    targetLabel = addBMLabel(170, 110, "100", 0.65f * kU);
    limitCaption = addBMLabel(450, 60, "Moves", 0.65f * kU);
    limitLabel = addBMLabel(450, 110, "100", 0.65f * kU);
    addBMLabel(680, 60, "Score", 0.5f * kU);
    scoreLabel = addBMLabel(680, 110, "0", 0.65f * kU);
}

// Needs the labels of buildFixedDisplay, which it uses without a null test. The caption already
// reads "Moves" from there, so only a timed level rewrites it.
void Orblixgamescene::showGoalInDisplay()
{
    const gameData* data = gameData::getData();
    targetLabel->setString(eng::textFormat("%d", targetScore));
    if (isSecondLimited()) {
        limitCaption->setString("Time");
        limitLabel->setString(eng::textFormat("%d", data->timeLeft));
    } else {
        limitLabel->setString(eng::textFormat("%d", data->movesLeft));
    }
}

// Makes one icon and one "collected/needed" label per target and keeps both in the target itself.
// A single target is centred; two start at x = 210 (icons at 185 and 385, labels at 330 and 530);
// three or more start at 100 and go on in steps of 200.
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
    // On pearl and bring-down levels the n-th target takes the n-th picture of perlList; on the
    // others the target's type is the index into Balltype.
    const bool pictureByIndex = isPearlLevel() || isBringDownLevel();
    float x = n == 2 ? 210.0f : 100.0f;
    for (int i = 0; i < n; ++i) {
        BallTarget* target = targets[static_cast<size_t>(i)].get();
        const std::vector<std::string>& list = pictureByIndex ? perlList : Balltype;
        const int entry = pictureByIndex ? i : target->type;
        // An index outside the list gives an empty picture name instead of a read past the end.
        const std::string picture = entry >= 0 && entry < static_cast<int>(list.size())
                                        ? list[static_cast<size_t>(entry)]
                                        : std::string();
        const float iconX = n == 1 ? static_cast<float>(screenWidth) / 2 - 100 : x - 25;
        const float labelX = n == 1 ? static_cast<float>(screenWidth) / 2 + 50 : x + 120;
        target->icon = targetBar->addGraphics(iconX, 20, picture);
        target->icon->setScale(0.7f);
        target->label = targetBar->addBMLabel(labelX, 70,
                                              eng::textFormat("%d/", target->collected) +
                                                  eng::textFormat("%d", target->needed),
                                              0.55f * kU);
        x += 200;
    }
    // A score-only level hides the bar rather than leaving it out, so targetBar exists on every
    // level.
    targetBar->setVisible(!Gamelogic::isScoreOnly(gameType));
}

// iceTotal, dropCount and shovelCount must be set before this runs. Without ice there is only the
// drop, at x = 330; with ice it moves left to 210 to make room for the shovel at 400.
void Orblixgamescene::buildBoosters()
{
    const bool ice = iceTotal >= 1;
    dropIcon = addGraphics(ice ? 210.0f : 330.0f, 170, "ball6.png");
    dropIcon->setScale(1.8f);
    dropLabel =
        addBMLabel(ice ? 335.0f : 455.0f, 200, eng::textFormat("X %d", dropCount), 0.7f * kU);
    if (ice) {
        shovelIcon = addGraphics(400, 160, "shawel.png");
        shovelLabel = addBMLabel(550, 200, eng::textFormat("X %d", shovelCount), 0.7f * kU);
    }

    // The add button of a booster has its top-left corner on the icon's
    // centre; it shows once the booster is used up.
    const float h = static_cast<float>(screenHeight);
    // The icon's position is its centre with y up, while addButton wants y down, hence h minus y:
    // on a screen 1280 high, an icon centred at y = 1080 gives 200.
    auto addButtonAt = [&](const eng::RefPtr<eng::Sprite>& icon,
                           void (Orblixgamescene::*callback)(eng::Ref*)) {
        eng::ImageButton* button =
            addButton(icon->getPositionX(), h - icon->getPositionY(), "add.png",
                      [this, callback](eng::Ref* sender) { (this->*callback)(sender); });
        if (button) button->setVisible(false);
        return eng::RefPtr<eng::ImageButton>(button);
    };
    // A booster whose count starts at 0 gets no add button here, so code using dropAddButton or
    // shovelAddButton must allow for null.
    if (dropCount >= 1) dropAddButton = addButtonAt(dropIcon, &Orblixgamescene::dropBuyCallback);
    if (shovelIcon && shovelCount >= 1)
        shovelAddButton = addButtonAt(shovelIcon, &Orblixgamescene::showelBuyCallback);
}

void Orblixgamescene::buildProgressBar()
{
    const float w = static_cast<float>(screenWidth), h = static_cast<float>(screenHeight);
    // The tube runs from h/2 - 250 down to h/2 + 334. Its middle is 292 below its top, at h/2 + 42
    // from the top of the screen, which is h/2 - 42 with y up: the height the bar is given below.
    const float tubeTop = h / 2 - 250;
    addGraphics(w - 100, tubeTop, "bg2.png");
    progressBar = eng::ProgressBar::create("red.png");
    // When the picture gives no bar, a plain one takes its place, so progressBar is never null for
    // the calls that follow.
    if (!progressBar) progressBar = eng::makeRef<eng::ProgressBar>();
    // The midpoint at the bottom and a change rate of 0 across and 1 up make the bar fill upwards
    // from the bottom of the tube.
    progressBar->setMidpoint(eng::Vec2(0, 0));
    progressBar->setBarChangeRate(eng::Vec2(0, 1));
    progressBar->setPosition(w - 75, h / 2 - 42);
    addItem(progressBar);
    progressBar->runAction(eng::ProgressTo::create(1.0f, 0));

    // One, two and three stars at 1, 1.75 and 2.5 times the target: 40 %,
    // 70 % and 100 % of the tube, counted from its bottom. Each mark is
    // centred on the tube's axis (x = W - 75) at its height.
    const float markLeft = w - 75 - kMarkHalf;
    // 1 / 2.5 = 0.4, so the mark's centre lies 233.6 above the tube's bottom, or 350.4 below its
    // top. Taking off kMarkHalf gives the top edge that addGraphics wants, 316.4 below the tube's
    // top. The next mark follows the same sum with 1.75 / 2.5 = 0.7.
    addGraphics(markLeft, tubeTop + kTubeLength - 0.4f * kTubeLength - kMarkHalf, "st_red1.png");
    addGraphics(markLeft, tubeTop + kTubeLength - 0.7f * kTubeLength - kMarkHalf, "st_yellow1.png");
    addGraphics(markLeft, tubeTop - kMarkHalf, "st_green1.png");
}

void Orblixgamescene::buildOptionButton()
{
    addButton(5, 160, "optionbutton.png", [this](eng::Ref* s) { ShowoptionButtton(s); });
}

void Orblixgamescene::showGoalNotice()
{
    const gameData* data = gameData::getData();
    const float h = static_cast<float>(screenHeight);
    messageBar = addGraphics(0, h / 2 - 50, "bit1.png");
    // scriptmove reads this tag when it slides the bar away: 0 means just a notice, while the tag
    // of the "No possible moves" bar makes it reshuffle as well.
    messageBar->setTag(0);
    const float b = messageBar->getPositionY();
    const char* suffix = " Moves";
    // The unit in the suffix comes from gameType but the number from isSecondLimited, so a new
    // game type has to be entered in both. Type 3 with 20 moves reads "in 20 Moves & collect
    // bubbles".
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
                              eng::textFormat("Obtain Score %d Points", targetScore), 0.7f * kU);
    messageLine2 = addBMLabel(static_cast<float>(screenWidth) / 2, b + 120,
                              eng::textFormat("in %d", limit) + suffix, 0.7f * kU);
    // showNoMovesNotice uses the same key and cancels this timer, so that a slide-out still
    // pending for the goal notice does not hit the bar that replaced it.
    scheduleOnce([this](float dt) { scriptmove(dt); }, kTutorialNoticeKey, 1.8f);
}

// ---- options menu ----

void Orblixgamescene::ShowoptionButtton(eng::Ref* sender)
{
    (void)sender;
    // optionsOpen is cleared as soon as closing begins, but optionsAnimating stays set until the
    // last item is home. Both are tested, so the menu cannot reopen while old items still slide
    // back.
    if (dialogShown || optionsOpen || optionsAnimating) return;
    gameSound::playEffect("positive");
    optionsOpen = optionsAnimating = true;
    optionItems.clear();
    optionCloseButton =
        addButton(10, 160, "optionbutton1.png", [this](eng::Ref* s) { ShowoptionButtton2(s); });
    optionsShown = 0;
    optionSlideY = kOptionFirstStop;
    schedule([this](float dt) { showanimation4(dt); }, kOptionTimer, kOptionTick);
}

// Each tick brings out one item and then moves the stop up for the next: 670, 560, 450 and 340
// below the top. The timer ends in the same tick as the last item, or earlier if optionImages
// holds fewer than four pictures.
void Orblixgamescene::showanimation4(float dt)
{
    (void)dt;
    if (optionsShown < kOptionCount && optionsShown < static_cast<int>(optionImages.size())) {
        const int i = optionsShown;
        eng::ImageButton* button = addButton(10, 160, optionImages[static_cast<size_t>(i)],
                                             [this](eng::Ref* s) { chosebutton(s); });
        if (button) {
            // chosebutton tells the items apart by this tag alone, so the order of optionImages
            // must match its cases.
            button->setTag(i);
            auto item = eng::makeRef<optionsprit>();
            item->button = button;
            optionItems.push_back(item);
            button->runAction(eng::MoveTo::create(
                kOptionSlide, eng::Vec2(button->getPositionX(),
                                        static_cast<float>(screenHeight - optionSlideY))));
        }
        ++optionsShown;
        optionSlideY -= kOptionStep;
    }
    if (optionsShown >= kOptionCount || optionsShown >= static_cast<int>(optionImages.size())) {
        unschedule(kOptionTimer);
        optionsAnimating = false;
    }
}

// Shared by the close button and by a choice from the menu; both callers clear optionsOpen
// themselves. The items slide home and swapcomplete takes them away one by one as they arrive.
void Orblixgamescene::ShowoptionButtton3()
{
    // Closing while the items still come out: no more of them.
    unschedule(kOptionTimer);
    // With no item out, no swapcomplete will ever come, so its final clean-up is done here;
    // otherwise optionsAnimating would stay set and block the menu.
    if (optionItems.empty()) {
        removeButton(optionCloseButton.get());
        optionCloseButton = nullptr;
        optionsShown = 0;
        optionsAnimating = false;
        return;
    }
    optionsAnimating = true;
    const float home = static_cast<float>(screenHeight) - kOptionHome;
    for (size_t i = optionItems.size(); i-- > 0;) {
        eng::ImageButton* button = optionItems[i]->button.get();
        // An item may still be on its way out; without this its outward move would work against
        // the one back.
        button->stopAllActions();
        button->runAction(eng::Sequence::create(
            {eng::MoveTo::create(kOptionSlide, eng::Vec2(button->getPositionX(), home)),
             eng::CallFuncN::create([this](eng::Node* n) { swapcomplete(n); })}));
    }
}

void Orblixgamescene::ShowoptionButtton2(eng::Ref* sender)
{
    (void)sender;
    // A second tap on the close button while the items slide back ends here, so they are not sent
    // home twice.
    if (!optionsOpen) return;
    ShowoptionButtton3();
    optionsOpen = false;
}

// Runs once for each item that has reached home. optionsShown, which counted the items out, counts
// them back in; at 0 the close button goes too and the menu may be opened again.
void Orblixgamescene::swapcomplete(eng::Node* node)
{
    std::erase_if(optionItems, [node](const eng::RefPtr<optionsprit>& item) {
        return item->button.get() == node;
    });
    removeButton(node);
    --optionsShown;
    if (optionsShown < 1) {
        optionsShown = 0;
        removeButton(optionCloseButton.get());
        optionCloseButton = nullptr;
        optionsAnimating = false;
    }
}

void Orblixgamescene::chosebutton(eng::Ref* sender)
{
    if (dialogShown) return;
    const auto* item = dynamic_cast<eng::Node*>(sender);
    if (!item) return;
    gameSound::playEffect("positive");
    gameData* data = gameData::getData();
    switch (item->getTag()) {
    case 0:
        // Music goes through the helper because the player has to start or stop at once, and true
        // keeps the choice in the store.
        chosebutton_helper(true, !data->music);
        break;
    case 1:
        data->setSound(!data->sound);
        break;
    case 2: {
        eng::RefPtr<ExitLayer> dialog = ExitLayer::create();
        if (!dialog) break;
        dialog->getSettingsScreenLayer(this, ExitLayer::kSettings);
        showDialogAtCenter(dialog);
        dialog->setLocalZOrder(dialogZOrder(1)); // above the menu items and anything later
        break;
    }
    case 3: {
        // The scene stops listening before it is replaced, so that an inventory update no longer
        // calls into it.
        notifications().removeObserver(this, notify::kUpdateInventory);
        eng::RefPtr<eng::Scene> scene = eng::Scene::create();
        if (eng::RefPtr<Orblixlevel> levels = Orblixlevel::create()) scene->addChild(levels);
        eng::Director::getInstance()->replaceScene(scene);
        break;
    }
    default:
        break;
    }
    // optionsOpen is already false when the tapped item was sliding back, and then the closing
    // must not start again.
    if (optionsOpen) {
        ShowoptionButtton3();
        optionsOpen = false;
    }
}

// `flag`: keep the choice in the store ("music"); `on`: the new switch.
void Orblixgamescene::chosebutton_helper(bool flag, bool on)
{
    gameData* data = gameData::getData();
    // The switch is held in two places, gameData and gameSound; both are set here so that they
    // stay in step.
    data->music = on;
    gameSound::bMusic = on;
    if (flag) eng::KeyValueStore::getInstance()->setBoolForKey("music", on);
    if (on) {
        gameSound::playMusic(1);
    } else {
        eng::Audio::getInstance()->stopBackgroundMusic();
    }
}

// ---- dialogs ----

int Orblixgamescene::dialogZOrder(int base) const
{
    int top = 0;
    for (const eng::RefPtr<eng::Node>& child : getChildren())
        top = std::max(top, child->getLocalZOrder());
    // Takes the larger of child count plus base and one above the highest child. With 30 children,
    // base 500 and a highest order of 10 this gives 530; with a child at 600 it gives 601, so the
    // dialog still ends up on top.
    return std::max(static_cast<int>(getChildrenCount()) + base, top + 1);
}

void Orblixgamescene::onKeyReleased(eng::KeyCode key)
{
    if (key != eng::KeyCode::Back && key != eng::KeyCode::Escape) return;
    if (dialogShown) return;
    eng::RefPtr<ExitLayer> dialog = ExitLayer::create();
    // dialogShown is set only once the dialog exists. Were it set before, a failed creation would
    // leave the menu and the back key blocked with nothing on screen to close.
    if (!dialog) return;
    currentDialog = dialog.get();
    dialog->getExitScreenLayer(this, ExitLayer::kFailed);
    dialogShown = true;
    dialog->parentLayer = this;
    dialog->setPosition(static_cast<float>(screenWidth / 2 - dialog->screenWidth / 2),
                        static_cast<float>(screenHeight / 2 - dialog->screenHeight / 2));
    addChild(dialog, dialogZOrder(510));
}

// `values` arrives as a plain pointer, so the compiler does not check the five entries; the caller
// must supply them all. The whole array is handed on, with values[0] also passed separately beside
// the target score.
void Orblixgamescene::openResultDialog(int kind, const int values[5], int limitKind)
{
    eng::RefPtr<ExitLayer> dialog = ExitLayer::create();
    if (!dialog) return;
    dialog->getPopupScreenLayer(kind, static_cast<float>(values[0]),
                                static_cast<float>(targetScore), values, limitKind);
    dialog->setName("resultDialog");
    dialogShown = true;
    dialog->parentLayer = this;
    dialog->setPosition(static_cast<float>(screenWidth - dialog->screenWidth) / 2,
                        static_cast<float>(screenHeight - dialog->screenHeight) / 2);
    addChild(dialog, dialogZOrder(500));
    resultDialog = dialog;
}

// ---- effects: star burst ----

void Orblixgamescene::DrawBreakingStar()
{
    static constexpr float kOffsets[kStarsPerCell][2] = {{-30, -50}, {10, -50}, {-30, 0}, {10, 0}};
    // Slot i belongs to emptied cell i: the index in starSprites of its first star, or -1 for
    // none. It is filled before the board layer test, so sendStarsToTile finds -1 rather than the
    // slots of an older clearing.
    burstStarSlots.assign(emptiedCells.size(), -1);
    if (!boardLayer) return;
    // Numbers the clearing, so that its life limit takes only its own stars and leaves those of a
    // later one.
    const int burst = ++starBursts;
    bool made = false;
    for (size_t i = 0; i < emptiedCells.size(); ++i) {
        const BackGroundimage* tile = emptiedCells[i].get();
        // removedBalls runs parallel to emptiedCells; a cell beyond its end counts as having no
        // ball.
        const ballDetails* ball = i < removedBalls.size() ? removedBalls[i].get() : nullptr;
        // Only cells that burst send stars off (holes and empty records do not).
        if (tile->hole || !tile->tileSprite || !ball || ball->colour == BallColour::None) continue;
        // With 8 stars already in the list this cell gets slot 8 and its stars are 8 to 11. The
        // slot is a position, so it holds only until a star ahead of it is erased.
        burstStarSlots[i] = static_cast<int>(starSprites.size());
        const eng::Vec2 p = tile->tileSprite->getPosition();
        for (const auto& d : kOffsets) {
            auto star = eng::makeRef<Brakingstar>();
            star->burst = burst;
            // Tile positions have y up and addGraphics counts down, so the height is turned over:
            // for a tile at (200, 300) on a board 800 high, the first star's corner goes to x =
            // 170, y = 800 - 250 = 550.
            star->sprite = boardLayer->addGraphics(
                p.x + d[0], static_cast<float>(boardHeight) - (p.y + d[1]), "star.png");
            // One full turn each way, a second in all, repeated for the star's whole life. It is
            // an action of its own, so it goes on while the star flies and scatters.
            star->sprite->runAction(eng::RepeatForever::create(eng::Sequence::create(
                {eng::RotateBy::create(kStarSpin, 360), eng::RotateBy::create(kStarSpin, -360)})));
            starSprites.push_back(star);
            made = true;
        }
    }
    // One life limit for the clearing's stars, not one per star: dozens
    // of stars a clearing, nearly all gone long before it.
    if (made) {
        boardLayer->runAction(eng::Sequence::create(
            {eng::DelayTime::create(kStarLifeLimit),
             eng::CallFuncN::create([this, burst](eng::Node*) { expireStars(burst); })}));
    }
}

void Orblixgamescene::expireStars(int burst)
{
    // swapstar5 erases from starSprites, which would upset a loop over that list, so the sprites
    // are gathered first. The copies also keep each sprite alive until it is removed.
    std::vector<eng::RefPtr<eng::Sprite>> left;
    for (const eng::RefPtr<Brakingstar>& star : starSprites)
        if (star->burst == burst) left.push_back(star->sprite);
    for (const eng::RefPtr<eng::Sprite>& sprite : left)
        swapstar5(sprite.get());
}

namespace {
// The way the star numbered `k` of a burst scatters once it reached its tile.
void scatterNumbered(Orblixgamescene* scene, int k, eng::Node* star)
{
    switch (k) {
    case 0:
        return scene->swapstar1(star);
    case 1:
        return scene->swapstar2(star);
    case 2:
        return scene->swapstar3(star);
    default:
        return scene->swapstar4(star);
    }
}
} // namespace

// `ball` is the index of the emptied cell in the last DrawBreakingStar call, and `tile`, which
// must not be null, is where its four stars fly. Flight and scatter take 0.45 + 0.3 = 0.75 s, well
// inside the 2 s life limit.
void Orblixgamescene::sendStarsToTile(int ball, BackGroundimage* tile)
{
    static constexpr float kTargets[kStarsPerCell][2] = {{20, 10}, {-15, 20}, {15, 30}, {-15, 30}};
    if (ball < 0 || static_cast<size_t>(ball) >= burstStarSlots.size() || !tile->tileSprite) return;
    const int first = burstStarSlots[static_cast<size_t>(ball)];
    // All four stars must still be in the list: slot 8 needs at least 12 entries.
    if (first < 0 || static_cast<size_t>(first + kStarsPerCell) > starSprites.size()) return;
    const eng::Vec2 p = tile->tileSprite->getPosition();
    for (int k = 0; k < kStarsPerCell; ++k) {
        eng::Sprite* star = starSprites[static_cast<size_t>(first + k)]->sprite.get();
        // The scene and the star's number: small enough for the call-back to
        // hold without an allocation of its own.
        star->runAction(eng::Sequence::create(
            {eng::MoveTo::create(kStarFlight, p + eng::Vec2(kTargets[k][0], kTargets[k][1])),
             eng::CallFuncN::create([this, k](eng::Node* n) { scatterNumbered(this, k, n); })}));
    }
}

namespace {
// Last leg of a star's way: a short move by `by`, after which swapstar5 takes it off the board.
void scatterStar(Orblixgamescene* scene, eng::Node* star, eng::Vec2 by)
{
    star->runAction(eng::Sequence::create(
        {eng::MoveBy::create(kStarScatter, by),
         eng::CallFuncN::create([scene](eng::Node* n) { scene->swapstar5(n); })}));
}
} // namespace

// This and the next three differ only in direction: up left, up right, down left and down right,
// so the four stars of a cell fly apart.
void Orblixgamescene::swapstar1(eng::Node* node)
{
    scatterStar(this, node, eng::Vec2(-30, 40));
}

void Orblixgamescene::swapstar2(eng::Node* node)
{
    scatterStar(this, node, eng::Vec2(60, 50));
}

void Orblixgamescene::swapstar3(eng::Node* node)
{
    scatterStar(this, node, eng::Vec2(-50, -60));
}

void Orblixgamescene::swapstar4(eng::Node* node)
{
    scatterStar(this, node, eng::Vec2(50, -60));
}

// End of every star, whether it scattered or ran out of time. Both the record in starSprites and
// the parent hold the sprite, so it has to leave both.
void Orblixgamescene::swapstar5(eng::Node* node)
{
    std::erase_if(starSprites, [node](const eng::RefPtr<Brakingstar>& star) {
        return star->sprite.get() == node;
    });
    if (node) node->removeFromParent();
}

// ---- effects: lightning ----

void Orblixgamescene::showBreakingSpark(int type, BackGroundimage* tile, int row, int unused,
                                        std::string picture)
{
    (void)unused;
    // The sound comes before the test, so it plays even when there is no tile or board layer to
    // show the lightning on.
    gameSound::playEffect("line");
    if (!tile || !boardLayer) return;
    const float x = static_cast<float>(tile->hitX - 50 - cellSize / 2);
    const float h = static_cast<float>(screenHeight);
    auto spark = eng::makeRef<showanimation>();
    // Type 1 is a row, and its lightning moves down by one cellSize per row: with cells of 80, row
    // 3 lies at 240 - 490 + h = h - 250. Any other type is a column, which starts at h - 490
    // whatever the row.
    if (type == 1) {
        spark->sprite =
            boardLayer->addGraphics(x, static_cast<float>(row * cellSize) - 490 + h, picture);
        rowSparks.push_back(spark);
        // One timer under one key drives all the row lightnings; each keeps its own frame count,
        // so one added later still gets its full number of ticks.
        schedule([this](float dt) { showanimation3(dt); }, kRowSparkTimer, kSparkTick);
    } else {
        spark->sprite = boardLayer->addGraphics(x, h - 490, picture);
        columnSparks.push_back(spark);
        schedule([this](float dt) { showanimation2(dt); }, kColumnSparkTimer, kSparkTick);
    }
}

namespace {
// One flicker tick of every lightning in `sparks`: the picture alternates
// and a lightning goes after `frames` ticks. True when none is left.
bool flicker(std::vector<eng::RefPtr<showanimation>>& sparks, const char* odd, const char* even,
             int frames)
{
    // Goes backwards because finished lightnings are erased on the way; going forwards, the one
    // after an erased entry would be skipped.
    for (size_t i = sparks.size(); i-- > 0;) {
        showanimation* spark = sparks[i].get();
        ++spark->frame;
        spark->sprite->setTexture(spark->frame % 2 == 1 ? odd : even);
        if (spark->frame >= frames) {
            // The sprite leaves the board before its record is erased, since `spark` is a bare
            // pointer into that record and must not be used afterwards.
            spark->sprite->removeFromParent();
            sparks.erase(sparks.begin() + static_cast<long>(i));
        }
    }
    return sparks.empty();
}
} // namespace

void Orblixgamescene::showanimation2(float dt)
{
    (void)dt;
    // The timer runs on while any column lightning is left, so that two
    // clears close together both end.
    if (flicker(columnSparks, "ele1.png", "ele2.png", kColumnSparkFrames))
        unschedule(kColumnSparkTimer);
}

void Orblixgamescene::showanimation3(float dt)
{
    (void)dt;
    if (flicker(rowSparks, "ele22.png", "ele11.png", kRowSparkFrames)) unschedule(kRowSparkTimer);
}

// ---- effects: praise ----

void Orblixgamescene::showCheerUpMessage(int broken)
{
    static const char* const kWords[3][3] = {
        {"Great Play", "Super Play", "Awesome"},
        {"Nice Play", "Keep it up", "Excellent"},
        {"Good going", "Nice", "Nice"},
    };
    // Drawn before the band is known, so each call uses up a random number even when no word is
    // shown.
    const uint32_t r = eng::randomU32() % 3;
    // 15 or more balls pick the first row of words, 9 to 14 the second, 7 or 8 the third; fewer
    // than 7 get no praise. "Nice" stands twice in the third row and so comes up about two times
    // in three.
    const int band = broken >= 15 ? 0 : broken >= 9 ? 1 : broken >= 7 ? 2 : -1;
    if (band < 0) return;
    const char* word = kWords[band][r];
    javaInvoke::SpeakOut(word);
    showMessageBubbleBM(static_cast<float>(screenWidth) / 2, static_cast<float>(screenHeight) / 2,
                        word, 1.4f * kU, 100);
}
