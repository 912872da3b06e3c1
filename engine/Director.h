// The director runs the scenes and the frame loop.
//
// Scene changes asked for at any time (inside a touch handler, a timer, an
// action's call-back) are queued and take effect at one defined point of
// the frame: at the start of the next mainLoop(), before timers and actions
// run. So a call-back never sees its own scene torn down under it. Changes
// queued together apply in the order they were asked for. Only the very
// first runWithScene, with nothing running yet, takes effect at once.
//
// Scene hooks: a replaced or popped scene gets onExitTransitionDidStart,
// onExit and its clean-up (actions and timers stopped); a scene pushed over
// gets the same two hooks without the clean-up (its timers and actions
// wait), and onEnter and onEnterTransitionDidFinish again when it is back
// on top. A change asked
// for while a transition runs first ends that transition.
#pragma once

#include "engine/Scene.h"

#include <vector>

namespace eng {

class Director {
public:
    Director();
    ~Director();

    // The current world's director.
    static Director* getInstance();

    // --- view ---
    // The whole design area shows, letterboxed in a frame of another shape.
    Size getVisibleSize() const { return designSize_; }
    Vec2 getVisibleOrigin() const { return Vec2(0, 0); }
    Size getWinSize() const { return designSize_; }
    void setDesignResolutionSize(float w, float h);
    Size getFrameSize() const { return frameSize_; } // window or screen pixels
    void setFrameSize(Size s) { frameSize_ = s; }
    // Design point from a frame pixel (origin top left, y down) and back,
    // through the letterbox of the design in the frame (engine/Letterbox.h);
    // a frame point in a bar maps outside the design area.
    Vec2 frameToDesign(Vec2 framePixel) const;
    Vec2 designToFrame(Vec2 designPoint) const;
    void setAnimationInterval(double seconds) { interval_ = seconds; }
    double getAnimationInterval() const { return interval_; }

    // --- scenes ---
    void runWithScene(const RefPtr<Scene>& scene);
    void replaceScene(const RefPtr<Scene>& scene);
    void pushScene(const RefPtr<Scene>& scene);
    // Pops the top scene; popping the last one ends the director.
    void popScene();
    void end();
    bool hasEnded() const { return ended_; }
    // The scene on top (a TransitionScene while one runs), or nullptr.
    Scene* getRunningScene() const;
    // The running scene when it is a transition, else nullptr.
    TransitionScene* getRunningTransition() const
    {
        Scene* running = getRunningScene();
        return running ? running->asTransition() : nullptr;
    }
    size_t sceneStackSize() const { return stack_.size(); }

    // --- frame loop ---
    // One frame: apply queued scene changes, run per-frame updates, timers
    // and actions for dt seconds, then advance a running transition (which
    // ends in the frame its time is up). Does nothing while stopped.
    void mainLoop(float dt);
    // Stopping (app in the background) freezes timers, actions and drawing.
    void stopAnimation() { stopped_ = true; }
    void startAnimation() { stopped_ = false; }
    bool isAnimationStopped() const { return stopped_; }
    // Applies queued scene changes now (the frame point mainLoop uses).
    void applyPendingSceneChanges();
    bool hasPendingSceneChange() const { return !pending_.empty(); }
    // Seconds until the director itself has something to do: 0 with a
    // change queued, the rest of a running transition, else +inf.
    float timeToNextEvent() const;
    // Seconds of game time since the world began (sum of unstopped dts).
    double getTotalTime() const { return totalTime_; }
    unsigned getFrameCount() const { return frames_; }

    // Draws the running scene (and a running transition) into `renderer`.
    void drawScene(Renderer& renderer);

private:
    enum class Op { Run, Replace, Push, Pop, End };
    struct Pending {
        Op op;
        RefPtr<Scene> scene;
    };
    void apply(const Pending& p);
    void enterScene(const RefPtr<Scene>& scene, Scene* outgoing, bool keepOutgoing);
    void leaveScene(Scene* scene, bool cleanup);
    void completeTransition();
    void teardown();

    Size designSize_{800, 1280};
    Size frameSize_{800, 1280};
    double interval_ = 1.0 / 60.0;
    std::vector<RefPtr<Scene>> stack_;
    std::vector<Pending> pending_;
    bool stopped_ = false;
    bool ended_ = false;
    bool applying_ = false;
    double totalTime_ = 0;
    unsigned frames_ = 0;
};

} // namespace eng
