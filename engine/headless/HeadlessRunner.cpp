/*
 * Drives a world without a window: time passes only through step(), which runs one main loop pass
 * and then, if drawing is on, draws the scene. Input calls go straight to the world's event
 * dispatcher, and the compound gestures step frames in between so that the game can react. Queries
 * walk the node tree from root() and hand out plain node pointers that the caller doesn't own.
 */
#include "engine/headless/HeadlessRunner.h"

#include "engine/ActionManager.h"
#include "engine/EventDispatcher.h"
#include "engine/Scheduler.h"

#include <algorithm>
#include <cmath>

namespace eng {
namespace {

// Relies on children being sorted by local z order: those below 0 come before their parent, the
// rest after it. Children at -1, 0 and 2 give the order -1, parent, 0, 2.
template <class F> void walk(Node* node, F&& f)
{
    if (!node) return;
    const auto& children = node->getChildren();
    size_t i = 0;
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i)
        walk(children[i].get(), f);
    f(node);
    for (; i < children.size(); ++i)
        walk(children[i].get(), f);
}

// Visible nodes in drawing order, with their opacity including the parents'.
template <class F> void walkVisible(Node* node, unsigned parentOpacity, F&& f)
{
    if (!node || !node->isVisible()) return;
    // Whole-number division: 128 under a parent at 128 gives 64, and very faint products drop to
    // 0. A 0 passes down, so the whole subtree is then left out.
    const unsigned opacity = parentOpacity * node->getOpacity() / 255;
    const auto& children = node->getChildren();
    size_t i = 0;
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i)
        walkVisible(children[i].get(), opacity, f);
    if (opacity > 0) f(node);
    for (; i < children.size(); ++i)
        walkVisible(children[i].get(), opacity, f);
}

} // namespace

HeadlessRunner::HeadlessRunner(const WorldOptions& options) : world_(options)
{
    director().setFrameSize(director().getWinSize());
}

HeadlessRunner::~HeadlessRunner() = default;

// --- clock ---

void HeadlessRunner::step(float dt)
{
    director().mainLoop(dt);
    if (drawing_) director().drawScene(renderer_);
}

void HeadlessRunner::advance(float seconds, float frame)
{
    // Written as a negation so that NaN also falls back to kFrame, as zero and negative lengths
    // do.
    if (!(frame > 0)) frame = kFrame;
    // The small addition keeps a quotient such as 14.99999 from losing a frame. For 0.26 s at 60
    // frames per second this gives 15 whole frames, and the remaining 0.01 s becomes a shorter
    // last step.
    const long whole = static_cast<long>(std::floor(seconds / frame + 1e-4));
    for (long i = 0; i < whole; ++i)
        step(frame);
    const float rest = seconds - static_cast<float>(whole) * frame;
    if (rest > kTimeEpsilon) step(rest);
}

float HeadlessRunner::advanceToNextEvent(float maxSeconds)
{
    Director& d = director();
    // Returning the full time, though none passed, lets advanceUntil() reach its limit instead of
    // looping forever.
    if (d.isAnimationStopped() || d.hasEnded()) return maxSeconds;
    if (maxSeconds < kFrame - kTimeEpsilon) {
        step(std::max(0.0f, maxSeconds));
        return std::max(0.0f, maxSeconds);
    }
    // Changes queued since the last frame first: the incoming scene's
    // timers belong to the computation below. The frame would apply them
    // first thing anyway.
    d.applyPendingSceneChanges();
    // Such updates expect to run every frame, so nothing may be skipped.
    if (world_.scheduler().hasPerFrameUpdates()) {
        step(kFrame);
        return kFrame;
    }
    const float next = std::min({world_.scheduler().timeToNextEvent(),
                                 world_.actions().timeToNextEvent(), d.timeToNextEvent()});
    long frames;
    if (next < maxSeconds) {
        // The frame in which the event falls: the first whose end reaches it.
        frames = static_cast<long>(std::ceil((next - kTimeEpsilon) / kFrame));
    } else {
        // Nothing falls due before the limit, so it is rounded down: 0.11 s gives 6 frames.
        frames = static_cast<long>(std::floor((maxSeconds + kTimeEpsilon) / kFrame));
    }
    // An event already due comes out as 0 frames, yet time must still move on for callers that
    // loop.
    frames = std::max(1L, frames);
    const float dt = static_cast<float>(frames) * kFrame;
    step(dt);
    return dt;
}

// --- input ---

void HeadlessRunner::touchBegan(Vec2 p, int id)
{
    world_.events().touchBegan(id, p);
}

void HeadlessRunner::touchMoved(Vec2 p, int id)
{
    world_.events().touchMoved(id, p);
}

void HeadlessRunner::touchEnded(Vec2 p, int id)
{
    world_.events().touchEnded(id, p);
}

void HeadlessRunner::tap(Vec2 p)
{
    touchBegan(p);
    step();
    touchEnded(p);
    step();
}

void HeadlessRunner::drag(Vec2 a, Vec2 b, int steps, float holdSeconds)
{
    // At least one move, which also keeps the division below from being by zero.
    steps = std::max(1, steps);
    touchBegan(a);
    step();
    for (int i = 1; i <= steps; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(steps);
        // The last move uses b itself, free of rounding. From x 0 to 100 in 4 steps the touch
        // passes 25, 50 and 75, then b.
        touchMoved(i == steps ? b : a + (b - a) * t);
        step();
    }
    if (holdSeconds > 0) advance(holdSeconds);
    touchEnded(b);
    step();
}

void HeadlessRunner::scroll(Vec2 p, float amount)
{
    world_.events().scrolled(p, amount);
    step();
}

void HeadlessRunner::pressKey(KeyCode key)
{
    world_.events().keyPressed(key);
    // No frame runs between press and release, unlike in tap().
    world_.events().keyReleased(key);
    step();
}

// --- tree ---

Node* HeadlessRunner::root() const
{
    Scene* scene = world_.director().getRunningScene();
    if (auto* t = dynamic_cast<TransitionScene*>(scene)) return t->getInScene();
    return scene;
}

std::vector<Node*> HeadlessRunner::allNodes() const
{
    std::vector<Node*> out;
    walk(root(), [&](Node* n) { out.push_back(n); });
    return out;
}

Node* HeadlessRunner::findByName(const std::string& name) const
{
    Node* found = nullptr;
    // The walk can't stop early, so the test on `found` keeps the first match in drawing order;
    // null if there is none.
    walk(root(), [&](Node* n) {
        if (!found && n->getName() == name) found = n;
    });
    return found;
}

Node* HeadlessRunner::findByTag(int tag) const
{
    Node* found = nullptr;
    walk(root(), [&](Node* n) {
        if (!found && n->getTag() == tag) found = n;
    });
    return found;
}

std::vector<Node*> HeadlessRunner::findAllByType(const std::string& typeName) const
{
    std::vector<Node*> out;
    walk(root(), [&](Node* n) {
        if (typeName == n->typeName()) out.push_back(n);
    });
    return out;
}

std::vector<std::string> HeadlessRunner::visibleTexts() const
{
    std::vector<std::string> out;
    walkVisible(root(), 255, [&](Node* n) {
        if (std::string text = n->displayedText(); !text.empty()) out.push_back(std::move(text));
    });
    return out;
}

bool HeadlessRunner::isTextVisible(const std::string& text) const
{
    const auto texts = visibleTexts();
    // Compares whole texts: "Score" does not find "Score: 5".
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

std::vector<std::string> HeadlessRunner::visiblePictures() const
{
    std::vector<std::string> out;
    walkVisible(root(), 255, [&](Node* n) {
        if (std::string pic = n->displayedPicture(); !pic.empty()) out.push_back(std::move(pic));
    });
    return out;
}

bool HeadlessRunner::isPictureVisible(const std::string& picture) const
{
    const auto pictures = visiblePictures();
    return std::find(pictures.begin(), pictures.end(), picture) != pictures.end();
}

// Takes the middle in the node's own space, (50, 20) for a 100 by 40 node, and converts it to
// world space. Null gives (0, 0), which looks like a real position.
Vec2 HeadlessRunner::worldCenter(const Node* node)
{
    if (!node) return {};
    const Size s = node->getContentSize();
    return node->convertToWorldSpace(Vec2(s.width / 2, s.height / 2));
}

} // namespace eng
