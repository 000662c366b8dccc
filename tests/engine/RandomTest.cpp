/*
 * Checks a random source that holds two generators: a 32-bit one, and a 48-bit one compared draw
 * for draw with the platform's srand48, lrand48 and drand48. Repeatability is tested by taking a
 * run, reseeding or restoring, and comparing the next run with it, so the order of draws matters.
 * Uniformity is tested from a fixed seed, with chi-square statistics and bit counts held within
 * bounds, which keeps the outcome the same from run to run.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "engine/Random.h"

using engine::Random;

namespace {

std::vector<uint32_t> draw32(Random& r, int n) {
    std::vector<uint32_t> v;
    for (int i = 0; i < n; ++i) v.push_back(r.random32());
    return v;
}

// Pearson's statistic of observed counts against a uniform expectation.
double chiSquare(const std::vector<int>& counts) {
    double total = 0;
    for (int c : counts) total += c;
    // The total comes from the counts themselves: {6, 4} expects 5 in each cell and gives 1/5 +
    // 1/5 = 0.4. All-zero counts would divide 0 by 0 and give NaN.
    double expected = total / static_cast<double>(counts.size());
    double chi = 0;
    for (int c : counts) chi += (c - expected) * (c - expected) / expected;
    return chi;
}

TEST(Random, SameSeedGivesTheSameSequence) {
    Random r;
    r.seed(20240601);
    auto first = draw32(r, 1000);
    r.seed(20240601);
    EXPECT_EQ(draw32(r, 1000), first);
    r.seed(20240602);
    EXPECT_NE(draw32(r, 1000), first);

    // The process-wide source follows the same rule.
    Random::instance().seed(20240601);
    EXPECT_EQ(draw32(Random::instance(), 1000), first);
}

TEST(Random, UnseededSourcesDiffer) {
    Random a, b;
    EXPECT_NE(draw32(a, 8), draw32(b, 8));
}

TEST(Random, FortyEightBitGeneratorMatchesThePosixArithmetic) {
    Random r;
    for (uint32_t seed : {0u, 1u, 42u, 99998u, 0x12345678u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(seed);
        r.seed48bit(seed);
        // The seed fills the upper 32 of the 48 bits and 0x330E the lower 16, so seed 1 gives
        // 0x1330E.
        EXPECT_EQ(r.state48bit(), (static_cast<uint64_t>(seed) << 16) | 0x330E);

        ::srand48(static_cast<long>(seed));
        int mismatches = 0;
        // Counting the mismatches gives one failure per loop instead of up to 2000. Both sides
        // must draw exactly once per turn, or they drift apart.
        for (int i = 0; i < 2000; ++i) mismatches += r.next48bitNonNegative() != ::lrand48();
        EXPECT_EQ(mismatches, 0);

        // The loop above has advanced both states, so both sides are seeded again before the next
        // comparison.
        r.seed48bit(seed);
        ::srand48(static_cast<long>(seed));
        mismatches = 0;
        for (int i = 0; i < 2000; ++i) mismatches += r.next48bitDouble() != ::drand48();
        EXPECT_EQ(mismatches, 0);

        // Both draws step the same state, in any interleaving.
        r.seed48bit(seed);
        ::srand48(static_cast<long>(seed));
        mismatches = 0;
        for (int i = 0; i < 2000; ++i) {
            if (i % 3 == 0) {
                mismatches += r.next48bitDouble() != ::drand48();
            } else {
                mismatches += r.next48bitNonNegative() != ::lrand48();
            }
        }
        EXPECT_EQ(mismatches, 0);
    }
}

TEST(Random, SeedAlsoSeedsTheFortyEightBitGenerator) {
    Random a, b;
    // Only the low 32 bits, 0x12345678, reach the 48-bit generator, which is why b's short seed
    // gives the same draws.
    a.seed(0xABCDEF0012345678ULL);
    b.seed48bit(0x12345678u);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(a.next48bitNonNegative(), b.next48bitNonNegative()) << i;
    // Drawing from one generator leaves the other alone.
    a.seed(7);
    b.seed(7);
    for (int i = 0; i < 50; ++i) a.random32();
    EXPECT_EQ(a.next48bitNonNegative(), b.next48bitNonNegative());
}

TEST(Random, DrawsAreUniformOverAModulo) {
    constexpr int kDraws = 200000;
    Random r;
    r.seed(12345);
    // Critical values at p = 0.001: 9 degrees of freedom 27.88, 99 -> 148.23, 4 -> 18.47.
    std::vector<int> singles(10), pairs(100), bits(32);
    // One draw ahead of the loop, so that the first turn already has a predecessor to pair with.
    uint32_t previous = r.random32() % 10;
    for (int i = 0; i < kDraws; ++i) {
        uint32_t v = r.random32();
        ++singles[v % 10];
        // The index is the two last digits read as a number: 3 followed by 7 counts in cell 37.
        ++pairs[previous * 10 + v % 10];
        previous = v % 10;
        for (int b = 0; b < 32; ++b) bits[b] += (v >> b) & 1u;
    }
    EXPECT_LT(chiSquare(singles), 27.88);
    EXPECT_LT(chiSquare(pairs), 148.23);  // catches a generator that merely cycles
    for (int b = 0; b < 32; ++b) EXPECT_NEAR(bits[b], kDraws / 2, 1000) << "bit " << b;  // about 4.5 sigma

    // The game's piece draw: reseed from the 32-bit source, then r % 100000 / 20000.
    std::vector<int> kinds(5);
    for (int i = 0; i < kDraws / 10; ++i) {
        r.seed48bit(r.random32() % 99999);
        // Evaluated from left to right: a draw of 1245000 leaves 45000, and 45000 / 20000 is kind
        // 2. The result lies in 0 to 4.
        ++kinds[r.next48bitNonNegative() % 100000 / 20000];
    }
    EXPECT_LT(chiSquare(kinds), 18.47);

    std::vector<int> tenths(10);
    for (int i = 0; i < kDraws; ++i) {
        double d = r.next48bitDouble();
        // These two must be ASSERTs: they leave the test before a value outside [0, 1) could index
        // past the ten cells.
        ASSERT_GE(d, 0.0);
        ASSERT_LT(d, 1.0);
        ++tenths[static_cast<int>(d * 10)];
    }
    EXPECT_LT(chiSquare(tenths), 27.88);
}

}  // namespace

// A replay starts its play from the state the recording started from: both
// generators go on exactly as they went on then.
TEST(Random, ARestoredStateGoesOnAsItWentOnBefore) {
    engine::Random r;
    r.seed(77);
    for (int i = 0; i < 13; ++i) r.random32();
    r.seed48bit(r.random32() % 99999);
    // Taken after both generators have moved on from their seeds, so the snapshot has to carry
    // positions and not just a seed.
    const engine::Random::State at = r.state();
    std::vector<uint32_t> a;
    std::vector<int32_t> b;
    for (int i = 0; i < 50; ++i) {
        a.push_back(r.random32());
        b.push_back(r.next48bitNonNegative());
    }
    engine::Random other;  // seeded nondeterministically
    other.restore(at);
    EXPECT_TRUE(other.state() == at);
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(other.random32(), a[static_cast<size_t>(i)]) << i;
        EXPECT_EQ(other.next48bitNonNegative(), b[static_cast<size_t>(i)]) << i;
    }
}
