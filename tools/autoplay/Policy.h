#pragma once
// How a simulated player picks its next swap. Every policy sees only what a
// player sees (the board and the goals still open) and draws its own random
// numbers from a seed, never from the game's generator, so a policy's choice
// changes nothing else in the play.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Model.h"

namespace autoplay {

enum class Policy {
    Casual,     // any line-making swap, picked at random
    Greedy,     // the swap that clears the most pieces at once
    Goal,       // the swap that collects the most of what the goals still want
    Lookahead,  // the goal value of a swap, its cascade and the best follow-up on the same board
    Human,      // a fairly good player: what the goals want, the effects a swap sets off, the numbers
                // and the cascade in view, weighed roughly; misses some swaps, now and then hurries
};

const char* policyName(Policy p);
// "casual", "greedy", "goal", "lookahead", "human"; false for anything else.
bool parsePolicy(const std::string& name, Policy& out);

// splitmix64: small, fast and the same everywhere.
class Rng {
public:
    explicit Rng(uint64_t seed) : m_state(seed) {}
    uint64_t next();
    // Uniform over 0 .. n - 1 (0 when n <= 0).
    int below(int n);

private:
    uint64_t m_state;
};

// Mixes numbers into one seed (a play's seed from the run's seed, level and play index).
uint64_t mixSeed(uint64_t a, uint64_t b, uint64_t c = 0);

class Player {
public:
    Player(Policy policy, uint64_t seed) : m_policy(policy), m_rng(seed) {}
    // The next swap, or none when the board offers no line-making swap.
    std::optional<Swap> choose(const Board& board, const Needs& needs);
    Policy policy() const { return m_policy; }

private:
    std::optional<Swap> chooseAsHuman(const Board& board, const Needs& needs, const std::vector<Swap>& swaps);

    Policy m_policy;
    Rng m_rng;
};

}  // namespace autoplay
