// Lamp beam volumes: their shape for each lamp kind, the clipping of a
// mote's corners and its depth, and how the manager publishes, finds,
// counts and compacts the records of the lamps.
#include "effects/lamp_volumes.h"

#include <gtest/gtest.h>

#include <cmath>

#include "effects/room_effects.h"
#include "net/system_view.h"

namespace {

// Checks beams built directly with LampVolume::build, then the records that VehGlowManager keeps
// for them, each looked up by owner address and key. A zero-length segment stands in for a point
// here, so a point test follows the same path as a mote's clipping. The manager tests call run()
// by hand to step the ages of the records. The last test changes the process-wide room pointer and
// has to put it back.
bool inside(const LampVolume& v, const qvVector& p) {
    float t = 0;
    return v.clipSegment(p, p, t);
}

TEST(LampVolume, AHeadLampLightsANarrowLongBeamAndAStopLampAWideShortOne) {
    LampVolume head, stop;
    head.build(nullptr, qvVector(0, 0, 0), qvVector(0, 1, 0), 3, kHeadLamp);
    stop.build(nullptr, qvVector(0, 0, 0), qvVector(0, 1, 0), 4, kStopLamp);
    EXPECT_EQ(head.key, 3);
    EXPECT_FLOAT_EQ(head.near, 0.05f);
    EXPECT_FLOAT_EQ(head.far, 3.3f);
    EXPECT_FLOAT_EQ(stop.far, 1.5f);
    // The side planes meet behind the lamp, by 0.3 for the head lamp and 0.25 for the stop lamp.
    // The half-width is that distance from the apex times the tangent: 2.3 × 0.2405 ≈ 0.553 and
    // 1.25 × 1.0296 ≈ 1.287.
    const float headEdge = 2.3f * std::tan(0.236f);  // 2 ahead, 2.3 from the apex
    const float stopEdge = 1.25f * std::tan(0.8f);   // 1 ahead, 1.25 from the apex
    const struct Case {
        const LampVolume* volume;
        qvVector p;
        bool in;
    } cases[] = {
        {&head, {0, 1, 0}, true},
        {&head, {0, 0.04f, 0}, false},  // before the near plane
        {&head, {0, 3.35f, 0}, false},  // beyond the far plane
        {&head, {headEdge - 0.02f, 2, 0}, true},
        {&head, {headEdge + 0.02f, 2, 0}, false},
        {&head, {0, 2, -headEdge - 0.02f}, false},
        {&stop, {stopEdge - 0.02f, 1, 0}, true},
        {&stop, {0, 1.55f, 0}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(inside(*c.volume, c.p), c.in) << c.p.x << " " << c.p.y << " " << c.p.z;
}

TEST(LampVolume, ASegmentKeepsTheShareInsideAndDepthRunsFromNearToFar) {
    LampVolume v;
    v.build(nullptr, qvVector(1, 1, 1), qvVector(0, 1, 0), 0, kHeadLamp);
    float t = -1;
    // The segment is 1 long and starts on the axis, so the share kept equals the half-width at 2
    // ahead, about 0.553.
    ASSERT_TRUE(v.clipSegment(qvVector(1, 3, 1), qvVector(2, 3, 1), t));
    EXPECT_NEAR(t, 2.3f * std::tan(0.236f), 1e-4f);
    ASSERT_TRUE(v.clipSegment(qvVector(1, 3, 1), qvVector(1.1f, 3, 1), t));
    EXPECT_FLOAT_EQ(t, 1);
    // The start must lie inside: this segment is refused although its end is on the axis.
    EXPECT_FALSE(v.clipSegment(qvVector(3, 3, 1), qvVector(1, 3, 1), t));
    // Depth counts from the lamp at y = 1, so near is 1.05 and far 4.3; a point beyond far is held
    // at 1.
    EXPECT_NEAR(v.depthFraction(qvVector(1, 1.05f, 1)), 0, 1e-5f);
    EXPECT_NEAR(v.depthFraction(qvVector(1, 4.3f, 1)), 1, 1e-5f);
    EXPECT_NEAR(v.depthFraction(qvVector(1, 10, 1)), 1, 1e-5f);
}

TEST(LampVolume, ALampPointingStraightUpUsesXAsItsSide) {
    LampVolume v;
    v.build(nullptr, qvVector(0, 0, 0), qvVector(0, 0, 1), 0, kHeadLamp);
    // A side axis crossed from two parallel vectors would have no length, and making it unit would
    // give NaN; one bad component spoils the whole sum.
    for (const qvPlane& p : v.planes) EXPECT_TRUE(std::isfinite(p.n.x + p.n.y + p.n.z + p.d));
    EXPECT_TRUE(inside(v, qvVector(0, 0, 2)));
    EXPECT_FALSE(inside(v, qvVector(0, 0, -1)));
    // The side planes face ±y and ±x.
    EXPECT_NEAR(std::fabs(v.planes[0].n.y), std::cos(0.236f), 1e-5f);
    EXPECT_NEAR(std::fabs(v.planes[2].n.x), std::cos(0.236f), 1e-5f);
}

TEST(VehGlowManager, RecordsLiveOneRunAfterTheirLastPublicationAndKeepTheirCount) {
    VehGlowManager m(nullptr);
    int a = 0, b = 0;
    const qvVector p(0, 0, 0), d(0, 2, 0);  // made unit before use
    ASSERT_TRUE(m.refreshVolume(&a, p, d, 1, kHeadLamp));
    ASSERT_TRUE(m.refreshVolume(&b, p, d, 1, kStopLamp));
    ASSERT_TRUE(m.refreshVolume(&a, p, d, 2, kReversingLamp));
    ASSERT_TRUE(m.refreshVolume(&a, p, d, 1, kHeadLamp));  // the same lamp again
    EXPECT_EQ(m.count(), 3);
    // The count is written into the record itself, so it lasts just as long as the record does.
    m.findVolume(&b, 1)->moteCount = 7;
    EXPECT_TRUE(inside(*m.findVolume(&a, 1), qvVector(0, 1, 0)));

    m.run();
    EXPECT_EQ(m.count(), 3);
    // After one run the record is hidden from findVolume, yet moteCount still reads it.
    EXPECT_EQ(m.findVolume(&b, 1), nullptr);
    EXPECT_EQ(m.moteCount(&b, 1), 7);
    EXPECT_EQ(m.moteCount(&b, 9), 0);
    // b publishes again: a new record; the old one still counts first.
    ASSERT_TRUE(m.refreshVolume(&b, p, d, 1, kStopLamp));
    // Three aged records and one new one; publishing does not revive the aged record of the same
    // owner and key.
    EXPECT_EQ(m.count(), 4);
    EXPECT_EQ(m.moteCount(&b, 1), 7);
    // The second run drops the three aged records and moves b's new one down to index 0; its zero
    // count tells it from the old one, which held 7.
    m.run();
    ASSERT_EQ(m.count(), 1);
    EXPECT_EQ(m.volume(0).owner, &b);
    EXPECT_EQ(m.volume(0).kind, kStopLamp);
    EXPECT_EQ(m.volume(0).moteCount, 0);
    m.run();
    EXPECT_EQ(m.count(), 0);
}

TEST(VehGlowManager, AFullTableBadDirectionsAndUnknownKindsPublishNothing) {
    VehGlowManager m(nullptr);
    int owner = 0;
    const qvVector p(0, 0, 0), d(0, 1, 0);
    EXPECT_FALSE(m.refreshVolume(&owner, p, qvVector(), 0, kHeadLamp));
    EXPECT_FALSE(m.refreshVolume(&owner, p, d, 0, 3));
    EXPECT_FALSE(m.refreshVolume(&owner, p, d, 0, -1));
    EXPECT_EQ(m.count(), 0);
    for (int k = 0; k < kLampVolumeCapacity; ++k) ASSERT_TRUE(m.refreshVolume(&owner, p, d, k, kHeadLamp));
    m.findVolume(&owner, 0)->moteCount = 5;
    // A full table refuses even key 0, which it already holds, and that record keeps its count of
    // 5.
    EXPECT_FALSE(m.refreshVolume(&owner, p, d, 0, kHeadLamp));
    EXPECT_FALSE(m.refreshVolume(&owner, p, d, 99, kHeadLamp));
    EXPECT_EQ(m.moteCount(&owner, 0), 5);
    EXPECT_EQ(m.count(), kLampVolumeCapacity);
}

TEST(VehGlowManager, EachRoomGetsItsOwnManagerInItsTasks) {
    NetSystemBase room;
    NetSystemBase* saved = roomEffects().room;
    roomEffects().room = nullptr;
    // Forgets a manager left by an earlier test, so that the null check below sees what this call
    // makes.
    forgetVehGlowManager();
    makeVehGlowManager();
    EXPECT_EQ(vehGlowManager(), nullptr);  // no room, no manager
    roomEffects().room = &room;
    makeVehGlowManager();
    VehGlowManager* first = vehGlowManager();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->manager(), &room.taskManager());
    EXPECT_STREQ(first->name(), "VehGlowManager");
    EXPECT_EQ(first->priority(), kVehGlowManagerPriority);
    makeVehGlowManager();
    EXPECT_EQ(vehGlowManager(), first);
    forgetVehGlowManager();
    makeVehGlowManager();
    EXPECT_NE(vehGlowManager(), first);
    roomEffects().room = saved;
}

}  // namespace
