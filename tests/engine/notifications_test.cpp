// Broadcast notifications: delivery to the observers registered when the
// post began, changes during a post, and observers that died.
#include "engine/NotificationCenter.h"
#include "tests/support/WorldTest.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

using namespace eng;
using ::testing::ElementsAre;

namespace {

// Posts notifications and checks whom they reach when observers come, go or die around the post.
// The fixture registers Observer objects whose callbacks write name and text to a shared log, and
// the tests compare that log or the number of observers. Tests that change things in the middle of
// a post register their own callback first, because delivery follows the order of registration and
// the change must come before the next observer's turn.
struct Observer : Ref {
    std::string name;
    explicit Observer(std::string n) : name(std::move(n)) {}
};

class NotificationsTest : public WorldTest {
protected:
    NotificationCenter& nc() { return world().notifications(); }

    void observe(Observer* o, const std::string& event)
    {
        // The callback holds the observer by plain pointer and does not keep it alive, so the
        // centre must not call it once the observer is gone.
        nc().addObserver(
            o,
            [this, o](const NotificationCenter::Object& obj) {
                log.push_back(o->name + ":" + obj.value_or("<none>"));
            },
            event);
    }

    std::vector<std::string> log;
};

TEST_F(NotificationsTest, PostDeliversItsTextOrNoneToEveryObserverOfTheName)
{
    auto a = makeRef<Observer>("a"), b = makeRef<Observer>("b");
    observe(a.get(), "httpresponse");
    observe(b.get(), "httpresponse");
    observe(b.get(), "rankupdate");
    nc().postNotification("httpresponse", std::string("{\"command\":\"x\"}"));
    nc().postNotification("rankupdate");
    nc().postNotification("nobody");
    EXPECT_THAT(log, ElementsAre("a:{\"command\":\"x\"}", "b:{\"command\":\"x\"}", "b:<none>"));
}

TEST_F(NotificationsTest, SecondRegistrationOfTheSameObserverIsIgnored)
{
    auto a = makeRef<Observer>("a");
    observe(a.get(), "updateinventory");
    // The callback is a new object each time, so the repeat is recognised by observer and name,
    // not by callback.
    observe(a.get(), "updateinventory");
    EXPECT_EQ(nc().observerCount("updateinventory"), 1u);
    nc().postNotification("updateinventory");
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(NotificationsTest, ObserverRemovedDuringAPostIsNotCalled)
{
    auto first = makeRef<Observer>("first"), second = makeRef<Observer>("second");
    nc().addObserver(
        first.get(),
        [&](const NotificationCenter::Object&) {
            log.push_back("first");
            nc().removeObserver(second.get(), "n"); // not yet called in this post
            // The callback is still running when its own registration goes, so it has to stay
            // valid until it returns.
            nc().removeObserver(first.get(), "n");  // and itself
        },
        "n");
    observe(second.get(), "n");
    nc().postNotification("n");
    nc().postNotification("n");
    EXPECT_THAT(log, ElementsAre("first"));
    EXPECT_EQ(nc().observerCount("n"), 0u);
}

TEST_F(NotificationsTest, ObserverAddedDuringAPostWaitsForTheNextOne)
{
    auto a = makeRef<Observer>("a"), late = makeRef<Observer>("late");
    nc().addObserver(
        a.get(),
        [&](const NotificationCenter::Object&) {
            log.push_back("a");
            // Runs again in the second post, where the repeated registration is ignored; late is
            // therefore called once, with "2".
            observe(late.get(), "n");
        },
        "n");
    nc().postNotification("n", std::string("1"));
    EXPECT_THAT(log, ElementsAre("a"));
    nc().postNotification("n", std::string("2"));
    EXPECT_THAT(log, ElementsAre("a", "a", "late:2"));
}

TEST_F(NotificationsTest, ObserverDestroyedWithoutUnsubscribingIsSkippedAndDropped)
{
    auto alive = makeRef<Observer>("alive");
    {
        auto gone = makeRef<Observer>("gone");
        observe(gone.get(), "n");
    }
    observe(alive.get(), "n");
    // The dead observer is already left out of the count before any post has run.
    EXPECT_EQ(nc().observerCount("n"), 1u);
    nc().postNotification("n");
    EXPECT_THAT(log, ElementsAre("alive:<none>"));
}

TEST_F(NotificationsTest, ObserverMayDestroyAnotherDuringThePost)
{
    auto killer = makeRef<Observer>("killer");
    auto victim = makeRef<Observer>("victim");
    nc().addObserver(
        killer.get(), [&](const NotificationCenter::Object&) { victim.reset(); }, "n");
    observe(victim.get(), "n");
    nc().postNotification("n");
    EXPECT_TRUE(log.empty());
}

TEST_F(NotificationsTest, RemoveAllObserversCountsWhatItRemoved)
{
    auto a = makeRef<Observer>("a");
    observe(a.get(), "x");
    observe(a.get(), "y");
    // One call clears the observer from both names, x and y, hence 2.
    EXPECT_EQ(nc().removeAllObservers(a.get()), 2);
    nc().postNotification("x");
    EXPECT_TRUE(log.empty());
}

TEST_F(NotificationsTest, PostedTextOutlivesItsOwnerDuringThePost)
{
    auto owner = std::make_unique<std::string>("reply body");
    auto a = makeRef<Observer>("a"), b = makeRef<Observer>("b");
    nc().addObserver(
        a.get(), [&](const NotificationCenter::Object&) { owner.reset(); }, "n");
    observe(b.get(), "n");
    nc().postNotification("n", *owner);
    EXPECT_THAT(log, ElementsAre("b:reply body"));
}

} // namespace
