/*
 * Runs timed and instant changes on nodes. A driver calls startWithTarget, then step with the
 * elapsed seconds until it returns true, then stop; the composites drive their children through
 * the same three calls. Interval actions turn elapsed time into a fraction and hand it to update,
 * while instants do their work once in execute. step also reports the time it did not use, which
 * composites pass on so that chained actions do not drift by part of a frame. Callbacks may stop
 * an action in the middle of its step, so the composites check m_done and m_target after stepping
 * a child.
 */
#include "engine/Action.h"

#include <algorithm>
#include <cmath>

#include "engine/Node.h"
#include "engine/ProgressTimer.h"

namespace engine {

namespace {
template <class T>
T* autoreleased(T* a) {
    // The create functions hand out autoreleased objects, so a caller that wants to keep one must
    // hold its own reference.
    a->autorelease();
    return a;
}
}  // namespace

// Overrides call this before reading their start values. Clearing m_done is what lets a finished
// action be started again, as the repeats do.
void Action::startWithTarget(Node* target) {
    m_target = target;
    m_done = false;
}

// Only the target is cleared here. The update methods test it, and the composites set m_done
// themselves when they are stopped.
void Action::stop() { m_target = nullptr; }

// ---- interval / instant -----------------------------------------------------

void ActionInterval::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    m_elapsed = 0;
}

// Past the end, the excess is handed back: with duration 1.0, 0.9 elapsed and dt 0.25, update gets
// exactly 1 and leftover is 0.15.
bool ActionInterval::step(double dt, double* leftover) {
    if (m_done) {
        if (leftover) *leftover = dt;
        return true;
    }
    m_elapsed += dt;
    // The tolerance keeps rounding in the summed time from costing one more frame. A zero duration
    // also ends here, so the division below is not reached with it.
    if (m_elapsed + kTimeEpsilon >= m_duration) {
        update(1.f);
        m_done = true;
        // The tolerance can end the action slightly before its duration, which would make the
        // difference negative.
        if (leftover) *leftover = std::max(0.0, m_elapsed - m_duration);
        return true;
    }
    update(static_cast<float>(m_elapsed / m_duration));
    return false;
}

bool ActionInstant::step(double dt, double* leftover) {
    if (!m_done) {
        // Marked done before execute, so a callback that leads back into this step cannot run it
        // twice.
        m_done = true;
        execute();
    }
    // An instant takes no time, so the whole dt is left for whatever follows in the same frame.
    if (leftover) *leftover = dt;
    return true;
}

// ---- instants ---------------------------------------------------------------

CallFunc* CallFunc::create(std::function<void()> fn) {
    auto* a = new CallFunc();
    a->m_fn = std::move(fn);
    return autoreleased(a);
}
void CallFunc::execute() {
    if (m_fn) m_fn();
}
// The function object is copied with its captures: captured values are duplicated, but a captured
// pointer still leads to the same object.
CallFunc* CallFunc::clone() const { return create(m_fn); }

CallFuncN* CallFuncN::create(std::function<void(Node*)> fn) {
    auto* a = new CallFuncN();
    a->m_fn = std::move(fn);
    return autoreleased(a);
}
void CallFuncN::execute() {
    if (m_fn) m_fn(m_target);
}
CallFuncN* CallFuncN::clone() const { return create(m_fn); }

Place* Place::create(const Vec2& pos) {
    auto* a = new Place();
    a->m_pos = pos;
    return autoreleased(a);
}
void Place::execute() {
    if (m_target) m_target->setPosition(m_pos);
}
Place* Place::clone() const { return create(m_pos); }

Show* Show::create() { return autoreleased(new Show()); }
void Show::execute() {
    if (m_target) m_target->setVisible(true);
}
Show* Show::clone() const { return create(); }

Hide* Hide::create() { return autoreleased(new Hide()); }
void Hide::execute() {
    if (m_target) m_target->setVisible(false);
}
Hide* Hide::clone() const { return create(); }

RemoveSelf* RemoveSelf::create() { return autoreleased(new RemoveSelf()); }
void RemoveSelf::execute() {
    // This may tear down the node while a composite is still inside step, one reason the
    // composites check their state after a child returns.
    if (m_target) m_target->removeFromParentAndCleanup(true);
}
RemoveSelf* RemoveSelf::clone() const { return create(); }

// ---- intervals --------------------------------------------------------------

DelayTime* DelayTime::create(double d) {
    auto* a = new DelayTime();
    a->initWithDuration(d);
    return autoreleased(a);
}
DelayTime* DelayTime::clone() const { return create(m_duration); }

MoveBy* MoveBy::create(double d, const Vec2& delta) {
    auto* a = new MoveBy();
    a->initWithDuration(d);
    a->m_delta = delta;
    return autoreleased(a);
}
void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_start = m_previous = target->getPosition();
}
void MoveBy::update(float t) {
    if (!m_target) return;
    // Other actions may move the node too: keep their share.
    const Vec2 current = m_target->getPosition();
    // Whatever the position changed by since the last update is added to the start. If this action
    // left x at 50 and another moved it to 60, the start shifts by 10 and the final position does
    // too.
    m_start += current - m_previous;
    const Vec2 p = m_start + m_delta * t;
    m_target->setPosition(p);
    m_previous = p;
}
MoveBy* MoveBy::clone() const { return create(m_duration, m_delta); }

MoveTo* MoveTo::create(double d, const Vec2& pos) {
    auto* a = new MoveTo();
    a->initWithDuration(d);
    a->m_end = pos;
    return autoreleased(a);
}
void MoveTo::startWithTarget(Node* target) {
    MoveBy::startWithTarget(target);
    // The end point becomes a displacement from the position at start, so movement added by other
    // actions shifts the landing point away from m_end. Started again at its end point, it has
    // nothing left to move.
    m_delta = m_end - target->getPosition();
}
MoveTo* MoveTo::clone() const { return create(m_duration, m_end); }

namespace {
// Cubic Bezier on one axis. The weights sum to 1; at t = 0.5 they are 1/8, 3/8, 3/8 and 1/8.
// Callers pass 0 as the first point because the curve is relative to the start position.
float bezier(float a, float b, float c, float d, float t) {
    const float u = 1.f - t;
    return u * u * u * a + 3.f * t * u * u * b + 3.f * t * t * u * c + t * t * t * d;
}
}  // namespace

BezierBy* BezierBy::create(double d, const BezierConfig& c) {
    auto* a = new BezierBy();
    a->initWithDuration(d);
    a->m_config = c;
    return autoreleased(a);
}
void BezierBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_start = m_previous = target->getPosition();
}
void BezierBy::update(float t) {
    if (!m_target) return;
    const float x = bezier(0, m_config.controlPoint1.x, m_config.controlPoint2.x, m_config.endPosition.x, t);
    const float y = bezier(0, m_config.controlPoint1.y, m_config.controlPoint2.y, m_config.endPosition.y, t);
    const Vec2 current = m_target->getPosition();
    // The same correction as in MoveBy::update, so movement by other actions is kept.
    m_start += current - m_previous;
    const Vec2 p = m_start + Vec2(x, y);
    m_target->setPosition(p);
    m_previous = p;
}
BezierBy* BezierBy::clone() const { return create(m_duration, m_config); }

BezierTo* BezierTo::create(double d, const BezierConfig& c) {
    auto* a = new BezierTo();
    a->initWithDuration(d);
    a->m_absolute = c;
    return autoreleased(a);
}
void BezierTo::startWithTarget(Node* target) {
    BezierBy::startWithTarget(target);
    const Vec2 p = target->getPosition();
    // The relative points are derived afresh at each start from m_absolute, which stays unchanged.
    // Restarting from another position therefore still aims at the same absolute points, and clone
    // copies those.
    m_config.controlPoint1 = m_absolute.controlPoint1 - p;
    m_config.controlPoint2 = m_absolute.controlPoint2 - p;
    m_config.endPosition = m_absolute.endPosition - p;
}
BezierTo* BezierTo::clone() const { return create(m_duration, m_absolute); }

ScaleTo* ScaleTo::create(double d, float sx, float sy) {
    auto* a = new ScaleTo();
    a->initWithDuration(d);
    a->m_endX = sx;
    a->m_endY = sy;
    return autoreleased(a);
}
void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_startX = target->getScaleX();
    m_startY = target->getScaleY();
}
void ScaleTo::update(float t) {
    if (!m_target) return;
    // Interpolates from the stored start values, so a scale set by anything else in the meantime
    // is overwritten, unlike the position in MoveBy.
    m_target->setScale(m_startX + (m_endX - m_startX) * t, m_startY + (m_endY - m_startY) * t);
}
ScaleTo* ScaleTo::clone() const { return create(m_duration, m_endX, m_endY); }

ScaleBy* ScaleBy::create(double d, float sx, float sy) {
    auto* a = new ScaleBy();
    a->initWithDuration(d);
    a->m_byX = sx;
    a->m_byY = sy;
    return autoreleased(a);
}
void ScaleBy::startWithTarget(Node* target) {
    ScaleTo::startWithTarget(target);
    // The factor applies to the scale found at start, so repeating compounds: by 2 from 1 gives 2,
    // then 4. This must follow the base call, which reads the start scale.
    m_endX = m_startX * m_byX;
    m_endY = m_startY * m_byY;
}
ScaleBy* ScaleBy::clone() const { return create(m_duration, m_byX, m_byY); }

RotateBy* RotateBy::create(double d, float degrees) {
    auto* a = new RotateBy();
    a->initWithDuration(d);
    a->m_delta = degrees;
    return autoreleased(a);
}
void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_start = target->getRotation();
}
void RotateBy::update(float t) {
    if (m_target) m_target->setRotation(m_start + m_delta * t);
}
RotateBy* RotateBy::clone() const { return create(m_duration, m_delta); }

RotateTo* RotateTo::create(double d, float degrees) {
    auto* a = new RotateTo();
    a->initWithDuration(d);
    a->m_end = degrees;
    return autoreleased(a);
}
void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Drops whole turns from the stored rotation: a node at 730 degrees is treated as 10, and its
    // rotation value falls accordingly at the next update.
    m_start = std::fmod(target->getRotation(), 360.f);
    m_delta = std::fmod(m_end, 360.f) - m_start;
    // Take the short way round.
    if (m_delta > 180.f) m_delta -= 360.f;
    // From 350 to 10 the difference of -340 becomes 20, so the node turns forward and its rotation
    // value ends at 370, not 10.
    if (m_delta < -180.f) m_delta += 360.f;
}
void RotateTo::update(float t) {
    if (m_target) m_target->setRotation(m_start + m_delta * t);
}
RotateTo* RotateTo::clone() const { return create(m_duration, m_end); }

Blink* Blink::create(double d, int times) {
    auto* a = new Blink();
    a->initWithDuration(d);
    // At least one blink, since update divides by this number.
    a->m_times = times > 0 ? times : 1;
    return autoreleased(a);
}
void Blink::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_originalVisible = target->isVisible();
}
void Blink::update(float t) {
    if (!m_target) return;
    // The end needs its own case: the remainder at t = 1 can be 0, which would leave the node
    // hidden.
    if (t >= 1.f) {
        m_target->setVisible(m_originalVisible);
        return;
    }
    const float slice = 1.f / static_cast<float>(m_times);
    const float m = std::fmod(t, slice);
    // Each slice starts hidden and ends visible. With 2 blinks a slice is 0.5, so the node is
    // hidden up to t = 0.25 and visible after it until the next slice.
    m_target->setVisible(m > slice / 2);
}
void Blink::stop() {
    // Restores visibility when the blink is cut short in a hidden half. It must come before the
    // base stop, which clears the target.
    if (m_target) m_target->setVisible(m_originalVisible);
    ActionInterval::stop();
}
Blink* Blink::clone() const { return create(m_duration, m_times); }

FadeTo* FadeTo::create(double d, uint8_t opacity) {
    auto* a = new FadeTo();
    a->initWithDuration(d);
    a->m_to = opacity;
    return autoreleased(a);
}
void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_from = target->getOpacity();
}
void FadeTo::update(float t) {
    if (!m_target) return;
    const float v = m_from + (static_cast<float>(m_to) - m_from) * t;
    // Rounds to nearest where a bare cast would truncate: halfway from 0 to 255 is 127.5, stored
    // as 128. The clamp keeps the value within what uint8_t can hold.
    m_target->setOpacity(static_cast<uint8_t>(std::lround(std::clamp(v, 0.f, 255.f))));
}
FadeTo* FadeTo::clone() const { return create(m_duration, m_to); }

ProgressFromTo* ProgressFromTo::create(double d, float fromPercent, float toPercent) {
    auto* a = new ProgressFromTo();
    a->initWithDuration(d);
    a->m_from = fromPercent;
    a->m_to = toPercent;
    return autoreleased(a);
}
void ProgressFromTo::update(float t) {
    // On a node that is not a ProgressTimer, or with no target, the cast gives null and nothing is
    // changed, yet the action still takes its full time.
    if (auto* p = dynamic_cast<ProgressTimer*>(m_target)) p->setPercentage(m_from + (m_to - m_from) * t);
}
ProgressFromTo* ProgressFromTo::clone() const { return create(m_duration, m_from, m_to); }

ProgressTo* ProgressTo::create(double d, float toPercent) {
    auto* a = new ProgressTo();
    a->initWithDuration(d);
    a->m_to = toPercent;
    return autoreleased(a);
}
void ProgressTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Reading the start here rather than in create lets the action continue from whatever
    // percentage the timer shows when its turn comes.
    if (auto* p = dynamic_cast<ProgressTimer*>(target)) m_from = p->getPercentage();
}
void ProgressTo::update(float t) {
    if (auto* p = dynamic_cast<ProgressTimer*>(m_target)) p->setPercentage(m_from + (m_to - m_from) * t);
}
ProgressTo* ProgressTo::clone() const { return create(m_duration, m_to); }

// ---- composites -------------------------------------------------------------

Sequence* Sequence::create(std::initializer_list<FiniteTimeAction*> actions) {
    return create(std::vector<FiniteTimeAction*>(actions));
}

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
    auto* s = new Sequence();
    for (FiniteTimeAction* a : actions) {
        // Null entries are skipped, so optional steps can be passed as null. With no entries left,
        // the sequence finishes at its first step and gives back all of dt.
        if (!a) continue;
        s->m_actions.emplace_back(a);
        s->m_duration += a->getDuration();
    }
    return autoreleased(s);
}

void Sequence::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    m_index = 0;
    // Only the first child starts now. Later ones start when their turn comes, so a move or scale
    // reads the state its predecessor left behind.
    if (!m_actions.empty()) m_actions[0]->startWithTarget(target);
}

bool Sequence::step(double dt, double* leftover) {
    double remaining = dt;
    while (m_index < m_actions.size()) {
        // Holds a reference to the child while its step may run callbacks.
        RefPtr<FiniteTimeAction> current = m_actions[m_index];
        double lo = 0;
        if (!current->step(remaining, &lo)) return false;
        // A finished child is stopped as well, which releases its target before the next one
        // starts.
        current->stop();
        // A callback may have stopped the whole sequence.
        if (m_done || !m_target) {
            if (leftover) *leftover = lo;
            return true;
        }
        ++m_index;
        // Unused time flows on within the same frame: a 0.1 delay stepped by 0.25 leaves 0.15 for
        // the next action, and several short actions can finish in one call.
        remaining = lo;
        if (m_index < m_actions.size()) m_actions[m_index]->startWithTarget(m_target);
    }
    m_done = true;
    if (leftover) *leftover = remaining;
    return true;
}

void Sequence::stop() {
    // Only the current child can be running. One that is already done, such as an instant whose
    // callback called this, is left for step to stop when it returns.
    if (m_index < m_actions.size() && !m_actions[m_index]->isDone()) m_actions[m_index]->stop();
    // Tells a step that is still on the call stack to return without starting the next child.
    m_done = true;
    Action::stop();
}

Sequence* Sequence::clone() const {
    std::vector<FiniteTimeAction*> copies;
    // Children are cloned too, because they hold the state of a run, such as target and elapsed
    // time, which two sequences must not share.
    for (const auto& a : m_actions) copies.push_back(static_cast<FiniteTimeAction*>(a->clone()));
    return create(copies);
}

Spawn* Spawn::create(std::initializer_list<FiniteTimeAction*> actions) {
    return create(std::vector<FiniteTimeAction*>(actions));
}

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) {
    auto* s = new Spawn();
    for (FiniteTimeAction* a : actions) {
        if (!a) continue;
        s->m_actions.emplace_back(a);
        // Children run side by side, so the longest one sets the duration.
        s->m_duration = std::max(s->m_duration, a->getDuration());
    }
    return autoreleased(s);
}

void Spawn::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    // step indexes this list by child, so startWithTarget has to come first.
    m_finished.assign(m_actions.size(), false);
    for (auto& a : m_actions) a->startWithTarget(target);
}

bool Spawn::step(double dt, double* leftover) {
    bool all = true;
    double minLeft = dt;
    for (size_t i = 0; i < m_actions.size(); ++i) {
        if (m_finished[i]) continue;
        double lo = 0;
        if (m_actions[i]->step(dt, &lo)) {
            m_finished[i] = true;
            m_actions[i]->stop();
            // The smallest remainder belongs to the child that ended last. With dt 1, children of
            // 0.3 and 0.8 leave 0.7 and 0.2, and 0.2 is reported. A spawn without children reports
            // all of dt.
            minLeft = std::min(minLeft, lo);
        } else {
            all = false;
        }
        if (m_done || !m_target) break;  // stopped from a callback
    }
    // A spawn stopped from a callback counts as finished even if some children had not run to
    // their end.
    if (!all && !m_done) return false;
    m_done = true;
    if (leftover) *leftover = minLeft;
    return true;
}

void Spawn::stop() {
    for (size_t i = 0; i < m_actions.size(); ++i)
        if (i < m_finished.size() && !m_finished[i]) {
            // Marked before the child's stop, so a nested call to stop passes over it. The size
            // check above covers a spawn that was never started.
            m_finished[i] = true;
            m_actions[i]->stop();
        }
    m_done = true;
    Action::stop();
}

Spawn* Spawn::clone() const {
    std::vector<FiniteTimeAction*> copies;
    for (const auto& a : m_actions) copies.push_back(static_cast<FiniteTimeAction*>(a->clone()));
    return create(copies);
}

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) {
    auto* r = new Repeat();
    r->m_inner = action;
    r->m_times = times;
    r->m_duration = action ? action->getDuration() * times : 0;
    return autoreleased(r);
}

void Repeat::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    m_count = 0;
    if (m_inner) m_inner->startWithTarget(target);
}

bool Repeat::step(double dt, double* leftover) {
    // With nothing to repeat, it finishes at once and uses no time.
    if (!m_inner || m_times == 0) {
        m_done = true;
        if (leftover) *leftover = dt;
        return true;
    }
    double remaining = dt;
    // Several rounds can fit in one call. An inner action of 0.2 with dt 0.5 completes two rounds
    // and gets 0.1 into the third, provided enough repeats remain. An instant inner action runs
    // all its rounds here.
    for (;;) {
        double lo = 0;
        if (!m_inner->step(remaining, &lo)) return false;
        m_inner->stop();
        if (m_done || !m_target) {
            if (leftover) *leftover = lo;
            return true;
        }
        // Counted before the restart, so the inner action is not started again after the last
        // round.
        if (++m_count >= m_times) {
            m_done = true;
            if (leftover) *leftover = lo;
            return true;
        }
        // Restarting makes the inner action read its start values again, so relative actions build
        // on the previous round.
        m_inner->startWithTarget(m_target);
        remaining = lo;
    }
}

void Repeat::stop() {
    if (m_inner && !m_inner->isDone()) m_inner->stop();
    m_done = true;
    Action::stop();
}

Repeat* Repeat::clone() const {
    return create(m_inner ? static_cast<FiniteTimeAction*>(m_inner->clone()) : nullptr, m_times);
}

RepeatForever* RepeatForever::create(FiniteTimeAction* action) {
    auto* r = new RepeatForever();
    r->m_inner = action;
    return autoreleased(r);
}

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    if (m_inner) m_inner->startWithTarget(target);
}

// Does not end by itself: it returns true only when m_done is set after a round. In a sequence,
// the actions after it are not reached unless it is stopped. Without an inner action it keeps
// returning false.
bool RepeatForever::step(double dt, double* /*leftover*/) {
    if (!m_inner) return false;
    double remaining = dt;
    // An inner action that takes no time runs once per frame, never in a spin.
    const bool instantaneous = m_inner->getDuration() <= kTimeEpsilon;
    // Bounds the rounds in one call when the inner action is very short compared with dt; time
    // still left after the last allowed round is dropped.
    for (int guard = 0; guard < 10000; ++guard) {
        double lo = 0;
        if (!m_inner->step(remaining, &lo)) return false;
        m_inner->stop();
        if (m_done || !m_target) return m_done;
        m_inner->startWithTarget(m_target);
        // The inner action is already restarted and waits for the next frame. Going on would loop
        // with the same remaining time, since an instant uses none.
        if (instantaneous) return false;
        remaining = lo;
    }
    return false;
}

void RepeatForever::stop() {
    if (m_inner && !m_inner->isDone()) m_inner->stop();
    // Lets a step in progress return true after a callback has called this.
    m_done = true;
    Action::stop();
}

RepeatForever* RepeatForever::clone() const {
    return create(m_inner ? static_cast<FiniteTimeAction*>(m_inner->clone()) : nullptr);
}

}  // namespace engine
