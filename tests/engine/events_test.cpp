// Touch and key dispatch: scene-graph priority (drawn on top asked first),
// claiming and swallowing, and listeners or nodes that go away mid-dispatch.
#include "engine/Button.h"
#include "engine/EventDispatcher.h"
#include "engine/FileUtils.h"
#include "engine/Scene.h"
#include "tests/support/WorldTest.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

using namespace eng;
using ::testing::ElementsAre;

namespace {

class EventsTest : public WorldTest {
protected:
    // Member initialisers run before this body, so scene already exists here although it is
    // declared further down.
    EventsTest() { runScene(scene); }

    // A listener on `node` that logs "<name>.<phase>" and claims when told.
    RefPtr<TouchListener> listen(Node* node, const std::string& name, bool claim = true,
                                 bool swallow = false)
    {
        auto l = TouchListener::create();
        l->swallowTouches = swallow;
        // The name and the claim flag are copied because the callback runs long after listen has
        // returned. The fixture is captured by pointer and must outlive the listener.
        l->onTouchBegan = [this, name, claim](Touch*) {
            log.push_back(name + ".began");
            return claim;
        };
        l->onTouchMoved = [this, name](Touch*) { log.push_back(name + ".moved"); };
        l->onTouchEnded = [this, name](Touch*) { log.push_back(name + ".ended"); };
        // The dispatcher keeps the listener registered, so callers may ignore the returned handle.
        world().events().addListenerWithSceneGraphPriority(l, node);
        return l;
    }

    RefPtr<Node> addNode(Node* parent, int z = 0)
    {
        auto n = Node::create();
        n->setContentSize(Size(800, 1280));
        parent->addChild(n, z);
        return n;
    }

    RefPtr<Scene> scene = Scene::create();
    std::vector<std::string> log;
};

// The puzzle screen's arrangement: a full-screen board listener that takes
// every touch, and buttons drawn above it in a (swallowing) button group.
class ButtonOverBoard : public EventsTest {
protected:
    // Prepares both parts but attaches neither. Each test adds board and group itself, since their
    // place in the scene graph is what decides who is asked first.
    ButtonOverBoard()
    {
        world().files().addSearchPath("gfx");
        board->setContentSize(director().getVisibleSize());
        auto l = TouchListener::create();
        // The comma expression counts the touch and then claims it. The listener does not set
        // swallowTouches, so a listener behind the board can still be asked.
        l->onTouchBegan = [this](Touch*) { return ++boardBegan, true; };
        l->onTouchEnded = [this](Touch*) { ++boardEnded; };
        board->addTouchListener(l);
        button = ImageButton::create("add.png", "", "", [this](Ref*) { ++pressed; });
        button->setPosition(100, 100);
        group = ButtonGroup::create({button});
    }

    RefPtr<Layer> board = Layer::create();
    RefPtr<ImageButton> button;
    RefPtr<ButtonGroup> group;
    int boardBegan = 0, boardEnded = 0, pressed = 0;
};

TEST_F(ButtonOverBoard, ButtonDrawnAboveTheBoardGetsItsTouchFirstAndSwallowsIt)
{
    // A button without its picture has no size and could not be hit, so the test stops here
    // instead of failing later for a less clear reason.
    ASSERT_GT(button->getContentSize().width, 0) << "the test picture add.png is missing";
    // The group is a child of the board, drawn after it.
    board->addChild(group);
    scene->addChild(board);
    runner().tap(HeadlessRunner::worldCenter(button.get()));
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(boardBegan, 0);

    runner().tap(Vec2(700, 1200)); // away from the button: the board has it
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(boardBegan, 1);
    EXPECT_EQ(boardEnded, 1);
}

TEST_F(ButtonOverBoard, PriorityFollowsDrawingOrderNotRegistration)
{
    ASSERT_GT(button->getContentSize().width, 0) << "the test picture add.png is missing";
    // Registered last but drawn below the board: the board is asked first.
    scene->addChild(board, 1);
    scene->addChild(group, 0);
    // The board at z 1 claims the touch, and the group at z 0 is asked after it. Both counters
    // rise from this one tap.
    runner().tap(HeadlessRunner::worldCenter(button.get()));
    EXPECT_EQ(boardBegan, 1);
    EXPECT_EQ(pressed, 1); // the board does not swallow, so the group still gets it

    // Raised above the board, the group swallows it.
    group->setLocalZOrder(2);
    runner().tap(HeadlessRunner::worldCenter(button.get()));
    EXPECT_EQ(boardBegan, 1);
    EXPECT_EQ(pressed, 2);
}

TEST_F(EventsTest, OnlyClaimingListenersFollowATouch)
{
    auto top = addNode(scene.get(), 2), middle = addNode(scene.get(), 1),
         bottom = addNode(scene.get(), 0);
    listen(top.get(), "top", /*claim=*/false);
    listen(middle.get(), "middle");
    listen(bottom.get(), "bottom");
    runner().touchBegan(Vec2(1, 1));
    runner().touchMoved(Vec2(2, 2));
    runner().touchEnded(Vec2(3, 3));
    // The refusal by top does not stop the search, but it costs top the later phases. The other
    // two claim without swallowing, so both follow the touch to its end.
    EXPECT_THAT(log, ElementsAre("top.began", "middle.began", "bottom.began", "middle.moved",
                                 "bottom.moved", "middle.ended", "bottom.ended"));
    // A touch nobody claimed: its later phases go nowhere.
    log.clear();
    // The earlier touch has ended and its claims went with it, so this move has no listener to go
    // to.
    runner().touchMoved(Vec2(4, 4));
    EXPECT_TRUE(log.empty());
}

TEST_F(EventsTest, SwallowingClaimHidesTheTouchFromListenersBehind)
{
    auto top = addNode(scene.get(), 1), bottom = addNode(scene.get(), 0);
    listen(top.get(), "top", true, /*swallow=*/true);
    listen(bottom.get(), "bottom");
    runner().touchBegan(Vec2(1, 1));
    runner().touchEnded(Vec2(1, 1));
    EXPECT_THAT(log, ElementsAre("top.began", "top.ended"));
}

TEST_F(EventsTest, TouchLocationsAndTwoFingersAreKeptApart)
{
    auto n = addNode(scene.get());
    std::vector<std::string> seen;
    auto l = TouchListener::create();
    l->onTouchBegan = [&](Touch*) { return true; };
    l->onTouchMoved = [&](Touch* t) {
        // Logs id, horizontal movement since the last position and starting x. Finger 0 goes from
        // 10 to 15 and gives "0:5,10"; finger 1 goes from 500 to 450 and gives "1:-50,500". Mixing
        // up the two would change these numbers.
        seen.push_back(std::to_string(t->getId()) + ":" + std::to_string(int(t->getDelta().x)) +
                       "," + std::to_string(int(t->getStartLocation().x)));
    };
    world().events().addListenerWithSceneGraphPriority(l, n.get());
    runner().touchBegan(Vec2(10, 0), 0);
    runner().touchBegan(Vec2(500, 0), 1);
    runner().touchMoved(Vec2(15, 0), 0);
    runner().touchMoved(Vec2(450, 0), 1);
    EXPECT_THAT(seen, ElementsAre("0:5,10", "1:-50,500"));
}

TEST_F(EventsTest, HiddenOrDetachedNodesTakeNoTouches)
{
    auto hiddenParent = addNode(scene.get(), 3);
    auto child = addNode(hiddenParent.get());
    // Only the parent is hidden; the child's own flag is untouched. The listener on the child must
    // still be skipped, even though its parent has the highest z order.
    hiddenParent->setVisible(false);
    listen(child.get(), "hidden");
    auto detached = Node::create();
    listen(detached.get(), "detached");
    auto visible = addNode(scene.get(), 1);
    listen(visible.get(), "visible");
    runner().touchBegan(Vec2(1, 1));
    EXPECT_THAT(log, ElementsAre("visible.began"));
}

TEST_F(EventsTest, ListenerRemovedDuringDispatchIsNeverCalledAgain)
{
    auto top = addNode(scene.get(), 2), bottom = addNode(scene.get(), 1);
    // This handle keeps the lower listener alive, so the pointer passed to removeListener inside
    // the callback stays valid.
    RefPtr<TouchListener> lower = listen(bottom.get(), "bottom");
    auto l = TouchListener::create();
    l->onTouchBegan = [&](Touch*) {
        log.push_back("top.began");
        world().events().removeListener(lower.get()); // not asked yet
        world().events().removeListener(l.get());     // itself
        // The claim has no effect, because the listener was already removed when it was made. That
        // is why top.ended never appears.
        return true;
    };
    l->onTouchEnded = [&](Touch*) { log.push_back("top.ended"); };
    world().events().addListenerWithSceneGraphPriority(l, top.get());
    runner().touchBegan(Vec2(1, 1));
    runner().touchEnded(Vec2(1, 1));
    EXPECT_THAT(log, ElementsAre("top.began"));
    EXPECT_EQ(world().events().listenerCount(), 0u);
}

TEST_F(EventsTest, NodeDestroyedDuringDispatchIsSkippedSafely)
{
    auto top = addNode(scene.get(), 2);
    // The temporary handle is released at the end of this line and the raw pointer does not own
    // the node, so it must not be used after removeChild.
    Node* doomed = addNode(scene.get(), 1).get(); // owned by the scene only
    listen(doomed, "doomed");
    auto l = TouchListener::create();
    l->onTouchBegan = [&](Touch*) {
        log.push_back("top.began");
        // The dispatch already under way must notice that the node is gone before it gets to the
        // node's listener.
        scene->removeChild(doomed); // its last reference: destroyed here
        return true;
    };
    world().events().addListenerWithSceneGraphPriority(l, top.get());
    runner().touchBegan(Vec2(1, 1));
    runner().touchEnded(Vec2(1, 1));
    EXPECT_THAT(log, ElementsAre("top.began"));
    EXPECT_EQ(scene->getChildrenCount(), 1u);
}

TEST_F(EventsTest, NodeRemovedDuringItsOwnTouchHearsNoMore)
{
    auto n = addNode(scene.get());
    auto l = TouchListener::create();
    l->onTouchBegan = [&](Touch*) {
        log.push_back("began");
        // Unlike in the test before, n keeps the node alive. Leaving the scene alone must be
        // enough to end the touch for it, even though the callback goes on to claim it.
        n->removeFromParent();
        return true;
    };
    l->onTouchEnded = [&](Touch*) { log.push_back("ended"); };
    world().events().addListenerWithSceneGraphPriority(l, n.get());
    runner().touchBegan(Vec2(1, 1));
    runner().touchEnded(Vec2(1, 1));
    EXPECT_THAT(log, ElementsAre("began"));
}

TEST_F(EventsTest, FixedPriorityListenersComeAfterTheSceneGraphLowestFirst)
{
    auto n = addNode(scene.get());
    listen(n.get(), "node", /*claim=*/false);
    // The higher number is registered first, so the expected order can only come from sorting by
    // priority. No listener claims or swallows the touch, so all three are asked.
    for (int p : {5, -3}) {
        auto l = TouchListener::create();
        l->onTouchBegan = [this, p](Touch*) {
            log.push_back("fixed" + std::to_string(p));
            return false;
        };
        world().events().addListenerWithFixedPriority(l, p);
    }
    runner().touchBegan(Vec2(1, 1));
    EXPECT_THAT(log, ElementsAre("node.began", "fixed-3", "fixed5"));
}

// A layer that logs the keys it hears.
struct KeyLayer : Layer {
    // Must be set before a key arrives, as onKeyReleased writes through it.
    std::vector<std::string>* log = nullptr;
    void onKeyReleased(KeyCode key) override
    {
        log->push_back(getName() + (key == KeyCode::Back ? ".back" : ".other"));
    }
};

TEST_F(EventsTest, BackKeyReachesEveryKeyboardLayerTopFirst)
{
    auto make = [&](const char* name) {
        auto l = createNode<KeyLayer>();
        l->setName(name);
        l->log = &log;
        l->setKeyboardEnabled(true);
        return l;
    };
    auto screen = make("screen");
    auto dialog = make("dialog");
    scene->addChild(screen);
    screen->addChild(dialog, 10);
    dialog->setVisible(false); // a hidden layer still hears keys
    runner().backKey();
    // The dialog is a child of screen at z 10, so it comes first. Keys are not swallowed, and
    // screen hears the same key.
    EXPECT_THAT(log, ElementsAre("dialog.back", "screen.back"));

    log.clear();
    // With its keyboard switched off the dialog drops out, and Menu is logged as ".other" because
    // it is not Back.
    dialog->setKeyboardEnabled(false);
    runner().pressKey(KeyCode::Menu);
    EXPECT_THAT(log, ElementsAre("screen.other"));
}

TEST_F(EventsTest, TouchesWaitWhileASceneTransitionRuns)
{
    auto next = Scene::create();
    auto n = addNode(next.get());
    listen(n.get(), "next");
    director().replaceScene(TransitionFadeTR::create(0.5f, next));
    runner().step();
    // This touch is dropped, not kept for later: after the fade the log holds a single next.began,
    // which comes from the second touch.
    runner().touchBegan(Vec2(1, 1));
    EXPECT_TRUE(log.empty());
    runner().advance(0.5f);
    runner().touchBegan(Vec2(1, 1));
    EXPECT_THAT(log, ElementsAre("next.began"));
}

} // namespace
