/*
 * Moves a focus mark between the controls a touch could reach and turns keys into presses of the
 * marked one. The stops are not stored: reach() gathers them from the dispatcher and sorts them
 * whenever they are needed, so they follow dialogs, scrolling and disabled controls. Between calls
 * only weak pointers to the focused and the pressed node, the key holding the press and the set of
 * taken keys are kept. keyPressed and keyReleased belong together: a button or text box acts on
 * the release, and only if the press was taken here.
 */
#include "engine/KeyFocus.h"

#include "engine/Button.h"
#include "engine/EditBox.h"
#include "engine/EventDispatcher.h"
#include "engine/Scene.h"
#include "engine/Slider.h"
#include "engine/TableView.h"

#include <algorithm>
#include <cmath>

namespace eng {
namespace {

Vec2 worldCentre(const Node* n)
{
    const Size s = n->getContentSize();
    return n->convertToWorldSpace(Vec2(s.width / 2, s.height / 2));
}

// Top row first, left to right within a row: stops whose centres lie
// within half a stop's height of the row's first share its row.
void sortReadingOrder(std::vector<Node*>& stops)
{
    struct Placed {
        Node* stop;
        Vec2 centre;
        float height;
    };
    std::vector<Placed> placed;
    for (Node* n : stops) {
        const float h = n->getContentSize().height * std::fabs(n->getScaleY());
        placed.push_back({n, worldCentre(n), h});
    }
    // World y grows upwards, so the larger centre comes first.
    std::stable_sort(placed.begin(), placed.end(),
                     [](const Placed& a, const Placed& b) { return a.centre.y > b.centre.y; });
    stops.clear();
    for (size_t start = 0; start < placed.size();) {
        size_t end = start + 1;
        // Stops are compared with the row's first one, not with their neighbour, so a slanting
        // series cannot chain into a single row. With heights of 40 the limit is 20: centres at
        // 300 and 285 share a row, 270 starts the next. The floor of 1 keeps stops of no height
        // together when they are level.
        while (end < placed.size() &&
               placed[start].centre.y - placed[end].centre.y <=
                   std::max(1.0f, std::min(placed[start].height, placed[end].height) / 2))
            ++end;
        std::stable_sort(placed.begin() + static_cast<long>(start),
                         placed.begin() + static_cast<long>(end),
                         [](const Placed& a, const Placed& b) { return a.centre.x < b.centre.x; });
        for (size_t i = start; i < end; ++i)
            stops.push_back(placed[i].stop);
        start = end;
    }
}

bool isArrow(KeyCode key)
{
    return key == KeyCode::Left || key == KeyCode::Right || key == KeyCode::Up ||
           key == KeyCode::Down;
}

bool reachable(const Node* n)
{
    return n->isVisibleInTree() && !TableView::isClippedOut(n, worldCentre(n));
}

void markFocused(Node* stop, bool on)
{
    if (auto* b = dynamic_cast<ImageButton*>(stop)) b->setKeyFocused(on);
    if (auto* box = dynamic_cast<EditBox*>(stop)) box->setKeyFocused(on);
    if (auto* slider = dynamic_cast<Slider*>(stop)) slider->setKeyFocused(on);
}

// A tenth of the slider's range a key.
void nudge(Slider* slider, int direction)
{
    // A range of 0 to 50 gives steps of 5. Nothing is clamped here; the ends are left to setValue.
    const float step = (slider->getMaximumValue() - slider->getMinimumValue()) / 10;
    slider->setValue(slider->getValue() + static_cast<float>(direction) * step);
}

} // namespace

KeyFocus::Reach KeyFocus::reach() const
{
    Reach r;
    auto add = [&r](Node* stop) {
        // Stops stacked on one place are one: the topmost, asked first.
        const bool stacked = std::any_of(r.stops.begin(), r.stops.end(), [stop](Node* o) {
            return (worldCentre(o) - worldCentre(stop)).length() < 1 &&
                   o->getContentSize() == stop->getContentSize();
        });
        if (!stacked) r.stops.push_back(stop);
    };
    for (Node* node : events_.reachableTouchNodes()) {
        // No continue here: a layer may also be one of the kinds below and is then still
        // collected.
        if (auto* layer = dynamic_cast<Layer*>(node); layer && layer->ownsArrowKeys())
            r.arrowsOwned = true;
        if (auto* box = dynamic_cast<EditBox*>(node)) {
            if (box->isEnabled() && reachable(box)) add(box);
            continue;
        }
        if (auto* slider = dynamic_cast<Slider*>(node)) {
            if (slider->isEnabled() && reachable(slider)) add(slider);
            continue;
        }
        auto* group = dynamic_cast<ButtonGroup*>(node);
        // Buttons are found through their group, so a disabled group takes all of its buttons out
        // of the stops.
        if (!group || !group->isEnabled()) continue;
        for (Node* child : group->sortedChildren()) {
            auto* b = dynamic_cast<ImageButton*>(child);
            if (b && b->isEnabled() && reachable(b)) add(b);
        }
    }
    // Sorting has to come last, because the test for stacked stops relies on the topmost being
    // added first.
    sortReadingOrder(r.stops);
    return r;
}

std::vector<Node*> KeyFocus::stops() const
{
    return reach().stops;
}

bool KeyFocus::arrowsOwned() const
{
    return reach().arrowsOwned;
}

Node* KeyFocus::focused() const
{
    Node* n = focused_.get();
    if (!n) return nullptr;
    // focused_ may still point to a stop that is covered, hidden or disabled, so it counts only if
    // it is among the present stops. The pointer is not dropped: the focus is back once the stop
    // can be reached again, unless it was moved meanwhile.
    const std::vector<Node*> now = stops();
    return std::find(now.begin(), now.end(), n) != now.end() ? n : nullptr;
}

void KeyFocus::focus(Node* stop)
{
    // The old mark goes first, so focusing the same stop again leaves it marked.
    if (Node* old = focused_.get()) markFocused(old, false);
    focused_ = WeakPtr<Node>(stop);
    if (stop) markFocused(stop, true);
}

void KeyFocus::clear()
{
    // Takes back the pressed look without activating. taken_ stays as it is, so the release of the
    // held key is still swallowed and does nothing more.
    if (auto* held = dynamic_cast<ImageButton*>(pressed_.get())) held->setPressed(false);
    pressed_ = WeakPtr<Node>();
    pressKey_ = KeyCode::Unknown;
    focus(nullptr);
}

// index must be a valid position in stops. A nullptr tells move() to take its ordinary step.
Node* KeyFocus::scrollTable(const std::vector<Node*>& stops, long index, int step)
{
    Node* current = stops[static_cast<size_t>(index)];
    TableView* table = TableView::enclosingTable(current);
    if (!table || !table->getDataSource()) return nullptr;
    const long next = index + step;
    // The step leaves the table when it runs off either end of the list or lands on a stop in
    // another table or in none.
    const bool leaving = next < 0 || next >= static_cast<long>(stops.size()) ||
                         TableView::enclosingTable(stops[static_cast<size_t>(next)]) != table;
    if (!leaving) return nullptr;
    const TableViewCell* cell = nullptr;
    // The stop may sit deep inside its row, so the parents are climbed up to the cell, whose index
    // gives the row's height.
    for (const Node* n = current; n && !cell; n = n->getParent())
        cell = dynamic_cast<const TableViewCell*>(n);
    if (!cell || cell->getIdx() == TableViewCell::kInvalid) return nullptr;
    // Higher offsets show lower rows.
    const float row = table->getDataSource()->tableCellSizeForIndex(table, cell->getIdx()).height;
    const Vec2 offset = table->getContentOffset();
    // Clamping shortens the last step: at offset -30 with rows of 50 and a maximum of 0, a step
    // down goes to 0, not 20.
    const float wanted =
        std::clamp(offset.y + (step > 0 ? row : -row), table->minOffsetY(), table->maxOffsetY());
    if (std::fabs(wanted - offset.y) < 0.5f) return nullptr; // the list's end: on out of it
    const WeakPtr<Node> was(current);                        // rows that scroll away are made anew
    table->setContentOffset(Vec2(offset.x, wanted));
    // Scrolling changes which rows can be reached, so the old index no longer holds; the stops are
    // gathered again and the step is counted from where the same node is now.
    const std::vector<Node*> now = this->stops();
    const auto at = std::find(now.begin(), now.end(), was.get());
    if (!was.get() || at == now.end()) return nullptr;
    const long j = (at - now.begin()) + step;
    if (j < 0 || j >= static_cast<long>(now.size())) return nullptr;
    Node* shown = now[static_cast<size_t>(j)];
    return TableView::enclosingTable(shown) == table ? shown : nullptr;
}

bool KeyFocus::move(const std::vector<Node*>& stops, int step)
{
    if (stops.empty()) return false;
    const auto n = static_cast<long>(stops.size());
    const auto at = std::find(stops.begin(), stops.end(), focused_.get());
    long next = 0;
    // Without a focus, or with one that cannot be reached now, a forward step starts at the first
    // stop and a backward step at the last.
    if (at == stops.end()) {
        next = step > 0 ? 0 : n - 1;
    } else {
        if (Node* scrolled = scrollTable(stops, at - stops.begin(), step)) {
            focus(scrolled);
            return true;
        }
        // % keeps the sign in C++: from stop 0 of 4 a step back gives -1, and adding n makes it 3.
        next = ((at - stops.begin()) + step) % n;
        if (next < 0) next += n;
    }
    focus(stops[static_cast<size_t>(next)]);
    return true;
}

bool KeyFocus::keyPressed(KeyCode key)
{
    bool used = false;
    if (key == KeyCode::Tab || key == KeyCode::BackTab) {
        used = move(stops(), key == KeyCode::Tab ? 1 : -1);
    } else if (isArrow(key)) {
        const Reach r = reach();
        Node* current = focused_.get();
        // The slider must still be among the reachable stops, or the arrows would change one
        // hidden behind a dialog.
        auto* slider = std::find(r.stops.begin(), r.stops.end(), current) != r.stops.end()
                           ? dynamic_cast<Slider*>(current)
                           : nullptr;
        // Up and Down are not taken by the slider, so they can still lead away from it.
        if (slider && (key == KeyCode::Left || key == KeyCode::Right)) {
            nudge(slider, key == KeyCode::Right ? 1 : -1);
            used = true;
        } else if (r.arrowsOwned) {
            // used stays false, so the key is passed on.
            focus(nullptr); // the arrows go to the board: its cursor shows again
        } else {
            used = move(r.stops, key == KeyCode::Down || key == KeyCode::Right ? 1 : -1);
        }
    } else if (key == KeyCode::Enter || key == KeyCode::Space) {
        // While one key holds a press, another Enter or Space is not taken, so two presses never
        // overlap.
        if (Node* stop = focused(); stop && !pressed_.get()) {
            if (auto* b = dynamic_cast<ImageButton*>(stop)) b->setPressed(true);
            pressed_ = WeakPtr<Node>(stop);
            pressKey_ = key;
            used = true;
        }
    }
    if (used) taken_.insert(key);
    return used;
}

bool KeyFocus::keyReleased(KeyCode key)
{
    // A key whose press was not used here has its release passed on too, so others see both or
    // neither.
    if (!taken_.erase(key)) return false;
    // The release of a key that only moved something is swallowed without further effect.
    if (key != pressKey_) return true;
    // The strong reference keeps the stop alive while it acts, as its handler may remove it from
    // the scene. The press is cleared beforehand, so a handler that comes back here finds none
    // pending.
    RefPtr<Node> stop(pressed_.get());
    pressed_ = WeakPtr<Node>();
    pressKey_ = KeyCode::Unknown;
    if (!stop) return true;
    auto* button = dynamic_cast<ImageButton*>(stop.get());
    // The pressed look ends before the check below, so a cancelled press does not leave the button
    // looking held. Moving the focus away while the key is down cancels it as well.
    if (button) button->setPressed(false);
    // Acts only while it can still be reached: a dialog that opened in
    // between, or a stop hidden or disabled meanwhile, takes the press.
    if (focused() != stop.get()) return true;
    // A focused slider takes Enter and Space too, but nothing happens on their release.
    if (button) {
        button->activate();
    } else if (auto* box = dynamic_cast<EditBox*>(stop.get())) {
        box->focus(); // the keys type into it now
    }
    return true;
}

} // namespace eng
