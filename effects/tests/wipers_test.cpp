// The wiper blade and the drop layer: the blade's travel, erasing, fixed and
// running drops, drying.
#include "effects/wipers.h"

#include <gtest/gtest.h>

#include <cmath>

#include "glass_fixture.h"
#include "render/surface.h"

namespace {

using weather_test::Glass;

TEST(WipersTest, TheBladeGoesDownAndUpAgain) {
    Glass glass;
    GlassDrops* g = glass.make();
    EXPECT_EQ(g->wiperAngle, 1.5707963);
    EXPECT_EQ(g->restAngle, -0.12217305);
    // Not running: the blade rests and counts as swept.
    glass.frames(3);
    EXPECT_EQ(g->swept, 1);
    EXPECT_EQ(g->wiperAngle, 1.5707963);

    g->start();
    EXPECT_EQ(g->swept, 0);
    EXPECT_TRUE(g->glassFlags & kGlassWiping);
    g->start();  // not swept yet: nothing
    double seconds = 0;
    while (g->wiperReturning && seconds < 2) {
        glass.frames(1);
        seconds += glass.world->frameStep;
    }
    // 1.69 rad at 2.35619 rad/s: about 0.72 s, to the frame.
    EXPECT_NEAR(seconds, (1.5707963 + 0.12217305) / 2.35619, 1.0 / 60);
    EXPECT_EQ(g->wiperAngle, g->restAngle);
    // The wiper spaces follow the blade.
    qvMatrix m;
    getNodeMatrix(glass.spaces[1], m);
    EXPECT_NEAR(m.row[0].x, std::cos(g->restAngle - 1.5707963), 1e-6);
    // And up again to the top, where it has swept.
    while (!g->wiperReturning) glass.frames(1);
    EXPECT_EQ(g->wiperAngle, 1.5707963);
    EXPECT_EQ(g->swept, 1);
}

TEST(WipersTest, TheBladeWipesWhatItSweeps) {
    Glass glass(256);
    GlassDrops* g = glass.make();
    Surface& layer = *g->dropLayer;
    layer.clear(0xf888, true);
    // One frame of the blade's return from the top, over 0.039 rad.
    g->glassFlags |= kGlassWiping;
    const double from = g->wiperAngle;
    glass.frames(2);
    const double to = g->wiperAngle;
    ASSERT_LT(to, from);
    // A point on the blade's line halfway through the sweep is clear; the
    // pivot (inside the inner radius) is not.
    // The line at the fifth step: from the inner radius (61) to the outer
    // (190), each end lagging behind the blade's angle.
    const double a = from - 5 * 0.0031415926;
    const double x0 = 64 + 61 * std::sin(a - 0.24434609111111114),
                 y0 = 234 - 61 * std::cos(a - 0.24434609111111114);
    const double x1 = 64 + 190 * std::sin(a - 0.078539815), y1 = 234 - 190 * std::cos(a - 0.078539815);
    const int x = static_cast<int>((x0 + x1) / 2);
    const int y = static_cast<int>((y0 + y1) / 2);
    int cleared = 0;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) cleared += glass.texel(x + dx, y + dy) == 0;
    EXPECT_GT(cleared, 0);
    EXPECT_EQ(glass.texel(64, 234), 0xf888);
    EXPECT_EQ(glass.texel(250, 5), 0xf888);
}

TEST(WipersTest, DropsGatherWhileItRains) {
    Glass glass;
    GlassDrops* g = glass.make();
    g->glassFlags = kGlassRaining | kGlassWet;
    // Slow: about 20 fixed drops a second (at 60 frames a second one every
    // three frames) and running drops faster.
    g->vehicleSpeed = 0;
    glass.frames(61);
    int opaque = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) opaque += (glass.texel(x, y) & 0xf000) != 0;
    EXPECT_GT(opaque, 10);
    EXPECT_GT(glass.countDrops(*g), 0);

    // Fast: no fixed drops, two running drops start every frame. At 60 frames
    // a second they do not move down, only sideways.
    g->vehicleSpeed = 30;
    const double fixedDue = g->fixedDue;
    g->runningDue = 0;
    // Drops leave the layer only sideways; keep count of those that start.
    auto started = [&] {
        int n = 0;
        for (ListItem* i = g->runningDrops; i; i = i->next) n += listed<RunningDrop>(i)->runCount() == 0;
        return n;
    };
    glass.frames(1);
    EXPECT_EQ(g->fixedDue, fixedDue);
    EXPECT_EQ(started(), 2);
    glass.frames(1);
    EXPECT_EQ(started(), 2);

    // No rain, no new drops.
    g->glassFlags = kGlassWet;
    const int now = glass.countDrops(*g);
    glass.frames(1);
    EXPECT_LE(glass.countDrops(*g), now);
}

TEST(WipersTest, RunningDropsDriftAndLeaveTheLayer) {
    Glass glass;
    GlassDrops* g = glass.make();
    g->vehicleSpeed = 0;
    auto* drop = new RunningDrop(g, 32, 10);
    drop->activateDirect(1);
    glass.frames(2);
    EXPECT_EQ(drop->y, 10);  // dt·50 < 1: no fall at 60 frames a second
    EXPECT_LE(std::abs(drop->x - 32), 4);
    // Big frames: it falls dt·50 rows a frame and ends below the layer.
    glass.world->frameStep = 0.1;
    int frames = 0;
    while (glass.countDrops(*g) > 0 && frames < 30) {
        glass.frames(1);
        ++frames;
    }
    EXPECT_EQ(glass.countDrops(*g), 0);
    EXPECT_GE(frames, 10);  // 54 rows at 5 a frame
}

TEST(WipersTest, DryingFadesTheDropsAway) {
    Glass glass;
    GlassDrops* g = glass.make();
    g->glassFlags = kGlassWet;
    Surface& layer = *g->dropLayer;
    *reinterpret_cast<uint16_t*>(layer.at(5, 5)) = 0xf888;
    *reinterpret_cast<uint16_t*>(layer.at(6, 5)) = 0x3888;
    g->startDrying();
    EXPECT_EQ(g->dryingCount, 100);
    g->dryingCount = 100;
    glass.frames(1);  // the first run is a frame after the start
    int frames = 0;
    while ((glass.texel(5, 5) & 0xf000) && frames < 200) {
        glass.frames(1);
        ++frames;
    }
    // One step every fifth frame: fifteen steps within 75 frames.
    EXPECT_GT(frames, 70);
    EXPECT_LE(frames, 75);
    EXPECT_EQ(glass.texel(5, 5), 0x0888);
    EXPECT_EQ(glass.texel(6, 5), 0x0888);
    EXPECT_TRUE(g->glassFlags & kGlassDrying);
    glass.frames(100 - frames);
    EXPECT_EQ(g->glassFlags & (kGlassDrying | kGlassWet), 0u);
    EXPECT_TRUE(g->glassFlags & kGlassDry);
    // Dry glass does not start drying again; new rain clears the dry bit.
    g->startDrying();
    EXPECT_EQ(g->dryingCount, 0);
}

TEST(WipersTest, DropsOutliveTheirWipers) {
    Glass glass;
    GlassDrops* g = glass.make();
    for (int i = 0; i < 3; ++i) (new RunningDrop(g, 10 + i, 10))->activateDirect(1);
    delete g;
    // The drops find their wipers gone and end.
    glass.frames(3);
    EXPECT_EQ(glass.world->taskManager().firstTask(), nullptr);
}

}  // namespace
