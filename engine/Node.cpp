// Node: transform (with its cached matrix), tree, lifecycle, and the
// bridges to the current world's actions, timers and listeners.
#include "engine/Node.h"

#include "engine/ActionManager.h"
#include "engine/EventDispatcher.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"
#include "engine/World.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace eng {
namespace {

// This and the next two look up the world afresh on each call and give nullptr when none is
// current; callers then skip the work.
ActionManager* actionManager()
{
    World* w = World::current();
    return w ? &w->actions() : nullptr;
}

Scheduler* scheduler()
{
    World* w = World::current();
    return w ? &w->scheduler() : nullptr;
}

EventDispatcher* dispatcher()
{
    World* w = World::current();
    return w ? &w->events() : nullptr;
}

// The copy holds a reference to each child, so a loop over it survives changes to the real list.
// Callers recheck parent_, since a child in the copy may have left by its turn.
std::vector<RefPtr<Node>> snapshot(const std::vector<RefPtr<Node>>& children)
{
    return children; // lifecycle hooks may add or remove children
}

} // namespace

Node::Node() = default;

Node::~Node()
{
    // Others may still hold a child, so its plain back pointer must not be left pointing at this
    // node.
    for (auto& child : children_)
        child->parent_ = nullptr;
    // Nothing scheduled on this node may outlive it.
    if (ActionManager* a = actionManager()) a->removeAllActionsFromTarget(this);
    if (Scheduler* s = scheduler()) s->unscheduleAll(this);
    if (EventDispatcher* d = dispatcher()) d->removeListenersForNode(this);
}

RefPtr<Node> Node::create()
{
    RefPtr<Node> node(new Node());
    if (!node->init()) return nullptr;
    return node;
}

// --- transform ---

void Node::setPosition(Vec2 p)
{
    position_ = p;
    markTransformDirty();
}

void Node::setAnchorPoint(Vec2 a)
{
    anchor_ = a;
    markTransformDirty();
}

void Node::setIgnoreAnchorPointForPosition(bool ignore)
{
    ignoreAnchor_ = ignore;
    markTransformDirty();
}

void Node::setContentSize(Size s)
{
    contentSize_ = s;
    // The anchor is a fraction of the size, so a new size moves the matrix's offset too.
    markTransformDirty();
}

void Node::setScaleX(float s)
{
    scaleX_ = s;
    markTransformDirty();
}

void Node::setScaleY(float s)
{
    scaleY_ = s;
    markTransformDirty();
}

void Node::setRotation(float degrees)
{
    rotation_ = degrees;
    markTransformDirty();
}

void Node::setLocalZOrder(int z)
{
    // With a parent the change goes through its list, which must stay sorted by z; without one
    // there is only the number to store.
    if (parent_)
        parent_->reorderChild(this, z);
    else
        localZ_ = z;
}

const Affine& Node::updateToParent() const
{
    // parent = position + R * S * (p - anchorInPoints); clockwise rotation.
    const float ax = ignoreAnchor_ ? 0 : anchor_.x * contentSize_.width;
    const float ay = ignoreAnchor_ ? 0 : anchor_.y * contentSize_.height;
    float cs = 1, sn = 0;
    if (rotation_ != 0) {
        const float rad = rotation_ * std::numbers::pi_v<float> / 180.0f;
        cs = std::cos(rad), sn = std::sin(rad);
    }
    Affine m;
    // Turned by 90 degrees at scale 1, a is about 0 and b is -1: the node's x axis points down,
    // which is clockwise with y upwards.
    m.a = cs * scaleX_;
    m.b = -sn * scaleX_;
    m.c = sn * scaleY_;
    m.d = cs * scaleY_;
    // Chosen so that the anchor lands on position_. For size 100 x 40, anchor (0.5, 0.5), scale 2,
    // no rotation and position (200, 100), ax is 50 and ay is 20, so the offset is (200 - 100, 100
    // - 40) = (100, 60).
    m.tx = position_.x - (m.a * ax + m.c * ay);
    m.ty = position_.y - (m.b * ax + m.d * ay);
    cachedToParent_ = m;
    transformDirty_ = false;
    return cachedToParent_;
}

Affine Node::nodeToWorldTransform() const
{
    Affine m = nodeToParentTransform();
    // Goes from the nearest parent up to the root, putting each ancestor's matrix outside the
    // product so far; the node's own matrix applies first.
    for (const Node* p = parent_; p; p = p->parent_)
        m = p->nodeToParentTransform().concat(m);
    return m;
}

Vec2 Node::convertToNodeSpace(Vec2 world) const
{
    return nodeToWorldTransform().inverse().apply(world);
}

Vec2 Node::convertToWorldSpace(Vec2 local) const
{
    return nodeToWorldTransform().apply(local);
}

Rect Node::getBoundingBox() const
{
    return nodeToParentTransform().applyRect(Rect(0, 0, contentSize_.width, contentSize_.height));
}

// --- tree ---

void Node::addChild(const RefPtr<Node>& child)
{
    addChild(child, child ? child->localZ_ : 0);
}

void Node::addChild(const RefPtr<Node>& child, int z)
{
    if (!child) {
        ENG_LOGW("Node", "addChild: no child given");
        return;
    }
    if (child->parent_) {
        ENG_LOGW("Node", "addChild: the child already has a parent");
        return;
    }
    // A loop in the tree would make nodes own each other, and the walks up through parent_ would
    // never end.
    for (const Node* p = this; p; p = p->parent_) {
        if (p == child.get()) {
            ENG_LOGW("Node", "addChild: a node cannot hold itself or its ancestor");
            return;
        }
    }
    insertChild(child, z);
    // A child added to a running parent missed the events that parent had, so it gets them here.
    // The second one waits if the parent's own transition is still going on; it then arrives
    // through the parent.
    if (running_) {
        child->onEnter();
        if (transitionFinished_) child->onEnterTransitionDidFinish();
    }
}

void Node::addChild(const RefPtr<Node>& child, int z, int tag)
{
    // Set before the add, so the child's onEnter already sees the tag; it also stays set when the
    // add is refused.
    if (child) child->setTag(tag);
    addChild(child, z);
}

void Node::addChild(const RefPtr<Node>& child, int z, const std::string& name)
{
    if (child) child->setName(name);
    addChild(child, z);
}

void Node::insertChild(const RefPtr<Node>& child, int z)
{
    child->localZ_ = z;
    child->arrival_ = nextArrival_++;
    child->parent_ = this;
    // After every sibling of lower or equal z: equal z keeps arrival order.
    auto at = std::upper_bound(children_.begin(), children_.end(), z,
                               [](int zv, const RefPtr<Node>& n) { return zv < n->localZ_; });
    children_.insert(at, child);
}

void Node::reorderChild(Node* child, int z)
{
    auto it = std::find_if(children_.begin(), children_.end(),
                           [&](const RefPtr<Node>& n) { return n.get() == child; });
    if (it == children_.end()) return;
    // The list may hold the last reference, and erasing it would then free the child before it is
    // put back.
    RefPtr<Node> keep = *it;
    children_.erase(it);
    // No lifecycle hook runs, as the child never leaves its parent. Even an unchanged z moves it
    // behind its equals.
    insertChild(keep, z);
}

void Node::removeChild(Node* child, bool cleanup)
{
    // From the back: the children that come and go (effects) came last.
    for (size_t i = children_.size(); i-- > 0;) {
        if (children_[i].get() == child) {
            detachChild(i, cleanup);
            return;
        }
    }
}

void Node::detachChild(size_t index, bool cleanup)
{
    RefPtr<Node> child = children_[index]; // alive until this function ends
    // The hooks run while the child is still in the list and has its parent_, so they can still
    // reach the rest of the tree. The link is cut last.
    if (child->running_) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    // Without clean-up, actions and timers stay registered, paused by onExit, and onEnter resumes
    // them if the child is added again.
    if (cleanup) child->cleanup();
    // The hooks above may have changed the list: find the child again
    // unless it is still where it was.
    if (index < children_.size() && children_[index] == child) {
        children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(index));
    } else {
        auto it = std::find(children_.begin(), children_.end(), child);
        if (it != children_.end()) children_.erase(it);
    }
    child->parent_ = nullptr;
}

void Node::removeFromParentAndCleanup(bool cleanup)
{
    if (parent_) parent_->removeChild(this, cleanup);
}

void Node::removeAllChildrenWithCleanup(bool cleanup)
{
    std::vector<RefPtr<Node>> old;
    // The list is emptied before any hook runs, so hooks cannot disturb the loop. A child they add
    // goes into the new list and stays.
    old.swap(children_);
    for (auto& child : old) {
        if (child->running_) {
            child->onExitTransitionDidStart();
            child->onExit();
        }
        if (cleanup) child->cleanup();
        child->parent_ = nullptr;
    }
}

void Node::removeChildByTag(int tag, bool cleanup)
{
    if (Node* child = getChildByTag(tag)) removeChild(child, cleanup);
}

Node* Node::getChildByTag(int tag) const
{
    // Looks at direct children only; when several share the tag, the first in drawing order wins.
    // The lookup by name works the same way.
    for (const auto& c : children_)
        if (c->tag_ == tag) return c.get();
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const
{
    for (const auto& c : children_)
        if (c->name_ == name) return c.get();
    return nullptr;
}

std::vector<Node*> Node::sortedChildren() const
{
    std::vector<Node*> out;
    out.reserve(children_.size());
    for (const auto& c : children_)
        out.push_back(c.get());
    return out;
}

Scene* Node::getScene() const
{
    const Node* n = this;
    while (n->parent_)
        n = n->parent_;
    // The root of a detached tree need not be a scene; the cast then gives nullptr.
    return dynamic_cast<Scene*>(const_cast<Node*>(n));
}

bool Node::isVisibleInTree() const
{
    for (const Node* n = this; n; n = n->parent_)
        if (!n->visible_) return false;
    return true;
}

// --- lifecycle ---

void Node::onEnter()
{
    if (running_) return;
    transitionFinished_ = false;
    // Set before the children enter: a child added by a hook from here on gets its onEnter from
    // addChild, and the running_ test below keeps it from entering twice.
    running_ = true;
    resume();
    for (auto& child : snapshot(children_))
        if (child->parent_ == this && !child->running_) child->onEnter();
}

void Node::onEnterTransitionDidFinish()
{
    // Set before the loop, so a child added by one of these hooks gets this event from addChild,
    // as it is not in the copy being walked.
    transitionFinished_ = true;
    for (auto& child : snapshot(children_))
        if (child->parent_ == this) child->onEnterTransitionDidFinish();
}

void Node::onExitTransitionDidStart()
{
    for (auto& child : snapshot(children_))
        if (child->parent_ == this) child->onExitTransitionDidStart();
}

void Node::onExit()
{
    if (!running_) return;
    // The node stops before its children do, in the same order as they entered.
    pause();
    running_ = false;
    transitionFinished_ = false;
    for (auto& child : snapshot(children_))
        if (child->parent_ == this && child->running_) child->onExit();
}

void Node::cleanup()
{
    // Listeners are left bound here; the destructor removes them.
    stopAllActions();
    unscheduleAllCallbacks();
    for (size_t i = 0; i < children_.size(); ++i)
        children_[i]->cleanup();
}

// --- actions ---

Action* Node::runAction(const RefPtr<Action>& action)
{
    ActionManager* a = actionManager();
    if (!a || !action) return nullptr;
    // The last argument starts the action paused on a node that is not running; the resume in
    // onEnter lets it go.
    return a->addAction(action, this, !running_);
}

void Node::stopAllActions()
{
    if (ActionManager* a = actionManager()) a->removeAllActionsFromTarget(this);
}

void Node::stopAction(Action* action)
{
    ActionManager* a = actionManager();
    // An action that runs on another node is left alone.
    if (a && action && action->getTarget() == this) a->removeAction(action);
}

void Node::stopActionByTag(int tag)
{
    if (ActionManager* a = actionManager()) a->removeActionByTag(tag, this);
}

Action* Node::getActionByTag(int tag) const
{
    ActionManager* a = actionManager();
    return a ? a->getActionByTag(tag, this) : nullptr;
}

size_t Node::getNumberOfRunningActions() const
{
    ActionManager* a = actionManager();
    return a ? a->numberOfRunningActions(this) : 0;
}

// --- timers ---

void Node::schedule(std::function<void(float)> fn, const std::string& key, float interval,
                    unsigned repeat, float delay)
{
    if (Scheduler* s = scheduler())
        s->schedule(this, key, std::move(fn), interval, repeat, delay, !running_);
}

void Node::scheduleOnce(std::function<void(float)> fn, const std::string& key, float delay)
{
    // Interval 0 and no extra firings: it fires a single time, once the delay is over.
    schedule(std::move(fn), key, 0, 0, delay);
}

void Node::unschedule(const std::string& key)
{
    if (Scheduler* s = scheduler()) s->unschedule(this, key);
}

bool Node::isScheduled(const std::string& key) const
{
    Scheduler* s = scheduler();
    return s && s->isScheduled(const_cast<Node*>(this), key);
}

void Node::unscheduleAllCallbacks()
{
    if (Scheduler* s = scheduler()) s->unscheduleAll(this);
}

void Node::scheduleUpdate()
{
    if (Scheduler* s = scheduler())
        s->scheduleUpdate(
            this, [this](float dt) { update(dt); }, !running_);
}

void Node::unscheduleUpdate()
{
    if (Scheduler* s = scheduler()) s->unscheduleUpdate(this);
}

void Node::pause()
{
    // Reaches this node alone; a subtree is paused because onExit calls this on each running node
    // in it. Listeners pause along with timers and actions.
    if (Scheduler* s = scheduler()) s->pauseTarget(this);
    if (ActionManager* a = actionManager()) a->pauseTarget(this);
    if (EventDispatcher* d = dispatcher()) d->pauseListenersForNode(this);
}

void Node::resume()
{
    if (Scheduler* s = scheduler()) s->resumeTarget(this);
    if (ActionManager* a = actionManager()) a->resumeTarget(this);
    if (EventDispatcher* d = dispatcher()) d->resumeListenersForNode(this);
}

// --- drawing ---

void Node::draw(Renderer& renderer, const Affine& world, uint8_t opacity)
{
    (void)renderer, (void)world, (void)opacity;
}

void Node::visit(Renderer& renderer, const Affine& parentWorld, uint8_t parentOpacity)
{
    // Returning here hides the whole subtree, whatever the children's own flags say.
    if (!visible_) return;
    const Affine world = parentWorld.concat(nodeToParentTransform());
    // Adding 127 rounds to the nearest step: 128 under 127 gives 16383 / 255 = 64, where plain
    // division would cut 63.7 down to 63.
    const uint8_t opacity = static_cast<uint8_t>((parentOpacity * opacity_ + 127) / 255);
    size_t i = 0;
    // Both loops share i and rely on the list's order: with z values -2, -1, 0, 5 the first stops
    // at index 2, the node draws itself, and the second carries on from there.
    for (; i < children_.size() && children_[i]->localZ_ < 0; ++i)
        children_[i]->visit(renderer, world, opacity);
    draw(renderer, world, opacity);
    for (; i < children_.size(); ++i)
        children_[i]->visit(renderer, world, opacity);
}

} // namespace eng
