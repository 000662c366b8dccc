/*
 * Checks a counter of outstanding waits, whose handler runs when the last one ends. Tokens taken
 * from the counter travel inside delayed actions on nodes, and the host's clock is advanced to let
 * them complete. A token lost without completing is counted down later, at a settling point inside
 * a host step, and not at the moment its node is torn down. Starting a new round sets the count to
 * zero and cuts off the tokens of the round before.
 */
#include <gtest/gtest.h>

#include "engine/Action.h"
#include "engine/Wait.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

class WaitTest : public test::EngineTest {
protected:
    Node* node() {
        Node* n = Node::create();
        scene->addChild(n);
        return n;
    }
    // A 0.5 s wait on `n` whose last step completes the token.
    static void awaitOn(Node* n, WaitToken t) {
        // The callback holds its own copy of the token, so the token lives as long as the action
        // does; mutable allows complete() on that copy.
        n->runAction(Sequence::create({DelayTime::create(0.5), CallFunc::create([t]() mutable { t.complete(); })}));
    }
    WaitCount count;
    // How often the handler set in SetUp() ran; tests that install their own handler may count
    // elsewhere.
    int zeros = 0;
    void SetUp() override {
        EngineTest::SetUp();
        count.setOnZero([this] { ++zeros; });
    }
};

TEST_F(WaitTest, TheLastCompletionBringsTheCountToZeroAndRunsTheHandlerOnce) {
    Node* a = node();
    Node* b = node();
    awaitOn(a, count.take());
    awaitOn(b, count.take());
    EXPECT_EQ(count, 2);
    host.advance(0.25);
    EXPECT_EQ(count, 2);
    // 0.55 s in all, past the 0.5 s delay: both waits end in this advance, yet the handler runs
    // once.
    host.advance(0.3);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(zeros, 1);
    host.advance(1.0);
    EXPECT_EQ(zeros, 1) << "a completed token counts once, also when its action is let go later";
}

// However the awaited action ends, its token counts down, by the end of that frame.
TEST_F(WaitTest, ATokenCountsDownWhenItsActionIsStoppedOrItsNodeGoes) {
    struct Case {
        const char* how;
        void (*end)(Node*);
    };
    const Case cases[] = {
        {"action stopped", [](Node* n) { n->stopAllActions(); }},
        {"node removed with clean-up", [](Node* n) { n->removeFromParentAndCleanup(true); }},
        {"its parent's children removed", [](Node* n) { n->getParent()->removeAllChildrenWithCleanup(true); }},
        {"its parent removed", [](Node* n) { n->getParent()->removeFromParentAndCleanup(true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        zeros = 0;
        // A fresh round for each case, so a token left from the case before cannot change this
        // count.
        count.begin();
        // This wait is left alone by all four endings, so losing the other takes the count from 2
        // to 1 and the handler must stay quiet.
        Node* keep = node();
        Node* parent = node();
        Node* gone = Node::create();
        parent->addChild(gone);
        awaitOn(keep, count.take());
        awaitOn(gone, count.take());
        host.advance(0.2);
        c.end(gone);
        host.step();
        EXPECT_EQ(count, 1) << "the lost wait counted down";
        EXPECT_EQ(zeros, 0);
        // At least 0.6 s have passed since the start, so the remaining wait completes and brings
        // the count to zero.
        host.advance(0.4);
        EXPECT_EQ(count, 0);
        EXPECT_EQ(zeros, 1);
        scene->removeAllChildrenWithCleanup(true);
        host.step();
    }
}

TEST_F(WaitTest, TheLastTokenGoingRunsTheHandlerAtTheSettlingPointNotInsideTheTearDown) {
    Node* n = node();
    bool tearingDown = false;
    count.setOnZero([&] {
        EXPECT_FALSE(tearingDown) << "game code must not run inside a node's clean-up";
        ++zeros;
    });
    awaitOn(n, count.take());
    host.step();
    tearingDown = true;
    n->removeFromParentAndCleanup(true);
    tearingDown = false;
    // The removal has dropped the token, but the count-down waits for the next step.
    EXPECT_EQ(zeros, 0);
    host.step();
    EXPECT_EQ(zeros, 1);
    EXPECT_EQ(count, 0);
    // An action made and lost within one frame is let go when the frame's pool drains;
    // its token is settled in the frame after.
    Node* m = node();
    awaitOn(m, count.take());
    m->removeFromParentAndCleanup(true);
    host.step();
    host.step();
    EXPECT_EQ(zeros, 2);
}

TEST_F(WaitTest, TokensOfAnEarlierRoundAreIgnored) {
    Node* late = node();
    Node* lost = node();
    awaitOn(late, count.take());
    awaitOn(lost, count.take());
    const unsigned first = count.round();
    count.begin();
    EXPECT_EQ(count.round(), first + 1);
    // Two tokens are still out, but they belong to the old round and no longer count.
    EXPECT_EQ(count, 0);
    Node* now = node();
    awaitOn(now, count.take());
    lost->removeFromParentAndCleanup(true);  // goes: ignored
    host.advance(0.6);                        // `late` completes: ignored; `now` completes
    EXPECT_EQ(count, 0);
    // Only `now` counts in this round: it takes the count from 1 to 0, once.
    EXPECT_EQ(zeros, 1);
}

TEST_F(WaitTest, CopiesStandForOneCompletion) {
    WaitToken t = count.take();
    Node* n = node();
    // A repeated callback is cloned; every clone holds the same token.
    n->runAction(Repeat::create(
        Sequence::create({DelayTime::create(0.1), CallFunc::create([t]() mutable { t.complete(); })}), 3));
    EXPECT_TRUE(t.pending());
    // Gives up the test's own copy, so from here the token is held by the action alone.
    t = WaitToken();
    host.advance(0.15);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(zeros, 1);
    // The second and third repeats fall due here and call complete() on the same token, which
    // changes nothing.
    host.advance(0.5);
    EXPECT_EQ(zeros, 1);
}

TEST_F(WaitTest, ATokenDroppedUnusedCountsDownAtTheNextSettlingPoint) {
    { WaitToken unused = count.take(); }
    EXPECT_EQ(count, 1);
    // Tokens dropped but not yet settled; the figure is asked of the class, not of one counter.
    EXPECT_EQ(WaitCount::goneWaiting(), 1u);
    host.step();
    EXPECT_EQ(count, 0);
    EXPECT_EQ(zeros, 1);
}

TEST_F(WaitTest, AWaitCountThatGoesFirstLeavesItsTokensHarmless) {
    Node* n = node();
    int ran = 0;
    {
        // Goes at the end of this block while one token sits in an action and another waits to be
        // settled.
        WaitCount shortLived;
        shortLived.setOnZero([&ran] { ++ran; });
        awaitOn(n, shortLived.take());
        { WaitToken dropped = shortLived.take(); }
    }
    host.advance(0.6);  // neither the settling point nor the completion reaches it
    n->removeFromParentAndCleanup(true);
    host.step();
    EXPECT_EQ(ran, 0);
    EXPECT_EQ(WaitCount::goneWaiting(), 0u);
}

TEST_F(WaitTest, ATokensEndActionRunsOnceWhicheverWayItEnds) {
    int completedEnds = 0, goneEnds = 0, staleEnds = 0;
    Node* a = node();
    Node* b = node();
    Node* c = node();
    awaitOn(a, count.take([&] { ++completedEnds; }));
    // When b's token settles, a's is also pending, so the count reads 2 here and drops to 1
    // afterwards.
    awaitOn(b, count.take([&] {
        ++goneEnds;
        EXPECT_EQ(count, 2) << "it runs before its own count-down";
    }));
    host.step();
    b->removeFromParentAndCleanup(true);
    EXPECT_EQ(goneEnds, 0) << "not inside the tear-down";
    host.step();
    EXPECT_EQ(goneEnds, 1);
    awaitOn(c, count.take([&] { ++staleEnds; }));
    // Makes the tokens of a and c stale: their end actions still run, but the new count ignores
    // them.
    count.begin();
    c->removeFromParentAndCleanup(true);
    host.advance(1.0);
    EXPECT_EQ(completedEnds, 1);
    EXPECT_EQ(goneEnds, 1);
    EXPECT_EQ(staleEnds, 1) << "a token of an earlier round still ends";
}

TEST_F(WaitTest, TheHandlerMayStartTheNextRound) {
    Node* n = node();
    int rounds = 0;
    count.setOnZero([&] {
        // The handler runs at about 0.5, 1.0 and 1.5 s; the third time it starts no new wait, so
        // the count stays at zero.
        if (++rounds < 3) {
            count.begin();
            awaitOn(n, count.take());
        }
    });
    awaitOn(n, count.take());
    host.advance(2.0);
    EXPECT_EQ(rounds, 3);
    EXPECT_EQ(count, 0);
}

}  // namespace
