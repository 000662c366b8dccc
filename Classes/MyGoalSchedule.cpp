#include "MyGoalSchedule.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "MyLifeCornDiamond.h"
#include "PlayerState.h"
#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Scheduler.h"

using namespace engine;

MyGoalSchedule* MyGoalSchedule::m_pSchedule = nullptr;

namespace {
const char* const kTickKey = "MyGoalSchedulUpdate";
const char* const kSystemTimeKey = "SystemTime";
constexpr int kFreshMinutes = 29, kFreshTens = 5, kFreshUnits = 9;
// Far beyond any real date (year 30000): a clock past it is broken, not late.
constexpr double kLatestPlausibleSecond = 9.0e11;

// The wall-clock second, or -1 when the clock reads something no calendar has.
int64_t wallClockSecond() {
    const double now = std::floor(wallClockSeconds());
    if (!std::isfinite(now) || now < 0 || now > kLatestPlausibleSecond) {
        log("heart timer: the wall clock reads %f; no time is measured", now);
        return -1;
    }
    return static_cast<int64_t>(now);
}

// Stores the mark and flushes, together with whatever was written before it
// (the hearts it goes with). A broken clock leaves the last good mark.
void saveSystemTime(int64_t second) {
    if (second >= 0) PlayerState::writeDoubleUncommitted(kSystemTimeKey, static_cast<double>(second));
    PlayerState::commitTogether();
}

Scheduler* scheduler() { return Director::getInstance()->getScheduler(); }
}  // namespace

MyGoalSchedule::MyGoalSchedule(float interval, float delay) : m_interval(interval), m_delay(delay) {
    std::memset(minuteKey, 0, sizeof minuteKey);
    std::memset(tensKey, 0, sizeof tensKey);
    std::memset(unitsKey, 0, sizeof unitsKey);
    std::memset(heartKey, 0, sizeof heartKey);
    std::snprintf(minuteKey, sizeof minuteKey, "%s", "minitStrKey");
    std::snprintf(tensKey, sizeof tensKey, "%s", "second1StrKey");
    std::snprintf(unitsKey, sizeof unitsKey, "%s", "second2StrKey");
    std::snprintf(heartKey, sizeof heartKey, "%s", "heartNumName");
    unschedule();

    // Full hearts (or more) earn nothing for the time away; the first tick puts the timer to rest.
    if (PlayerState::readInt(heartKey) < kMaxHearts) creditTimeAway();
    loadCountDown();
    scheduler()->schedule([this](float dt) { MyGoalSchedulUpdate(dt); }, this, interval, Scheduler::kRepeatForever,
                          delay, false, kTickKey);
}

MyGoalSchedule::~MyGoalSchedule() { unschedule(); }

void MyGoalSchedule::start(float interval, float delay) {
    if (m_pSchedule) return;
    m_pSchedule = new MyGoalSchedule(interval, delay);
}

void MyGoalSchedule::stop() {
    if (!m_pSchedule) return;
    MyGoalSchedule* timer = m_pSchedule;
    m_pSchedule = nullptr;
    timer->unschedule();
    timer->release();
}

void MyGoalSchedule::stopRemoveInitCountDownIconAndAddFullIcon() {
    if (m_pSchedule) m_pSchedule->stopAndRemoveMyGoalScheduleWhenLifeIsFull();
}

void MyGoalSchedule::startCountDownWhenFullLifeIsReduced() {
    PlayerState::writeIntUncommitted("minitStrKey", kFreshMinutes);
    PlayerState::writeIntUncommitted("second1StrKey", kFreshTens);
    PlayerState::writeIntUncommitted("second2StrKey", kFreshUnits);
    saveSystemTime(wallClockSecond());
}

void MyGoalSchedule::unschedule() {
    if (scheduler()->isScheduled(kTickKey, this)) scheduler()->unschedule(kTickKey, this);
}

bool MyGoalSchedule::isTicking() const { return scheduler()->isScheduled(kTickKey, this); }

void MyGoalSchedule::creditTimeAway() {
    const int64_t now = wallClockSecond();
    const double stored = PlayerState::readDouble(kSystemTimeKey);
    // A clock moved back (or a mark from the future) credits nothing; the stored countdown goes on.
    if (now < 0 || !(stored < static_cast<double>(now))) return;
    // Below zero is no moment the game wrote: it counts as never marked, like an absent key.
    const int64_t saved = static_cast<int64_t>(std::max(stored, 0.0));
    const int64_t elapsed = now - saved;

    int64_t remaining = 0;
    if (elapsed >= 5 * kSecondsPerHeart) {
        addHeartNumButFiveIsFull(5);
        remaining = kSecondsPerHeart - 1;
    } else if (elapsed >= kSecondsPerHeart) {
        const int credit = static_cast<int>(elapsed / kSecondsPerHeart);
        const int64_t part = elapsed % kSecondsPerHeart;
        addHeartNumButFiveIsFull(credit);
        // Exactly on a heart: the countdown stored before goes on.
        if (part == 0) return;
        // The wait for the next heart began `part` seconds ago, not now; a later start measures from there.
        if (PlayerState::readInt(heartKey) < kMaxHearts) saveSystemTime(now - part);
        remaining = kSecondsPerHeart - part;
    } else {
        remaining = kSecondsPerHeart - elapsed;
    }
    storeCountDown(static_cast<int>(remaining / 60), static_cast<int>(remaining % 60 / 10),
                   static_cast<int>(remaining % 10));
    PlayerState::commitTogether();
}

void MyGoalSchedule::loadCountDown() {
    minutes = PlayerState::intKeyExists(minuteKey) ? PlayerState::readInt(minuteKey) : kFreshMinutes;
    tens = PlayerState::intKeyExists(tensKey) ? PlayerState::readInt(tensKey) : kFreshTens;
    units = PlayerState::intKeyExists(unitsKey) ? PlayerState::readInt(unitsKey) : kFreshUnits;
    // What the last tick leaves when it made the hearts full: that countdown is over.
    const bool over = minutes == 0 && tens == 0 && units == -1;
    // Units may rest at -1 between ticks: the next tick borrows.
    const bool valid =
        minutes >= 0 && minutes <= kFreshMinutes && tens >= 0 && tens <= 5 && units >= -1 && units <= 9 && !over;
    if (over) {
        minutes = kFreshMinutes;
        tens = kFreshTens;
        units = kFreshUnits;
    } else if (!valid) {
        log("heart timer: stored countdown %d:%d%d is not one the timer writes; starting at 29:59", minutes, tens,
            units);
        minutes = kFreshMinutes;
        tens = kFreshTens;
        units = kFreshUnits;
    }
}

// The countdown follows from "SystemTime" (every start computes it again from
// the time since that mark), so the keys ride along with the next flush instead
// of making three of their own every second: a crash takes them back to a
// countdown that the next start replaces anyway.
void MyGoalSchedule::storeCountDown(int minutesValue, int tensValue, int unitsValue) {
    PlayerState::writeIntUncommitted(minuteKey, minutesValue);
    PlayerState::writeIntUncommitted(tensKey, tensValue);
    PlayerState::writeIntUncommitted(unitsKey, unitsValue);
}

void MyGoalSchedule::MyGoalSchedulUpdate(float) {
    if (units == -1) {
        units = 9;
        --tens;
        if (tens == -1) {
            tens = 5;
            --minutes;
        }
    }

    if (minutes == 0 && tens == 0 && units == 0) {
        if (PlayerState::readInt(heartKey) <= kMaxHearts - 1) {
            // Through the crediting step, so that "SystemTime" marks the start of the next wait and a
            // restart does not credit this heart a second time.
            addHeartNumButFiveIsFull(1);
            if (PlayerState::readInt(heartKey) <= kMaxHearts - 1) {
                minutes = kFreshMinutes;
                tens = kFreshTens;
                units = kFreshUnits;
            }
        }
    }

    const int hearts = PlayerState::readInt(heartKey);
    if (hearts == kMaxHearts) {
        stopAndRemoveMyGoalScheduleWhenLifeIsFull();
    } else if (hearts > kMaxHearts) {
        PlayerState::writeInt(heartKey, kMaxHearts);
        stopAndRemoveMyGoalScheduleWhenLifeIsFull();
    }

    shownSeconds = minutes * 60 + tens * 10 + units;
    MyLifeCornDiamond::sharedMyLifeCornDiamond()->countDownHeartNum(minutes, tens, units);
    --units;
    saveTime();
}

void MyGoalSchedule::saveTime() { storeCountDown(minutes, tens, units); }

void MyGoalSchedule::addHeartNumButFiveIsFull(int n) {
    const int hearts = PlayerState::readInt(heartKey);
    if (hearts > kMaxHearts - 1) {
        n = 0;
    } else if (hearts + n > kMaxHearts - 1) {
        n = kMaxHearts - hearts;
    }
    // The hearts and the mark of the wait that follows go in one commit: a cut
    // between the two would credit the same heart again at the next start.
    PlayerState::writeIntUncommitted(heartKey, hearts + n);
    MyLifeCornDiamond::sharedMyLifeCornDiamond()->displayHeartNum(PlayerState::readInt(heartKey));
    saveSystemTimeWhenLifeIsBuyOrAutoCountDownMakeLifeFull();
}

void MyGoalSchedule::saveSystemTimeWhenLifeIsBuyOrAutoCountDownMakeLifeFull() { saveSystemTime(wallClockSecond()); }

void MyGoalSchedule::stopAndRemoveMyGoalScheduleWhenLifeIsFull() {
    unschedule();
    MyLifeCornDiamond* wallet = MyLifeCornDiamond::sharedMyLifeCornDiamond();
    wallet->removeCountDownIcon();
    wallet->addFullIcon();
    storeCountDown(kFreshMinutes, kFreshTens, kFreshUnits);
    addHeartNumButFiveIsFull(0);
}
