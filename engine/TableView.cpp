/*
 * Shows a long vertical list through a fixed box, with cells only for the rows that meet it. The
 * cells sit in container_, whose position offset_ is the scroll state; y grows upwards, so raising
 * the offset brings lower rows into view. reloadData() asks the data source for the row heights,
 * and each change of offset goes through setContentOffset() to updateCells(), which moves cells
 * between used_ and free_ and asks for those missing. Drags, the wheel and the glide all scroll
 * through scrollBy(), which keeps the offset within its bounds.
 */
#include "engine/TableView.h"

#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/Renderer.h"
#include "engine/World.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace eng {

namespace {

constexpr const char* kGlideKey = "TableView.glide";

double clockNow()
{
    World* w = World::current();
    // Without a world the time stands still at 0.
    return w ? w->director().getTotalTime() : 0;
}

// Opens (first child drawn) or closes (last child drawn) the table's clip,
// so that everything in between is cut to the table's box.
class ClipEdge : public Node {
public:
    ClipEdge(const TableView* table, bool opens) : table_(table), opens_(opens) {}
    const char* typeName() const override { return "TableClip"; }
    void draw(Renderer& renderer, const Affine& world, uint8_t) override
    {
        // The push and the pop must stay paired, which is why init() adds both edges together.
        if (opens_) {
            Size s = table_->getViewSize();
            renderer.pushClip(Rect(0, 0, s.width, s.height), world);
        } else {
            renderer.popClip();
        }
    }

private:
    const TableView* table_; // the parent; lives as long as this node is drawn
    bool opens_;
};

} // namespace

// --- TableViewCell ---

RefPtr<TableViewCell> TableViewCell::create()
{
    RefPtr<TableViewCell> cell = makeRef<TableViewCell>();
    if (!cell->init()) return nullptr;
    return cell;
}

// --- TableView ---

RefPtr<TableView> TableView::create(TableViewDataSource* dataSource, Size viewSize)
{
    RefPtr<TableView> table = makeRef<TableView>();
    if (!table->init()) return nullptr;
    table->dataSource_ = dataSource;
    table->setViewSize(viewSize);
    return table;
}

bool TableView::init()
{
    setAnchorPoint(Vec2(0, 0));
    container_ = Node::create();
    container_->setAnchorPoint(Vec2(0, 0));
    addChild(container_, 0);
    clipBegin_ = makeRef<ClipEdge>(this, true);
    clipEnd_ = makeRef<ClipEdge>(this, false);
    // The extreme orders put the container, at order 0, between the two edges when the children
    // are drawn.
    addChild(clipBegin_, INT_MIN);
    addChild(clipEnd_, INT_MAX);
    return true;
}

TableView::~TableView() = default;

void TableView::setViewSize(Size size)
{
    viewSize_ = Size(std::max(0.0f, size.width), std::max(0.0f, size.height));
    setContentSize(viewSize_);
    // Only the choice of shown cells is renewed; row heights, the container's size and the offset
    // stay as they were.
    if (loaded_) updateCells();
}

void TableView::setVerticalFillOrder(FillOrder order)
{
    if (order == fillOrder_) return;
    fillOrder_ = order;
    // Rows change places with the fill order, and cells already shown are not laid out again by
    // updateCells().
    if (loaded_) reloadData();
}

void TableView::onEnter()
{
    Node::onEnter();
    // Both listeners are made and dropped together, so one check covers them.
    if (listener_) return;
    listener_ = TouchListener::create();
    listener_->swallowTouches = true;
    listener_->onTouchBegan = [this](Touch* t) { return touchBegan(t); };
    listener_->onTouchMoved = [this](Touch* t) { handleTouchMoved(t); };
    listener_->onTouchEnded = [this](Touch* t) { handleTouchEnded(t); };
    listener_->onTouchCancelled = [this](Touch* t) { handleTouchCancelled(t); };
    World::current()->events().addListenerWithSceneGraphPriority(listener_, this);
    scrollListener_ = ScrollListener::create();
    scrollListener_->onScroll = [this](Vec2 at, float amount) { return scrolled(at, amount); };
    World::current()->events().addListenerWithSceneGraphPriority(scrollListener_, this);
}

void TableView::onExit()
{
    if (listener_) {
        World::current()->events().removeListener(listener_.get());
        listener_.reset();
    }
    if (scrollListener_) {
        World::current()->events().removeListener(scrollListener_.get());
        scrollListener_.reset();
    }
    // The glide's call-back holds a bare pointer to this table, so it ends with the table's stay
    // in the scene, as do a drag and the hold on a cell.
    stopGliding();
    tracking_ = dragging_ = false;
    heldCell_.reset();
    Node::onExit();
}

void TableView::reloadData()
{
    // Distance scrolled from the top, kept across the reload.
    float fromTop = loaded_ ? containerSize_.height + offset_.y - viewSize_.height : 0;
    stopGliding();
    // All shown cells go back to the pool without an index, as their rows may not exist any more;
    // the data source can take them up again through dequeueCell().
    for (auto& cell : used_) {
        cell->removeFromParentAndCleanup(true);
        cell->setIdx(TableViewCell::kInvalid);
        free_.push_back(cell);
    }
    used_.clear();
    touchedCell_ = WeakPtr<TableViewCell>();
    heldCell_.reset();

    cellCount_ = dataSource_ ? dataSource_->numberOfCellsInTableView(this) : 0;
    rowTops_.assign(cellCount_, 0);
    rowHeights_.assign(cellCount_, 0);
    float total = 0;
    for (size_t i = 0; i < cellCount_; ++i) {
        float h = std::max(0.0f, dataSource_->tableCellSizeForIndex(this, i).height);
        // Tops are distances from the first row: heights 40, 60 and 50 give 0, 40 and 100, with a
        // total of 150.
        rowTops_[i] = total;
        rowHeights_[i] = h;
        total += h;
    }
    containerSize_ = Size(viewSize_.width, total);
    container_->setContentSize(containerSize_);
    // Set before the offset, because setContentOffset() fills in cells only for a loaded table.
    loaded_ = true;

    // With a view of 300 and content of 1000, an offset of -600 is 100 from the top. If the
    // content grows to 1200, y becomes 300 - 1200 + 100 = -800, again 100 from the top. A first
    // load starts at the top.
    float y = viewSize_.height - containerSize_.height + fromTop;
    setContentOffset(Vec2(0, std::clamp(y, minOffsetY(), maxOffsetY())));
}

float TableView::minOffsetY() const
{
    // A view of 300 over content of 1000 allows offsets from -700 (top of the list) to 0 (its
    // end). Content of 100 leaves a gap of 200: both bounds are then 200 for TopDown, which puts
    // the list at the top of the box, and 0 otherwise.
    float gap = viewSize_.height - containerSize_.height;
    if (gap > 0) return fillOrder_ == FillOrder::TopDown ? gap : 0; // a short list stays put
    return gap;
}

float TableView::maxOffsetY() const
{
    float gap = viewSize_.height - containerSize_.height;
    return gap > 0 ? minOffsetY() : 0;
}

void TableView::setContentOffset(Vec2 offset)
{
    // The offset is taken as given; the callers in this class clamp it first. The cells are
    // renewed before the delegate is told, so that it finds the new rows in place.
    offset_ = offset;
    container_->setPosition(offset_);
    if (loaded_) updateCells();
    if (delegate_) delegate_->scrollViewDidScroll(this);
}

void TableView::scrollToCell(size_t idx)
{
    if (idx >= cellCount_) return;
    // Puts the row's upper edge at the top of the box. With ten rows of 100 in a view of 300,
    // TopDown row 2 has its top at 800, giving -500; row 9 would give 200 and is held at 0, the
    // end of the list.
    float y = viewSize_.height - cellTop(idx);
    setContentOffset(Vec2(0, std::clamp(y, minOffsetY(), maxOffsetY())));
}

float TableView::cellTop(size_t idx) const
{
    // In container space, for heights 40, 60 and 50: TopDown gives tops of 150, 110 and 50, the
    // other order 40, 100 and 150.
    if (fillOrder_ == FillOrder::TopDown) return containerSize_.height - rowTops_[idx];
    return rowTops_[idx] + rowHeights_[idx];
}

size_t TableView::cellAtContainerY(float y) const
{
    // Takes y in container space. An edge shared by two rows belongs to the one with the lower
    // index.
    for (size_t i = 0; i < cellCount_; ++i) {
        float top = cellTop(i);
        if (y <= top && y >= top - rowHeights_[i]) return i;
    }
    return TableViewCell::kInvalid;
}

void TableView::layoutCell(TableViewCell* cell, size_t idx)
{
    cell->setIdx(idx);
    cell->setAnchorPoint(Vec2(0, 0));
    // The anchor is the lower left corner, hence the row's top less its height.
    cell->setPosition(Vec2(0, cellTop(idx) - rowHeights_[idx]));
    cell->setContentSize(Size(viewSize_.width, rowHeights_[idx]));
}

void TableView::updateCells()
{
    if (!dataSource_) return;
    // The part of the container inside the box.
    float visBottom = -offset_.y, visTop = -offset_.y + viewSize_.height;
    // Touching the edge is not enough: at offset -500 a view of 300 shows 500 to 800, and a row
    // from 800 to 900 stays out. Rows of height 0 never get a cell.
    auto meetsBox = [&](size_t i) {
        float top = cellTop(i);
        return rowHeights_[i] > 0 && top > visBottom && top - rowHeights_[i] < visTop;
    };
    // Cells that left the box are retired before new ones are asked for, so that the data source
    // can reuse them at once. The index advances only past a kept cell, since erasing shifts the
    // rest down. The held cell stays even outside the box, because a drag adopted from inside it
    // is still going on.
    for (size_t k = 0; k < used_.size();) {
        size_t idx = used_[k]->getIdx();
        if ((idx < cellCount_ && meetsBox(idx)) || used_[k] == heldCell_) {
            ++k;
            continue;
        }
        // This reference keeps the cell alive between leaving used_ and joining free_.
        RefPtr<TableViewCell> cell = used_[k];
        used_.erase(used_.begin() + static_cast<std::ptrdiff_t>(k));
        cell->removeFromParentAndCleanup(true);
        cell->setIdx(TableViewCell::kInvalid);
        free_.push_back(cell);
    }
    for (size_t i = 0; i < cellCount_; ++i) {
        if (!meetsBox(i) || cellAtIndex(i)) continue;
        RefPtr<TableViewCell> cell = dataSource_->tableCellAtIndex(this, i);
        // The row stays blank, and the data source is asked again at the next update.
        if (!cell) continue;
        // A data source handing back a cell already shown elsewhere moves it here.
        used_.erase(std::remove(used_.begin(), used_.end(), cell), used_.end());
        free_.erase(std::remove(free_.begin(), free_.end(), cell), free_.end());
        if (cell->getParent()) cell->removeFromParentAndCleanup(false);
        layoutCell(cell.get(), i);
        container_->addChild(cell);
        used_.push_back(cell);
    }
}

RefPtr<TableViewCell> TableView::dequeueCell()
{
    // Null tells the data source to make a cell of its own. A cell handed out is in neither list
    // until it comes back through tableCellAtIndex().
    if (free_.empty()) return nullptr;
    RefPtr<TableViewCell> cell = free_.back();
    free_.pop_back();
    return cell;
}

TableViewCell* TableView::cellAtIndex(size_t idx) const
{
    for (const auto& cell : used_)
        if (cell->getIdx() == idx) return cell.get();
    return nullptr;
}

std::vector<TableViewCell*> TableView::visibleCells() const
{
    // The order is that in which the cells were shown, not that of the rows, and the pointers do
    // not keep the cells alive.
    std::vector<TableViewCell*> cells;
    for (const auto& cell : used_)
        cells.push_back(cell.get());
    return cells;
}

// --- touches ---

bool TableView::isClippedOut(const Node* node, Vec2 world)
{
    // Starts at the parent, so a table is not tested against its own box, and goes all the way up,
    // since a point inside an inner table may be cut off by an outer one.
    for (const Node* p = node ? node->getParent() : nullptr; p; p = p->getParent()) {
        if (auto* table = dynamic_cast<const TableView*>(p)) {
            Size s = table->getViewSize();
            if (!Rect(0, 0, s.width, s.height).containsPoint(table->convertToNodeSpace(world)))
                return true;
        }
    }
    return false;
}

TableView* TableView::enclosingTable(const Node* node)
{
    for (Node* p = node ? node->getParent() : nullptr; p; p = p->getParent())
        if (auto* table = dynamic_cast<TableView*>(p)) return table;
    return nullptr;
}

bool TableView::touchBegan(Touch* touch)
{
    // One touch at a time; a new touch with the tracked one's id means its end was lost.
    if (!touchEnabled_ || (tracking_ && touch->getId() != touchId_)) return false;
    Vec2 local = convertToNodeSpace(touch->getLocation());
    if (!Rect(0, 0, viewSize_.width, viewSize_.height).containsPoint(local)) return false;
    if (isClippedOut(this, touch->getLocation())) return false;
    tracking_ = true;
    dragging_ = false;
    touchId_ = touch->getId();
    // Kept in the table's own space, which does not move when the list scrolls.
    touchStart_ = local;
    dragSamples_.clear();
    recordDragSample(local.y);
    // A touch that stops a glide only holds the list.
    const bool caught = isGliding();
    stopGliding();
    // Subtracting the offset leads from table to container space: at offset -500 a touch at y =
    // 250 lies at 750 in the container.
    size_t idx = caught ? TableViewCell::kInvalid : cellAtContainerY(local.y - offset_.y);
    touchedCell_ =
        WeakPtr<TableViewCell>(idx == TableViewCell::kInvalid ? nullptr : cellAtIndex(idx));
    return true;
}

// Takes over a touch that began on a node inside a cell. The climb from that node ends at the
// container's direct child, which is held so that scrolling does not recycle it under the touch.
// Dragging starts at once, so the touch cannot end as a tap, and later moves must carry the same
// touch id.
void TableView::adoptTouch(Touch* touch, Node* from)
{
    heldCell_.reset();
    for (Node* n = from; n; n = n->getParent()) {
        if (n->getParent() == container_.get()) {
            heldCell_ = RefPtr<TableViewCell>(dynamic_cast<TableViewCell*>(n));
            break;
        }
    }
    tracking_ = true;
    dragging_ = true;
    touchId_ = touch->getId();
    // Starting from where the touch began makes the next move scroll by the whole way covered
    // since then.
    touchStart_ = convertToNodeSpace(touch->getStartLocation());
    touchedCell_ = WeakPtr<TableViewCell>();
    stopGliding();
    dragSamples_.clear();
    recordDragSample(touchStart_.y);
}

void TableView::handleTouchMoved(Touch* touch)
{
    if (!tracking_ || touch->getId() != touchId_) return;
    Vec2 local = convertToNodeSpace(touch->getLocation());
    if (!dragging_) {
        // The distance counts in both directions, so a sideways move also turns a tap into a drag.
        if ((local - touchStart_).length() <= kDragThreshold) return;
        dragging_ = true;
        touchedCell_ = WeakPtr<TableViewCell>();
    }
    // The whole way moved since the last step, including the part under the threshold.
    scrollBy(local.y - touchStart_.y);
    // From here on this is the last position and not the first: going from 100 to 130 scrolls by
    // 30, then on to 135 by 5.
    touchStart_ = local;
    recordDragSample(local.y);
}

void TableView::handleTouchEnded(Touch* touch)
{
    if (!tracking_ || touch->getId() != touchId_) return;
    tracking_ = false;
    if (dragging_) {
        dragging_ = false;
        Vec2 local = convertToNodeSpace(touch->getLocation());
        scrollBy(local.y - touchStart_.y);
        recordDragSample(local.y);
        // The hold ends before any glide starts, so a cell already outside the box goes back to
        // the pool.
        releaseHeldCell();
        startGlide();
        return;
    }
    TableViewCell* cell = touchedCell_.get();
    touchedCell_ = WeakPtr<TableViewCell>();
    // The cell may have been retired during the touch, in which case the container is no longer
    // its parent.
    if (!cell || !delegate_ || cell->getParent() != container_.get()) return;
    Vec2 local = convertToNodeSpace(touch->getLocation());
    // It is a tap only if the finger lifts over the row that the cell shows now.
    if (cellAtContainerY(local.y - offset_.y) != cell->getIdx()) return;
    RefPtr<TableView> keep(this); // the delegate may remove the table
    RefPtr<TableViewCell> keepCell(cell);
    delegate_->tableCellTouched(this, cell);
}

void TableView::handleTouchCancelled(Touch* touch)
{
    if (touch->getId() != touchId_) return;
    // Unlike an ended touch, a cancelled one neither taps nor glides.
    tracking_ = dragging_ = false;
    touchedCell_ = WeakPtr<TableViewCell>();
    releaseHeldCell();
}

void TableView::releaseHeldCell()
{
    if (!heldCell_) return;
    // Must come before updateCells(), which would otherwise still spare the cell.
    heldCell_.reset();
    if (loaded_) updateCells();
}

void TableView::scrollBy(float dy)
{
    if (dy == 0) return;
    float y = std::clamp(offset_.y + dy, minOffsetY(), maxOffsetY());
    // At a bound nothing moves and the delegate is not called. With a lower bound of -700, a step
    // of -30 from -690 ends at -700.
    if (y != offset_.y) setContentOffset(Vec2(offset_.x, y));
}

// --- gliding and the wheel ---

bool TableView::scrolled(Vec2 location, float amount)
{
    if (!touchEnabled_) return false;
    Vec2 local = convertToNodeSpace(location);
    if (!Rect(0, 0, viewSize_.width, viewSize_.height).containsPoint(local)) return false;
    if (isClippedOut(this, location)) return false;
    // Otherwise the rest of the glide would add to the wheel's step.
    stopGliding();
    // Away from the user shows what lies above: the container moves down.
    scrollBy(-amount * kWheelStep);
    // The event counts as used even when the list is at its bound and did not move.
    return true;
}

void TableView::recordDragSample(float y)
{
    const double now = clockNow();
    // The loop below judges by the second sample's age and keeps at least two. With a window of,
    // say, 0.1 s and samples at 0, 0.05 and 0.2, the first is dropped and the one at 0.05 stays,
    // though it is older than the window.
    dragSamples_.push_back({now, y});
    // Only the last moments of the drag count for its speed.
    while (dragSamples_.size() > 2 && now - dragSamples_[1].time > kFlickWindow)
        dragSamples_.erase(dragSamples_.begin());
}

void TableView::startGlide()
{
    if (dragSamples_.size() < 2) return;
    const DragSample& first = dragSamples_.front();
    const DragSample& last = dragSamples_.back();
    dragSamples_.clear();
    // Samples within one frame share its time: the drag took that frame.
    World* w = World::current();
    const double frame = w ? w->director().getAnimationInterval() : 1.0 / 60.0;
    const double span = std::max(last.time - first.time, frame);
    const float speed = static_cast<float>((last.y - first.y) / span);
    if (std::fabs(speed) < kFlickMinSpeed) return;
    glideSpeed_ = std::clamp(speed, -kFlickMaxSpeed, kFlickMaxSpeed);
    // The call-back runs under this key until stopGliding() takes it out, which glide() does
    // itself once the movement is over.
    schedule([this](float dt) { glide(dt); }, kGlideKey, 0);
}

void TableView::glide(float dt)
{
    // Exact for an exponential slow-down, so the glide covers the same
    // distance whatever the frame length.
    const float keep = std::exp(-dt / kGlideTimeConstant);
    // The distance is the integral of the falling speed. For example, speed 1000 and a time
    // constant of 0.5 give about 316 for one step of 0.5 s, and 197 + 119 = 316 for two steps of
    // 0.25 s.
    const float dy = glideSpeed_ * kGlideTimeConstant * (1 - keep);
    glideSpeed_ *= keep;
    const float before = offset_.y;
    scrollBy(dy);
    // scrollBy() cuts the step at a bound, so an offset that falls short of the one asked for
    // means the end of the list; the small tolerance allows for rounding.
    const bool stoppedByBound = std::fabs(offset_.y - (before + dy)) > 1e-3f;
    if (stoppedByBound || std::fabs(glideSpeed_) < kGlideStopSpeed) stopGliding();
}

void TableView::stopGliding()
{
    glideSpeed_ = 0;
    // The check lets callers stop at any time, whether or not a glide is running.
    if (isScheduled(kGlideKey)) unschedule(kGlideKey);
}

} // namespace eng
