// A merchandise class as the game reads it.
#include "ai/rules/merchandise_properties.h"

#include <gtest/gtest.h>

#include "ai/rules/tests/order_world_fixture.h"

namespace {

// Changes a merchandise record, reads it back through getMerchandiseProperties and compares the
// fields, then tries a number that is refused.
class MerchandisePropertiesTest : public OrderWorldTest {};

TEST_F(MerchandisePropertiesTest, TheRecordAsItStands) {
    MerchandiseRecord& grain = merchandiseAt(kGrain);
    grain.propertyNumber = 9;
    grain.robustness = 0.75;
    MerchandiseProperties p;
    EXPECT_EQ(getMerchandiseProperties(kGrain, p), 0);
    EXPECT_STREQ(p.name, "grain");
    // This compares addresses: the name points into the record's own string and is good only while
    // that string stays unchanged.
    EXPECT_EQ(p.name, grain.displayName.c_str());
    EXPECT_EQ(p.propertyNumber, 9);
    EXPECT_EQ(p.flags, 0);
    EXPECT_EQ(p.massPerUnit, 50.0);
    EXPECT_EQ(p.volumePerUnit, 2.0);
    EXPECT_EQ(p.robustness, 0.75);
    getMerchandiseProperties(kPetrol, p);
    EXPECT_EQ(p.flags, kMerchandiseFuel);
    // Number 4 ends the process with code 1 instead of returning an error, so the call runs in a
    // child process.
    EXPECT_EXIT(getMerchandiseProperties(MerchandiseId(4), p), ::testing::ExitedWithCode(1), "");
}

}  // namespace
