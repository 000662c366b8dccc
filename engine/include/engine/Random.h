#pragma once
// The one source of randomness for the whole game.
//
// Two independent generators live in it:
// - a fast 32-bit source (PCG32: 64-bit state, 32-bit output) for random32();
// - a 48-bit linear congruential generator with exactly the arithmetic of the
//   POSIX 48-bit family: x' = (0x5DEECE66D * x + 0xB) mod 2^48. Its results are
//   the same on every platform for the same seed.
//
// Unseeded, both start from a nondeterministic seed. seed() makes both
// deterministic at once (tests, the scripted runner and the bot call it);
// seed48bit() reseeds only the 48-bit generator, as the game does before some
// draws. Not thread-safe: use it from the main thread.
#include <cstdint>

namespace engine {

class Random {
public:
    static Random& instance();

    // Seeds the 32-bit source with `value` and the 48-bit generator with
    // seed48bit(low 32 bits of `value`).
    void seed(uint64_t value);

    // Uniform over 0 .. 2^32 - 1.
    uint32_t random32();

    // state = (seed << 16) | 0x330E, like srand48.
    void seed48bit(uint32_t seed);
    // Steps once and returns the top 31 bits of the state: 0 .. 2^31 - 1, like lrand48.
    int32_t next48bitNonNegative();
    // Steps once and returns state / 2^48: [0, 1), like drand48.
    double next48bitDouble();
    // The raw 48-bit state (for tests and save-and-replay).
    uint64_t state48bit() const { return m_state48; }

    // Both generators exactly as they stand: a replay starts a play from the
    // state its recording started from.
    struct State {
        uint64_t source32 = 0;  // the 32-bit source's 64-bit state
        uint64_t state48 = 0;   // the 48-bit generator's state (only the low 48 bits count)
        bool operator==(const State& o) const { return source32 == o.source32 && state48 == o.state48; }
    };
    State state() const { return {m_pcgState, m_state48}; }
    void restore(const State& s);

    Random();  // seeded nondeterministically; the game uses instance()

private:
    uint64_t step48();

    uint64_t m_pcgState = 0;
    uint64_t m_pcgIncrement = 1;
    uint64_t m_state48 = 0;
};

}  // namespace engine
