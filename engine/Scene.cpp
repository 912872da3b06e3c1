// Scene, Layer, and the transitions between scenes.
#include "engine/Scene.h"

#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/Renderer.h"
#include "engine/World.h"

#include <algorithm>

namespace eng {
namespace {

Size visibleSize()
{
    Director* d = Director::getInstance();
    // With no director a fixed size is used, so scenes and layers can still be initialised.
    return d ? d->getVisibleSize() : Size(800, 1280);
}

EventDispatcher* dispatcher()
{
    World* w = World::current();
    // Null outside any world; each caller checks for it before use.
    return w ? &w->events() : nullptr;
}

} // namespace

// --- Scene ---

RefPtr<Scene> Scene::create()
{
    return createNode<Scene>();
}

bool Scene::init()
{
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setIgnoreAnchorPointForPosition(true);
    setContentSize(visibleSize());
    return true;
}

// --- Layer ---

RefPtr<Layer> Layer::create()
{
    return createNode<Layer>();
}

bool Layer::init()
{
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setIgnoreAnchorPointForPosition(true);
    setContentSize(visibleSize());
    return true;
}

Layer::~Layer()
{
    // The key listener's call-backs hold a bare pointer to this layer, so it has to leave the
    // dispatcher before the layer is gone. With no current world there is nothing to leave.
    if (EventDispatcher* d = dispatcher()) {
        if (keyListener_) d->removeListener(keyListener_.get());
        for (auto& l : touchListeners_)
            d->removeListener(l.get());
    }
}

void Layer::addTouchListener(const RefPtr<TouchListener>& listener)
{
    EventDispatcher* d = dispatcher();
    if (!d || !listener) return;
    d->addListenerWithSceneGraphPriority(listener, this);
    touchListeners_.push_back(listener);
}

void Layer::setKeyboardEnabled(bool enabled)
{
    EventDispatcher* d = dispatcher();
    // Asking for the present state changes nothing, so a second enable does not register a second
    // listener.
    if (!d || enabled == (keyListener_ != nullptr)) return;
    if (!enabled) {
        d->removeListener(keyListener_.get());
        keyListener_.reset();
        return;
    }
    keyListener_ = KeyListener::create();
    // The call-backs capture a plain `this`: the layer owns the listener, and a counted reference
    // back would form a cycle that keeps both alive.
    keyListener_->onKeyPressed = [this](KeyCode k) { onKeyPressed(k); };
    keyListener_->onKeyReleased = [this](KeyCode k) { onKeyReleased(k); };
    d->addListenerWithSceneGraphPriority(keyListener_, this);
}

void Layer::onEnter()
{
    Node::onEnter();
}

void Layer::onExit()
{
    Node::onExit();
}

// --- TransitionScene ---

bool TransitionScene::initWithDuration(float duration, const RefPtr<Scene>& in)
{
    // Without an incoming scene the transition fails, and a negative duration becomes 0.
    if (!in || !Scene::init()) return false;
    duration_ = std::max(0.0f, duration);
    in_ = in;
    return true;
}

float TransitionScene::getProgress() const
{
    // A zero duration counts as complete, which also avoids dividing by zero.
    if (duration_ <= 0) return 1;
    return static_cast<float>(std::min(1.0, elapsed_ / duration_));
}

float TransitionScene::remaining() const
{
    return static_cast<float>(std::max(0.0, duration_ - elapsed_));
}

bool TransitionScene::advance(float dt)
{
    elapsed_ += dt;
    // The tolerance lets a sum of frame steps that lands just under the duration count as the end,
    // instead of costing one more frame.
    return elapsed_ + kTimeEpsilon >= duration_;
}

void TransitionScene::onEnter()
{
    Scene::onEnter();
    // The outgoing scene is only told that the transition began; its onExit waits for finish(), so
    // it keeps running until then. It may be null.
    if (out_) out_->onExitTransitionDidStart();
    if (in_) in_->onEnter();
}

void TransitionScene::onExit()
{
    Scene::onExit();
}

void TransitionScene::finish()
{
    // A second call does nothing, so the outgoing scene's hooks run once.
    if (finished_) return;
    finished_ = true;
    // From here getProgress() gives 1 and remaining() gives 0, even if the transition is ended
    // early.
    elapsed_ = duration_;
    if (out_) {
        // A scene that has already left must not get onExit twice.
        if (out_->isRunning()) out_->onExit();
        if (!keepOut_) out_->cleanup();
    }
}

void TransitionScene::draw(Renderer& renderer, const Affine& world, uint8_t opacity)
{
    if (out_) out_->visit(renderer, world, opacity);
    if (in_) in_->visit(renderer, world, opacity);
}

// --- TransitionFadeTR ---

RefPtr<TransitionFadeTR> TransitionFadeTR::create(float duration, const RefPtr<Scene>& scene)
{
    RefPtr<TransitionFadeTR> t(new TransitionFadeTR());
    if (!t->initWithDuration(duration, scene)) return nullptr;
    return t;
}

float TransitionFadeTR::tileReveal(int gx, int gy, int gw, int gh, float t)
{
    // The front runs along the diagonals gx + gy; each tile takes a band of
    // kBand diagonals to go, so the sweep starts at the bottom-left tile at
    // t = 0 and clears the top-right one exactly at t = 1.
    constexpr float kBand = 4;
    const float diagonals = static_cast<float>(std::max(1, gw + gh - 1));
    // On the 12 x 20 grid there are 31 diagonals, so at t = 0.5 the front is at 17.5. Tile (5, 10)
    // on diagonal 15 is then (17.5 - 15) / 4 = 0.625 revealed, diagonal 13 is clear and diagonal
    // 18 still covered.
    const float front = std::clamp(t, 0.0f, 1.0f) * (diagonals + kBand);
    const float d = static_cast<float>(gx + gy);
    return std::clamp((front - d) / kBand, 0.0f, 1.0f);
}

void TransitionFadeTR::draw(Renderer& renderer, const Affine& world, uint8_t opacity)
{
    // The incoming scene is drawn whole first; the outgoing tiles then cover what is not yet
    // revealed.
    if (in_) in_->visit(renderer, world, opacity);
    if (!out_) return;
    const Size size = getContentSize();
    const float tw = size.width / kGridW, th = size.height / kGridH;
    const float t = getProgress();
    for (int gy = 0; gy < kGridH; ++gy) {
        // Runs of still-covered tiles in a row are drawn in one piece.
        int gx = 0;
        while (gx < kGridW) {
            const float r = tileReveal(gx, gy, kGridW, kGridH, t);
            if (r <= 0) {
                // Each piece costs a full visit of the outgoing scene, so joining tiles matters:
                // at t = 0 it takes 20 visits, one per row, not 240. The tile at gx passes the
                // same test again, so `end` moves on by at least one.
                int end = gx;
                while (end < kGridW && tileReveal(end, gy, kGridW, kGridH, t) <= 0)
                    ++end;
                renderer.pushClip(Rect(gx * tw, gy * th, (end - gx) * tw, th), world);
                out_->visit(renderer, world, opacity);
                renderer.popClip();
                gx = end;
                continue;
            }
            // A fully revealed tile draws nothing, leaving the incoming scene visible there.
            if (r < 1) {
                // The tile shrinks about its centre as it is revealed.
                const float s = 1 - r;
                const float cx = (gx + 0.5f) * tw, cy = (gy + 0.5f) * th;
                // The offset keeps the centre in place: with s = 0.25 and cx = 100 it is 75, and
                // 100 * 0.25 + 75 = 100.
                const Affine shrink{s, 0, 0, s, cx * (1 - s), cy * (1 - s)};
                const Affine tile = world.concat(shrink);
                // Clip and scene share the shrunken transform, so the tile's picture scales
                // together with its edges.
                renderer.pushClip(Rect(gx * tw, gy * th, tw, th), tile);
                out_->visit(renderer, tile, opacity);
                renderer.popClip();
            }
            ++gx;
        }
    }
}

} // namespace eng
