// The more-games list: a full-screen, scrolling grid of the maker's other
// games, three to a row, each an icon on a card with its title. Tapping an
// icon asks the host to open that game's store page; the list stays open.
//
// Two modes, chosen by bExitAd before the list is shown: from the menu's
// more-games button the close button (and the back key) pops back to the
// menu; when the player leaves the game (exit mode) they end the app.
#pragma once

#include "engine/Scene.h"
#include "engine/TableView.h"
#include "promo/gameItem.h"
#include "ui/GraphicsBase.h"

#include <vector>

class GamesLayer : public GraphicsBase,
                   public eng::TableViewDataSource,
                   public eng::TableViewDelegate {
public:
    static const char* const pref; // "games/": the list's own pictures
    static thread_local bool bExitAd;           // exit mode, read when the list is closed

    static eng::RefPtr<GamesLayer> create();
    // A new scene holding GamesLayer::create(), in the mode bExitAd holds.
    static eng::RefPtr<eng::Scene> scene();
    // The same after setting bExitAd: the menu pushes scene(false) from its
    // more-games button and scene(true) from its back key.
    static eng::RefPtr<eng::Scene> scene(bool exitMode);
    bool init() override;

    // Builds the screen: background, title, subtitle, close button, table.
    void getPopupLayer();
    void gameClicked(eng::Ref* sender);
    void menuCloseCallback(eng::Ref* sender);
    // The back key closes the list as its close button does.
    void onKeyReleased(eng::KeyCode key) override;

    // --- table data source ---
    // Rows of three; a remainder adds one more row.
    size_t numberOfCellsInTableView(eng::TableView* table) override;
    eng::Size tableCellSizeForIndex(eng::TableView* table, size_t idx) override;
    eng::RefPtr<eng::TableViewCell> tableCellAtIndex(eng::TableView* table, size_t idx) override;

    // --- fields, in declaration order ---
    std::vector<eng::RefPtr<gameItem>> games;
    int columnCount = 3;
    int rowsPerCell = 1;
    int columnWidth = 0; // cellWidth / columnCount
    int rowHeight = 0;   // cellHeight / rowsPerCell
    int cellWidth = 800;
    int cellHeight = 250;
    eng::TableView* table = nullptr;

    static constexpr float kTableWidth = 800, kTableHeight = 1100;
    // The table's bottom-left corner, in engine coordinates.
    static constexpr float kTableX = -15, kTableY = 20;

    const char* typeName() const override { return "GamesLayer"; }

private:
    void fillRow(GraphicsBase* row, size_t rowIndex);
    bool closing_ = false; // the close has been asked for; it takes effect next frame
};
