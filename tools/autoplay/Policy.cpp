#include "Policy.h"

#include <algorithm>
#include <vector>

namespace autoplay {

const char* policyName(Policy p) {
    switch (p) {
        case Policy::Casual: return "casual";
        case Policy::Greedy: return "greedy";
        case Policy::Goal: return "goal";
        case Policy::Lookahead: return "lookahead";
    }
    return "?";
}

bool parsePolicy(const std::string& name, Policy& out) {
    for (Policy p : {Policy::Casual, Policy::Greedy, Policy::Goal, Policy::Lookahead})
        if (name == policyName(p)) {
            out = p;
            return true;
        }
    return false;
}

uint64_t Rng::next() {
    uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

int Rng::below(int n) { return n <= 0 ? 0 : static_cast<int>(next() % static_cast<uint64_t>(n)); }

uint64_t mixSeed(uint64_t a, uint64_t b, uint64_t c) {
    Rng r(a * 0x100000001B3ull ^ (b + 0x51ED270B27ull) * 0x9E3779B97F4A7C15ull ^ (c + 7) * 0xC2B2AE3D27D4EB4Full);
    r.next();
    return r.next();
}

namespace {

// Scores in hundredths so that ties stay exact.
long immediateScore(Policy policy, const Outcome& o) {
    if (policy == Policy::Greedy) return 100L * o.cleared;
    // Goal pieces first; breaking ice and catching creatures open the board up;
    // any other clearing keeps pieces moving.
    return 1000L * o.goalValue + 300L * o.iceBroken + 400L * o.creaturesHit + 100L * o.cleared + 50L * o.cascades;
}

// Only the first pass of a swap is certain; later passes depend on pieces nobody has seen.
long scoreOf(Policy policy, const Board& board, const Swap& s, const Needs& needs) {
    Board b = board;
    Needs left = needs;
    const int passes = policy == Policy::Lookahead ? 8 : 1;
    const Outcome first = play(b, s, left, passes);
    long score = immediateScore(policy, first);
    if (policy != Policy::Lookahead) return score;
    // The best follow-up on what the swap leaves: a board that keeps offering
    // goal pieces beats one that spends them.
    long follow = 0;
    for (const Swap& t : b.lineMakingSwaps()) {
        Board b2 = b;
        Needs left2 = left;
        follow = std::max(follow, immediateScore(policy, play(b2, t, left2, 1)));
    }
    return score + follow / 2;
}

}  // namespace

std::optional<Swap> Player::choose(const Board& board, const Needs& needs) {
    const std::vector<Swap> swaps = board.lineMakingSwaps();
    if (swaps.empty()) return std::nullopt;
    if (m_policy == Policy::Casual) return swaps[static_cast<size_t>(m_rng.below(static_cast<int>(swaps.size())))];
    long best = -1;
    std::vector<Swap> top;
    for (const Swap& s : swaps) {
        const long v = scoreOf(m_policy, board, s, needs);
        if (v > best) {
            best = v;
            top.clear();
        }
        if (v == best) top.push_back(s);
    }
    return top[static_cast<size_t>(m_rng.below(static_cast<int>(top.size())))];
}

}  // namespace autoplay
