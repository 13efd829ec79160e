// The lamp spheres: light by horizontal distance, the cap at ten spheres
// and at full light, and the list emptied each new frame.
#include "terrain/lamp_spheres.h"

#include <gtest/gtest.h>

namespace {

TEST(LampSpheres, LightFallsOffTowardsTheRadius) {
    LampSpheres lamps;
    EXPECT_EQ(lamps.lightAt(qvVector(0, 0, 0)), 0.0f);
    lamps.add({qvVector(0, 0, 100), 10});
    // Horizontal distance only: the height of the sphere does not matter.
    EXPECT_FLOAT_EQ(lamps.lightAt(qvVector(8, 0, 0)), 0.3f);
    EXPECT_NEAR(lamps.lightAt(qvVector(0, 9.5f, 0)), 0.3f * 0.39f, 1e-6);
    EXPECT_EQ(lamps.lightAt(qvVector(10.5f, 0, 0)), 0.0f);
}

TEST(LampSpheres, TheEleventhSphereIsIgnoredAndTheLightCappedAtOne) {
    LampSpheres lamps;
    lamps.beginFrame(7);
    for (int k = 0; k < 10; ++k) lamps.add({qvVector(0, 0, 0), 10});
    lamps.add({qvVector(100, 0, 0), 10});
    EXPECT_EQ(lamps.count(), 10);
    EXPECT_EQ(lamps.lightAt(qvVector(100, 0, 0)), 0.0f);
    EXPECT_EQ(lamps.lightAt(qvVector(0, 0, 0)), 1.0f);
    // The same frame keeps them; the next one starts empty.
    lamps.beginFrame(7);
    EXPECT_EQ(lamps.count(), 10);
    lamps.beginFrame(8);
    EXPECT_EQ(lamps.count(), 0);
}

TEST(LampSpheres, TheSharedListIsMadeOnceAndReleased) {
    EXPECT_EQ(getLampSpheres(), nullptr);
    createLampSpheres();
    LampSpheres* first = getLampSpheres();
    ASSERT_NE(first, nullptr);
    createLampSpheres();
    EXPECT_EQ(getLampSpheres(), first);
    releaseLampSpheres();
    EXPECT_EQ(getLampSpheres(), nullptr);
}

}  // namespace
