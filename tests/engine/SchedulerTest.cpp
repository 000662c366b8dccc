/*
 * Pins down when timers fire, counted in frames of 1/60 s. Most tests hang a callback on a node in
 * the running scene, move time on through the host and compare call counts or frame numbers. Time
 * passes only when the host steps or mainLoop is called, so the results do not depend on the speed
 * of the machine.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/Scheduler.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

class SchedulerTest : public test::EngineTest {
protected:
    // The node joins the scene because timers of a node off stage do not count time.
    Node* node() {
        Node* n = Node::create();
        scene->addChild(n);
        return n;
    }
};

TEST_F(SchedulerTest, IntervalWithRepeatsCallsRepeatPlusOneTimesOnTime) {
    Node* n = node();
    std::vector<uint64_t> frames;
    n->schedule([&](float) { frames.push_back(Director::getInstance()->getTotalFrames()); }, 0.1f, 12, 0.f, "t");
    const uint64_t start = Director::getInstance()->getTotalFrames();
    host.advance(3.0);
    ASSERT_EQ(frames.size(), 13u);
    // 0.1 s is six frames, so the calls fall on frames 6, 12 and so on up to 78. Exact equality
    // means rounding errors may not build up over the 13 calls.
    for (size_t i = 0; i < frames.size(); ++i) EXPECT_EQ(frames[i] - start, 6 * (i + 1)) << i;
    EXPECT_FALSE(n->isScheduled("t"));
}

TEST_F(SchedulerTest, DelayComesFirstThenTheInterval) {
    Node* n = node();
    std::vector<uint64_t> frames;
    const uint64_t start = Director::getInstance()->getTotalFrames();
    n->schedule([&](float) { frames.push_back(Director::getInstance()->getTotalFrames() - start); }, 0.5f, 2, 1.0f,
                "t");
    host.advance(5.0);
    // The 1 s delay ends at frame 60 and makes the first call; 0.5 s steps of 30 frames follow.
    EXPECT_EQ(frames, (std::vector<uint64_t>{60, 90, 120}));
}

TEST_F(SchedulerTest, TinyIntervalsFireOncePerFrameAndLongOnesCatchUp) {
    Node* n = node();
    int tiny = 0, tenth = 0;
    n->schedule([&](float) { ++tiny; }, 0.001f, "tiny");
    n->schedule([&](float) { ++tenth; }, 0.1f, "tenth");
    host.step(31);
    EXPECT_EQ(tiny, 31);
    Director::getInstance()->mainLoop(0.35f);  // one long frame
    EXPECT_EQ(tiny, 32);
    // 31 frames hold five intervals and leave one frame over. That 0.017 s plus 0.35 s makes 0.367
    // s, enough for three more calls.
    EXPECT_EQ(tenth, 5 + 3);
}

TEST_F(SchedulerTest, ScheduleOnceAndEveryFrame) {
    Node* n = node();
    int once = 0, every = 0;
    n->scheduleOnce([&](float) { ++once; }, 0.25f, "once");
    n->schedule([&](float dt) {
        ++every;
        EXPECT_NEAR(dt, 1.f / 60, 1e-6);
    }, 0.f, "every");
    host.step(60);
    EXPECT_EQ(once, 1);
    EXPECT_EQ(every, 60);
}

TEST_F(SchedulerTest, UnschedulingFromInsideACallbackIsSafe) {
    Node* a = node();
    Node* b = node();
    int aCalls = 0, bCalls = 0;
    a->schedule([&](float) {
        ++aCalls;
        a->unschedule("a");
        // a was scheduled first and so runs first; b's timer is due in this same frame but must
        // not fire any more.
        b->unscheduleAllCallbacks();
    }, 0.1f, "a");
    b->schedule([&](float) { ++bCalls; }, 0.1f, "b");
    host.advance(1.0);
    EXPECT_EQ(aCalls, 1);
    EXPECT_EQ(bCalls, 0) << "b's timer was dropped before its turn in the same frame";
}

TEST_F(SchedulerTest, TimerScheduledFromACallbackWaitsForTheNextFrame) {
    Node* n = node();
    int inner = 0;
    n->scheduleOnce([&](float) { n->schedule([&](float) { ++inner; }, 0.f, "inner"); }, 0.1f, "outer");
    // The outer timer fires on the sixth frame, and the zero-interval timer it creates has to sit
    // that frame out.
    host.step(6);
    EXPECT_EQ(inner, 0);
    host.step(1);
    EXPECT_EQ(inner, 1);
}

TEST_F(SchedulerTest, PausedAndOffStageTargetsDoNotCountTime) {
    Node* n = node();
    int calls = 0;
    n->schedule([&](float) { ++calls; }, 0.5f, "t");
    host.step(20);
    n->pause();
    host.step(100);
    EXPECT_EQ(calls, 0);
    n->resume();
    host.step(10);
    EXPECT_EQ(calls, 1) << "20 + 10 counted frames make 0.5 s";

    Node* holder = Node::create();  // off stage
    // Nothing owns the holder yet, so this reference keeps it alive across the steps until the
    // scene takes over.
    holder->retain();
    Node* off = Node::create();
    holder->addChild(off);
    int offCalls = 0;
    off->schedule([&](float) { ++offCalls; }, 0.f, "t");
    host.step(5);
    EXPECT_EQ(offCalls, 0);
    scene->addChild(holder);
    holder->release();
    host.step(5);
    EXPECT_EQ(offCalls, 5);
}

TEST_F(SchedulerTest, NonNodeTargetsAndMainThreadQueue) {
    Scheduler* s = Director::getInstance()->getScheduler();
    int owner = 0;
    int calls = 0;
    // The address of owner serves only as a key for finding the timer again; the target need not
    // be a node.
    s->schedule([&](float) { ++calls; }, &owner, 1.0f, Scheduler::kRepeatForever, 0.f, false, "tick");
    bool ran = false;
    s->performInMainThread([&] { ran = true; });
    EXPECT_FALSE(ran);
    host.step();
    EXPECT_TRUE(ran);
    host.advance(3.0);
    EXPECT_EQ(calls, 3);
    // The timer repeats forever and its callback refers to a local, so it has to go before the
    // test returns.
    s->unscheduleAllForTarget(&owner);
    host.advance(2.0);
    EXPECT_EQ(calls, 3);
}

}  // namespace
