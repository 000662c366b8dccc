#pragma once
// The heart timer: while hearts are below five it counts down and gives one
// back every 30 minutes of real time. At most one exists, in m_pSchedule.
//
// Only its life cycle is built so far (start creates it, stop destroys it);
// the tick, the countdown and the crediting of time away come with the wallet.
#include "engine/Ref.h"

class MyGoalSchedule : public engine::Ref {
public:
    // Creates the timer when none exists; otherwise does nothing.
    static void start(float interval, float delay);
    // Destroys the current timer; safe without one.
    static void stop();

    static MyGoalSchedule* m_pSchedule;

    float interval() const { return m_interval; }
    float delay() const { return m_delay; }

private:
    MyGoalSchedule(float interval, float delay) : m_interval(interval), m_delay(delay) {}
    float m_interval;
    float m_delay;
};
