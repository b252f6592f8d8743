/*
 * Checks that seed 1 gives a fixed sequence, that generators keep separate state, and that values
 * stay within 0..32767.
 */
#include "engine/sys/rand15.h"

#include <gtest/gtest.h>

TEST(Rand15Test, SequenceFromSeedOne) {
    sys::srand15(1);
    EXPECT_EQ(sys::rand15(), 41);
    EXPECT_EQ(sys::rand15(), 18467);
    EXPECT_EQ(sys::rand15(), 6334);
}

TEST(Rand15Test, InstancesAreIndependentAndInRange) {
    sys::Rand15 a(1), b(1);
    (void)a.next();
    EXPECT_EQ(b.next(), 41);
    sys::Rand15 c(0xDEADBEEF);
    for (int i = 0; i < 10000; ++i) {
        const int v = c.next();
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 32767);
    }
}
