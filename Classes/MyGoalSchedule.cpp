#include "MyGoalSchedule.h"

MyGoalSchedule* MyGoalSchedule::m_pSchedule = nullptr;

void MyGoalSchedule::start(float interval, float delay) {
    if (m_pSchedule) return;
    m_pSchedule = new MyGoalSchedule(interval, delay);
    // Not yet: crediting the time away and scheduling the one-second tick.
}

void MyGoalSchedule::stop() {
    if (!m_pSchedule) return;
    m_pSchedule->release();
    m_pSchedule = nullptr;
}
