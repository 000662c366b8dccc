/*
 * Checks what the engine's actions do to a node and in which frame they do it. The usual test puts
 * a node in the fixture's running scene, starts an action, steps the host's virtual clock and
 * compares position, scale, visibility or a callback count with what the elapsed time calls for. A
 * host step is 1/60 s, so 0.1 s is six steps; the overshoot test drives the director directly to
 * get longer frames. Because the clock is virtual, the expected frame numbers are exact.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/Action.h"
#include "engine/Animation.h"
#include "engine/ProgressTimer.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

class ActionTest : public test::EngineTest {
protected:
    // Adds the node to the running scene at once, since actions make no progress on a node outside
    // it.
    Node* node() {
        Node* n = Node::create();
        scene->addChild(n);
        return n;
    }
    // Frames run until `pred` holds; returns the count (or -1 after `limit`).
    template <class Pred>
    int framesUntil(Pred pred, int limit = 1000) {
        for (int i = 1; i <= limit; ++i) {
            host.step();
            if (pred()) return i;
        }
        return -1;
    }
};

TEST_F(ActionTest, SequenceOfTwoMovesFiresItsCallbackWhenTheirTimeHasElapsed) {
    Node* n = node();
    int firedAtFrame = -1;
    int frame = 0;
    // The callback captures `frame` by reference, so it records the loop's value at the moment it
    // fires, not the 0 it has here.
    n->runAction(Sequence::create({MoveBy::create(0.3, Vec2(30, 0)), MoveBy::create(0.3, Vec2(0, 60)),
                                   CallFunc::create([&] { firedAtFrame = frame; })}));
    for (frame = 1; frame <= 40; ++frame) {
        host.step();
        // 18 frames are 0.3 s: the first move is complete and the second has had no time yet, so y
        // is still 0.
        if (frame == 18) {
            EXPECT_NEAR(n->getPositionX(), 30, 1e-3);
            EXPECT_NEAR(n->getPositionY(), 0, 1e-3);
        }
    }
    EXPECT_EQ(firedAtFrame, 36);  // 36 frames of 1/60 s = 0.6 s
    EXPECT_NEAR(n->getPositionY(), 60, 1e-3);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, SequenceCarriesOvershootIntoTheNextStep) {
    // Frames of 0.25 s: the first move ends 0.05 s into the second frame; the
    // second move must already have run 0.05 s of its 0.2 s by then.
    Node* n = node();
    n->runAction(Sequence::create({MoveBy::create(0.2, Vec2(100, 0)), MoveBy::create(0.2, Vec2(0, 100))}));
    Director::getInstance()->mainLoop(0.25f);
    EXPECT_NEAR(n->getPositionX(), 100, 1e-3);
    // 0.05 s of 0.2 s is a quarter of the 100 units. Without the carried time y would still be 0
    // here.
    EXPECT_NEAR(n->getPositionY(), 25, 1e-3);
    // Brings the total to 0.5 s, past the 0.4 s of both moves; the second must stop at 100 and not
    // run beyond it.
    Director::getInstance()->mainLoop(0.25f);
    EXPECT_NEAR(n->getPositionY(), 100, 1e-3);
}

TEST_F(ActionTest, RepeatRunsItsActionExactlyTheGivenNumberOfTimes) {
    struct Case {
        unsigned times;
        double stepSeconds;
    };
    // The last case has no duration at all: the count alone has to end it, as elapsed time cannot
    // tell one round from the next.
    for (Case c : {Case{1, 0.1}, Case{3, 0.1}, Case{5, 0.0}}) {
        Node* n = node();
        int calls = 0;
        n->runAction(Repeat::create(
            Sequence::create({DelayTime::create(c.stepSeconds), CallFunc::create([&] { ++calls; })}), c.times));
        // Far longer than the longest case, 3 times 0.1 s, so an extra round would show up in the
        // count.
        host.advance(2.0);
        EXPECT_EQ(calls, static_cast<int>(c.times)) << c.times << " x " << c.stepSeconds;
        EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
    }
}

TEST_F(ActionTest, RepeatForeverKeepsGoingUntilStopped) {
    Node* n = node();
    int calls = 0;
    Action* a = n->runAction(
        RepeatForever::create(Sequence::create({DelayTime::create(0.1), CallFunc::create([&] { ++calls; })})));
    host.advance(1.0);
    EXPECT_EQ(calls, 10);
    n->stopAction(a);
    host.advance(1.0);
    EXPECT_EQ(calls, 10);
}

// An instant uses up no time, so repeating it until the frame's time is spent would never end. One
// call per frame is the rule that keeps the loop finite.
TEST_F(ActionTest, RepeatForeverOfAnInstantRunsOncePerFrame) {
    Node* n = node();
    int calls = 0;
    n->runAction(RepeatForever::create(CallFunc::create([&] { ++calls; })));
    host.step(5);
    EXPECT_EQ(calls, 5);
}

TEST_F(ActionTest, SpawnRunsTogetherAndEndsWithItsLongestAction) {
    Node* n = node();
    bool after = false;
    n->runAction(Sequence::create({Spawn::create({MoveBy::create(0.5, Vec2(50, 0)), ScaleTo::create(0.25, 2.f)}),
                                   CallFunc::create([&] { after = true; })}));
    host.step(15);  // 0.25 s
    // The scale is finished after its 0.25 s while the move is halfway, at 25 of 50; the sequence
    // must still wait for the move.
    EXPECT_NEAR(n->getScale(), 2.f, 1e-4);
    EXPECT_NEAR(n->getPositionX(), 25, 1e-2);
    EXPECT_FALSE(after);
    host.step(15);
    EXPECT_TRUE(after);
    EXPECT_NEAR(n->getPositionX(), 50, 1e-3);
}

TEST_F(ActionTest, StopByTagStopsOnlyTheTaggedAction) {
    Node* n = node();
    Action* move = MoveBy::create(1.0, Vec2(60, 0));
    move->setTag(7);
    n->runAction(move);
    n->runAction(RotateBy::create(1.0, 90));
    host.step(30);
    EXPECT_EQ(n->getActionByTag(7), move);
    n->stopActionByTag(7);
    EXPECT_EQ(n->getActionByTag(7), nullptr);
    // Read after the stop, so the next 30 frames must add nothing to it, while the untagged
    // rotation goes on to its full 90 degrees.
    const float x = n->getPositionX();
    host.step(30);
    EXPECT_FLOAT_EQ(n->getPositionX(), x);
    EXPECT_NEAR(n->getRotation(), 90, 1e-3);
}

// Each move has to add its own change to the current position. If each wrote its start plus its
// progress, the later one would overwrite the other and one coordinate would stay at 0.
TEST_F(ActionTest, MovesStackWithEachOther) {
    Node* n = node();
    n->runAction(MoveBy::create(0.5, Vec2(100, 0)));
    n->runAction(MoveBy::create(0.5, Vec2(0, 100)));
    host.step(30);
    EXPECT_NEAR(n->getPositionX(), 100, 1e-3);
    EXPECT_NEAR(n->getPositionY(), 100, 1e-3);
}

TEST_F(ActionTest, RemovingTheNodeFromItsOwnCallbackIsSafe) {
    Node* n = node();
    bool later = false;
    n->runAction(Sequence::create({DelayTime::create(0.1), CallFuncN::create([](Node* self) {
                                       self->removeFromParentAndCleanup(true);
                                   }),
                                   CallFunc::create([&] { later = true; })}));
    // Still running when the callback removes the node in frame 6, so the removal happens while
    // the node has another unfinished action.
    n->runAction(MoveBy::create(1.0, Vec2(10, 0)));
    // Taken while the node and its actions are alive, to compare with the count after the removal.
    const size_t before = Ref::liveCount();
    host.step(10);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    EXPECT_FALSE(later) << "a node removed with clean-up runs no more actions";
    // Two more frames pass before counting, so the node need not be freed in the very frame that
    // removes it.
    host.step(2);
    EXPECT_LT(Ref::liveCount(), before) << "the removed node was freed";
}

TEST_F(ActionTest, ActionsWaitWhileTheirNodeIsOffStage) {
    Node* n = Node::create();
    n->runAction(MoveBy::create(0.5, Vec2(50, 0)));
    // These 30 frames would complete the move if time counted off stage. After addChild the full
    // 0.5 s is still needed to reach 50.
    host.step(30);
    EXPECT_FLOAT_EQ(n->getPositionX(), 0);
    scene->addChild(n);
    host.step(30);
    EXPECT_NEAR(n->getPositionX(), 50, 1e-3);
}

TEST_F(ActionTest, ActionsStartedDuringAFrameStartCountingWithTheNextOne) {
    Node* n = node();
    Node* other = node();
    n->runAction(Sequence::create(
        {DelayTime::create(0.1), CallFunc::create([other] { other->runAction(MoveBy::create(0.1, Vec2(6, 0))); })}));
    host.step(6);  // the callback runs in frame 6
    EXPECT_FLOAT_EQ(other->getPositionX(), 0);
    // The move covers 6 units in six frames, one per frame. Had it also counted the frame that
    // started it, it would be at 4 here.
    host.step(3);
    EXPECT_NEAR(other->getPositionX(), 3, 1e-3);
    host.step(3);
    EXPECT_NEAR(other->getPositionX(), 6, 1e-3);
}

TEST_F(ActionTest, InstantsAndBlinkSetVisibilityAndBlinkRestoresIt) {
    Node* n = node();
    n->runAction(Sequence::create({Hide::create(), DelayTime::create(0.1), Show::create()}));
    host.step();
    EXPECT_FALSE(n->isVisible());
    // With the step above this makes seven frames, one more than the 0.1 s delay needs.
    host.step(6);
    EXPECT_TRUE(n->isVisible());

    n->runAction(Blink::create(1.0, 4));
    int hiddenFrames = 0;
    // Stops one frame short of the full second, so the restoring last frame is checked by itself
    // below. Four blinks hide the node for about half the time, some 30 frames, and the bounds
    // leave room around that.
    for (int i = 0; i < 59; ++i) {
        host.step();
        hiddenFrames += !n->isVisible();
    }
    EXPECT_GT(hiddenFrames, 20);
    EXPECT_LT(hiddenFrames, 40);
    host.step();
    EXPECT_TRUE(n->isVisible());
    n->runAction(Blink::create(1.0, 4));
    host.step(10);
    n->stopAllActions();
    EXPECT_TRUE(n->isVisible()) << "stopping a blink shows the node again";
}

TEST_F(ActionTest, BezierEndsAtItsEndPointAndPlaceJumps) {
    Node* n = node();
    n->setPosition(10, 10);
    n->runAction(Sequence::create({BezierBy::create(0.15, {Vec2(-4, 4), Vec2(-9, -4), Vec2(-9, -9)}),
                                   Place::create(Vec2(500, 500))}));
    // 0.15 s is nine frames: after five the node is still on the curve, and after four more the
    // curve has ended and Place has run in that same frame.
    host.step(5);
    EXPECT_NE(n->getPosition(), Vec2(10, 10));
    host.step(4);
    EXPECT_EQ(n->getPosition(), Vec2(500, 500));
    // The third point is the end, and here it is absolute: from (500, 500) the node lands on (1,
    // 2). BezierBy above takes its points as offsets from the start.
    n->runAction(BezierTo::create(0.1, {Vec2(0, 0), Vec2(0, 0), Vec2(1, 2)}));
    host.step(6);
    EXPECT_NEAR(n->getPositionX(), 1, 1e-3);
    EXPECT_NEAR(n->getPositionY(), 2, 1e-3);
}

TEST_F(ActionTest, ProgressFromToDrivesTheTimer) {
    auto* timer = ProgressTimer::create(sprite());
    scene->addChild(timer);
    timer->runAction(ProgressFromTo::create(1.0, 0, 80));
    host.step(30);
    EXPECT_NEAR(timer->getPercentage(), 40, 0.01);
    host.step(30);
    EXPECT_NEAR(timer->getPercentage(), 80, 0.01);
}

TEST_F(ActionTest, AnimateShowsEachFrameForItsDelayAndRestoresTheOriginal) {
    Texture2D* tex = solidTexture(8, 2);
    std::vector<SpriteFrame*> frames;
    for (int i = 0; i < 4; ++i) frames.push_back(SpriteFrame::create(tex, Rect(i * 2.f, 0, 2, 2), false, {}, {2, 2}));
    // The sprite starts on the fourth picture, which the animation never shows, so seeing it again
    // can only mean that the original was restored.
    Sprite* s = Sprite::createWithSpriteFrame(frames[3]);
    scene->addChild(s);
    Animation* anim = Animation::create({frames[0], frames[1], frames[2]}, 0.1f, 2);
    anim->setRestoreOriginalFrame(true);
    s->runAction(Animate::create(anim));
    std::vector<int> shown;
    // Three pictures of 0.1 s, played twice, take 0.6 s, which is exactly 36 frames; the restore
    // falls in the last one.
    for (int i = 0; i < 36; ++i) {
        host.step();
        for (int k = 0; k < 4; ++k)
            if (s->isFrameDisplayed(frames[k])) shown.push_back(k);
    }
    // Each picture stays 0.1 s (six frames) from the moment it is due; sampled after
    // each frame, the first one shows for five. Twice, then the original comes back.
    std::vector<int> expected(5, 0);
    // Picture 0 fills frames 1 to 5, the five entries here fill 6 to 35 with six each, and the
    // original comes in frame 36.
    for (int k : {1, 2, 0, 1, 2}) expected.insert(expected.end(), 6, k);
    expected.push_back(3);
    EXPECT_EQ(shown, expected);
}

}  // namespace
