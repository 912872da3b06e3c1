// Level select: building the screen, the rows of the list, choosing a
// level, and leaving for the menu. The header's inventory, life bonus,
// purchases and video offer are in Orblixlevel_inventory.cpp.
#include "ui/Orblixlevel.h"

#include "app/Notifications.h"
#include "app/gameData.h"
#include "app/gameSound.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/KeyValueStore.h"
#include "engine/World.h"
#include "host/javaInvoke.h"
#include "puzzle/Orblixgamescene.h"
#include "ui/ExitLayer.h"
#include "ui/OrblixMenu.h"
#include "ui/PurchaseDialogs.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// Builds the list and turns a press on one of its places into a start dialog. The table asks this
// class for row count, size and cells; fillRow gives each button its zero-based level as tag,
// selctedlevelCallback reads the tag back, and playGame decides between the buy-life dialog, a
// "level Locked" message and the start dialog. The column layout must be set before the table is
// created, because the table's questions depend on it. gameData carries the chosen level and the
// scroll offset on to other screens.
constexpr size_t kExtraRows = 12;
constexpr size_t kMaxRows = 97; // 97 x 3 = 291 levels
constexpr float kTableTop = 92;
constexpr float kTableHeightCut = 323;
constexpr int kRowTag = 1;
constexpr int kStartDialogOrder = 510; // above everything the screen holds
constexpr const char* kStartDialogName = "levelStartDialog";

using eng::notifications;

// Keys use the zero-based level, so the place shown as 1 reads "level0". A level never stored
// gives 0, which means no stars.
float storedRatio(int level)
{
    return eng::KeyValueStore::getInstance()->getFloatForKey("level" + std::to_string(level), 0);
}

// The lowest and highest points that a node and everything under it cover,
// in the space `toSpace` maps the node into.
struct VerticalExtent {
    bool any = false;
    float low = 0, high = 0;

    void add(const eng::Node& node, const eng::Affine& toSpace)
    {
        const eng::Size size = node.getContentSize();
        if (size.width > 0 && size.height > 0) {
            const eng::Rect box = toSpace.applyRect(eng::Rect(0, 0, size.width, size.height));
            low = any ? std::min(low, box.minY()) : box.minY();
            high = any ? std::max(high, box.maxY()) : box.maxY();
            any = true;
        }
        for (const eng::RefPtr<eng::Node>& child : node.getChildren())
            add(*child, toSpace.concat(child->nodeToParentTransform()));
    }
};

// Counts other than 1 and 2 get the green picture; with 0 stars fillRow's loop draws none.
const char* starPicture(int stars)
{
    return stars == 1 ? "st_red.png" : stars == 2 ? "st_yellow.png" : "st_green.png";
}

} // namespace

void Orblixlevel::resetStatics()
{
    bFirst = true;
}

eng::RefPtr<Orblixlevel> Orblixlevel::create()
{
    return eng::createNode<Orblixlevel>();
}

eng::RefPtr<eng::Scene> Orblixlevel::scene()
{
    auto scene = eng::Scene::create();
    if (auto layer = create()) scene->addChild(layer);
    return scene;
}

Orblixlevel::~Orblixlevel()
{
    // The table can outlive this destructor's body, so its links back to the screen are cut before
    // the screen is gone.
    if (levelTable) {
        levelTable->setDataSource(nullptr);
        levelTable->setDelegate(nullptr);
    }
    // Needed besides backCallback, since startLevel replaces the scene without calling
    // stopObserving.
    if (eng::World::current()) notifications().removeAllObservers(this);
}

int Orblixlevel::starsForRatio(float best)
{
    if (best >= 2.5f) return 3;
    if (best >= 1.75f) return 2;
    if (best > 0) return 1; // NaN and negatives are no result

    return 0;
}

bool Orblixlevel::init()
{
    if (!initBase()) return false;
    const float W = static_cast<float>(screenWidth);
    const float H = static_cast<float>(screenHeight);
    addGraphics(0, 0, "backlevels.png");
    selectedLevel = -1;

    if (auto* home = addButton(-40, 100, "homenormal.png", "homefocus.png",
                               [this](eng::Ref* sender) { backCallback(sender); }))
        home->setScale(0.6f);
    addBMLabel(W / 2, 165, "Tap level to play", U * 0.8f);

    buttonPitch = 220;
    // A width of 800 gives 800 / 220 = 3 places per row and a margin of (800 - 660) / 2 = 70. The
    // minimum of 1 keeps a narrow screen from causing a division by zero in
    // numberOfCellsInTableView.
    levelsPerRow = std::max(1, static_cast<int>(screenWidth / buttonPitch));
    rowMargin = (screenWidth - levelsPerRow * buttonPitch) / 2;

    auto table = eng::TableView::create(this, eng::Size(W, H - kTableHeightCut));
    if (table) {
        table->setDelegate(this);
        table->setVerticalFillOrder(eng::TableView::FillOrder::TopDown);
        table->setPosition(0, kTableTop);
        addItem(table);
        levelTable = table.get();
        // The rows are loaded before the scroll is restored, because restoreScroll limits the
        // offset to the range of the loaded list.
        levelTable->reloadData();
        restoreScroll();
    }

    buildHeader();
    observe();
    // Comes after buildHeader, which makes the lives and countdown labels that the claim and its
    // timer write to.
    claimBonus(true);
    showWheelOfFortune();
    javaInvoke::SpeakOut("Tap level to play");
    return true;
}

void Orblixlevel::restoreScroll()
{
    // Exactly -1 stands for "nothing stored". NaN and infinity are treated alike, as NaN would
    // pass through the clamp unchanged.
    const float stored = gameData::getData()->levelScrollOffset;
    // A stored offset from a list of another length (or any stray value)
    // never leaves an empty band or cuts a row off.
    const float wanted =
        stored != -1.0f && std::isfinite(stored) ? stored : levelTable->minOffsetY();
    // With a range of -2000 to 0, a stored -2500 becomes -2000, the top of the list, while -300 is
    // kept.
    levelTable->setContentOffset(
        eng::Vec2(0, std::clamp(wanted, levelTable->minOffsetY(), levelTable->maxOffsetY())));
}

void Orblixlevel::observe()
{
    auto& center = notifications();
    // Both names redraw lives and coins here, and both can reopen a refused level. A name added in
    // this method also belongs in stopObserving.
    for (const char* name : {notify::kUpdateInventory, notify::kInAppReceived})
        center.addObserver(
            this,
            [this](const eng::NotificationCenter::Object& o) { InventoryUpdateNotification(o); },
            name);
    center.addObserver(
        this, [this](const eng::NotificationCenter::Object& o) { assignInAppAdIncentive(o); },
        notify::kAdReward);
    center.addObserver(
        this, [this](const eng::NotificationCenter::Object& o) { showBuyDialogNotification(o); },
        notify::kShowBuyScreen);
}

void Orblixlevel::onEnterTransitionDidFinish()
{
    GraphicsBase::onEnterTransitionDidFinish();
    // bFirst is static, so the first entry of a run passes without an ad and later ones ask for
    // it, even on a newly built screen.
    if (!bFirst) javaInvoke::showAd();
    bFirst = false;
}

size_t Orblixlevel::numberOfCellsInTableView(eng::TableView* table)
{
    (void)table;
    // With 3 per row, level 7 gives 7 / 3 + 12 = 14 rows and level 260 gives 98, cut to 97. A
    // negative level counts as 0.
    const size_t rows = static_cast<size_t>(std::max(0, gameData::getData()->level)) /
                            static_cast<size_t>(levelsPerRow) +
                        kExtraRows;
    return rows > kMaxRows - 1 ? kMaxRows : rows;
}

eng::Size Orblixlevel::tableCellSizeForIndex(eng::TableView* table, size_t idx)
{
    (void)table, (void)idx;
    return eng::Size(static_cast<float>(screenWidth), kRowHeight);
}

eng::RefPtr<eng::TableViewCell> Orblixlevel::tableCellAtIndex(eng::TableView* table, size_t idx)
{
    auto cell = table->dequeueCell();
    if (cell) {
        cell->removeAllChildren();
    } else {
        cell = eng::TableViewCell::create();
    }
    auto row = GraphicsBase::create();
    if (row && row->initBase(static_cast<float>(screenWidth), kRowBoxHeight)) {
        fillRow(row.get(), idx);
        placeRowInCell(row.get());
        cell->addChild(row, kRowTag);
    }
    return cell;
}

void Orblixlevel::placeRowInCell(GraphicsBase* row)
{
    // The places hang from the top of the row box and are taller than it,
    // so a box at the cell's foot would reach below its cell, and the
    // last row would stay cut off at the foot of the list even scrolled
    // to its end. The box is raised so that what it shows stands in the
    // middle of its cell.
    VerticalExtent extent;
    for (const eng::RefPtr<eng::Node>& child : row->getChildren())
        extent.add(*child, child->nodeToParentTransform());
    if (!extent.any || extent.high - extent.low > kRowHeight) return;
    row->setPosition(0, (kRowHeight - (extent.high - extent.low)) / 2 - extent.low);
}

void Orblixlevel::fillRow(GraphicsBase* row, size_t rowIndex)
{
    const int unlocked = gameData::getData()->level;
    for (int j = 0; j < levelsPerRow; ++j) {
        // With 3 per row, row 2 and j = 1 give n = 7, shown as "8", at x = 220 + 70 = 290.
        const int n = static_cast<int>(rowIndex) * levelsPerRow + j;
        const float x = j * buttonPitch + rowMargin;
        auto pressed = [this](eng::Ref* sender) { selctedlevelCallback(sender); };
        // Both buttons of a locked place carry its level: a touch may reach either.
        if (eng::ImageButton* place = row->addButton(x, 0, "unlock.png", pressed)) place->setTag(n);
        // The level equal to gameData's value is open; locks start one above it.
        if (n > unlocked) {
            if (eng::ImageButton* lock = row->addButton(x, 0, "lock.png", pressed)) lock->setTag(n);
            continue;
        }
        row->addBMLabel(x + 93, 53, std::to_string(n + 1), U * 0.7f);
        const int stars = starsForRatio(storedRatio(n));
        // Moves the start left by half of 65 per star. At x = 70, three stars start at 70 + 110 -
        // 97 = 83 and stand at 83, 133 and 183.
        int s = static_cast<int>(x + 110 - static_cast<int>(stars * 65 / 2));
        // A single star would start at 148 in that example; this brings it to 98.
        if (stars == 1) s -= 50;
        for (int k = 0; k < stars; ++k)
            row->addGraphics(static_cast<float>(s + 50 * k), 120, starPicture(stars))
                ->setScale(0.8f);
    }
}

void Orblixlevel::selctedlevelCallback(eng::Ref* sender)
{
    if (dialogShown) return;
    auto* node = dynamic_cast<eng::Node*>(sender);
    if (!node || node->getTag() < 0) return;
    selectedLevel = node->getTag();
    // A new press cancels an earlier refused choice; playGame sets the flag again if lives are
    // still lacking.
    reopenAfterPurchase_ = false;
    playGame();
}

void Orblixlevel::playGame()
{
    gameData* data = gameData::getData();
    if (selectedLevel < 0) return;
    if (data->lives < 1) {
        reopenAfterPurchase_ = true;
        choiceLifeDialog_ = PurchaseDialogs::openLifeDialog(*this);
        return;
    }
    if (selectedLevel > data->level) {
        selectedLevel = -1;
        showMessageBubbleBM(static_cast<float>(screenWidth / 2),
                            static_cast<float>(screenHeight / 2), "level Locked", U * 0.8f, 100);
        javaInvoke::SpeakOut("level Locked");
        return;
    }
    if (getChildByName(kStartDialogName)) return; // one start dialog at a time
    reopenAfterPurchase_ = false;
    gameSound::playEffect("positive");
    eng::Audio::getInstance()->stopBackgroundMusic();
    data->currentLevel = selectedLevel;
    if (levelTable) data->levelScrollOffset = levelTable->getContentOffset().y;
    // The level's goals; its play button starts the puzzle.
    eng::RefPtr<ExitLayer> dialog = ExitLayer::create();
    if (!dialog) return;
    dialog->getTargetScreenLayer(this, selectedLevel);
    dialogShown = true;
    dialog->parentLayer = this;
    dialog->setPosition(static_cast<float>(screenWidth / 2 - dialog->screenWidth / 2),
                        static_cast<float>(screenHeight / 2 - dialog->screenHeight / 2));
    addChild(dialog, static_cast<int>(getChildrenCount()) + kStartDialogOrder);
}

void Orblixlevel::startLevel(int level)
{
    // Set before the puzzle is created, since create() takes no level.
    gameData::getData()->currentLevel = level;
    auto scene = eng::Scene::create();
    if (auto puzzle = Orblixgamescene::create()) scene->addChild(puzzle);
    eng::Director::getInstance()->replaceScene(scene);
}

void Orblixlevel::stopObserving()
{
    auto& center = notifications();
    for (const char* name : {notify::kUpdateInventory, notify::kAdReward, notify::kInAppReceived,
                             notify::kShowBuyScreen})
        center.removeObserver(this, name);
}

void Orblixlevel::backCallback(eng::Ref* sender)
{
    (void)sender;
    // Observers and timer stop before the scene is replaced, so no notification or tick works on a
    // screen that is being left.
    stopObserving();
    unschedule(kBonusTimerKey);
    eng::Director::getInstance()->replaceScene(OrblixMenu::scene());
}

void Orblixlevel::onKeyReleased(eng::KeyCode key)
{
    // The back key acts even while a dialog is open.
    if (key == eng::KeyCode::Back || key == eng::KeyCode::Escape) backCallback(this);
}
