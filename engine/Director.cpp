/*
 * Keeps a stack of scenes and a queue of changes to it, and drives one frame at a time. The scene
 * calls append to the queue, except for a first runWithScene; applyPendingSceneChanges drains it
 * through apply, which updates the stack and calls the scene hooks. A transition is itself the top
 * stack entry and holds the scenes it joins until completeTransition puts the incoming one in its
 * place. Once ended_ is set, changes, frames and drawing stop.
 */
#include "engine/Director.h"

#include "engine/ActionManager.h"
#include "engine/Letterbox.h"
#include "engine/Log.h"
#include "engine/Renderer.h"
#include "engine/Scheduler.h"
#include "engine/World.h"

#include <limits>

namespace eng {

Director::Director() = default;

Director::~Director()
{
    teardown();
}

Director* Director::getInstance()
{
    World* w = World::current();
    return w ? &w->director() : nullptr;
}

void Director::setDesignResolutionSize(float w, float h)
{
    if (w <= 0 || h <= 0) {
        ENG_LOGW("Director", "design resolution %gx%g ignored", w, h);
        return;
    }
    designSize_ = Size(w, h);
}

Vec2 Director::frameToDesign(Vec2 p) const
{
    if (frameSize_.width <= 0 || frameSize_.height <= 0) return p;
    return fitLetterbox(designSize_, frameSize_).toDesign(p, designSize_);
}

Vec2 Director::designToFrame(Vec2 p) const
{
    return fitLetterbox(designSize_, frameSize_).toOutput(p, designSize_);
}

// --- scenes ---

Scene* Director::getRunningScene() const
{
    return stack_.empty() ? nullptr : stack_.back().get();
}

void Director::runWithScene(const RefPtr<Scene>& scene)
{
    if (!scene) return;
    // An earlier queued change must not be overtaken, so the queue has to be empty as well as the
    // stack.
    if (stack_.empty() && pending_.empty() && !applying_ && !ended_) {
        apply({Op::Run, scene});
        return;
    }
    pending_.push_back({Op::Replace, scene});
}

void Director::replaceScene(const RefPtr<Scene>& scene)
{
    if (scene) pending_.push_back({Op::Replace, scene});
}

void Director::pushScene(const RefPtr<Scene>& scene)
{
    if (scene) pending_.push_back({Op::Push, scene});
}

void Director::popScene()
{
    pending_.push_back({Op::Pop, nullptr});
}

void Director::end()
{
    pending_.push_back({Op::End, nullptr});
}

void Director::applyPendingSceneChanges()
{
    // A hook that calls this again must not restart the loop at index 0 and apply the same changes
    // twice.
    if (applying_) return;
    applying_ = true;
    // Hooks run here may queue further changes; they apply in this pass.
    for (size_t i = 0; i < pending_.size() && !ended_; ++i) {
        // Copied, because a hook may append to pending_ and move its elements, or an End may clear
        // it, while apply() still uses the entry.
        Pending p = pending_[i];
        apply(p);
    }
    pending_.clear();
    applying_ = false;
}

void Director::leaveScene(Scene* scene, bool cleanup)
{
    // A scene that is not running, such as one covered by a push, has had these hooks already and
    // only needs the clean-up.
    if (scene->isRunning()) {
        scene->onExitTransitionDidStart();
        scene->onExit();
    }
    if (cleanup) scene->cleanup();
}

// Puts `scene` on top of the stack in place of (or over) `outgoing`.
void Director::enterScene(const RefPtr<Scene>& scene, Scene* outgoing, bool keepOutgoing)
{
    // No exit hooks are sent from here for a transition: it gets the outgoing scene in out_, and
    // keepOut_ says whether that scene also stays on the stack below it.
    if (auto* t = dynamic_cast<TransitionScene*>(scene.get())) {
        t->out_ = outgoing;
        t->keepOut_ = keepOutgoing;
        if (keepOutgoing)
            stack_.push_back(scene);
        else
            stack_.back() = scene; // the transition holds the outgoing scene
        t->onEnter();
        t->onEnterTransitionDidFinish();
        if (t->duration_ <= 0) completeTransition();
        return;
    }
    if (outgoing) leaveScene(outgoing, !keepOutgoing);
    if (keepOutgoing || stack_.empty())
        stack_.push_back(scene);
    else
        stack_.back() = scene;
    scene->onEnter();
    scene->onEnterTransitionDidFinish();
}

void Director::apply(const Pending& p)
{
    // Done first so that the cases below find the incoming scene on top of the stack, not the
    // transition.
    if (getRunningTransition()) completeTransition();
    switch (p.op) {
    case Op::Run:
    case Op::Replace: {
        if (stack_.empty()) {
            enterScene(p.scene, nullptr, false);
            break;
        }
        RefPtr<Scene> old = stack_.back(); // alive through its hooks
        enterScene(p.scene, old.get(), false);
        break;
    }
    case Op::Push: {
        RefPtr<Scene> below = stack_.empty() ? nullptr : stack_.back();
        enterScene(p.scene, below.get(), below != nullptr);
        break;
    }
    case Op::Pop: {
        if (stack_.empty()) break;
        if (stack_.size() == 1) {
            apply({Op::End, nullptr});
            break;
        }
        RefPtr<Scene> top = stack_.back();
        leaveScene(top.get(), true);
        stack_.pop_back();
        stack_.back()->onEnter();
        stack_.back()->onEnterTransitionDidFinish();
        break;
    }
    case Op::End:
        teardown();
        ended_ = true;
        break;
    }
}

void Director::completeTransition()
{
    TransitionScene* t = getRunningTransition();
    if (!t) return;
    // The assignment to the stack below may drop the last other reference to the transition, whose
    // hooks still have to run.
    RefPtr<Scene> keep = stack_.back();
    t->finish();
    RefPtr<Scene> in = t->in_;
    stack_.back() = in;
    t->onExit();
    t->cleanup();
    t->in_.reset();
    t->out_.reset();
    if (in) in->onEnterTransitionDidFinish();
}

void Director::teardown()
{
    pending_.clear();
    while (!stack_.empty()) {
        RefPtr<Scene> top = stack_.back();
        if (auto* t = dynamic_cast<TransitionScene*>(top.get())) {
            RefPtr<Scene> in = t->in_, out = t->out_;
            // A kept outgoing scene is still on the stack beneath and gets its turn in this loop;
            // leaving it here too would clean it up twice.
            if (out && !t->keepOut_) leaveScene(out.get(), true);
            if (in) leaveScene(in.get(), true);
            t->in_.reset();
            t->out_.reset();
        }
        leaveScene(top.get(), true);
        stack_.pop_back();
    }
}

// --- frame loop ---

void Director::mainLoop(float dt)
{
    if (stopped_ || ended_) return;
    World* world = World::current();
    applyPendingSceneChanges();
    // An End in the queue, or a pop of the last scene, may just have ended the director; this
    // frame then counts no time.
    if (ended_ || !world) return;
    totalTime_ += dt;
    ++frames_;
    ActionManager& actions = world->actions();
    actions.beginFrame();
    world->scheduler().update(dt);
    actions.update(dt);
    actions.endFrame();
    if (TransitionScene* t = getRunningTransition(); t && t->advance(dt)) completeTransition();
}

float Director::timeToNextEvent() const
{
    if (!pending_.empty()) return 0;
    if (TransitionScene* t = getRunningTransition()) return t->remaining();
    return std::numeric_limits<float>::infinity();
}

void Director::drawScene(Renderer& renderer)
{
    if (stopped_ || ended_) return;
    if (Scene* scene = getRunningScene()) scene->visit(renderer, Affine(), 255);
}

} // namespace eng
