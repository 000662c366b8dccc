/*
 * Checks the scene-graph node against a running scene: child order, lookup, coordinate conversion,
 * enter and exit calls, and what becomes of actions, timers, listeners and memory when nodes
 * leave. The tests build small trees, put them under the scene and advance frames with
 * host.step(). Probe nodes append their life-cycle calls to a log owned by the fixture, so a test
 * can compare whole sequences. Created nodes are autoreleased, so one without a parent or other
 * holder lasts only until the frame ends unless it is retained.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Action.h"
#include "engine/EventDispatcher.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

// Records its life-cycle calls.
class Probe : public Node {
public:
    static Probe* create(std::vector<std::string>* log, const std::string& name) {
        auto* p = new Probe();
        p->m_log = log;
        p->setName(name);
        p->autorelease();
        return p;
    }
    ~Probe() override {
        // The entry is written before the base destructor runs, so a parent logs its deletion
        // ahead of children it still owns.
        if (m_log) m_log->push_back(getName() + ":deleted");
    }
    void onEnter() override {
        // The base call comes first and enters the children, so a child's entry precedes its
        // parent's in the log. onExit() follows the same order.
        Node::onEnter();
        m_log->push_back(getName() + ":enter");
    }
    void onExit() override {
        Node::onExit();
        m_log->push_back(getName() + ":exit");
    }
    void cleanup() override {
        Node::cleanup();
        m_log->push_back(getName() + ":cleanup");
    }

private:
    std::vector<std::string>* m_log = nullptr;
};

class NodeTest : public test::EngineTest {
protected:
    std::vector<std::string> log;  // outlives the scene torn down after each test
};

TEST_F(NodeTest, EqualZOrdersKeepTheirOrderOfArrival) {
    Node* parent = Node::create();
    std::vector<Node*> made;
    for (int z : {5, 0, 5, -1, 0}) {
        Node* c = Node::create();
        parent->addChild(c, z);
        made.push_back(c);
    }
    parent->sortAllChildren();
    // The z values 5, 0, 5, -1, 0 sort to -1, 0, 0, 5, 5, which are indices 3, 1, 4, 0, 2 with
    // ties in order of adding.
    std::vector<Node*> expected = {made[3], made[1], made[4], made[0], made[2]};
    EXPECT_EQ(parent->getChildren(), expected);
    // Re-ordering to the same z puts the child last among its equals.
    parent->reorderChild(made[1], 0);
    parent->sortAllChildren();
    expected = {made[3], made[4], made[1], made[0], made[2]};
    EXPECT_EQ(parent->getChildren(), expected);
}

TEST_F(NodeTest, TagsAndNames) {
    Node* parent = Node::create();
    Node* a = Node::create();
    Node* b = Node::create();
    parent->addChild(a, 0, 149);
    parent->addChild(b, 0, std::string("marker"));
    EXPECT_EQ(parent->getChildByTag(149), a);
    EXPECT_EQ(parent->getChildByName("marker"), b);
    EXPECT_EQ(parent->getChildByTag(150), nullptr);
    parent->removeChildByTag(149);
    EXPECT_EQ(parent->getChildByTag(149), nullptr);
    EXPECT_EQ(parent->getChildrenCount(), 1u);
}

TEST_F(NodeTest, CoordinateConversionFollowsPositionAnchorScaleAndRotation) {
    Node* parent = Node::create();
    parent->setPosition(100, 200);
    parent->setScale(2.f);
    scene->addChild(parent);
    Node* child = Node::create();
    child->setContentSize(Size(10, 20));
    child->setAnchorPoint(Vec2(0.5f, 0.5f));
    child->setPosition(5, 5);
    parent->addChild(child);

    // The child's centre is at its position in the parent.
    Vec2 centre = child->convertToWorldSpace(Vec2(5, 10));
    // Local (5, 10) is the anchor, so it lands on the child's position (5, 5); doubled by the
    // parent's scale and moved by (100, 200) it gives (110, 210).
    EXPECT_NEAR(centre.x, 110, 1e-4);
    EXPECT_NEAR(centre.y, 210, 1e-4);
    Vec2 back = child->convertToNodeSpace(centre);
    EXPECT_NEAR(back.x, 5, 1e-4);
    EXPECT_NEAR(back.y, 10, 1e-4);
    EXPECT_NEAR(child->convertToNodeSpaceAR(centre).x, 0, 1e-4);

    // Rotation is clockwise: the child's right edge ends up below its centre.
    child->setRotation(90);
    // This point is 5 right of the anchor; a clockwise quarter turn makes that (0, -5), and the
    // parent's scale makes it (0, -10), so y falls from 210 to 200.
    Vec2 right = child->convertToWorldSpace(Vec2(10, 10));
    EXPECT_NEAR(right.x, 110, 1e-3);
    EXPECT_NEAR(right.y, 200, 1e-3);

    // The box is in the parent's space: the turn swaps 10 by 20 into 20 by 10, and the parent's
    // own scale of 2 is left out.
    Rect box = child->getBoundingBox();
    EXPECT_NEAR(box.size.width, 20, 1e-4);
    EXPECT_NEAR(box.size.height, 10, 1e-4);
}

TEST_F(NodeTest, LayersPlaceTheirLowerLeftCornerAtTheirPosition) {
    Layer* l = Layer::create();
    l->setPosition(30, 40);
    scene->addChild(l);
    EXPECT_EQ(l->convertToWorldSpace(Vec2(0, 0)), Vec2(30, 40));
    EXPECT_EQ(l->getContentSize(), Director::getInstance()->getVisibleSize());
}

TEST_F(NodeTest, EnterAndExitReachTheWholeSubtreeOnce) {
    Probe* a = Probe::create(&log, "a");
    a->addChild(Probe::create(&log, "b"));
    EXPECT_TRUE(log.empty()) << "nothing enters off stage";
    scene->addChild(a);
    EXPECT_EQ(log, (std::vector<std::string>{"b:enter", "a:enter"}));
    log.clear();
    a->removeFromParentAndCleanup(false);
    EXPECT_EQ(log, (std::vector<std::string>{"b:exit", "a:exit"}));
    log.clear();
    host.step();  // the pool lets go of the creation reference
    // b goes after a because a held it as a child until its own destruction.
    EXPECT_EQ(log, (std::vector<std::string>{"a:deleted", "b:deleted"}));
}

TEST_F(NodeTest, RemovalWithCleanupStopsActionsTimersAndListeners) {
    Node* n = Node::create();
    Node* child = Node::create();
    n->addChild(child);
    scene->addChild(n);
    n->retain();  // keep it to look at afterwards
    child->runAction(MoveBy::create(1.0, Vec2(10, 0)));
    int ticks = 0;
    child->schedule([&](float) { ++ticks; }, 0.f, "t");
    // The test holds its own reference so the listener can still be queried after the removal.
    RefPtr<EventListenerTouchOneByOne> listener(EventListenerTouchOneByOne::create());
    listener->onTouchBegan = [](Touch*) { return true; };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener.get(), child);
    host.step();
    EXPECT_EQ(ticks, 1);

    n->removeFromParentAndCleanup(true);
    EXPECT_EQ(child->getNumberOfRunningActions(), 0u);
    EXPECT_FALSE(child->isScheduled("t"));
    EXPECT_FALSE(listener->isRegistered());
    scene->addChild(n);
    host.step(5);
    EXPECT_EQ(ticks, 1) << "re-adding does not bring cleaned-up timers back";
    n->release();
}

TEST_F(NodeTest, RemovalWithoutCleanupPausesAndReAddingResumes) {
    Node* n = Node::create();
    scene->addChild(n);
    n->runAction(MoveBy::create(1.0, Vec2(60, 0)));
    host.step(30);
    n->retain();
    n->removeFromParentAndCleanup(false);
    // These 30 frames pass off stage and must not advance the move, so x stays at half of 60.
    host.step(30);
    EXPECT_NEAR(n->getPositionX(), 30, 1e-3);
    scene->addChild(n);
    n->release();
    host.step(30);
    EXPECT_NEAR(n->getPositionX(), 60, 1e-3);
}

TEST_F(NodeTest, AutoreleasedNodesNobodyHoldsAreFreedAfterTheFrame) {
    Probe::create(&log, "loose");
    Probe* kept = Probe::create(&log, "kept");
    scene->addChild(kept);
    host.step();
    EXPECT_EQ(log, (std::vector<std::string>{"kept:enter", "loose:deleted"}));
}

TEST_F(NodeTest, ARunningActionKeepsItsNodeAlive) {
    Probe* p = Probe::create(&log, "p");
    scene->addChild(p);
    bool done = false;
    p->runAction(Sequence::create({DelayTime::create(0.1), CallFunc::create([&] { done = true; })}));
    p->removeFromParentAndCleanup(false);  // stops nothing, only pauses
    // The pool drops its reference within these frames, leaving the paused action as the node's
    // holder.
    host.step(2);
    EXPECT_EQ(std::count(log.begin(), log.end(), "p:deleted"), 0);
    EXPECT_FALSE(done);
}

}  // namespace
