// The node tree: transforms and space conversion, anchors (and layers that
// ignore theirs), drawing order, and the lifecycle hooks.
#include "engine/ActionManager.h"
#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/Node.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"
#include "tests/support/WorldTest.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

using namespace eng;

namespace {

// Builds small trees of nodes and checks where points land, in what order children are drawn, and
// which hooks run when nodes come and go. The geometry tests use free nodes or one parent and
// convert points between node and world space. The order and hook tests use nodes that write their
// names to a shared log, so the sequence itself is compared. The hook and clean-up tests need a
// running scene, since entry, exit and removal are what they watch; the others work on nodes
// outside any scene.
class NodeTest : public WorldTest {};

// Compares with a small tolerance, because rotated and scaled points pass through floating-point
// arithmetic and need not hit whole numbers. The letter in the message tells which axis is off.
void expectNear(Vec2 a, Vec2 b)
{
    EXPECT_NEAR(a.x, b.x, 1e-3) << "x";
    EXPECT_NEAR(a.y, b.y, 1e-3) << "y";
}

// The node has no parent yet, so its position counts as a world position until a test adds it to
// one.
RefPtr<Node> box(float w, float h, Vec2 anchor, Vec2 pos)
{
    auto n = Node::create();
    n->setContentSize(Size(w, h));
    n->setAnchorPoint(anchor);
    n->setPosition(pos);
    return n;
}

TEST_F(NodeTest, PositionPlacesTheAnchorInTheParent)
{
    struct Case {
        Vec2 anchor;
        Vec2 bottomLeft; // where content (0, 0) lands for position (60, 1235)
    };
    for (const Case& c :
         {Case{{0, 0}, {60, 1235}}, Case{{0.5f, 0.5f}, {10, 1210}}, Case{{1, 1}, {-40, 1185}}}) {
        auto n = box(100, 50, c.anchor, Vec2(60, 1235));
        // The anchor is a fraction of the size: (0.5, 0.5) of 100 x 50 is (50, 25), and (60, 1235)
        // minus that gives (10, 1210).
        expectNear(n->convertToWorldSpace(Vec2(0, 0)), c.bottomLeft);
        EXPECT_EQ(n->getBoundingBox(), Rect(c.bottomLeft.x, c.bottomLeft.y, 100, 50));
    }
}

TEST_F(NodeTest, ScaleAndClockwiseRotationTurnAboutTheAnchor)
{
    auto n = box(100, 50, Vec2(0.5f, 0.5f), Vec2(200, 300));
    n->setScaleX(2);
    n->setScaleY(3);
    // The corner lies (50, 25) from the anchor. Scaled by 2 and 3 that is (100, 75), which added
    // to the position gives (300, 375).
    expectNear(n->convertToWorldSpace(Vec2(100, 50)), Vec2(300, 375));
    // Puts both axes back to 1, so that the rotation is measured alone.
    n->setScale(1);
    n->setRotation(90); // clockwise: the right edge points down
    // The middle of the right edge is (50, 0) from the anchor; a quarter turn clockwise makes that
    // (0, -50), so it lands at (200, 250). The anchor itself, checked next, does not move.
    expectNear(n->convertToWorldSpace(Vec2(100, 25)), Vec2(200, 250));
    expectNear(n->convertToWorldSpace(Vec2(50, 25)), Vec2(200, 300));
}

TEST_F(NodeTest, WorldAndNodeSpaceConvertBothWaysThroughParents)
{
    auto parent = box(400, 400, Vec2(0.5f, 0.5f), Vec2(400, 640));
    parent->setScale(0.5f);
    parent->setRotation(30);
    auto child = box(100, 100, Vec2(0.25f, 0.75f), Vec2(50, 80));
    // A negative, uneven scale under a turned and halved parent: the way back is right only if
    // each step is undone in reverse order.
    child->setScaleX(-1.5f);
    parent->addChild(child);
    for (Vec2 p : {Vec2(0, 0), Vec2(10, 90), Vec2(-33, 12.5f)})
        expectNear(child->convertToNodeSpace(child->convertToWorldSpace(p)), p);
    // The parent's anchor point is where its position is.
    expectNear(parent->convertToWorldSpace(Vec2(200, 200)), Vec2(400, 640));
}

TEST_F(NodeTest, NodeShrunkToNothingContainsNoPoint)
{
    auto n = box(100, 100, Vec2(0.5f, 0.5f), Vec2(50, 50));
    // A scale of 0 has no inverse. The point tested is the node's own position, where a careless
    // result such as (0, 0) would count as inside.
    n->setScale(0);
    const Vec2 local = n->convertToNodeSpace(Vec2(50, 50));
    EXPECT_FALSE(Rect(0, 0, 100, 100).containsPoint(local));
}

TEST_F(NodeTest, LayerPositionIsItsBottomLeftCornerWhateverItsAnchor)
{
    auto layer = Layer::create();
    EXPECT_EQ(layer->getContentSize(), director().getVisibleSize());
    EXPECT_TRUE(layer->isIgnoreAnchorPointForPosition());
    layer->setContentSize(Size(770, 930));
    layer->setAnchorPoint(Vec2(0.5f, 0.5f));
    layer->setPosition(15, 175);
    expectNear(layer->convertToWorldSpace(Vec2(0, 0)), Vec2(15, 175));
    // Told otherwise, the anchor counts again.
    layer->setIgnoreAnchorPointForPosition(false);
    // Half of 770 x 930 is (385, 465), so the corner moves from (15, 175) to (-370, -290).
    expectNear(layer->convertToWorldSpace(Vec2(0, 0)), Vec2(15 - 385, 175 - 465));
}

TEST_F(NodeTest, EqualZKeepsOrderOfArrivalAndChangedZArrivesAnew)
{
    auto parent = Node::create();
    std::vector<RefPtr<Node>> kids;
    auto add = [&](const char* name, int z) {
        auto n = Node::create();
        n->setName(name);
        parent->addChild(n, z);
        kids.push_back(n);
    };
    add("a", 0), add("b", 1), add("c", 0), add("d", -1), add("e", 1), add("f", 0);
    auto names = [&] {
        std::string s;
        for (Node* n : parent->sortedChildren())
            s += n->getName();
        return s;
    };
    // Sorted by z: d at -1, then a, c, f at 0 and b, e at 1, each group in order of arrival.
    EXPECT_EQ(names(), "dacfbe");
    parent->getChildByName("a")->setLocalZOrder(0); // same z, but arrives again
    // Setting even the same z moves a behind c and f within its group, so a caller can use this to
    // bring a node to the front of its equals.
    EXPECT_EQ(names(), "dcfabe");
    parent->getChildByName("d")->setLocalZOrder(5);
    EXPECT_EQ(names(), "cfabed");
}

// Records what it is asked to draw, in order.
struct RecordingNode : Node {
    std::vector<std::string>* log = nullptr;
    void draw(Renderer&, const Affine&, uint8_t) override { log->push_back(getName()); }
};

TEST_F(NodeTest, NegativeZChildrenAreDrawnBeforeTheirParent)
{
    std::vector<std::string> log;
    auto make = [&](const char* name) {
        RefPtr<RecordingNode> n(new RecordingNode());
        n->setName(name);
        n->log = &log;
        return n;
    };
    auto root = make("root");
    root->addChild(make("above"), 1);
    root->addChild(make("below"), -1);
    auto hidden = make("hidden");
    // The child is visible by itself; it stays out of the log because visiting stops at its hidden
    // parent.
    hidden->addChild(make("hidden-child"));
    hidden->setVisible(false);
    root->addChild(hidden, 2);
    NullRenderer r;
    root->visit(r, Affine(), 255);
    EXPECT_THAT(log, ::testing::ElementsAre("below", "root", "above"));
}

TEST_F(NodeTest, TreeRefusesCyclesAndSecondParents)
{
    auto a = Node::create(), b = Node::create(), c = Node::create();
    a->addChild(b);
    b->addChild(a); // would make a cycle
    EXPECT_EQ(a->getParent(), nullptr);
    c->addChild(b); // b already has a parent
    EXPECT_EQ(b->getParent(), a.get());
    EXPECT_EQ(c->getChildrenCount(), 0u);
    // One log line for each of the two refused adds. A refused add leaves both nodes as they were,
    // as the checks above show.
    EXPECT_EQ(logCount("Node"), 2u);
}

TEST_F(NodeTest, ChildrenFoundByTagAndNameAndRemovedByTag)
{
    auto parent = Node::create();
    parent->addChild(Node::create(), 0, 2);
    parent->addChild(Node::create(), 0, std::string("bar"));
    EXPECT_NE(parent->getChildByTag(2), nullptr);
    EXPECT_NE(parent->getChildByName("bar"), nullptr);
    parent->removeChildByTag(2);
    EXPECT_EQ(parent->getChildByTag(2), nullptr);
    EXPECT_EQ(parent->getChildrenCount(), 1u);
}

// Records its lifecycle hooks.
struct HookNode : Node {
    std::vector<std::string>* log = nullptr;
    std::function<void(HookNode*)> onEnterExtra;
    void onEnter() override
    {
        Node::onEnter();
        log->push_back(getName() + ".enter");
        // Runs after the base call and the log entry, when this node is already running, so a
        // child added here enters at once. It must not be entered a second time by the parent's
        // own pass.
        if (onEnterExtra) onEnterExtra(this);
    }
    void onEnterTransitionDidFinish() override
    {
        Node::onEnterTransitionDidFinish();
        log->push_back(getName() + ".finish");
    }
    void onExitTransitionDidStart() override
    {
        Node::onExitTransitionDidStart();
        log->push_back(getName() + ".exitStart");
    }
    void onExit() override
    {
        Node::onExit();
        log->push_back(getName() + ".exit");
    }
};

TEST_F(NodeTest, HooksRunOnceOnEntryAndRemovalEvenWhenEnterAddsChildren)
{
    std::vector<std::string> log;
    auto make = [&](const std::string& name) {
        RefPtr<HookNode> n(new HookNode());
        n->setName(name);
        n->log = &log;
        return n;
    };
    auto parent = make("p");
    parent->addChild(make("kid"));
    parent->onEnterExtra = [&](HookNode* self) { self->addChild(make("late")); };
    auto scene = Scene::create();
    scene->addChild(parent);
    runScene(scene);
    // (Each hook logs after the base has run the children's.) "late",
    // added during p's entry, enters once.
    EXPECT_THAT(log, ::testing::ElementsAre("kid.enter", "p.enter", "late.enter", "kid.finish",
                                            "late.finish", "p.finish"));
    // Late children of a running node enter and finish at once.
    log.clear();
    parent->addChild(make("later"));
    EXPECT_THAT(log, ::testing::ElementsAre("later.enter", "later.finish"));
    log.clear();
    // The local reference keeps the node alive after removal, so its state can still be read
    // below. The start of the exit passes through the whole subtree before the first exit.
    parent->removeFromParent();
    EXPECT_THAT(log, ::testing::ElementsAre("kid.exitStart", "late.exitStart", "later.exitStart",
                                            "p.exitStart", "kid.exit", "late.exit", "later.exit",
                                            "p.exit"));
    EXPECT_FALSE(parent->isRunning());
}

TEST_F(NodeTest, CreateHandsBackNothingWhenSetUpFails)
{
    struct Broken : Node {
        // A failed init must make createNode drop the node and return an empty pointer, so callers
        // test the result before use. The plain create below shows that the normal way still gives
        // a node.
        bool init() override { return false; }
    };
    EXPECT_FALSE(createNode<Broken>());
    EXPECT_TRUE(Node::create());
}

TEST_F(NodeTest, DestroyedNodeTakesItsTimersActionsAndListenersWithIt)
{
    auto scene = Scene::create();
    runScene(scene);
    // Taken as a baseline, since the world may have listeners of its own.
    size_t listenersBefore = world().events().listenerCount();
    {
        // After removeChild this is the last reference, so the node dies at the end of the block.
        // Anything left behind then could call into freed memory, which is why the counts are
        // checked right after it.
        auto n = Node::create();
        scene->addChild(n);
        n->schedule([](float) {}, "t", 0.1f);
        n->runAction(RepeatForever::create(MoveBy::create(1, Vec2(1, 0))));
        world().events().addListenerWithSceneGraphPriority(TouchListener::create(), n.get());
        scene->removeChild(n.get(), false); // no clean-up: destruction must do it
    }
    EXPECT_EQ(world().scheduler().timerCount(), 0u);
    EXPECT_EQ(world().actions().totalRunningActions(), 0u);
    EXPECT_EQ(world().events().listenerCount(), listenersBefore);
}

} // namespace
