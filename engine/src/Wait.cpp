/*
 * Counts outstanding work and runs a handler when the count returns to zero. Each take raises the
 * count and hands out a token; completing it runs its end callback, then counts down. A claim
 * destroyed unfinished is queued instead, and settleGone later does both steps for it. Round
 * numbers keep tokens from before a begin out of the new count.
 */
#include "engine/Wait.h"

#include <utility>
#include <vector>

namespace engine {

namespace detail {

struct WaitState {
    int count = 0;
    unsigned round = 1;
    std::function<void()> onZero;
};

namespace {
struct Gone {
    std::weak_ptr<WaitState> state;
    unsigned round;
    std::function<void()> onEnd;
};
// Never destroyed: claims may go during static destruction.
std::vector<Gone>& goneQueue() {
    static auto* queue = new std::vector<Gone>();
    return *queue;
}

void countDown(const std::shared_ptr<WaitState>& state, unsigned round) {
    // A token from round 1 completed after begin has moved to round 2 stops here, leaving the new
    // count alone.
    if (!state || state->round != round || state->count <= 0) return;
    if (--state->count != 0 || !state->onZero) return;
    // The handler may start a new round, take tokens or replace itself.
    const std::shared_ptr<WaitState> keep = state;
    // Copied because setOnZero called inside the handler would otherwise destroy the function
    // while it runs.
    const std::function<void()> handler = state->onZero;
    handler();
}
}  // namespace

struct WaitClaim {
    WaitClaim(std::weak_ptr<WaitState> s, unsigned r, std::function<void()> end)
        : state(std::move(s)), round(r), onEnd(std::move(end)) {}
    ~WaitClaim() {
        // No callback runs in the destructor; the count stays up until settleGone.
        if (!done) goneQueue().push_back({state, round, std::move(onEnd)});
    }
    WaitClaim(const WaitClaim&) = delete;
    WaitClaim& operator=(const WaitClaim&) = delete;

    std::weak_ptr<WaitState> state;
    unsigned round;
    std::function<void()> onEnd;
    bool done = false;
};

}  // namespace detail

void WaitToken::complete() {
    if (!m_claim || m_claim->done) return;
    // Set before any callback, so a nested complete returns early and the destructor queues
    // nothing.
    m_claim->done = true;
    const std::shared_ptr<detail::WaitClaim> keep = m_claim;  // the handler may drop this token
    if (keep->onEnd) {
        const std::function<void()> end = std::move(keep->onEnd);
        end();
    }
    detail::countDown(keep->state.lock(), keep->round);
}

bool WaitToken::pending() const {
    if (!m_claim || m_claim->done) return false;
    const std::shared_ptr<detail::WaitState> s = m_claim->state.lock();
    return s && s->round == m_claim->round;
}

WaitCount::WaitCount() : m_state(std::make_shared<detail::WaitState>()) {}

WaitCount::~WaitCount() = default;

int WaitCount::value() const { return m_state->count; }

unsigned WaitCount::round() const { return m_state->round; }

void WaitCount::begin() {
    // Outstanding tokens go stale, and zeroing the count here does not run the handler.
    ++m_state->round;
    m_state->count = 0;
}

WaitToken WaitCount::take(std::function<void()> onEnd) {
    ++m_state->count;
    WaitToken t;
    t.m_claim = std::make_shared<detail::WaitClaim>(m_state, m_state->round, std::move(onEnd));
    return t;
}

void WaitCount::setOnZero(std::function<void()> handler) { m_state->onZero = std::move(handler); }

void WaitCount::settleGone() {
    std::vector<detail::Gone> now;
    // Callbacks may drop more claims; those land in the emptied shared queue and wait for the next
    // call, leaving this loop's vector untouched.
    now.swap(detail::goneQueue());
    for (const detail::Gone& g : now) {
        // Runs even when the round is stale or the state is gone; countDown checks those for the
        // count alone.
        if (g.onEnd) g.onEnd();
        detail::countDown(g.state.lock(), g.round);
    }
}

// Discards end callbacks unrun and leaves the counts they belonged to unchanged.
void WaitCount::dropGone() { detail::goneQueue().clear(); }

size_t WaitCount::goneWaiting() { return detail::goneQueue().size(); }

}  // namespace engine
