#include "engine/Random.h"

#include <chrono>
#include <random>

namespace engine {
namespace {

constexpr uint64_t kPcgMultiplier = 6364136223846793005ULL;
// Any odd increment selects a stream; this one is the customary default.
constexpr uint64_t kPcgIncrement = 1442695040888963407ULL;

constexpr uint64_t kLcgMultiplier = 0x5DEECE66DULL;
constexpr uint64_t kLcgAddend = 0xBULL;
constexpr uint64_t kMask48 = (1ULL << 48) - 1;

uint64_t nondeterministicSeed() {
    uint64_t seed = static_cast<uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count());
    try {
        std::random_device device;
        seed ^= (static_cast<uint64_t>(device()) << 32) | device();
    } catch (...) {
        // No entropy device: the clock alone still varies between runs.
    }
    return seed;
}

}  // namespace

Random& Random::instance() {
    static Random random;
    return random;
}

Random::Random() { seed(nondeterministicSeed()); }

void Random::seed(uint64_t value) {
    // The PCG reference seeding: mix the seed in through two steps.
    m_pcgIncrement = kPcgIncrement | 1u;
    m_pcgState = 0;
    random32();
    m_pcgState += value;
    random32();
    seed48bit(static_cast<uint32_t>(value));
}

uint32_t Random::random32() {
    uint64_t old = m_pcgState;
    m_pcgState = old * kPcgMultiplier + m_pcgIncrement;
    // XSH RR output: xorshift the high bits down, then a data-dependent rotation.
    uint32_t xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
    uint32_t rot = static_cast<uint32_t>(old >> 59u);
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

void Random::restore(const State& s) {
    m_pcgIncrement = kPcgIncrement | 1u;
    m_pcgState = s.source32;
    m_state48 = s.state48 & kMask48;
}

void Random::seed48bit(uint32_t seed) { m_state48 = (static_cast<uint64_t>(seed) << 16) | 0x330EULL; }

uint64_t Random::step48() {
    m_state48 = (kLcgMultiplier * m_state48 + kLcgAddend) & kMask48;
    return m_state48;
}

int32_t Random::next48bitNonNegative() { return static_cast<int32_t>(step48() >> 17); }

double Random::next48bitDouble() {
    // 48 bits fit a double's mantissa, so this division is exact.
    return static_cast<double>(step48()) / static_cast<double>(1ULL << 48);
}

}  // namespace engine
