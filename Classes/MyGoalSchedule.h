#pragma once
// The heart timer: while hearts are below five it ticks once a second, counts
// the minutes-and-seconds countdown down on the wallet bar and gives one heart
// back when it runs out (1800 ticks per heart). The countdown is stored after
// every tick, and reaches the disk with the next flush: it follows from
// "SystemTime", which is flushed whenever it moves. Starting it first credits
// the hearts earned while it was not running, measured against that mark.
//
// "SystemTime" marks where the current 30-minute wait began: it moves on when a
// heart is credited (at a tick, for time away, when a bought heart fills the
// count) and when a heart is lost from full hearts. Time spent with full hearts
// therefore earns nothing, and a wall clock moved backwards credits nothing.
//
// At most one timer exists, held in m_pSchedule; it ticks on the director's
// scheduler. Everything runs on the main thread.
#include "engine/Ref.h"

class MyGoalSchedule : public engine::Ref {
public:
    static constexpr int kMaxHearts = 5;
    static constexpr int kSecondsPerHeart = 1800;

    // Creates the timer when none exists (crediting the time away, then ticking
    // every `interval` seconds after `delay`); otherwise does nothing, even when
    // the timer held is idle.
    static void start(float interval, float delay);
    // Unschedules and destroys the current timer; safe without one.
    static void stop();
    // Runs the full-hearts step on the current timer, when there is one (the
    // store, after a bought heart filled the count).
    static void stopRemoveInitCountDownIconAndAddFullIcon();
    // A heart is about to be taken from full hearts: the wait for the next one
    // starts now (stored countdown 29:59, "SystemTime" now), so the time spent
    // full is not credited at the next start.
    static void startCountDownWhenFullLifeIsReduced();

    static MyGoalSchedule* m_pSchedule;

    ~MyGoalSchedule() override;

    // Takes the tick off the scheduler when it is on it.
    void unschedule();
    // The tick: borrow, credit a heart at 0:00, full hearts go idle, show and store the countdown.
    void MyGoalSchedulUpdate(float dt);
    // Stores the countdown in "minitStrKey", "second1StrKey", "second2StrKey".
    void saveTime();
    // Adds up to n hearts without passing five, shows the count, stores "SystemTime" (also for n = 0).
    void addHeartNumButFiveIsFull(int n);
    // Stores the current wall-clock second in "SystemTime".
    void saveSystemTimeWhenLifeIsBuyOrAutoCountDownMakeLifeFull();
    // Hearts are full: idle (still held), full icon on the wallet, countdown back to 29:59.
    void stopAndRemoveMyGoalScheduleWhenLifeIsFull();
    // Kept for callers of the timer's old interface; they do nothing.
    void pause() {}
    void resume() {}
    void changeCountDownRun() {}

    float interval() const { return m_interval; }
    float delay() const { return m_delay; }
    bool isTicking() const;
    // The countdown as the next tick finds it (units may be -1 between ticks).
    int minutes = 29, tens = 5, units = 9;
    // The countdown the wallet bar shows, in seconds (the tick shows it, then counts one
    // down); -1 before the first tick.
    int shownSeconds = -1;

private:
    MyGoalSchedule(float interval, float delay);
    // Credits the time away since "SystemTime" and stores the countdown it leaves.
    void creditTimeAway();
    void loadCountDown();
    void storeCountDown(int minutesValue, int tensValue, int unitsValue);

    char minuteKey[32];
    char tensKey[32];
    char unitsKey[32];
    char heartKey[32];
    float m_interval;
    float m_delay;
};
