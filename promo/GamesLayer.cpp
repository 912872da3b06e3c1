/*
 * Shows a list of games as table rows and hands the package id of a tapped one to the host. The
 * games and the column width are set before the table first reloads, because the row count and the
 * rows are computed from them. For each cell the table asks for, fillRow builds a fresh row; the
 * tag it puts on an icon is the index by which gameClicked finds the game again. The close button
 * and the back key share menuCloseCallback, which ends the app or pops the scene according to
 * bExitAd.
 */
#include "promo/GamesLayer.h"

#include "app/gameData.h"
#include "app/gameSound.h"
#include "engine/Director.h"
#include "host/javaInvoke.h"

#include <cstdio>

const char* const GamesLayer::pref = "games/";

namespace {
constexpr float kIconScale = 1.6f;
constexpr float kCloseScale = 1.2f;
constexpr float kCardHalfWidth = 79; // games/gamebase.png is 158 wide
constexpr float kIconHalfWidth = 36; // the icons are 72 wide
constexpr float kIconTop = 22;
constexpr float kTitleY = 175;
constexpr int kRowTag = 1;

// The list's texts are black in a plain font (the building blocks' bitmap
// font has a dark outline that black text would smear).
eng::RefPtr<eng::Label> blackLabel(const std::string& text, const char* font, float size)
{
    auto label = eng::Label::createWithSystemFont(text, font, size);
    if (label) label->setColor(eng::Color3B{0, 0, 0});
    return label;
}
// A picture name of the list's own: `format` with the prefix for its "%s".
std::string prefixed(const char* format)
{
    // The format must contain exactly one "%s": "%sleadclose.png" becomes "games/leadclose.png". A
    // result longer than 127 characters would be cut.
    char name[128];
    std::snprintf(name, sizeof name, format, GamesLayer::pref);
    return name;
}
} // namespace

eng::RefPtr<GamesLayer> GamesLayer::create()
{
    return eng::createNode<GamesLayer>();
}

eng::RefPtr<eng::Scene> GamesLayer::scene()
{
    auto scene = eng::Scene::create();
    if (auto layer = create()) scene->addChild(layer);
    return scene;
}

eng::RefPtr<eng::Scene> GamesLayer::scene(bool exitMode)
{
    // The mode is a static member, not part of the new layer. It keeps its value after the list is
    // closed, so a later call of scene() without an argument uses the mode set last.
    bExitAd = exitMode;
    return scene();
}

bool GamesLayer::init()
{
    if (!initBase()) return false;
    getPopupLayer();
    return true;
}

void GamesLayer::getPopupLayer()
{
    initBase(800, 1280);
    // Has to be filled before reloadData below, which asks for the number of rows.
    games = builtInGames();

    addGraphics(0, 0, "backlevels.png");
    addLabel(width / 2, 40, blackLabel("More Games from same Developer", "Arial Bold", U * 0.85f));
    addLabel(width / 2, 110, blackLabel("Tap icon to download game", "Arial Bold", U * 0.75f));
    const std::string close = prefixed("%sleadclose.png");
    addButton(20, 20, close, close, close, [this](eng::Ref* s) {
        menuCloseCallback(s);
    })->setScale(kCloseScale);

    // Whole-number division: 800 / 3 gives 266, and the 2 units left over stay unused at the right
    // edge. fillRow needs this value, so it is set before the table loads.
    columnWidth = cellWidth / columnCount;
    rowHeight = cellHeight / rowsPerCell;
    auto view = eng::TableView::create(this, eng::Size(kTableWidth, kTableHeight));
    view->setDelegate(this);
    view->setVerticalFillOrder(eng::TableView::FillOrder::TopDown);
    view->setPosition(eng::Vec2(kTableX, kTableY));
    addChild(view, zCounter++);
    table = view.get();
    table->reloadData();
}

// Rounds up without floating point: 7 games give (7 + 2) / 3 = 3 rows, 6 give 8 / 3 = 2, and an
// empty list gives 0.
size_t GamesLayer::numberOfCellsInTableView(eng::TableView*)
{
    const size_t columns = static_cast<size_t>(columnCount);
    return (games.size() + columns - 1) / columns;
}

eng::Size GamesLayer::tableCellSizeForIndex(eng::TableView*, size_t)
{
    return eng::Size(static_cast<float>(cellWidth), static_cast<float>(cellHeight));
}

eng::RefPtr<eng::TableViewCell> GamesLayer::tableCellAtIndex(eng::TableView* view, size_t idx)
{
    auto cell = view->dequeueCell();
    if (cell) {
        // A reused cell still holds the row it showed before.
        cell->removeAllChildren();
    } else {
        cell = eng::TableViewCell::create();
    }
    // The row is a GraphicsBase of the cell's size, so pictures, buttons and labels can be placed
    // within it by the same calls as on the screen. If it cannot be set up, the cell is returned
    // empty.
    auto row = GraphicsBase::create();
    if (row && row->initBase(static_cast<float>(cellWidth), static_cast<float>(cellHeight))) {
        fillRow(row.get(), idx);
        cell->addChild(row, kRowTag);
    }
    return cell;
}

void GamesLayer::fillRow(GraphicsBase* row, size_t rowIndex)
{
    for (int c = 0; c < columnCount; ++c) {
        const size_t j = rowIndex * static_cast<size_t>(columnCount) + static_cast<size_t>(c);
        // The last row may be only partly filled: with 7 games, row 2 holds index 6 and stops at
        // 7.
        if (j >= games.size()) break;
        const gameItem& game = *games[j];
        // The middle of the column: 133, 399 and 665 for the three columns. The first card's left
        // edge is thus at 133 - 79 = 54.
        const float g = static_cast<float>(columnWidth * c + columnWidth / 2);
        row->addGraphics(g - kCardHalfWidth, 0, "games/gamebase.png");
        eng::ImageButton* icon =
            row->addButton(g - kIconHalfWidth, kIconTop, game.iconPath, game.iconPath,
                           game.iconPath, [this](eng::Ref* s) { gameClicked(s); });
        icon->setScale(kIconScale);
        // The index into games, not the column, so a tap is resolved correctly in whichever row
        // the icon sits.
        icon->setTag(static_cast<int>(j));
        row->addLabel(g, kTitleY, blackLabel(game.title, "", U * 0.75f)); // the default font
    }
}

void GamesLayer::gameClicked(eng::Ref* sender)
{
    gameSound::playEffect("positive");
    auto* button = dynamic_cast<eng::Node*>(sender);
    if (!button) return;
    const int j = button->getTag();
    // Checked before use as an index, so a tag outside the list opens nothing; the sound has
    // already been played by then.
    if (j < 0 || static_cast<size_t>(j) >= games.size()) return;
    javaInvoke::showAppDownload(games[static_cast<size_t>(j)]->packageId.c_str(),
                                gameData::DownloadMarket);
}

// The flag is set once and not reset here, so one layer can be closed only once.
void GamesLayer::menuCloseCallback(eng::Ref* sender)
{
    (void)sender;
    // A second press (or the back key) before the pop takes effect would pop
    // the screen below too.
    if (closing_) return;
    closing_ = true;
    gameSound::playEffect("positive");
    auto* director = eng::Director::getInstance();
    // In exit mode there is no return to the screen below, so neither the parent's flag nor the
    // scene stack is touched.
    if (bExitAd) {
        director->end();
        return;
    }
    // Lets the parent open dialogs again once it is back on screen; a list created without a
    // parent skips this.
    if (parentLayer) parentLayer->dialogShown = false;
    director->popScene();
}

void GamesLayer::onKeyReleased(eng::KeyCode key)
{
    if (key == eng::KeyCode::Back || key == eng::KeyCode::Escape) menuCloseCallback(this);
}
