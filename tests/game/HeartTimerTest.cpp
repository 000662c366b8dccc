// The heart timer: the countdown ticking on the virtual clock and stored after
// every tick (flushed with the next flush), a heart when it runs out, the time away credited at start, a wall
// clock that goes backwards, the cap of five hearts, and the application going
// to the background and coming back.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "AppDelegate.h"
#include "MyLevelDone.h"
#include "engine/Clock.h"
#include "engine/KeyValueStore.h"
#include "engine/Label.h"
#include "support/LogCapture.h"
#include "support/MapFixture.h"

using namespace engine;

namespace {

struct CountDown {
    int minutes, tens, units;
    bool operator==(const CountDown& o) const { return minutes == o.minutes && tens == o.tens && units == o.units; }
};
std::ostream& operator<<(std::ostream& os, const CountDown& c) {
    return os << c.minutes << ":" << c.tens << c.units;
}

class HeartTimerTest : public test::MapTest {
protected:
    static MyLifeCornDiamond* wallet() { return MyLifeCornDiamond::sharedMyLifeCornDiamond(); }
    static Node* onBar(int tag) { return wallet()->getBar() ? wallet()->getBar()->getChildByTag(tag) : nullptr; }
    static std::string shown(int tag) {
        auto* l = dynamic_cast<LabelAtlas*>(onBar(tag));
        return l ? l->getString() : "(none)";
    }
    static int hearts() { return PlayerState::readInt("heartNumName", -10); }
    static CountDown storedCountDown() {
        return {PlayerState::readInt("minitStrKey", -10), PlayerState::readInt("second1StrKey", -10),
                PlayerState::readInt("second2StrKey", -10)};
    }
    static void storeCountDown(CountDown c) {
        PlayerState::writeInt("minitStrKey", c.minutes);
        PlayerState::writeInt("second1StrKey", c.tens);
        PlayerState::writeInt("second2StrKey", c.units);
    }
    static double now() { return std::floor(wallClockSeconds()); }
    static double systemTime() { return PlayerState::readDouble("SystemTime", -10.0); }
    // A fresh timer for `count` hearts, last credited `away` seconds ago (never, without a value), in one frame.
    static void restart(int count, std::optional<double> away) {
        PlayerState::writeInt("heartNumName", count);
        if (away) {
            PlayerState::writeDouble("SystemTime", now() - *away);
        } else {
            KeyValueStore::shared().removeKey("SystemTime");
        }
        MyGoalSchedule::stop();
        MyGoalSchedule::start(1.0f, 0.0f);
    }
    // The map with the countdown on its wallet bar, for `count` (< 5) hearts.
    void mapWithCountDown(int count) {
        storeHearts(count);
        ASSERT_NE(openMap(), nullptr);
        ASSERT_NE(onBar(MyLifeCornDiamond::kCountDownTag), nullptr);
    }
    static bool ticking() { return MyGoalSchedule::m_pSchedule && MyGoalSchedule::m_pSchedule->isTicking(); }
    // One tick of the timer.
    void tick() { host.advance(1.0); }
    // Half way into a wall-clock second, so that the ticks and the clock's whole seconds go in step.
    void alignWallClock() {
        const double w = wallClockSeconds();
        moveWallClock(std::floor(w) + 1.5 - w);
    }
};

TEST_F(HeartTimerTest, TheCountdownTicksOnceASecondAndIsStoredAfterEveryTick) {
    mapWithCountDown(3);
    storeCountDown({1, 0, 2});
    restart(3, 0);  // credited this very second: the stored countdown goes on
    struct Tick {
        const char* shown;
        CountDown stored;  // after the tick: units one below what was shown (-1 borrows next time)
    };
    const Tick ticks[] = {
        {"1:02", {1, 0, 1}}, {"1:01", {1, 0, 0}}, {"1:00", {1, 0, -1}}, {"0:59", {0, 5, 8}}, {"0:58", {0, 5, 7}},
    };
    EXPECT_EQ(shown(MyLifeCornDiamond::kCountDownTag), "29:59") << "nothing ticks before the first second";
    for (const Tick& t : ticks) {
        tick();
        EXPECT_EQ(shown(MyLifeCornDiamond::kCountDownTag), t.shown);
        EXPECT_EQ(storedCountDown(), t.stored) << t.shown;
        EXPECT_EQ(hearts(), 3);
    }
}

// The countdown follows from the time mark, so it rides along with the next
// flush: a minute of ticking on the map makes no commit of its own, and a crash
// that loses the stored countdown costs nothing, the next start finding the
// same countdown again from the mark.
TEST_F(HeartTimerTest, TheCountdownMakesNoFlushOfItsOwnAndACrashLosesNothing) {
    alignWallClock();
    mapWithCountDown(3);
    const uint64_t commits = KeyValueStore::shared().commitCount();
    for (int k = 0; k < 60; ++k) tick();
    EXPECT_EQ(KeyValueStore::shared().commitCount(), commits);
    EXPECT_EQ(shown(MyLifeCornDiamond::kCountDownTag), "29:00");
    auto seconds = [](CountDown c) { return c.minutes * 60 + c.tens * 10 + c.units; };
    const CountDown reached = storedCountDown();

    KeyValueStore::shared().close();  // the process dies: what was not flushed goes
    EXPECT_FALSE(storedCountDown() == reached);
    MyGoalSchedule::stop();
    MyGoalSchedule::start(1.0f, 0.0f);  // the next start
    EXPECT_NEAR(seconds(storedCountDown()), seconds(reached), 1);
    EXPECT_EQ(hearts(), 3);
    tick();
    EXPECT_EQ(shown(MyLifeCornDiamond::kCountDownTag), "29:00");

    // A heart coming back is flushed at once, with its new time mark in the same commit.
    storeCountDown({0, 0, 1});
    restart(3, 0);
    const uint64_t beforeHeart = KeyValueStore::shared().commitCount();
    tick();
    tick();
    EXPECT_EQ(hearts(), 4);
    EXPECT_EQ(KeyValueStore::shared().commitCount(), beforeHeart + 1);
    KeyValueStore::shared().close();
    EXPECT_EQ(hearts(), 4);
    EXPECT_EQ(systemTime(), now());
}

TEST_F(HeartTimerTest, TheCountdownBorrowsAcrossTensAndMinutes) {
    mapWithCountDown(2);
    struct Case {
        CountDown stored;
        const char* first;
        const char* second;
    };
    const Case cases[] = {
        {{10, 0, 0}, "10:00", "9:59"},
        {{10, 0, -1}, "9:59", "9:58"},
        {{3, 4, -1}, "3:39", "3:38"},
        {{0, 1, 0}, "0:10", "0:09"},
    };
    for (const Case& c : cases) {
        storeCountDown(c.stored);
        restart(2, 0);
        tick();
        EXPECT_EQ(shown(MyLifeCornDiamond::kCountDownTag), c.first) << c.stored;
        tick();
        EXPECT_EQ(shown(MyLifeCornDiamond::kCountDownTag), c.second) << c.stored;
    }
}

TEST_F(HeartTimerTest, ARunOutCountdownGivesAHeartAndStartsAgainAt2959) {
    mapWithCountDown(3);
    restart(3, 1799);  // one second of the wait left
    EXPECT_EQ(storedCountDown(), (CountDown{0, 0, 1}));
    tick();
    EXPECT_EQ(shown(MyLifeCornDiamond::kCountDownTag), "0:01");
    EXPECT_EQ(hearts(), 3);
    tick();
    EXPECT_EQ(hearts(), 4);
    EXPECT_EQ(shown(MyLifeCornDiamond::kHeartLabelTag), "4");
    EXPECT_EQ(shown(MyLifeCornDiamond::kCountDownTag), "29:59");
    EXPECT_EQ(storedCountDown(), (CountDown{29, 5, 8}));
    EXPECT_EQ(systemTime(), now()) << "the wait for the next heart starts at the credit";
    EXPECT_TRUE(ticking());

    // Restarting at once (a map visit, a return from the background) gives no second heart for the same wait.
    MyGoalSchedule::stop();
    MyGoalSchedule::start(1.0f, 0.0f);
    EXPECT_EQ(hearts(), 4);
    tick();
    EXPECT_EQ(shown(MyLifeCornDiamond::kCountDownTag), "29:58");
}

TEST_F(HeartTimerTest, TheFifthHeartShowsTheFullIconAndStopsTheTicking) {
    mapWithCountDown(4);
    storeCountDown({0, 0, 1});
    restart(4, 0);
    tick();
    EXPECT_EQ(hearts(), 4);
    tick();
    EXPECT_EQ(hearts(), 5);
    EXPECT_EQ(shown(MyLifeCornDiamond::kHeartLabelTag), "5");
    EXPECT_NE(onBar(MyLifeCornDiamond::kFullIconTag), nullptr);
    EXPECT_EQ(onBar(MyLifeCornDiamond::kCountDownTag), nullptr);
    EXPECT_EQ(systemTime(), now());
    ASSERT_NE(MyGoalSchedule::m_pSchedule, nullptr) << "the idle timer stays held";
    EXPECT_FALSE(ticking());
    const CountDown left = storedCountDown();
    host.advance(5.0);
    EXPECT_EQ(hearts(), 5);
    EXPECT_EQ(storedCountDown(), left) << "an idle timer stores nothing";
    // start does nothing while a timer is held, even an idle one.
    MyGoalSchedule* idle = MyGoalSchedule::m_pSchedule;
    PlayerState::writeInt("heartNumName", 2);
    MyGoalSchedule::start(1.0f, 0.0f);
    EXPECT_EQ(MyGoalSchedule::m_pSchedule, idle);
    EXPECT_FALSE(ticking());
}

TEST_F(HeartTimerTest, TimeAwayIsCreditedAtStartInWholeHalfHours) {
    const CountDown before{12, 3, 4};
    struct Case {
        const char* what;
        int hearts;
        std::optional<double> away;  // seconds since the last credit; none: never credited
        int heartsAfter;
        std::optional<CountDown> countDown;  // none: the stored one is left
        std::optional<double> markedAgo;      // "SystemTime" after, seconds before now; none: left as it was
    };
    const Case cases[] = {
        {"ten minutes", 3, 600, 3, CountDown{20, 0, 0}, std::nullopt},
        {"just under a heart", 4, 1799, 4, CountDown{0, 0, 1}, std::nullopt},
        {"exactly one heart", 2, 1800, 3, std::nullopt, 0},
        {"33:20 away", 1, 2000, 2, CountDown{26, 4, 0}, 200},
        {"an hour and six minutes", 3, 3960, 5, CountDown{24, 0, 0}, 0},
        {"two hearts and a bit", 0, 3601, 2, CountDown{29, 5, 9}, 1},
        {"four hearts' time for one", 4, 7300, 5, CountDown{28, 2, 0}, 0},
        {"five periods", 0, 9000, 5, CountDown{29, 5, 9}, 0},
        {"a week", 2, 7 * 86400, 5, CountDown{29, 5, 9}, 0},
        {"never credited", 2, std::nullopt, 5, CountDown{29, 5, 9}, 0},
        {"a mark before the epoch counts as none", 1, 2e10, 5, CountDown{29, 5, 9}, 0},
        {"full hearts earn nothing", 5, std::nullopt, 5, std::nullopt, std::nullopt},
        {"more than full earns nothing", 7, 9000, 7, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        storeCountDown(before);
        restart(c.hearts, c.away);
        const double original = systemTime();
        EXPECT_EQ(hearts(), c.heartsAfter);
        EXPECT_EQ(storedCountDown(), c.countDown.value_or(before));
        EXPECT_EQ(systemTime(), c.markedAgo ? now() - *c.markedAgo : original);
        EXPECT_TRUE(ticking());
    }
}

TEST_F(HeartTimerTest, TimeAwayLeavesTheCountdownWhereAnUnbrokenTimerWouldBe) {
    // 20:00 to go; five ticks, then half an hour and a minute away.
    mapWithCountDown(3);
    alignWallClock();
    restart(3, 600);
    for (int i = 0; i < 5; ++i) tick();
    EXPECT_EQ(shown(MyLifeCornDiamond::kCountDownTag), "19:56");
    MyGoalSchedule::stop();
    moveWallClock(1860);
    MyGoalSchedule::start(1.0f, 0.0f);
    EXPECT_EQ(hearts(), 4);
    // 1195 s were left; 1860 s later the heart came and 665 s of the next wait have gone: 18:55.
    tick();
    EXPECT_EQ(shown(MyLifeCornDiamond::kCountDownTag), "18:55");
    // And a map visit a minute later picks up exactly there.
    for (int i = 0; i < 59; ++i) tick();
    EXPECT_EQ(shown(MyLifeCornDiamond::kCountDownTag), "17:56");
    ASSERT_NE(openMap(), nullptr);
    tick();
    EXPECT_EQ(shown(MyLifeCornDiamond::kCountDownTag), "17:55");
    EXPECT_EQ(hearts(), 4);
}

TEST_F(HeartTimerTest, AClockMovedBackwardsCreditsNothing) {
    const CountDown before{7, 0, 3};
    for (double back : {1.0, 3600.0, 86400.0 * 365, 1e12}) {
        SCOPED_TRACE(back);
        storeCountDown(before);
        restart(2, 0);  // credited now ...
        MyGoalSchedule::stop();
        moveWallClock(-back);  // ... and then the clock is set back
        MyGoalSchedule::start(1.0f, 0.0f);
        EXPECT_EQ(hearts(), 2);
        EXPECT_EQ(storedCountDown(), before);
        moveWallClock(back);
    }
}

TEST_F(HeartTimerTest, AWallClockThatReadsNoDateCreditsNothingAndKeepsTheMark) {
    test::LogCapture log;
    for (double reading : {std::nan(""), -1.0, 1e300, HUGE_VAL}) {
        SCOPED_TRACE(reading);
        log.clear();
        PlayerState::writeDouble("SystemTime", 1000.0);
        storeCountDown({7, 0, 3});
        PlayerState::writeInt("heartNumName", 1);
        setWallClockSource([reading] { return reading; });
        MyGoalSchedule::stop();
        MyGoalSchedule::start(1.0f, 0.0f);
        EXPECT_EQ(hearts(), 1);
        EXPECT_EQ(storedCountDown(), (CountDown{7, 0, 3}));
        EXPECT_EQ(systemTime(), 1000.0);
        EXPECT_EQ(log.count("heart timer: the wall clock reads"), 1u);
    }
}

TEST_F(HeartTimerTest, AStoredCountdownIsResumedAndOneTheTimerNeverWritesStartsAt2959) {
    mapWithCountDown(2);
    struct Case {
        std::optional<CountDown> stored;  // none: never stored
        const char* first;
        bool logged;
    };
    const Case cases[] = {
        {CountDown{0, 0, 7}, "0:07", false},  // the last minute is not lost to a restart
        {CountDown{12, 3, 4}, "12:34", false},
        {std::nullopt, "29:59", false},
        {CountDown{0, 0, -1}, "29:59", false},  // what is left after the hearts became full
        {CountDown{45, 0, 0}, "29:59", true},
        {CountDown{3, 7, 1}, "29:59", true},
        {CountDown{3, 2, 12}, "29:59", true},
        {CountDown{-2, 0, 0}, "29:59", true},
    };
    test::LogCapture log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        log.clear();
        for (const char* k : {"minitStrKey", "second1StrKey", "second2StrKey"}) KeyValueStore::shared().removeKey(k);
        if (c.stored) storeCountDown(*c.stored);
        restart(2, 0);
        tick();
        EXPECT_EQ(shown(MyLifeCornDiamond::kCountDownTag), c.first);
        EXPECT_EQ(log.count("heart timer: stored countdown"), c.logged ? 1u : 0u);
    }
}

TEST_F(HeartTimerTest, HeartsNeverGoAboveFive) {
    // Crediting adds up to five, never past it.
    struct Case {
        int hearts, credit, after;
    };
    mapWithCountDown(1);
    for (Case c : {Case{0, 5, 5}, Case{3, 1, 4}, Case{3, 4, 5}, Case{4, 1, 5}, Case{5, 1, 5}, Case{5, 0, 5}}) {
        PlayerState::writeInt("heartNumName", c.hearts);
        MyGoalSchedule::m_pSchedule->addHeartNumButFiveIsFull(c.credit);
        EXPECT_EQ(hearts(), c.after) << c.hearts << " + " << c.credit;
        EXPECT_EQ(systemTime(), now()) << "every credit marks the time, even of nothing";
    }
    // A count above five found at a tick goes back to five and the timer rests.
    storeCountDown({5, 0, 0});
    restart(4, 0);
    PlayerState::writeInt("heartNumName", 9);
    tick();
    EXPECT_EQ(hearts(), 5);
    EXPECT_FALSE(ticking());
    EXPECT_NE(onBar(MyLifeCornDiamond::kFullIconTag), nullptr);
}

TEST_F(HeartTimerTest, LosingAHeartFromFullHeartsStartsTheWaitThen) {
    struct Case {
        int hearts;
        double fullFor;  // seconds since the hearts were last credited
        int after;
        CountDown countDown;
    };
    // From full hearts the half hour starts at the loss, however long they were full; below full the
    // running wait goes on.
    const Case cases[] = {
        {5, 7200, 4, {29, 5, 9}},
        {5, 0, 4, {29, 5, 9}},
        {3, 600, 2, {20, 0, 0}},
        {1, 2000, 1, {26, 4, 0}},  // the loss, then one heart for the time away
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hearts);
        MyGoalSchedule::stop();
        storeCountDown({0, 0, -1});
        PlayerState::writeInt("heartNumName", c.hearts);
        PlayerState::writeDouble("SystemTime", now() - c.fullFor);
        MyLevelDone::sharedMyLevelDone()->lifeNumReduceOne();
        EXPECT_EQ(hearts(), c.after);
        EXPECT_EQ(storedCountDown(), c.countDown);
        EXPECT_TRUE(ticking());
    }
}

TEST_F(HeartTimerTest, TheStoreFillingTheHeartsPutsTheTimerToRest) {
    mapWithCountDown(4);
    restart(4, 0);
    tick();
    PlayerState::writeInt("heartNumName", 5);
    moveWallClock(42);
    MyGoalSchedule::stopRemoveInitCountDownIconAndAddFullIcon();
    EXPECT_FALSE(ticking());
    EXPECT_EQ(onBar(MyLifeCornDiamond::kCountDownTag), nullptr);
    EXPECT_NE(onBar(MyLifeCornDiamond::kFullIconTag), nullptr);
    EXPECT_EQ(storedCountDown(), (CountDown{29, 5, 9}));
    EXPECT_EQ(systemTime(), now());
    // Without a timer it is nothing to do.
    MyGoalSchedule::stop();
    MyGoalSchedule::stopRemoveInitCountDownIconAndAddFullIcon();
    EXPECT_EQ(MyGoalSchedule::m_pSchedule, nullptr);
}

TEST_F(HeartTimerTest, TheBackgroundStopsTheTimerAndTheForegroundCreditsTheTimeAway) {
    AppDelegate app;
    ASSERT_TRUE(host.launch(app));
    host.step();
    alignWallClock();
    restart(2, 600);  // 20:00 to go
    tick();
    const CountDown shown2000{20, 0, -1};  // 20:00 shown, 19:59 next
    EXPECT_EQ(storedCountDown(), shown2000);

    host.enterBackground();
    EXPECT_EQ(MyGoalSchedule::m_pSchedule, nullptr);
    host.advance(30.0);  // the frame loop is stopped: nothing counts down
    EXPECT_EQ(storedCountDown(), shown2000);
    moveWallClock(1800);
    host.enterForeground();
    ASSERT_NE(MyGoalSchedule::m_pSchedule, nullptr);
    EXPECT_TRUE(ticking());
    EXPECT_EQ(hearts(), 3) << "one heart for half an hour away";
    EXPECT_EQ(storedCountDown(), (CountDown{19, 5, 9})) << "and the next one is as far off as before";

    // With full hearts the foreground starts no timer.
    storeHearts(5);
    host.enterBackground();
    host.enterForeground();
    EXPECT_EQ(MyGoalSchedule::m_pSchedule, nullptr);
}

}  // namespace
