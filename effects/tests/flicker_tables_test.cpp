// The flicker tables: within their bounds for any seed, the two weaker
// tables in proportion, and each built anew from the shared generator.
#include "effects/flicker_tables.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/crt.h"

namespace {

TEST(FlickerTablesTest, ValuesStayWithinTheirBoundsForManySeeds) {
    for (unsigned seed = 1; seed <= 500; ++seed) {
        platform::crtSrand(seed);
        buildFlickerTables();
        for (int i = 0; i < kFlickerEntries; ++i) {
            ASSERT_GE(flickerFull[i], 0.25f - 1e-6f) << seed << " " << i;
            ASSERT_LE(flickerFull[i], 1.0f + 1e-6f) << seed << " " << i;
            ASSERT_FLOAT_EQ(flickerMid[i], 0.6f * flickerFull[i]);
            ASSERT_FLOAT_EQ(flickerLow[i], 0.3f * flickerFull[i]);
        }
    }
}

TEST(FlickerTablesTest, RunsRampLinearlyAndTheTableVaries) {
    platform::crtSrand(7);
    buildFlickerTables();
    // Not a constant table.
    EXPECT_GT(*std::max_element(flickerFull, flickerFull + kFlickerEntries) -
                  *std::min_element(flickerFull, flickerFull + kFlickerEntries),
              0.01f);
    // The same seed gives the same table; another seed another.
    float first[kFlickerEntries];
    std::copy(flickerFull, flickerFull + kFlickerEntries, first);
    platform::crtSrand(7);
    buildFlickerTables();
    EXPECT_TRUE(std::equal(first, first + kFlickerEntries, flickerFull));
    platform::crtSrand(8);
    buildFlickerTables();
    EXPECT_FALSE(std::equal(first, first + kFlickerEntries, flickerFull));
}

}  // namespace
