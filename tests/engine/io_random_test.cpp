/*
 * Checks that one seed fixes two separate random streams and that both reach the ends of their
 * range.
 */
#include "engine/io/random.h"

#include <gtest/gtest.h>
#include <vector>

using namespace engine;

namespace {

struct Draws {
    std::vector<uint32_t> strong;
    std::vector<int> c;
    bool operator==(const Draws&) const = default;
};

// Both modes take 200 numbers from each generator and change only the order of calls: strictly in
// turn, or as strong, C, C, strong. Shared state would make the results differ.
Draws drawAfterSeeding(uint32_t seed, bool interleave) {
    seedRandom(seed);
    Draws d;
    for (int i = 0; i < 200; ++i) {
        // Drawing from one generator never shifts the other's sequence.
        if (interleave || i % 2 == 0) d.strong.push_back(strongRandom32());
        d.c.push_back(cRand());
        if (!interleave && i % 2 == 1) d.strong.push_back(strongRandom32());
    }
    return d;
}

TEST(Random, SameSeedSameSequences) {
    Draws a = drawAfterSeeding(12345, true);
    EXPECT_EQ(drawAfterSeeding(12345, true), a);
    EXPECT_EQ(drawAfterSeeding(12345, false), a);
    Draws b = drawAfterSeeding(12346, true);
    EXPECT_NE(b.strong, a.strong);
    EXPECT_NE(b.c, a.c);
    EXPECT_NE(std::vector<uint32_t>(a.c.begin(), a.c.end()), a.strong);  // two streams, not one
}

TEST(Random, RangesAreCovered) {
    seedRandom(7);
    bool strongHigh = false, strongLow = false, cHigh = false, cLow = false;
    for (int i = 0; i < 4000; ++i) {
        uint32_t s = strongRandom32();
        strongHigh |= s >= 0xF0000000u;
        strongLow |= s < 0x10000000u;
        int c = cRand();
        ASSERT_GE(c, 0);
        ASSERT_LE(c, RAND_MAX);
        // Dividing before multiplying avoids overflow where RAND_MAX is INT_MAX.
        cHigh |= c > RAND_MAX / 16 * 15;
        cLow |= c < RAND_MAX / 16;
    }
    EXPECT_TRUE(strongHigh && strongLow && cHigh && cLow);
    // Small moduli, as the game uses them, come out roughly even.
    int buckets[4] = {};
    for (int i = 0; i < 40000; ++i) ++buckets[strongRandom32() % 4];
    // The expected spread is about 87 (the root of 40000 * 1/4 * 3/4), so 600 is generous, and the
    // fixed seed makes the outcome repeatable.
    for (int b : buckets) EXPECT_NEAR(b, 10000, 600);
}

}  // namespace
