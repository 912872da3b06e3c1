// The board cursor of keyboard and controller play: a frame over the cell
// the keys act on, bright while it moves and gold once its bubble is picked
// up. It is drawn only while its screen says it shows (see
// Orblixgamescene::boardCursorShown): never while a button holds the key
// focus or a dialog covers the board.
#pragma once

#include "engine/Node.h"

#include <functional>

class BoardCursor : public eng::Node {
public:
    static eng::RefPtr<BoardCursor> create();
    bool init() override;

    // Asked at every drawing: whether the frame shows now.
    void setShownWhen(std::function<bool()> shown) { shownWhen_ = std::move(shown); }
    bool isShown() const { return shownWhen_ && shownWhen_(); }
    void setPicked(bool picked) { picked_ = picked; }
    bool isPicked() const { return picked_; }

    const char* typeName() const override { return "BoardCursor"; }
    void draw(eng::Renderer& renderer, const eng::Affine& world, uint8_t opacity) override;

    BoardCursor() = default;

private:
    std::function<bool()> shownWhen_;
    bool picked_ = false;
};
