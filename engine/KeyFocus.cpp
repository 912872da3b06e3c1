#include "engine/KeyFocus.h"

#include "engine/Button.h"
#include "engine/EventDispatcher.h"
#include "engine/Scene.h"
#include "engine/TableView.h"

#include <algorithm>
#include <cmath>

namespace eng {
namespace {

Vec2 worldCentre(const ImageButton* b)
{
    const Size s = b->getContentSize();
    return b->convertToWorldSpace(Vec2(s.width / 2, s.height / 2));
}

// Top row first, left to right within a row: buttons whose centres lie
// within half a button's height of the row's first share its row.
void sortReadingOrder(std::vector<ImageButton*>& buttons)
{
    struct Placed {
        ImageButton* button;
        Vec2 centre;
        float height;
    };
    std::vector<Placed> placed;
    for (ImageButton* b : buttons) {
        const float h = b->getContentSize().height * std::fabs(b->getScaleY());
        placed.push_back({b, worldCentre(b), h});
    }
    std::stable_sort(placed.begin(), placed.end(),
                     [](const Placed& a, const Placed& b) { return a.centre.y > b.centre.y; });
    buttons.clear();
    for (size_t start = 0; start < placed.size();) {
        size_t end = start + 1;
        while (end < placed.size() &&
               placed[start].centre.y - placed[end].centre.y <=
                   std::max(1.0f, std::min(placed[start].height, placed[end].height) / 2))
            ++end;
        std::stable_sort(placed.begin() + static_cast<long>(start),
                         placed.begin() + static_cast<long>(end),
                         [](const Placed& a, const Placed& b) { return a.centre.x < b.centre.x; });
        for (size_t i = start; i < end; ++i)
            buttons.push_back(placed[i].button);
        start = end;
    }
}

bool isArrow(KeyCode key)
{
    return key == KeyCode::Left || key == KeyCode::Right || key == KeyCode::Up ||
           key == KeyCode::Down;
}

} // namespace

KeyFocus::Reach KeyFocus::reach() const
{
    Reach r;
    for (Node* node : events_.reachableTouchNodes()) {
        if (auto* layer = dynamic_cast<Layer*>(node); layer && layer->ownsArrowKeys())
            r.arrowsOwned = true;
        auto* group = dynamic_cast<ButtonGroup*>(node);
        if (!group || !group->isEnabled()) continue;
        for (Node* child : group->sortedChildren()) {
            auto* b = dynamic_cast<ImageButton*>(child);
            if (!b || !b->isEnabled() || !b->isVisibleInTree()) continue;
            if (TableView::isClippedOut(b, worldCentre(b))) continue;
            // Buttons stacked on one place are one stop: the topmost, asked first.
            const bool stacked = std::any_of(r.buttons.begin(), r.buttons.end(), [b](auto* o) {
                return (worldCentre(o) - worldCentre(b)).length() < 1 &&
                       o->getContentSize() == b->getContentSize();
            });
            if (!stacked) r.buttons.push_back(b);
        }
    }
    sortReadingOrder(r.buttons);
    return r;
}

std::vector<ImageButton*> KeyFocus::buttons() const
{
    return reach().buttons;
}

bool KeyFocus::arrowsOwned() const
{
    return reach().arrowsOwned;
}

ImageButton* KeyFocus::focused() const
{
    ImageButton* b = focused_.get();
    if (!b) return nullptr;
    const std::vector<ImageButton*> reachable = buttons();
    return std::find(reachable.begin(), reachable.end(), b) != reachable.end() ? b : nullptr;
}

void KeyFocus::focus(ImageButton* button)
{
    if (ImageButton* old = focused_.get()) old->setKeyFocused(false);
    focused_ = WeakPtr<ImageButton>(button);
    if (button) button->setKeyFocused(true);
}

void KeyFocus::clear()
{
    if (ImageButton* held = pressed_.get()) held->setPressed(false);
    pressed_ = WeakPtr<ImageButton>();
    pressKey_ = KeyCode::Unknown;
    focus(nullptr);
}

ImageButton* KeyFocus::scrollTable(const std::vector<ImageButton*>& buttons, long index, int step)
{
    ImageButton* current = buttons[static_cast<size_t>(index)];
    TableView* table = TableView::enclosingTable(current);
    if (!table || !table->getDataSource()) return nullptr;
    const long next = index + step;
    const bool leaving = next < 0 || next >= static_cast<long>(buttons.size()) ||
                         TableView::enclosingTable(buttons[static_cast<size_t>(next)]) != table;
    if (!leaving) return nullptr;
    const TableViewCell* cell = nullptr;
    for (const Node* n = current; n && !cell; n = n->getParent())
        cell = dynamic_cast<const TableViewCell*>(n);
    if (!cell || cell->getIdx() == TableViewCell::kInvalid) return nullptr;
    // Higher offsets show lower rows.
    const float row = table->getDataSource()->tableCellSizeForIndex(table, cell->getIdx()).height;
    const Vec2 offset = table->getContentOffset();
    const float wanted =
        std::clamp(offset.y + (step > 0 ? row : -row), table->minOffsetY(), table->maxOffsetY());
    if (std::fabs(wanted - offset.y) < 0.5f) return nullptr; // the list's end: on out of it
    const WeakPtr<ImageButton> was(current);                 // rows that scroll away are made anew
    table->setContentOffset(Vec2(offset.x, wanted));
    const std::vector<ImageButton*> now = this->buttons();
    const auto at = std::find(now.begin(), now.end(), was.get());
    if (!was.get() || at == now.end()) return nullptr;
    const long j = (at - now.begin()) + step;
    if (j < 0 || j >= static_cast<long>(now.size())) return nullptr;
    ImageButton* shown = now[static_cast<size_t>(j)];
    return TableView::enclosingTable(shown) == table ? shown : nullptr;
}

bool KeyFocus::move(const std::vector<ImageButton*>& buttons, int step)
{
    if (buttons.empty()) return false;
    const auto n = static_cast<long>(buttons.size());
    const auto at = std::find(buttons.begin(), buttons.end(), focused_.get());
    long next = 0;
    if (at == buttons.end()) {
        next = step > 0 ? 0 : n - 1;
    } else {
        if (ImageButton* scrolled = scrollTable(buttons, at - buttons.begin(), step)) {
            focus(scrolled);
            return true;
        }
        next = ((at - buttons.begin()) + step) % n;
        if (next < 0) next += n;
    }
    focus(buttons[static_cast<size_t>(next)]);
    return true;
}

bool KeyFocus::keyPressed(KeyCode key)
{
    bool used = false;
    if (key == KeyCode::Tab || key == KeyCode::BackTab) {
        used = move(buttons(), key == KeyCode::Tab ? 1 : -1);
    } else if (isArrow(key)) {
        const Reach r = reach();
        if (r.arrowsOwned) {
            focus(nullptr); // the arrows go to the board: its cursor shows again
        } else {
            used = move(r.buttons, key == KeyCode::Down || key == KeyCode::Right ? 1 : -1);
        }
    } else if (key == KeyCode::Enter || key == KeyCode::Space) {
        if (ImageButton* b = focused(); b && !pressed_.get()) {
            b->setPressed(true);
            pressed_ = WeakPtr<ImageButton>(b);
            pressKey_ = key;
            used = true;
        }
    }
    if (used) taken_.insert(key);
    return used;
}

bool KeyFocus::keyReleased(KeyCode key)
{
    if (!taken_.erase(key)) return false;
    if (key != pressKey_) return true;
    RefPtr<ImageButton> b(pressed_.get());
    pressed_ = WeakPtr<ImageButton>();
    pressKey_ = KeyCode::Unknown;
    if (!b) return true;
    b->setPressed(false);
    // Fires only while it can still be reached: a dialog that opened in
    // between, or a button hidden or disabled meanwhile, takes the press.
    if (focused() == b.get()) b->activate();
    return true;
}

} // namespace eng
