// The scene-graph node: transform, tree, lifecycle, actions and timers.
//
// A node is owned by its parent (the parent holds a RefPtr to each child).
// Removing a node with clean-up stops its actions and timers, so nothing
// scheduled on it can run after it left the tree.
//
// Coordinates: origin at the bottom left, y upwards, in design units.
// Rotation is in degrees, clockwise positive. The anchor point is a
// fraction of the content size; the node's position is where its anchor
// sits in the parent's space (unless the anchor is ignored for positioning,
// as layers do: the node then places, scales and turns about its
// bottom-left corner, whatever its anchor says).
//
// Drawing order: children with z < 0 first, then the node itself, then the
// other children; siblings by z, equal z in order of arrival. A child whose
// z is changed arrives anew among its new equals. children_ is kept in that
// order, so a frame sorts nothing.
#pragma once

#include "engine/Ref.h"
#include "engine/Types.h"

#include <functional>
#include <string>
#include <vector>

namespace eng {

class Action;
class ActionManager;
class Scene;
class Renderer;

class Node : public Ref {
public:
    static RefPtr<Node> create();
    ~Node() override;

    // Set-up run by create(); false means the node is unusable.
    virtual bool init() { return true; }

    // --- transform ---
    void setPosition(Vec2 p);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    Vec2 getPosition() const { return position_; }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    void setPositionX(float x) { setPosition(Vec2(x, position_.y)); }
    void setPositionY(float y) { setPosition(Vec2(position_.x, y)); }

    void setAnchorPoint(Vec2 a);
    Vec2 getAnchorPoint() const { return anchor_; }
    // When true (layers by default) the anchor does not move the node.
    void setIgnoreAnchorPointForPosition(bool ignore);
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchor_; }

    virtual void setContentSize(Size s);
    Size getContentSize() const { return contentSize_; }

    void setScale(float s) { setScaleX(s), setScaleY(s); }
    void setScaleX(float s);
    void setScaleY(float s);
    float getScale() const { return scaleX_; } // X factor; equal to Y unless set apart
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }

    void setRotation(float degrees);
    float getRotation() const { return rotation_; }

    // 0 (transparent) to 255. Opacity cascades to children when drawn.
    void setOpacity(uint8_t o) { opacity_ = o; }
    uint8_t getOpacity() const { return opacity_; }

    void setVisible(bool v) { visible_ = v; }
    bool isVisible() const { return visible_; }

    // Drawing order among siblings: lower first; equal z keeps the order of arrival.
    void setLocalZOrder(int z);
    int getLocalZOrder() const { return localZ_; }

    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }
    void setName(const std::string& name) { name_ = name; }
    const std::string& getName() const { return name_; }

    // Transform from this node's space to the parent's, and to the world.
    const Affine& nodeToParentTransform() const
    {
        return transformDirty_ ? updateToParent() : cachedToParent_;
    }
    Affine nodeToWorldTransform() const;
    Vec2 convertToNodeSpace(Vec2 world) const;
    Vec2 convertToWorldSpace(Vec2 local) const;
    // Box of the content in the parent's space.
    Rect getBoundingBox() const;

    // --- tree ---
    void addChild(const RefPtr<Node>& child);
    void addChild(const RefPtr<Node>& child, int z);
    void addChild(const RefPtr<Node>& child, int z, int tag);
    void addChild(const RefPtr<Node>& child, int z, const std::string& name);
    // cleanup stops the child's (and its subtree's) actions and timers.
    void removeChild(Node* child, bool cleanup = true);
    void removeFromParent() { removeFromParentAndCleanup(true); }
    void removeFromParentAndCleanup(bool cleanup);
    void removeAllChildren() { removeAllChildrenWithCleanup(true); }
    void removeAllChildrenWithCleanup(bool cleanup);
    void removeChildByTag(int tag, bool cleanup = true);
    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;
    // In drawing order (z, then arrival).
    const std::vector<RefPtr<Node>>& getChildren() const { return children_; }
    size_t getChildrenCount() const { return children_.size(); }
    Node* getParent() const { return parent_; }
    // Children in drawing order (z, then arrival).
    std::vector<Node*> sortedChildren() const;
    // The scene this node is part of, or nullptr.
    Scene* getScene() const;

    // True when this node and all its ancestors are visible.
    bool isVisibleInTree() const;

    // --- lifecycle hooks (always call the base) ---
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();
    bool isRunning() const { return running_; }
    // Stops actions and timers of this node and its subtree.
    virtual void cleanup();

    // --- actions ---
    Action* runAction(const RefPtr<Action>& action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag) const;
    size_t getNumberOfRunningActions() const;

    // --- timers ---
    // `key` names the call-back; scheduling a key that is already scheduled
    // updates its interval instead of adding a second timer.
    // repeat: number of extra firings after the first (kRepeatForever = unlimited).
    static constexpr unsigned kRepeatForever = ~0u;
    void schedule(std::function<void(float)> fn, const std::string& key, float interval = 0,
                  unsigned repeat = kRepeatForever, float delay = 0);
    void scheduleOnce(std::function<void(float)> fn, const std::string& key, float delay);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    void unscheduleAllCallbacks();
    // Calls update(dt) every frame. Timers and actions of a node that is not
    // running (not yet added, or its scene pushed under another) wait
    // until it enters.
    void scheduleUpdate();
    void unscheduleUpdate();
    virtual void update(float dt) { (void)dt; }

    // Pause/resume this node's timers and actions.
    void pause();
    void resume();

    // --- drawing ---
    // Draws this node alone (not its children). `world` maps content space
    // to design space; `opacity` already includes the parents'.
    virtual void draw(Renderer& renderer, const Affine& world, uint8_t opacity);
    // Draws this node and its visible subtree in z order.
    void visit(Renderer& renderer, const Affine& parentWorld, uint8_t parentOpacity);
    // A short type name for tree queries and debugging ("Node", "Sprite", ...).
    virtual const char* typeName() const { return "Node"; }
    // What a player reads or sees on this node alone, for tree queries and
    // tests: a label's text, a sprite's picture name; empty otherwise.
    virtual std::string displayedText() const { return {}; }
    virtual std::string displayedPicture() const { return {}; }

protected:
    Node();
    void markTransformDirty() { transformDirty_ = true; }
    const Affine& updateToParent() const;

private:
    friend class ActionManager;
    friend class EventDispatcher;
    // This node's running actions in the order they started, kept by the
    // action manager (linked through the actions themselves), and whether
    // it paused them.
    struct ActionList {
        ActionManager* owner = nullptr; // set while `first` is
        Action* first = nullptr;
        Action* last = nullptr;
        bool paused = false;
    };

    void insertChild(const RefPtr<Node>& child, int z);
    void detachChild(size_t index, bool cleanup);
    void reorderChild(Node* child, int z);

    Vec2 position_;
    Vec2 anchor_;
    Size contentSize_;
    float scaleX_ = 1, scaleY_ = 1;
    float rotation_ = 0;
    uint8_t opacity_ = 255;
    bool visible_ = true;
    bool ignoreAnchor_ = false;
    bool running_ = false;
    // Set once a listener is bound to this node (and never cleared): the
    // many nodes without one enter, leave and go without a search of the
    // dispatcher's listeners.
    bool listened_ = false;
    bool transitionFinished_ = false; // onEnterTransitionDidFinish seen since onEnter
    int localZ_ = 0;
    unsigned arrival_ = 0; // tie-break for equal z
    unsigned nextArrival_ = 0;
    int tag_ = -1;
    std::string name_;
    Node* parent_ = nullptr;
    std::vector<RefPtr<Node>> children_;
    mutable Affine cachedToParent_;
    mutable bool transformDirty_ = true;
    ActionList actions_;
};

// Builds a T with `create()`-style set-up: constructs, runs init(), and
// hands back nothing when init() fails.
template <class T, class... Args> RefPtr<T> createNode(Args&&... args)
{
    RefPtr<T> node(new T());
    if (!node->init(std::forward<Args>(args)...)) return nullptr;
    return node;
}

} // namespace eng
