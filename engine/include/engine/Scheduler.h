#pragma once
// Timers for nodes and for any other object, keyed by (target, key).
//
// Timing is exact on the frame clock: a timer with interval I and delay D first
// fires when D (or I, when D is 0) has elapsed since it was scheduled, then every
// I. Repeat n means n + 1 calls; kRepeatForever never stops. An interval of 0,
// or shorter than a 60 Hz frame, fires once per frame; longer intervals catch
// up when a long frame covers several of them. A timer scheduled while a frame is being processed starts
// counting with the next frame. Unscheduling (any timer, including the one
// running) from inside a callback is safe.
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class Scheduler {
public:
    using Callback = std::function<void(float dt)>;
    static constexpr unsigned kRepeatForever = std::numeric_limits<unsigned>::max();

    Scheduler();
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Re-scheduling an existing (target, key) replaces its interval, repeat and delay.
    void schedule(Callback callback, const void* target, float interval, unsigned repeat, float delay,
                  bool paused, const std::string& key);
    void schedule(Callback callback, const void* target, float interval, bool paused, const std::string& key) {
        schedule(std::move(callback), target, interval, kRepeatForever, 0.f, paused, key);
    }
    void unschedule(const std::string& key, const void* target);
    void unscheduleAllForTarget(const void* target);
    void unscheduleAll();
    bool isScheduled(const std::string& key, const void* target) const;

    // Paused targets' timers neither count time nor fire.
    void pauseTarget(const void* target);
    void resumeTarget(const void* target);
    bool isTargetPaused(const void* target) const;

    // Runs on the main thread at the start of the next update (thread-safe to call).
    void performInMainThread(std::function<void()> fn);

    // Called once per frame by the director, before actions. `frame` identifies the
    // frame being processed so that timers added during it wait for the next.
    void update(float dt, uint64_t frame);

    // Hook run after the timers of every update (the director plugs the action manager in).
    void setAfterTimers(std::function<void(float dt, uint64_t frame)> fn) { m_afterTimers = std::move(fn); }

    size_t timerCount() const;

private:
    struct Timer;
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    std::function<void(float, uint64_t)> m_afterTimers;
};

}  // namespace engine
