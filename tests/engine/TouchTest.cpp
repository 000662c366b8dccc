/*
 * Sends simulated touches through the engine's host and checks who hears them, and in what order,
 * by comparing text logs. Most tests build listeners with `listen()`, drive them through `host`,
 * often by `gesture()`, and compare `log` with the exact sequence expected. Draw order comes from
 * the z values and the tree, so the order of adding is varied on purpose in the first test. The
 * dispatcher belongs to the shared Director, so a test that switches it off, or sets a watch root
 * or observer, puts that back before it ends.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/EventDispatcher.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

class TouchTest : public test::EngineTest {
protected:
    // A listener on a new child of `parent` at z that logs "<name>:<phase>".
    EventListenerTouchOneByOne* listen(Node* parent, int z, const std::string& name, bool take, bool swallow) {
        Node* n = Node::create();
        parent->addChild(n, z);
        // Kept in the order of the `listen()` calls, so `nodes[0]` belongs to the first listener a
        // test made; later tests pick nodes by that index.
        nodes.push_back(n);
        auto* l = EventListenerTouchOneByOne::create();
        l->setSwallowTouches(swallow);
        // `name` and `take` are copied because the parameters are gone by the time a touch
        // arrives. The log entry is written before the answer, so a listener that refuses still
        // leaves its "began".
        l->onTouchBegan = [this, name, take](Touch*) {
            log.push_back(name + ":began");
            return take;
        };
        l->onTouchMoved = [this, name](Touch*) { log.push_back(name + ":moved"); };
        l->onTouchEnded = [this, name](Touch*) { log.push_back(name + ":ended"); };
        // Ties the listener to the new node rather than to a fixed number, so its turn follows
        // from where `n` is drawn.
        Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, n);
        return l;
    }
    void gesture() {
        host.touchBegan(Vec2(10, 10));
        host.touchMoved(Vec2(20, 10));
        host.touchEnded(Vec2(20, 10));
    }
    std::vector<std::string> log;
    std::vector<Node*> nodes;
};

TEST_F(TouchTest, FrontMostListenerHearsFirstAndSwallowingStopsTheRest) {
    listen(scene, 1, "back", true, false);
    listen(scene, 5, "front", true, true);
    // Added last but drawn between the others: with z values 1, 5, 3, neither the order of adding
    // nor its reverse would give the right answer.
    listen(scene, 3, "middle", true, false);
    gesture();
    EXPECT_EQ(log, (std::vector<std::string>{"front:began", "front:moved", "front:ended"}));
}

TEST_F(TouchTest, WithoutSwallowingEveryTakerFollowsTheTouch) {
    listen(scene, 1, "back", true, false);
    listen(scene, 2, "refuses", false, false);
    listen(scene, 3, "front", true, false);
    gesture();
    // Each phase runs front to back before the next begins. "refuses" is asked once, at z 2, and
    // gets no moved or ended because it returned false.
    EXPECT_EQ(log, (std::vector<std::string>{"front:began", "refuses:began", "back:began", "front:moved",
                                             "back:moved", "front:ended", "back:ended"}));
}

TEST_F(TouchTest, DrawingOrderDecidesAcrossTheTree) {
    // A child drawn behind its parent (z < 0) hears after it; a deep child of a
    // front layer hears before a shallow node behind that layer.
    Node* frontLayer = Node::create();
    scene->addChild(frontLayer, 10);
    listen(scene, 5, "shallow", false, false);
    listen(frontLayer, -1, "behindFront", false, false);
    // This is `frontLayer` again, reached through the child just made. Its listener is built by
    // hand because `listen()` would put it on a new child instead of on the layer itself.
    Node* fl = nodes.back()->getParent();
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [this](Touch*) {
        log.push_back("frontLayer:began");
        return false;
    };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, fl);
    host.touchBegan(Vec2(1, 1));
    EXPECT_EQ(log, (std::vector<std::string>{"frontLayer:began", "behindFront:began", "shallow:began"}));
}

TEST_F(TouchTest, GlobalSwitchOffDropsTouches) {
    listen(scene, 1, "a", true, true);
    Director::getInstance()->getEventDispatcher()->setEnabled(false);
    gesture();
    EXPECT_TRUE(log.empty());
    Director::getInstance()->getEventDispatcher()->setEnabled(true);
    gesture();
    // Three entries are one whole gesture: the touches dropped while the switch was off are not
    // kept and replayed once it is on again.
    EXPECT_EQ(log.size(), 3u);
}

TEST_F(TouchTest, LockedMidGestureTheTakerMissesTheRest) {
    listen(scene, 1, "a", true, true);
    host.touchBegan(Vec2(1, 1));
    Director::getInstance()->getEventDispatcher()->setEnabled(false);
    host.touchMoved(Vec2(2, 2));
    host.touchEnded(Vec2(2, 2));
    Director::getInstance()->getEventDispatcher()->setEnabled(true);
    host.touchMoved(Vec2(3, 3));  // a stray move of a touch that has ended
    // The end arrived while input was off, so "a" was not told, yet the touch is over all the
    // same: the later move at (3, 3) finds no taker.
    EXPECT_EQ(log, (std::vector<std::string>{"a:began"}));
}

TEST_F(TouchTest, NodesOutsideTheRunningSceneHearNothing) {
    Scene* other = Scene::create();
    listen(other, 1, "offstage", true, true);
    Node* detached = Node::create();
    listen(detached, 1, "detached", true, true);
    gesture();
    EXPECT_TRUE(log.empty());
    // Moved into the running scene, the listener comes alive.
    Node* n = nodes[1];
    // Holds the node while it has no parent, since leaving the old one may drop the last
    // reference. The release comes after the scene has taken it. Passing false to the removal
    // keeps the listener, which the next gesture relies on.
    n->retain();
    n->removeFromParentAndCleanup(false);
    scene->addChild(n);
    n->release();
    gesture();
    EXPECT_EQ(log, (std::vector<std::string>{"detached:began", "detached:moved", "detached:ended"}));
}

TEST_F(TouchTest, TouchLocationsInViewAndSceneCoordinates) {
    Node* n = Node::create();
    scene->addChild(n);
    auto* l = EventListenerTouchOneByOne::create();
    Vec2 began, movedScene, movedPrev, start, view;
    l->onTouchBegan = [&](Touch* t) {
        began = t->getLocation();
        return true;
    };
    l->onTouchMoved = [&](Touch* t) {
        movedScene = t->getLocation();
        movedPrev = t->getPreviousLocation();
        start = t->getStartLocation();
        view = t->getLocationInView();
    };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, n);
    // View y grows downwards and scene y upwards, so a view point (100, 50) is (100, h - 50) in
    // the scene; x is unchanged.
    const float h = Director::getInstance()->getVisibleSize().height;
    host.touchBegan(Vec2(100, 50));
    host.touchMoved(Vec2(110, 70));
    EXPECT_EQ(began, Vec2(100, h - 50));
    EXPECT_EQ(movedScene, Vec2(110, h - 70));
    // After a single move the previous point and the start point are the same, both being where
    // the touch began.
    EXPECT_EQ(movedPrev, Vec2(100, h - 50));
    EXPECT_EQ(start, Vec2(100, h - 50));
    EXPECT_EQ(view, Vec2(110, 70));
}

TEST_F(TouchTest, ListenerRemovedDuringItsOwnCallbackIsSafe) {
    EventListenerTouchOneByOne* a = listen(scene, 2, "a", true, false);
    listen(scene, 1, "b", true, false);
    // Replaces the callback that `listen()` set, after registration. It removes its own node while
    // the dispatcher is still delivering, then claims the touch: "a" must get nothing more, and
    // "b" behind it must still get the whole gesture.
    a->onTouchBegan = [this](Touch*) {
        log.push_back("a:began");
        nodes[0]->removeFromParentAndCleanup(true);
        return true;
    };
    gesture();
    EXPECT_EQ(log, (std::vector<std::string>{"a:began", "b:began", "b:moved", "b:ended"}));
}

}  // namespace

namespace {

// A recorded play being watched: the player's touches reach the controls only,
// even while the play has input off; the play's recorded touches reach
// everything else, under the play's input switch; their ids never mix.
TEST_F(TouchTest, WhileAPlayIsWatchedThePlayersTouchesReachOnlyTheControlsAndTheRecordedOnesTheRest) {
    EventDispatcher* events = Director::getInstance()->getEventDispatcher();
    listen(scene, 1, "play", true, true);
    Node* controls = Node::create();
    scene->addChild(controls, 5);
    listen(controls, 0, "controls", true, true);
    std::vector<std::string> observed;
    events->setTouchObserver([&](TouchPhase p, int id, const Vec2&) {
        observed.push_back(std::to_string(static_cast<int>(p)) + "/" + std::to_string(id));
    });
    gesture();
    // With no watch root set the ordinary rules hold: the controls at z 5 are in front of the play
    // at z 1 and swallow the touch.
    EXPECT_EQ(log, (std::vector<std::string>{"controls:began", "controls:moved", "controls:ended"}));
    EXPECT_EQ(observed.size(), 3u);  // a play being recorded hears its player

    log.clear();
    observed.clear();
    events->setWatchRoot(controls);
    events->setEnabled(false);  // the replayed board is busy
    host.touchBegan(Vec2(10, 10));
    events->deliverRecorded(TouchPhase::Began, 0, Vec2(10, 10));  // the same id, the other kind
    events->setEnabled(true);
    // The recorded touch sent just before was dropped by the switch, so the single "play:began" in
    // the log comes from this one.
    events->deliverRecorded(TouchPhase::Began, 0, Vec2(10, 10));
    // Both touches have id 0. Ending the player's must leave the recorded one open, or the play
    // would miss the move and end that follow.
    host.touchEnded(Vec2(10, 10));
    events->deliverRecorded(TouchPhase::Moved, 0, Vec2(30, 10));
    events->deliverRecorded(TouchPhase::Ended, 0, Vec2(30, 10));
    EXPECT_EQ(log, (std::vector<std::string>{"controls:began", "play:began", "controls:ended", "play:moved", "play:ended"}));
    EXPECT_TRUE(observed.empty()) << "a watched play records nothing";

    // Back presses the controls' own back button, whatever the play shows.
    log.clear();
    Node* leave = Node::create();
    leave->setContentSize(Size(40, 40));
    leave->setBackRole(Node::BackRole::ClosesDialog);
    controls->addChild(leave);
    Node* playClose = Node::create();
    playClose->setContentSize(Size(40, 40));
    playClose->setBackRole(Node::BackRole::ClosesDialog);
    // At z 9 this button is in front of the controls and has the same role, so drawing order alone
    // would choose it.
    scene->addChild(playClose, 9);
    events->setEnabled(false);
    EXPECT_TRUE(events->pressBack());
    // The press arrives as a began and an ended with no move, and gets through although input is
    // off.
    EXPECT_EQ(log, (std::vector<std::string>{"controls:began", "controls:ended"}));

    events->setWatchRoot(nullptr);
    events->setEnabled(true);
    events->setTouchObserver(nullptr);
    log.clear();
    events->deliverRecorded(TouchPhase::Began, 0, Vec2(10, 10));
    gesture();
    // Without a watch root the recorded touch goes to the front-most taker too, giving the first
    // "controls:began". It is still open when the gesture starts with the same id, and the gesture
    // is heard in full regardless.
    EXPECT_EQ(log, (std::vector<std::string>{"controls:began", "controls:began", "controls:moved", "controls:ended"}));
}

}  // namespace
