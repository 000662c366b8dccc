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
        case Policy::Human: return "human";
    }
    return "?";
}

bool parsePolicy(const std::string& name, Policy& out) {
    for (Policy p : {Policy::Casual, Policy::Greedy, Policy::Goal, Policy::Lookahead, Policy::Human})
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

// ---- the human player ------------------------------------------------------------
//
// What a fairly good player weighs, in points: a wanted piece taken is worth 100
// (a numbered one counts 1 + its number, after the fading), an effect set off
// catches the eye on its own, numbers dealt onto wanted pieces promise more, and
// ice, creatures and plain clearing count a little. Only the known pieces of the
// board are played out, as far as the cascade goes.
constexpr long kWanted = 100, kFive = 240, kCross = 140, kFour = 120, kNumber = 25, kIce = 45, kCreature = 60,
               kCleared = 8, kCascade = 30;
// A player does not weigh every swap on the board: the eye falls on a few, and
// sooner on one that sets off an effect or takes wanted pieces (weights) than
// on one that does neither.
constexpr int kLooks = 3;
constexpr int kEyeEffect = 4, kEyeWanted = 2, kEyePlain = 1;
// Judgement is rough: every swap's worth is off by up to this many points.
constexpr int kJudgement = 400;
// Now and then a player just plays one of the swaps in view (per cent of moves).
constexpr int kHurry = 20;

long humanScore(const Outcome& o) {
    return kWanted * o.goalValue + kFive * o.fives + kCross * o.crosses + kFour * o.fours +
           kNumber * o.numbersGained + kIce * o.iceBroken + kCreature * o.creaturesHit + kCleared * o.cleared +
           kCascade * o.cascades;
}

}  // namespace

std::optional<Swap> Player::chooseAsHuman(const Board& board, const Needs& needs, const std::vector<Swap>& swaps) {
    Rules rules;
    rules.numbers = true;
    std::vector<long> worth(swaps.size());
    std::vector<int> eye(swaps.size());
    int eyes = 0;
    for (size_t k = 0; k < swaps.size(); ++k) {
        Board b = board;
        Needs left = needs;
        const Outcome o = play(b, swaps[k], left, 8, rules);
        worth[k] = humanScore(o);
        eye[k] = o.fives + o.crosses + o.fours > 0 ? kEyeEffect : o.goalValue > 0 ? kEyeWanted : kEyePlain;
        eyes += eye[k];
    }
    // The swaps in view, drawn one after another by how much they catch the eye.
    std::vector<size_t> seen;
    while (static_cast<int>(seen.size()) < kLooks && eyes > 0) {
        int r = m_rng.below(eyes);
        size_t k = 0;
        while (r >= eye[k]) r -= eye[k++];
        seen.push_back(k);
        eyes -= eye[k];
        eye[k] = 0;
    }
    if (m_rng.below(100) < kHurry) return swaps[seen[static_cast<size_t>(m_rng.below(static_cast<int>(seen.size())))]];
    size_t best = seen.front();
    long bestWorth = -1;
    for (size_t k : seen) {
        const long v = worth[k] + m_rng.below(kJudgement);
        if (v > bestWorth) bestWorth = v, best = k;
    }
    return swaps[best];
}

std::optional<Swap> Player::choose(const Board& board, const Needs& needs) {
    const std::vector<Swap> swaps = board.lineMakingSwaps();
    if (swaps.empty()) return std::nullopt;
    if (m_policy == Policy::Casual) return swaps[static_cast<size_t>(m_rng.below(static_cast<int>(swaps.size())))];
    if (m_policy == Policy::Human) return chooseAsHuman(board, needs, swaps);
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
