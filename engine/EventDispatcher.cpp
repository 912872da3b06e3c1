#include "engine/EventDispatcher.h"

#include "engine/Director.h"
#include "engine/KeyFocus.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Scene.h"

#include <algorithm>
#include <unordered_map>

namespace eng {
namespace {

// Where a node is drawn, as a key that compares like draw order: for each
// step down from the scene, the child's slot in its parent's drawing (the
// children with a negative z first, then the parent itself, then the
// rest), and last the node's own slot among its children. So a parent
// drawn before a child sorts first, and siblings sort by their order. Only
// the nodes that listeners are bound to get keys: the tree is never walked
// whole. False when the node is not in `scene`'s tree, or hidden (itself
// or above) when only shown nodes count.
using DrawKey = std::vector<uint32_t>;

uint32_t ownSlot(const Node* node)
{
    const auto& children = node->getChildren();
    uint32_t k = 0;
    while (k < children.size() && children[k]->getLocalZOrder() < 0)
        ++k;
    return k;
}

bool drawKey(const Node* node, const Scene* scene, bool visibleOnly, DrawKey& key)
{
    key.clear();
    key.push_back(ownSlot(node));
    for (const Node* n = node; n != scene; n = n->getParent()) {
        if (visibleOnly && !n->isVisible()) return false;
        const Node* parent = n->getParent();
        if (!parent) return false; // not under the scene
        // From the back: the children that come and go came last.
        const auto& siblings = parent->getChildren();
        const auto at = std::find_if(siblings.rbegin(), siblings.rend(),
                                     [n](const RefPtr<Node>& s) { return s.get() == n; });
        if (at == siblings.rend()) return false; // being detached
        const size_t i = static_cast<size_t>(siblings.rend() - at) - 1;
        const uint32_t split = ownSlot(parent);
        key.push_back(i < split ? static_cast<uint32_t>(i) : static_cast<uint32_t>(i) + 1);
    }
    if (visibleOnly && !scene->isVisible()) return false;
    std::reverse(key.begin(), key.end());
    return true;
}

Scene* runningScene()
{
    Director* d = Director::getInstance();
    return d ? d->getRunningScene() : nullptr;
}

bool inTransition()
{
    Director* d = Director::getInstance();
    return d && d->getRunningTransition();
}

// Keeps a dispatch depth up for the scope of one dispatch.
struct Dispatching {
    int& depth;
    explicit Dispatching(int& d) : depth(d) { ++depth; }
    ~Dispatching() { --depth; }
};

} // namespace

EventDispatcher::EventDispatcher() : focus_(std::make_unique<KeyFocus>(*this)) {}

EventDispatcher::~EventDispatcher() = default;

void EventDispatcher::addListenerWithSceneGraphPriority(const RefPtr<EventListener>& listener,
                                                        Node* node)
{
    if (!listener || !node) return;
    for (const Entry& e : listeners_) {
        if (e.listener == listener && !listener->removed_) {
            ENG_LOGW("Events", "listener added twice; the second time is ignored");
            return;
        }
    }
    listener->node_ = node;
    node->listened_ = true;
    listener->boundToNode_ = true;
    listener->removed_ = false;
    listener->paused_ = false;
    listeners_.push_back({listener, nextOrder_++});
}

void EventDispatcher::addListenerWithFixedPriority(const RefPtr<EventListener>& listener,
                                                   int priority)
{
    if (!listener) return;
    for (const Entry& e : listeners_) {
        if (e.listener == listener && !listener->removed_) {
            ENG_LOGW("Events", "listener added twice; the second time is ignored");
            return;
        }
    }
    listener->node_ = nullptr;
    listener->boundToNode_ = false;
    listener->fixedPriority_ = priority;
    listener->removed_ = false;
    listener->paused_ = false;
    listeners_.push_back({listener, nextOrder_++});
}

void EventDispatcher::removeListener(EventListener* listener)
{
    for (Entry& e : listeners_) {
        if (e.listener.get() == listener && !listener->removed_) {
            listener->removed_ = true;
            dirty_ = true;
        }
    }
    compact();
}

void EventDispatcher::removeListenersForNode(Node* node)
{
    if (!node->listened_) return;
    for (Entry& e : listeners_) {
        if (e.listener->boundToNode_ && e.listener->node_ == node) {
            e.listener->removed_ = true;
            e.listener->node_ = nullptr; // the node may be on its way out
            dirty_ = true;
        }
    }
    compact();
}

void EventDispatcher::pauseListenersForNode(Node* node)
{
    if (!node->listened_) return;
    for (Entry& e : listeners_)
        if (e.listener->node_ == node) e.listener->paused_ = true;
}

void EventDispatcher::resumeListenersForNode(Node* node)
{
    if (!node->listened_) return;
    for (Entry& e : listeners_)
        if (e.listener->node_ == node) e.listener->paused_ = false;
}

size_t EventDispatcher::listenerCount() const
{
    return std::count_if(listeners_.begin(), listeners_.end(),
                         [](const Entry& e) { return !e.listener->removed_; });
}

void EventDispatcher::compact()
{
    if (dispatching_ > 0 || !dirty_) return;
    std::erase_if(listeners_, [](const Entry& e) { return e.listener->removed_; });
    dirty_ = false;
}

// Checked again right before each call: an earlier handler may have
// removed, disabled or hidden this listener or destroyed its node.
bool EventDispatcher::mayReceive(const EventListener* l, bool needsVisible)
{
    if (l->removed_ || !l->enabled_ || l->paused_) return false;
    if (!l->boundToNode_) return true;
    if (!l->node_ || !l->node_->isRunning()) return false;
    return !needsVisible || l->node_->isVisibleInTree();
}

template <class L> std::vector<RefPtr<L>> EventDispatcher::ordered(bool visibleOnly) const
{
    Scene* scene = inTransition() ? nullptr : runningScene();
    struct Item {
        L* listener;
        bool bound;
        long priority; // fixed listeners
        unsigned added;
        DrawKey key; // scene-graph listeners: later drawn goes first
    };
    std::vector<Item> items;
    for (const Entry& e : listeners_) {
        auto* l = dynamic_cast<L*>(e.listener.get());
        if (!l || l->removed_ || l->paused_) continue;
        if (l->boundToNode_) {
            DrawKey key;
            if (!scene || !l->node_ || !drawKey(l->node_, scene, visibleOnly, key))
                continue; // not in the shown tree
            items.push_back({l, true, 0, e.order, std::move(key)});
        } else {
            items.push_back({l, false, l->fixedPriority_, e.order, {}});
        }
    }
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        if (a.bound != b.bound) return a.bound;
        if (a.bound ? a.key != b.key : a.priority != b.priority)
            return a.bound ? a.key > b.key : a.priority < b.priority;
        return a.added < b.added;
    });
    std::vector<RefPtr<L>> out;
    out.reserve(items.size());
    for (const Item& i : items)
        out.emplace_back(i.listener);
    return out;
}

std::vector<Node*> EventDispatcher::reachableTouchNodes() const
{
    std::vector<Node*> nodes;
    if (inTransition()) return nodes;
    for (const RefPtr<TouchListener>& l : ordered<TouchListener>(true)) {
        if (!mayReceive(l.get(), true)) continue;
        if (l->boundToNode_) nodes.push_back(l->node_);
        if (l->blocksScrolls) break;
    }
    return nodes;
}

void EventDispatcher::touchBegan(int id, Vec2 location)
{
    focus_->clear(); // the player took up the pointer
    {
        Dispatching scope(dispatching_);
        // A finger that comes down again with the same id starts afresh.
        activeTouches_.erase(id);
        Active active;
        active.touch.setTouchInfo(id, location, location, location);
        if (!inTransition()) {
            for (const RefPtr<TouchListener>& l : ordered<TouchListener>(true)) {
                if (!l->onTouchBegan || !mayReceive(l.get(), true)) continue;
                if (!l->onTouchBegan(&active.touch)) continue;
                active.claimedBy.push_back(l);
                if (l->swallowTouches) break;
            }
        }
        if (!active.claimedBy.empty()) activeTouches_[id] = std::move(active);
    }
    compact();
}

void EventDispatcher::scrolled(Vec2 location, float amount)
{
    {
        Dispatching scope(dispatching_);
        if (!inTransition()) {
            for (const RefPtr<EventListener>& l : ordered<EventListener>(true)) {
                if (!mayReceive(l.get(), true)) continue;
                if (auto* touch = dynamic_cast<TouchListener*>(l.get())) {
                    if (touch->blocksScrolls) break;
                } else if (auto* scroll = dynamic_cast<ScrollListener*>(l.get())) {
                    if (scroll->onScroll && scroll->onScroll(location, amount)) break;
                }
            }
        }
    }
    compact();
}

void EventDispatcher::followTouch(int id, Vec2 location, Phase phase)
{
    auto it = activeTouches_.find(id);
    if (it == activeTouches_.end()) return;
    Touch& t = it->second.touch;
    t.setTouchInfo(id, location, t.getLocation(), t.getStartLocation());
    Touch touch = t; // handlers may start or end other touches
    std::vector<RefPtr<TouchListener>> claimers = it->second.claimedBy;
    if (phase != Phase::Moved) activeTouches_.erase(it);
    {
        Dispatching scope(dispatching_);
        for (const RefPtr<TouchListener>& l : claimers) {
            if (!mayReceive(l.get(), false)) continue;
            const auto& fn = phase == Phase::Moved   ? l->onTouchMoved
                             : phase == Phase::Ended ? l->onTouchEnded
                                                     : l->onTouchCancelled;
            if (fn) fn(&touch);
        }
    }
    compact();
}

void EventDispatcher::touchMoved(int id, Vec2 location)
{
    followTouch(id, location, Phase::Moved);
}

void EventDispatcher::touchEnded(int id, Vec2 location)
{
    followTouch(id, location, Phase::Ended);
}

void EventDispatcher::touchCancelled(int id, Vec2 location)
{
    followTouch(id, location, Phase::Cancelled);
}

void EventDispatcher::keyPressed(KeyCode key)
{
    {
        Dispatching scope(dispatching_);
        if (!focus_->keyPressed(key))
            for (const RefPtr<KeyListener>& l : ordered<KeyListener>(false))
                if (l->onKeyPressed && mayReceive(l.get(), false)) l->onKeyPressed(key);
    }
    compact();
}

void EventDispatcher::keyReleased(KeyCode key)
{
    {
        Dispatching scope(dispatching_);
        if (!focus_->keyReleased(key))
            for (const RefPtr<KeyListener>& l : ordered<KeyListener>(false))
                if (l->onKeyReleased && mayReceive(l.get(), false)) l->onKeyReleased(key);
    }
    compact();
}

} // namespace eng
