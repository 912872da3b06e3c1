// A vertically scrolling list of cells asked from a data source.
//
// The table's box (its view size, origin at its bottom-left corner) shows
// part of a container as tall as all the cells together. The content
// offset is where the container's bottom-left corner sits in the box: 0
// shows the container's bottom, more negative values show higher parts.
// Filled from the top, cell 0 is the highest; filled from the bottom, it
// is the lowest. Only the cells that meet the box exist as nodes; the
// others are handed back to the data source through dequeueCell().
//
// Touches: a drag inside the box scrolls within bounds (the container
// never leaves the box with a gap while it is taller than the box); a tap
// on a cell tells the delegate. A drag let go while still moving (a flick)
// keeps scrolling at the finger's speed over its last kFlickWindow seconds
// and slows to a stop, as a phone's list does; it is driven by the
// scheduler, frame by frame, so it runs the same on the headless clock. A
// touch on the box while it glides stops it (and taps no cell). A wheel or
// touchpad scroll over the box scrolls by kWheelStep a step. setContentOffset takes any offset, as
// a screen restoring a stored position expects; the next drag brings it back within bounds.
// Children are clipped to the box when drawn.
//
// The data source and the delegate are not owned: they are usually the
// screen that owns the table, and must outlive it or be cleared.
#pragma once

#include "engine/Event.h"
#include "engine/Node.h"

#include <vector>

namespace eng {

class TableView;

class TableViewCell : public Node {
public:
    static RefPtr<TableViewCell> create();
    bool init() override { return true; }
    // The row this cell shows; kInvalid while it waits for reuse.
    static constexpr size_t kInvalid = static_cast<size_t>(-1);
    size_t getIdx() const { return idx_; }
    void setIdx(size_t idx) { idx_ = idx; }
    const char* typeName() const override { return "TableViewCell"; }
    TableViewCell() = default;

private:
    size_t idx_ = kInvalid;
};

class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual size_t numberOfCellsInTableView(TableView* table) = 0;
    virtual Size tableCellSizeForIndex(TableView* table, size_t idx) = 0;
    // A cell for row idx: a fresh one or one from table->dequeueCell().
    virtual RefPtr<TableViewCell> tableCellAtIndex(TableView* table, size_t idx) = 0;
};

class TableViewDelegate {
public:
    virtual ~TableViewDelegate() = default;
    virtual void tableCellTouched(TableView* table, TableViewCell* cell)
    {
        (void)table, (void)cell;
    }
    virtual void scrollViewDidScroll(TableView* table) { (void)table; }
    virtual void scrollViewDidZoom(TableView* table) { (void)table; }
};

class TableView : public Node {
public:
    enum class FillOrder { TopDown, BottomUp };

    static RefPtr<TableView> create(TableViewDataSource* dataSource, Size viewSize);
    bool init() override;
    ~TableView() override;

    void setDataSource(TableViewDataSource* source) { dataSource_ = source; }
    TableViewDataSource* getDataSource() const { return dataSource_; }
    void setDelegate(TableViewDelegate* delegate) { delegate_ = delegate; }
    TableViewDelegate* getDelegate() const { return delegate_; }
    void setVerticalFillOrder(FillOrder order);
    FillOrder getVerticalFillOrder() const { return fillOrder_; }

    void setViewSize(Size size);
    Size getViewSize() const { return viewSize_; }
    // The height of every cell together (the container's size).
    Size getContainerSize() const { return containerSize_; }

    // Asks the data source again for the count, sizes and visible cells.
    // The distance scrolled from the top is kept (within the new bounds).
    void reloadData();
    // A cell that left the box, for the data source to fill again; nullptr if none.
    RefPtr<TableViewCell> dequeueCell();
    // The cell showing row idx, when it exists (it meets the box).
    TableViewCell* cellAtIndex(size_t idx) const;
    size_t numberOfCells() const { return cellCount_; }
    // Cells that exist now, in no particular order.
    std::vector<TableViewCell*> visibleCells() const;

    Vec2 getContentOffset() const { return offset_; }
    void setContentOffset(Vec2 offset);
    // Bounds a drag keeps the offset within.
    float minOffsetY() const;
    float maxOffsetY() const;
    // Scrolls so that row idx's top meets the box's top (within bounds).
    void scrollToCell(size_t idx);

    void setTouchEnabled(bool e) { touchEnabled_ = e; }
    bool isTouchEnabled() const { return touchEnabled_; }
    // Whether a node's touch at `world` falls outside the box of a table
    // that holds it (so the node, scrolled out of sight, must not take it).
    static bool isClippedOut(const Node* node, Vec2 world);
    // The nearest table holding `node`, or nullptr.
    static TableView* enclosingTable(const Node* node);
    // Takes over a touch another listener claimed (a pressed button in a
    // cell that turned into a drag); it then gets the touch's moves and end
    // from that listener. The cell holding `from` stays in the tree until
    // the touch ends, so the listener passing the touch on is not dropped.
    void adoptTouch(Touch* touch, Node* from = nullptr);
    void handleTouchMoved(Touch* touch);
    void handleTouchEnded(Touch* touch);
    void handleTouchCancelled(Touch* touch);

    // Movement (design units) after which a press counts as a drag.
    static constexpr float kDragThreshold = 10.0f;
    // The finger's speed at the end of a drag is measured over this time.
    static constexpr double kFlickWindow = 0.1;
    // A drag let go faster than this (design units a second) glides on.
    static constexpr float kFlickMinSpeed = 150.0f;
    static constexpr float kFlickMaxSpeed = 8000.0f;
    // The glide's speed falls by e every this many seconds; below
    // kGlideStopSpeed it stops.
    static constexpr float kGlideTimeConstant = 0.35f;
    static constexpr float kGlideStopSpeed = 20.0f;
    // Design units one wheel step scrolls.
    static constexpr float kWheelStep = 100.0f;
    // The glide's speed (design units a second, up positive); 0 when still.
    float glideSpeed() const { return glideSpeed_; }
    bool isGliding() const { return glideSpeed_ != 0; }
    void stopGliding();

    const char* typeName() const override { return "TableView"; }
    void onEnter() override;
    void onExit() override;

    TableView() = default;

private:
    bool touchBegan(Touch* touch);
    bool scrolled(Vec2 location, float amount);
    void scrollBy(float dy); // within bounds
    void recordDragSample(float y);
    void startGlide();
    void glide(float dt);
    void releaseHeldCell();
    void updateCells();
    float cellTop(size_t idx) const; // y of the row's top edge in the container
    void layoutCell(TableViewCell* cell, size_t idx);
    size_t cellAtContainerY(float y) const;

    TableViewDataSource* dataSource_ = nullptr;
    TableViewDelegate* delegate_ = nullptr;
    FillOrder fillOrder_ = FillOrder::TopDown;
    Size viewSize_;
    Size containerSize_;
    Vec2 offset_;
    bool loaded_ = false;
    size_t cellCount_ = 0;
    std::vector<float> rowTops_; // distance of each row's top from the container's top
    std::vector<float> rowHeights_;
    RefPtr<Node> container_;
    RefPtr<Node> clipBegin_, clipEnd_;
    std::vector<RefPtr<TableViewCell>> used_;
    std::vector<RefPtr<TableViewCell>> free_;
    RefPtr<TouchListener> listener_;
    RefPtr<ScrollListener> scrollListener_;
    struct DragSample {
        double time;
        float y; // in the box
    };
    std::vector<DragSample> dragSamples_; // the drag's recent positions
    float glideSpeed_ = 0;
    bool touchEnabled_ = true;
    bool tracking_ = false, dragging_ = false;
    int touchId_ = -1;
    Vec2 touchStart_;
    WeakPtr<TableViewCell> touchedCell_;
    RefPtr<TableViewCell> heldCell_; // kept while a touch handed over from it lasts
};

} // namespace eng
