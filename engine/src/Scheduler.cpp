/*
 * Runs callbacks on a per-frame clock, holding one live timer per pair of target and key. Each
 * update first runs the functions handed over by performInMainThread, then walks the timers in
 * scheduling order, then sweeps out the dead ones and calls m_afterTimers. Removing a timer during
 * the walk only marks it dead, so that indexes stay valid until the sweep. The mutex covers the
 * handed-over functions alone; timers and paused targets have no lock and belong to the thread
 * that calls update.
 */
#include "engine/Scheduler.h"

#include <algorithm>
#include <mutex>
#include <unordered_set>

namespace engine {

namespace {
// Time comparisons on the frame clock tolerate float rounding of 1/60 steps.
constexpr double kEpsilon = 1e-5;
// Intervals shorter than a 60 Hz frame mean "every frame": at most one call per frame.
constexpr double kTinyInterval = 1.0 / 60.0 - kEpsilon;
}  // namespace

struct Scheduler::Timer {
    Callback callback;
    const void* target = nullptr;
    std::string key;
    double interval = 0;
    double delay = 0;
    unsigned repeat = 0;        // extra calls after the first
    unsigned timesExecuted = 0;
    double elapsed = 0;         // time since the last call (or since scheduling)
    bool waitingForDelay = false;
    bool dead = false;
    uint64_t addedFrame = 0;
    bool addedDuringFrame = false;
};

struct Scheduler::Impl {
    std::vector<std::shared_ptr<Timer>> timers;  // in scheduling order
    // Pausing works per target, not per timer, so it also holds for timers the target gets later.
    std::unordered_set<const void*> paused;
    std::mutex mainThreadMutex;
    std::vector<std::function<void()>> mainThreadQueue;
    bool updating = false;
    uint64_t currentFrame = 0;

    // Dead timers are passed over, so a key unscheduled inside a callback can be scheduled again
    // at once as a new entry.
    std::shared_ptr<Timer> find(const void* target, const std::string& key) const {
        for (const auto& t : timers)
            if (!t->dead && t->target == target && t->key == key) return t;
        return nullptr;
    }
    void compact() {
        timers.erase(std::remove_if(timers.begin(), timers.end(), [](const auto& t) { return t->dead; }),
                     timers.end());
    }
};

Scheduler::Scheduler() : m_impl(std::make_unique<Impl>()) {}
Scheduler::~Scheduler() = default;

void Scheduler::schedule(Callback callback, const void* target, float interval, unsigned repeat, float delay,
                         bool paused, const std::string& key) {
    // Scheduling the same pair again restarts the existing timer and keeps its place in the order.
    auto t = m_impl->find(target, key);
    if (!t) {
        t = std::make_shared<Timer>();
        t->target = target;
        t->key = key;
        m_impl->timers.push_back(t);
    }
    t->callback = std::move(callback);
    t->interval = interval > 0 ? interval : 0;
    t->delay = delay > 0 ? delay : 0;
    t->repeat = repeat;
    t->timesExecuted = 0;
    t->elapsed = 0;
    t->waitingForDelay = t->delay > 0;
    t->addedFrame = m_impl->currentFrame;
    t->addedDuringFrame = m_impl->updating;
    // False does not resume a target that is already paused.
    if (paused) m_impl->paused.insert(target);
}

void Scheduler::unschedule(const std::string& key, const void* target) {
    if (auto t = m_impl->find(target, key)) {
        t->dead = true;
        // Lets go of the captures now rather than at the sweep; a call in progress runs on fire's
        // own copy.
        t->callback = nullptr;
        if (!m_impl->updating) m_impl->compact();
    }
}

void Scheduler::unscheduleAllForTarget(const void* target) {
    for (auto& t : m_impl->timers) {
        if (t->target == target && !t->dead) {
            t->dead = true;
            t->callback = nullptr;
        }
    }
    m_impl->paused.erase(target);
    if (!m_impl->updating) m_impl->compact();
}

void Scheduler::unscheduleAll() {
    for (auto& t : m_impl->timers) {
        t->dead = true;
        t->callback = nullptr;
    }
    m_impl->paused.clear();
    if (!m_impl->updating) m_impl->compact();
}

bool Scheduler::isScheduled(const std::string& key, const void* target) const {
    return m_impl->find(target, key) != nullptr;
}

void Scheduler::pauseTarget(const void* target) { m_impl->paused.insert(target); }
void Scheduler::resumeTarget(const void* target) { m_impl->paused.erase(target); }
bool Scheduler::isTargetPaused(const void* target) const { return m_impl->paused.count(target) != 0; }

void Scheduler::performInMainThread(std::function<void()> fn) {
    std::lock_guard<std::mutex> lock(m_impl->mainThreadMutex);
    m_impl->mainThreadQueue.push_back(std::move(fn));
}

size_t Scheduler::timerCount() const {
    size_t n = 0;
    for (const auto& t : m_impl->timers) n += !t->dead;
    return n;
}

void Scheduler::update(float dt, uint64_t frame) {
    Impl& s = *m_impl;
    s.currentFrame = frame;

    std::vector<std::function<void()>> queued;
    {
        std::lock_guard<std::mutex> lock(s.mainThreadMutex);
        // Swapped out under the lock and run outside it, so a function may call
        // performInMainThread itself; what it adds waits for the next update.
        queued.swap(s.mainThreadQueue);
    }
    for (auto& fn : queued) fn();

    s.updating = true;
    // Snapshot: timers scheduled from callbacks are appended and skipped below.
    const size_t count = s.timers.size();
    for (size_t i = 0; i < count && i < s.timers.size(); ++i) {
        // This copy keeps the timer alive and in place even if a callback grows the vector.
        std::shared_ptr<Timer> t = s.timers[i];
        if (t->dead) continue;
        if (t->addedDuringFrame && t->addedFrame == frame) continue;
        t->addedDuringFrame = false;
        // Skipped before elapsed grows, so time spent paused does not count.
        if (s.paused.count(t->target)) continue;

        t->elapsed += dt;
        auto fire = [&](double reported) -> bool {
            ++t->timesExecuted;
            Callback cb = t->callback;  // the callback may unschedule or replace itself
            if (cb) cb(static_cast<float>(reported));
            if (t->dead) return false;
            // With repeat 2 the timer dies after its third call, when 3 > 2.
            if (t->repeat != kRepeatForever && t->timesExecuted > t->repeat) {
                t->dead = true;
                t->callback = nullptr;
                return false;
            }
            return true;
        };

        bool firedAfterDelay = false;
        if (t->waitingForDelay) {
            if (t->elapsed + kEpsilon < t->delay) continue;
            // Time past the delay counts toward the interval: delay 0.5 and elapsed 0.6 report 0.5
            // and leave 0.1.
            t->elapsed -= t->delay;
            if (t->elapsed < 0) t->elapsed = 0;
            t->waitingForDelay = false;
            firedAfterDelay = true;
            if (!fire(t->delay)) continue;
        }
        if (t->interval < kTinyInterval) {
            // A call made for the delay is this frame's one call; the remainder is reported next
            // frame.
            if (!firedAfterDelay) {
                double e = t->elapsed;
                t->elapsed = 0;
                fire(e);
            }
            continue;
        }
        // Catch up if a long frame covered several intervals, but never spin.
        int guard = 0;
        while (!t->dead && t->elapsed + kEpsilon >= t->interval && guard++ < 1000) {
            // With interval 0.1 and elapsed 0.25 this fires twice, reporting 0.1 each time, and
            // keeps 0.05.
            t->elapsed -= t->interval;
            if (t->elapsed < 0) t->elapsed = 0;
            if (!fire(t->interval)) break;
        }
    }
    s.updating = false;
    s.compact();

    if (m_afterTimers) m_afterTimers(dt, frame);
}

}  // namespace engine
