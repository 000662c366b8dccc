#pragma once
// Waits that cannot be lost.
//
// A stage of play that waits for many completions (animations coming to their end)
// counts them in a WaitCount, and every awaited completion holds a WaitToken taken from
// that count, typically in the callback step of the action it waits for. The count goes
// down once per token: when the token is completed (the awaited thing happened), or when
// the token goes without having been completed (the action holding it was stopped, or
// its node cleaned up or destroyed). A picture that changes or goes in the middle of a
// wait therefore cannot leave the count up for ever.
//
// Rounds: begin() starts a new round at zero, and tokens of an earlier round are ignored
// from then on, whatever becomes of them. When a token of the current round brings the
// count to zero, the count's handler runs: at once for a completed token; for one that
// went without completing, at the director's next settling point (after the frame's
// actions), because a token goes while its node is being torn down, in the middle of
// other code.
//
// A token is a copyable handle (action callbacks are copied); all copies stand for one
// completion: the first complete() of any copy, or else the last copy going. Main thread
// only.
#include <cstddef>
#include <functional>
#include <memory>

namespace engine {

namespace detail {
struct WaitState;
struct WaitClaim;
}  // namespace detail

class WaitToken {
public:
    WaitToken() = default;  // stands for nothing
    // The awaited thing happened: the count goes down now, the first time only.
    void complete();
    // Taken, neither completed nor gone, and still of its count's current round.
    bool pending() const;

private:
    friend class WaitCount;
    std::shared_ptr<detail::WaitClaim> m_claim;
};

class WaitCount {
public:
    WaitCount();
    ~WaitCount();  // tokens still out are ignored from then on
    WaitCount(const WaitCount&) = delete;
    WaitCount& operator=(const WaitCount&) = delete;

    // Completions still awaited in the current round; never below zero.
    int value() const;
    operator int() const { return value(); }  // NOLINT: reads as the count it replaces
    // The current round, from 1.
    unsigned round() const;

    // Starts the next round at zero; the handler stays.
    void begin();
    // One more awaited completion, in the current round. `onEnd`, if given, runs once when the
    // token ends, whichever way: at its completion, or at the settling point after it went
    // (also when its round is over by then); it may clear what marked the thing as awaited.
    WaitToken take(std::function<void()> onEnd = nullptr);
    // Runs each time a token of the current round brings the count down to zero.
    void setOnZero(std::function<void()> handler);

    // Counts down for the tokens that went without completing before this call (tokens
    // that go while it runs wait for the next call). The director calls it after each
    // frame's actions.
    static void settleGone();
    // Forgets the gone tokens not settled yet (the director's reset).
    static void dropGone();
    // Gone tokens waiting for the next settling point.
    static size_t goneWaiting();

private:
    std::shared_ptr<detail::WaitState> m_state;
};

}  // namespace engine
