// The headless backend: a world driven by a deterministic clock, with
// injected touches and keys and queries over the node tree.
//
// Skipping idle time: advanceToNextEvent() jumps over the frames in which
// nothing is due, as one long frame of a whole number of kFrame frames that
// ends on the frame where the earliest timer, action part or transition
// end falls. Timers catch up within a frame and actions hand over unused
// time, and whatever a frame starts takes its first step in the next one,
// so the jump gives the same firings, in the same order and frames, as
// stepping frame by frame with kFrame.
#pragma once

#include "engine/Director.h"
#include "engine/Renderer.h"
#include "engine/World.h"

#include <string>
#include <vector>

namespace eng {

class Label;
class Sprite;

class HeadlessRunner {
public:
    explicit HeadlessRunner(const WorldOptions& options = {});
    ~HeadlessRunner();

    World& world() { return world_; }
    Director& director() { return world_.director(); }

    // --- clock ---
    static constexpr float kFrame = 1.0f / 60.0f;
    // One frame of dt seconds (draws into a null renderer too).
    void step(float dt = kFrame);
    // Advances by t seconds in frames of at most `frame`.
    void advance(float seconds, float frame = kFrame);
    // Jumps to the next event (earliest timer or action event), but at most
    // `maxSeconds` (rounded down to whole frames); frames with per-frame
    // updates fall back to kFrame steps. Queued scene changes apply first.
    // While the frame loop is stopped nothing can happen: returns
    // maxSeconds without advancing. Returns the time advanced.
    float advanceToNextEvent(float maxSeconds = 60.0f);
    // Advances event by event until `done()` or the limit; true if done.
    template <class F> bool advanceUntil(F&& done, float maxSeconds)
    {
        float t = 0;
        while (!done() && t < maxSeconds)
            t += advanceToNextEvent(maxSeconds - t);
        return done();
    }
    double now() const { return world_.director().getTotalTime(); }
    // Every step draws the scene into a null renderer, as a frame of the
    // game does. A simulator that reads only the game's state may skip the
    // drawing: nothing the game does depends on it.
    void setDrawing(bool on) { drawing_ = on; }
    bool isDrawing() const { return drawing_; }

    // --- input (design space, origin bottom left) ---
    void touchBegan(Vec2 p, int id = 0);
    void touchMoved(Vec2 p, int id = 0);
    void touchEnded(Vec2 p, int id = 0);
    // Began then ended at p, with a frame step after each.
    void tap(Vec2 p);
    // Began at a, moved in `steps` to b (a frame each), ended at b; with
    // `holdSeconds`, the finger rests at b that long before it lifts (a
    // drag that stops, where one lifted while moving is a flick).
    void drag(Vec2 a, Vec2 b, int steps = 4, float holdSeconds = 0);
    // A wheel scroll of `amount` steps at p (positive: away from the user), then one frame.
    void scroll(Vec2 p, float amount);
    void pressKey(KeyCode key); // pressed then released, then one frame
    void backKey() { pressKey(KeyCode::Back); }

    // --- reading the tree of the running scene ---
    // The running scene; during a transition, the incoming scene.
    Node* root() const;
    Node* findByName(const std::string& name) const;
    Node* findByTag(int tag) const;
    std::vector<Node*> findAllByType(const std::string& typeName) const;
    // Texts of every visible label, in drawing order. Visible: the node and
    // its ancestors are visible and its opacity, with theirs, is above 0.
    std::vector<std::string> visibleTexts() const;
    bool isTextVisible(const std::string& text) const;
    // Picture names of every visible sprite, in drawing order.
    std::vector<std::string> visiblePictures() const;
    bool isPictureVisible(const std::string& picture) const;
    // Every node of the tree under root() in drawing order (hidden ones too).
    std::vector<Node*> allNodes() const;
    // World-space centre of a node's content.
    static Vec2 worldCenter(const Node* node);

private:
    World world_;
    NullRenderer renderer_;
    bool drawing_ = true;
};

} // namespace eng
