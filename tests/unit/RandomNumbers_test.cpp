// The process-wide generator against the standard library's MT19937, which
// shares the recurrence and tempering; only the seeding differs, so the
// standard engine is loaded with the state of the 69069 seeding.
#include <gtest/gtest.h>
#include <random>
#include <sstream>
#include "textures/RandomNumbers.h"

namespace {
// Builds a standard engine holding the state that 69069 seeding gives.
std::mt19937 ReferenceEngine(uint32_t seed) {
    std::ostringstream text;
    for (int i = 0; i < 624; ++i) {
        uint32_t word = seed & 0xffff0000u;
        seed = 69069u * seed + 1u;
        word |= seed >> 16;
        seed = 69069u * seed + 1u;
        text << word << ' ';
    }
    text << 624;  // position: regenerate before the first draw
    std::mt19937 engine;
    std::istringstream in(text.str());
    in >> engine;
    return engine;
}
}  // namespace

// The unseeded generator and SeedRandom(4357) give the same sequence, and it
// is the MT19937 sequence of that seeding across several regenerations.
TEST(RandomNumbers, MatchesReferenceEngine) {
    std::mt19937 reference = ReferenceEngine(4357);
    // Whatever ran before in this binary, reseed explicitly for the check.
    SeedRandom(4357);
    for (int i = 0; i < 2000; ++i) ASSERT_EQ(RandomInt32(), reference()) << "draw " << i;

    std::mt19937 other = ReferenceEngine(12345);
    SeedRandom(12345);
    for (int i = 0; i < 700; ++i) ASSERT_EQ(RandomInt32(), other()) << "draw " << i;
}

TEST(RandomNumbers, UniformEndsAreIncluded) {
    EXPECT_EQ(4294967295.0 * 2.3283064370807974e-10, 1.0);
    SeedRandom(99);
    for (int i = 0; i < 1000; ++i) {
        double u = UniformRandom();
        ASSERT_GE(u, 0.0);
        ASSERT_LE(u, 1.0);
    }
}

TEST(RandomNumbers, GaussianTableInterpolation) {
    struct Case { double u, expected; } cases[] = {
        {0.975, 1.96},  {0.025, -0.06275}, {0.5, 0.0},
        {1.0, 3.87},    {0.0, 0.0},        {0.5625, 0.5 * (0.125641 + 0.189)},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(GaussianFromUniform(c.u, 0.0, 1.0), c.expected, 1e-12) << "u " << c.u;
    EXPECT_NEAR(GaussianFromUniform(1.0, 10.0, 2.0), 10.0 + 3.87 * 2.0, 1e-12);
    // Just below 0.5 the negative side stays above mean - 3.87 deviations.
    EXPECT_GT(GaussianFromUniform(0.4999999999, 0.0, 1.0), -3.87);
}

// The first normal draw of the run seeds the generator with its own seed
// (restarting the sequence); later seeds are ignored.
TEST(RandomNumbers, FirstGaussianSeedsOnce) {
    // Every test begins with the generator as the run begins it.
    ASSERT_TRUE(GaussianSeedIsPending());
    RandomInt32();  // a uniform draw first: seeded with 4357
    std::mt19937 reference = ReferenceEngine(777);
    double first = GaussianRandom(5.0, 2.0, 777);
    EXPECT_FALSE(GaussianSeedIsPending());
    EXPECT_DOUBLE_EQ(first, GaussianFromUniform(reference() * 2.3283064370807974e-10, 5.0, 2.0));
    double second = GaussianRandom(5.0, 2.0, 1);
    EXPECT_DOUBLE_EQ(second, GaussianFromUniform(reference() * 2.3283064370807974e-10, 5.0, 2.0));
}
