// Scene: the root of what the director runs. Layer: a full-screen node with
// touch and key support, whose anchor is ignored for positioning.
#pragma once

#include "engine/Event.h"
#include "engine/Node.h"

namespace eng {

class TransitionScene;

class Scene : public Node {
public:
    static RefPtr<Scene> create();
    bool init() override; // content size = visible size
    const char* typeName() const override { return "Scene"; }
    // This scene as a transition, or nullptr: asked every frame, so
    // without a cast.
    virtual TransitionScene* asTransition() { return nullptr; }
    Scene() = default;
};

class Layer : public Node {
public:
    static RefPtr<Layer> create();
    bool init() override; // content size = visible size, anchor ignored for position
    const char* typeName() const override { return "Layer"; }
    Layer() = default;
    ~Layer() override;

    // Registers `listener` for touches on this layer (scene-graph priority).
    void addTouchListener(const RefPtr<TouchListener>& listener);
    // Turns key events on: onKeyReleased(KeyCode) is called for each key.
    void setKeyboardEnabled(bool enabled);
    bool isKeyboardEnabled() const { return keyListener_ != nullptr; }
    virtual void onKeyReleased(KeyCode key) { (void)key; }
    virtual void onKeyPressed(KeyCode key) { (void)key; }
    // A layer that moves something of its own with the arrow keys (a board
    // cursor): while a touch could reach it, the arrows are its, not the
    // key focus's (engine/KeyFocus.h).
    void setOwnsArrowKeys(bool owns) { ownsArrowKeys_ = owns; }
    bool ownsArrowKeys() const { return ownsArrowKeys_; }

    void onEnter() override;
    void onExit() override;

private:
    RefPtr<KeyListener> keyListener_;
    std::vector<RefPtr<TouchListener>> touchListeners_;
    bool ownsArrowKeys_ = false;
};

// A scene that moves from one scene to another over a duration. The
// director runs it in place of the incoming scene and swaps in the incoming
// one when it ends. While it runs both scenes are running (their timers and
// actions go on) and drawn; only fixed-priority listeners get input.
//
// Hooks, in order: the outgoing scene's onExitTransitionDidStart and the
// incoming one's onEnter when it starts; when it ends the outgoing scene's
// onExit (and clean-up, unless it stays under a pushed scene) and then the
// incoming one's onEnterTransitionDidFinish.
class TransitionScene : public Scene {
public:
    float getDuration() const { return duration_; }
    Scene* getInScene() const { return in_.get(); }
    Scene* getOutScene() const { return out_.get(); }
    // 0 to 1 through the transition.
    float getProgress() const;
    // Seconds until it ends.
    float remaining() const;
    const char* typeName() const override { return "TransitionScene"; }
    TransitionScene* asTransition() override { return this; }

    void onEnter() override;
    void onExit() override;
    void draw(Renderer& renderer, const Affine& world, uint8_t opacity) override;

protected:
    friend class Director;
    bool initWithDuration(float duration, const RefPtr<Scene>& in);
    // Advances by dt; true once the end is reached.
    bool advance(float dt);
    // Ends it: the hooks above; the director then runs the incoming scene.
    void finish();
    float duration_ = 0;
    double elapsed_ = 0;
    RefPtr<Scene> in_;
    RefPtr<Scene> out_;
    bool keepOut_ = false; // pushed over the outgoing scene: it stays, not cleaned up
    bool finished_ = false;
};

// Tiles of the outgoing scene shrink away in a sweep from the bottom-left
// towards the top-right corner, revealing the incoming scene.
class TransitionFadeTR : public TransitionScene {
public:
    static RefPtr<TransitionFadeTR> create(float duration, const RefPtr<Scene>& scene);
    // How far (0 covered by the old scene, 1 revealed) the tile at column
    // gx, row gy (from the bottom left) of a grid of gw x gh is at progress t.
    static float tileReveal(int gx, int gy, int gw, int gh, float t);
    const char* typeName() const override { return "TransitionFadeTR"; }
    void draw(Renderer& renderer, const Affine& world, uint8_t opacity) override;
    static constexpr int kGridW = 12, kGridH = 20;
};

} // namespace eng
