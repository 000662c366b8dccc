#pragma once
// Actions change a node over time. Every action advances with step(dt) and
// reports the part of dt it did not use once it is finished, so a sequence
// hands the overshoot to the next action and never drifts from the clock.
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "engine/Ref.h"
#include "engine/Types.h"

namespace engine {

class Node;

class Action : public Ref {
public:
    static constexpr int kInvalidTag = -1;

    // Called when the action starts running on `target` (again, for repeats).
    virtual void startWithTarget(Node* target);
    // Called once when the action finishes or is stopped; undoes temporary state.
    virtual void stop();
    // Advances by dt seconds. Returns true when the action has finished; then
    // *leftover receives the part of dt that the action did not need (>= 0).
    virtual bool step(double dt, double* leftover) = 0;
    // A fresh copy that has not started.
    virtual Action* clone() const = 0;

    bool isDone() const { return m_done; }
    Node* getTarget() const { return m_target; }
    void setTag(int tag) { m_tag = tag; }
    int getTag() const { return m_tag; }

    // Time comparisons tolerate float rounding of 1/60 s frames.
    static constexpr double kTimeEpsilon = 1e-5;

protected:
    Action() = default;
    Node* m_target = nullptr;
    bool m_done = false;
    int m_tag = kInvalidTag;
};

class FiniteTimeAction : public Action {
public:
    double getDuration() const { return m_duration; }

protected:
    double m_duration = 0;
};

// Runs over a duration; subclasses implement update(t) with t from 0 to 1.
class ActionInterval : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    bool step(double dt, double* leftover) override;
    double getElapsed() const { return m_elapsed; }
    virtual void update(float t) = 0;

protected:
    void initWithDuration(double d) { m_duration = d > 0 ? d : 0; }
    double m_elapsed = 0;
};

// Acts at once: update runs on the first step and the whole dt is left over.
class ActionInstant : public FiniteTimeAction {
public:
    bool step(double dt, double* leftover) override;
    virtual void execute() = 0;
};

// ---- instants ---------------------------------------------------------------

class CallFunc : public ActionInstant {
public:
    static CallFunc* create(std::function<void()> fn);
    void execute() override;
    CallFunc* clone() const override;

private:
    std::function<void()> m_fn;
};

class CallFuncN : public ActionInstant {
public:
    static CallFuncN* create(std::function<void(Node*)> fn);
    void execute() override;
    CallFuncN* clone() const override;

private:
    std::function<void(Node*)> m_fn;
};

class Place : public ActionInstant {
public:
    static Place* create(const Vec2& pos);
    void execute() override;
    Place* clone() const override;

private:
    Vec2 m_pos;
};

class Show : public ActionInstant {
public:
    static Show* create();
    void execute() override;
    Show* clone() const override;
};

class Hide : public ActionInstant {
public:
    static Hide* create();
    void execute() override;
    Hide* clone() const override;
};

// Removes the target from its parent (with clean-up) when reached.
class RemoveSelf : public ActionInstant {
public:
    static RemoveSelf* create();
    void execute() override;
    RemoveSelf* clone() const override;
};

// ---- intervals --------------------------------------------------------------

class DelayTime : public ActionInterval {
public:
    static DelayTime* create(double d);
    void update(float) override {}
    DelayTime* clone() const override;
};

class MoveBy : public ActionInterval {
public:
    static MoveBy* create(double d, const Vec2& delta);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    MoveBy* clone() const override;

protected:
    Vec2 m_delta, m_start, m_previous;
};

class MoveTo : public MoveBy {
public:
    static MoveTo* create(double d, const Vec2& pos);
    void startWithTarget(Node* target) override;
    MoveTo* clone() const override;

private:
    Vec2 m_end;
};

struct BezierConfig {
    Vec2 controlPoint1;
    Vec2 controlPoint2;
    Vec2 endPosition;
};

// Cubic Bézier from the current position; control points relative to it.
class BezierBy : public ActionInterval {
public:
    static BezierBy* create(double d, const BezierConfig& c);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    BezierBy* clone() const override;

protected:
    BezierConfig m_config;
    Vec2 m_start, m_previous;
};

class BezierTo : public BezierBy {
public:
    static BezierTo* create(double d, const BezierConfig& c);
    void startWithTarget(Node* target) override;
    BezierTo* clone() const override;

private:
    BezierConfig m_absolute;
};

class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(double d, float s) { return create(d, s, s); }
    static ScaleTo* create(double d, float sx, float sy);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    ScaleTo* clone() const override;

protected:
    float m_endX = 1, m_endY = 1, m_startX = 1, m_startY = 1;
};

class ScaleBy : public ScaleTo {
public:
    static ScaleBy* create(double d, float s) { return create(d, s, s); }
    static ScaleBy* create(double d, float sx, float sy);
    void startWithTarget(Node* target) override;
    ScaleBy* clone() const override;

private:
    float m_byX = 1, m_byY = 1;
};

class RotateBy : public ActionInterval {
public:
    static RotateBy* create(double d, float degrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RotateBy* clone() const override;

private:
    float m_delta = 0, m_start = 0;
};

class RotateTo : public ActionInterval {
public:
    static RotateTo* create(double d, float degrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RotateTo* clone() const override;

private:
    float m_end = 0, m_start = 0, m_delta = 0;
};

// Toggles visibility `times` times over the duration; the original visibility comes back at the end.
class Blink : public ActionInterval {
public:
    static Blink* create(double d, int times);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;
    Blink* clone() const override;

private:
    int m_times = 1;
    bool m_originalVisible = true;
};

class FadeTo : public ActionInterval {
public:
    static FadeTo* create(double d, uint8_t opacity);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    FadeTo* clone() const override;

private:
    uint8_t m_to = 255, m_from = 255;
};

// Drives a ProgressTimer's percentage; does nothing on other nodes.
class ProgressFromTo : public ActionInterval {
public:
    static ProgressFromTo* create(double d, float fromPercent, float toPercent);
    void update(float t) override;
    ProgressFromTo* clone() const override;

private:
    float m_from = 0, m_to = 100;
};

class ProgressTo : public ActionInterval {
public:
    static ProgressTo* create(double d, float toPercent);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    ProgressTo* clone() const override;

private:
    float m_from = 0, m_to = 100;
};

// ---- composites -------------------------------------------------------------

class Sequence : public FiniteTimeAction {
public:
    static Sequence* create(std::initializer_list<FiniteTimeAction*> actions);
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
    void startWithTarget(Node* target) override;
    bool step(double dt, double* leftover) override;
    void stop() override;
    Sequence* clone() const override;

private:
    std::vector<RefPtr<FiniteTimeAction>> m_actions;
    size_t m_index = 0;
};

class Spawn : public FiniteTimeAction {
public:
    static Spawn* create(std::initializer_list<FiniteTimeAction*> actions);
    static Spawn* create(const std::vector<FiniteTimeAction*>& actions);
    void startWithTarget(Node* target) override;
    bool step(double dt, double* leftover) override;
    void stop() override;
    Spawn* clone() const override;

private:
    std::vector<RefPtr<FiniteTimeAction>> m_actions;
    std::vector<bool> m_finished;
};

class Repeat : public FiniteTimeAction {
public:
    static Repeat* create(FiniteTimeAction* action, unsigned times);
    void startWithTarget(Node* target) override;
    bool step(double dt, double* leftover) override;
    void stop() override;
    Repeat* clone() const override;
    unsigned getTimes() const { return m_times; }

private:
    RefPtr<FiniteTimeAction> m_inner;
    unsigned m_times = 1, m_count = 0;
};

class RepeatForever : public Action {
public:
    static RepeatForever* create(FiniteTimeAction* action);
    void startWithTarget(Node* target) override;
    bool step(double dt, double* leftover) override;
    void stop() override;
    RepeatForever* clone() const override;

private:
    RefPtr<FiniteTimeAction> m_inner;
};

}  // namespace engine
