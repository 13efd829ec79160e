// Event records met at the vehicle's position and the contact events of
// the player's vehicle.
#include "vehicles/vehicle/vehicle_events.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/name_table.h"
#include "render/collision_shape.h"
#include "render/group_nodes.h"
#include "render/leaf_nodes.h"
#include "testkit/recording_moving_world.h"
#include "testkit/recording_vehicle_game_link.h"
#include "vehicles/tests/vehicle_world.h"

namespace {

// Checks what event records met on the road and contacts of the player's vehicle do to the
// vehicle, its model and the scene. Records are built by hand and passed to checkEvent, which sets
// flags on the vehicle or appends spike strips to the model's command; pump records take effect
// through vehicleEventCallback instead, which also gets the event node's frame. Strips that break
// a limit end the process, so those calls run in a child process and their message is read back
// from warn.log. The remaining tests cover light hits, petrol pumps and the course flags, which
// are found through the name table.
TagRecord eventTag(int kind, int value, const std::vector<uint32_t>& words = {}) {
    TagRecord t;
    t.code = kind;
    t.value = value;
    t.wordCount = static_cast<int32_t>(words.size());
    if (!words.empty()) {
        t.words = std::make_unique<uint32_t[]>(words.size());
        for (size_t i = 0; i < words.size(); ++i) t.words[i] = words[i];
    }
    return t;
}

// Copies the bit pattern, as a record stores its floats in integer words. A plain conversion would
// turn 0.5 into 0, and reading through a cast pointer would break the aliasing rules.
uint32_t bits(float f) {
    uint32_t w;
    std::memcpy(&w, &f, sizeof w);
    return w;
}

// A spike strip from p1 to p2 of the given width.
TagRecord strip(const qvVector& p1, const qvVector& p2, float width, unsigned type = 7) {
    // Eight words: the type, three for each end point and the width last.
    return eventTag(
        kEventSpikeStrip, 55,
        {type, bits(p1.x), bits(p1.y), bits(p1.z), bits(p2.x), bits(p2.y), bits(p2.z), bits(width)});
}

// A link whose world objects all have their switch.
struct SwitchedObjects : testkit::RecordingVehicleGameLink {
    bool objectHasSwitch(int) override { return true; }
};

class VehicleEventsTest : public vehicletest::VehicleWorld {
protected:
    // Reads the whole file from the working directory. The child process of an exit test writes to
    // the same file, so its message can be found from here.
    std::string warnLog() {
        std::ifstream log("warn.log");
        return std::string((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    }
    SwitchedObjects link;
};

TEST_F(VehicleEventsTest, KindsSetTheFramesEventState) {
    _Vehicle* v = fromData(types.car);
    // Set beforehand, so that the switch record with value 0 further down is seen to clear it.
    v->reportRoadPosition = 1;
    EXPECT_EQ(v->checkEvent(nullptr), 0);
    // The record's value counts in tenths: 35 becomes 3.5.
    TagRecord zone = eventTag(kEventZone, 35);
    EXPECT_EQ(v->checkEvent(&zone), 1);
    EXPECT_EQ(v->zoneFlag, 1);
    EXPECT_FLOAT_EQ(v->zoneValue, 3.5f);
    TagRecord second = eventTag(kEventSecondMove, 0);
    EXPECT_EQ(v->checkEvent(&second), 1);
    EXPECT_EQ(v->secondMoveFlag, 1);
    // The value picks the switch: 1 sets noReducedCollision and leaves the road report on, 0 turns
    // the road report off.
    TagRecord noReduce = eventTag(kEventSwitches, 1);
    EXPECT_EQ(v->checkEvent(&noReduce), 1);
    EXPECT_EQ(v->noReducedCollision, 1);
    EXPECT_EQ(v->reportRoadPosition, 1);
    TagRecord noReport = eventTag(kEventSwitches, 0);
    EXPECT_EQ(v->checkEvent(&noReport), 1);
    EXPECT_EQ(v->reportRoadPosition, 0);
    // checkEvent returns 0 for pumps, as for a null record or an unknown kind. The vehicle's event
    // callback deals with them.
    TagRecord pumps = eventTag(kEventPumps, 3);
    EXPECT_EQ(v->checkEvent(&pumps), 0);
    TagRecord unknown = eventTag(77, 3);
    EXPECT_EQ(v->checkEvent(&unknown), 0);
    // Without a model a strip does nothing.
    TagRecord s = strip({0, 0, 0}, {2, 0, 0}, 0.5f);
    EXPECT_EQ(v->checkEvent(&s), 1);
}

TEST_F(VehicleEventsTest, StripsGoToTheModelOneUnitWide) {
    _Vehicle* v = onModel(types.car);
    CarCommand& cmd = v->physicalModel()->cmd;
    // Starts the frame's list empty, so this strip lands in entry 0.
    cmd.eventAreaCount = 0;
    TagRecord s = strip({0, 0, 0}, {4, 0, 0}, 0.5f);
    EXPECT_EQ(v->checkEvent(&s), 1);
    ASSERT_EQ(cmd.eventAreaCount, 1);
    EXPECT_FLOAT_EQ(cmd.eventAreaWidth[0], 0.5f);
    // Corners run round the strip: right and left of p1, then left and right of p2, seen from p1
    // towards p2. They lie 0.5 to either side of the line, and the record's width is handed on
    // separately in eventAreaWidth.
    const qvVector want[4] = {{0, -0.5f, 0}, {0, 0.5f, 0}, {4, 0.5f, 0}, {4, -0.5f, 0}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(cmd.eventArea[0][k].x, want[k].x, 1e-6) << k;
        EXPECT_NEAR(cmd.eventArea[0][k].y, want[k].y, 1e-6) << k;
    }
    // A wrong type word (top bits aside), or a short record: nothing.
    TagRecord wrongType = strip({0, 0, 0}, {4, 0, 0}, 0.5f, 6);
    // Bits 30 and 31 are set on top of type 7. They are masked off before the comparison, so this
    // strip is accepted.
    TagRecord topBits = strip({0, 0, 0}, {4, 0, 0}, 0.5f, 0xC0000007u);
    // Two words where eight are needed. The record still counts as handled (1), but it adds no
    // area and leaves a warning in the log.
    TagRecord shortRecord = eventTag(kEventSpikeStrip, 55, {7, bits(1)});
    EXPECT_EQ(v->checkEvent(&wrongType), 1);
    EXPECT_EQ(cmd.eventAreaCount, 1);
    EXPECT_EQ(v->checkEvent(&topBits), 1);
    EXPECT_EQ(cmd.eventAreaCount, 2);
    EXPECT_EQ(v->checkEvent(&shortRecord), 1);
    EXPECT_EQ(cmd.eventAreaCount, 2);
    EXPECT_NE(warnLog().find("too short"), std::string::npos);
}

TEST_F(VehicleEventsTest, AFifthStripInOneFrameIsFatal) {
    _Vehicle* v = onModel(types.car);
    v->physicalModel()->cmd.eventAreaCount = 0;
    TagRecord s = strip({0, 0, 0}, {4, 0, 0}, 0.5f);
    // Four strips fill the frame's list; the next one ends the process with code 1.
    for (int k = 0; k < 4; ++k) v->checkEvent(&s);
    EXPECT_EQ(v->physicalModel()->cmd.eventAreaCount, 4);
    // The call runs in a child process, so the exit does not stop the test and the parent's
    // command keeps its four strips.
    EXPECT_EXIT(v->checkEvent(&s), testing::ExitedWithCode(1), "");
    EXPECT_NE(warnLog().find("_Vehicle::checkEvent #31"), std::string::npos);
}

TEST_F(VehicleEventsTest, StripsOutOfSizeAreFatal) {
    _Vehicle* v = onModel(types.car);
    struct Case {
        qvVector p2;
        float width;
    };
    // Each case breaks one limit and keeps the other measure in range: too wide, too narrow, too
    // short (0.05) and too long (101).
    for (const Case c : {Case{{4, 0, 0}, 2.0f}, Case{{4, 0, 0}, 0.005f}, Case{{0.05f, 0, 0}, 0.5f},
                         Case{{101, 0, 0}, 0.5f}}) {
        v->physicalModel()->cmd.eventAreaCount = 0;
        TagRecord s = strip({0, 0, 0}, c.p2, c.width);
        EXPECT_EXIT(v->checkEvent(&s), testing::ExitedWithCode(1), "") << c.width << " " << c.p2.x;
    }
    EXPECT_NE(warnLog().find("incorrect 2nd parameter"), std::string::npos);
}

TEST_F(VehicleEventsTest, ASmallCollisionWithABodyIsALightHit) {
    _Vehicle* v = onModel(types.car);
    _Vehicle* other = fromData(types.car, translationMatrix(5, 0, 1));
    v->physicalModel()->shownPlayerDriven = 1;
    v->savePrevState();
    // Overwrites the saved velocities, so that the change to be judged is exactly 0.2 along X with
    // no turning.
    v->prevV = qvVector();
    v->prevWMP = qvVector();
    v->iW = qvVector();
    v->V = qvVector(0.2f, 0, 0);
    // No move runs here, so the contact flag and the record that a collision would leave are
    // filled in by hand.
    v->collisionFlags |= _MovingItem::kContact;
    v->contactRecord.hitOwner = other->queryOwner();
    v->contactRecord.hitPoint = v->M.row[3] + qvVector(1, 0, 0);
    v->contactRecord.hitNormal = qvVector(-1, 0, 0);
    v->contactEvents();
    EXPECT_EQ(v->eventSlots[kSlotLightHit].flag, 1);
    // 0.04 is the square of the 0.2 change; its fourth root is about 0.447, so the level is about
    // 0.894.
    EXPECT_NEAR(v->eventSlots[kSlotLightHit].level, 2 * std::pow(0.04, 0.25), 1e-4);
    EXPECT_EQ(v->eventSlots[kSlotHardHit].flag, 0);
    EXPECT_EQ(v->eventSlots[kSlotScrape].flag, 0);

    // Against the world (no body) the same change is below the threshold.
    v->eventSlots[kSlotLightHit] = EventSlot();
    v->contactRecord.hitOwner = nullptr;
    v->contactEvents();
    EXPECT_EQ(v->eventSlots[kSlotLightHit].flag, 0);
}

}  // namespace

namespace {

TEST(PetrolPumps, APumpReadyToFlareSetsAlightWithinSevenMetres) {
    // The station's event node turned a quarter about Z and placed at
    // (100, 50, 0): its X axis runs along the world's ±Y.
    const qvMatrix frame = multiplyMatrix(rotationZ(1.5707964f), translationMatrix(100, 50, 0));
    // The pumps stand along the node's X axis, at -9 and 8 for pumps 0 and 2. They are taken
    // through the frame because the flame is given in world coordinates.
    const qvVector pump0 = frame.transformPoint(qvVector(-9, 0, 0));
    const qvVector pump2 = frame.transformPoint(qvVector(8, 0, 0));
    struct Case {
        const char* name;
        int pumps;
        qvVector flame;
        bool alight;
    };
    // The state word holds two bits per pump, and 1 means ready: 0x1 is pump 0, 0x10 pump 2, while
    // 0x2 puts pump 0 in state 2. The reach excludes 7 m itself, and height counts. Pumps 0 and 2
    // are 17 m apart, so a flame at one is out of the other's reach. -1 has every bit set and must
    // be caught before the pairs are read.
    const Case cases[] = {
        {"pump 0 ready, flame 3 m away", 0x1, pump0 + qvVector(3, 0, 0), true},
        {"pump 0 in another state", 0x2, pump0 + qvVector(3, 0, 0), false},
        {"pump 0 ready, flame 7 m away", 0x1, pump0 + qvVector(0, 0, 7), false},
        {"pump 2 ready, flame 6.9 m away", 0x10, pump2 + qvVector(6.9f, 0, 0), true},
        {"pump 2 ready, flame by pump 0", 0x10, pump0, false},
        {"no station", -1, pump0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pumpSetsAlight(c.pumps, frame, c.flame), c.alight);
    }
}

TEST_F(VehicleEventsTest, AVehicleAtAFlaringPumpStartsToSmoulder) {
    struct Station : testkit::RecordingMovingWorld {
        int getBenzoPumpState(int station) override {
            asked = station;
            return 0x4;  // pump 1 ready
        }
        int asked = -1;
    } station;
    // The world is reached through a global pointer and station is a local, so the pointer is set
    // back to null before the test ends.
    setMovingWorld(&station);
    _Vehicle* v = fromData(types.car);
    const qvVector flame = v->fire.flamePoint();
    // Pump 1 stands 1 m behind the node's origin along its X axis.
    const qvMatrix frame = translationMatrix(flame + qvVector(1, 2, 0));
    TagRecord t = eventTag(kEventPumps, 17);
    // The record's value, 17, is the station asked about. Pump 1 ends up 2 m from the flame point:
    // the frame lies at (1, 2, 0) from it and the pump at -1 along X.
    vehicleEventCallback(nullptr, &t, frame, v);
    EXPECT_EQ(station.asked, 17);
    EXPECT_EQ(v->fire.state(), kFireSmouldering);
    EXPECT_EQ(v->checkEvent(&t), 0);
    setMovingWorld(nullptr);
}

// A course flag 12 m ahead: its probe shape under "hit_flags_object", its
// high and fallen switches in the name table.
struct FlagCourse {
    // The nodes must be registered before the vehicle is made, since the vehicle holds the probe
    // node it found by name.
    FlagCourse() {
        probe.shape.kind = skSphere;
        probe.shape.centre = qvVector(0, 12, 1);
        probe.shape.radius = 0.5f;
        probe.tag.code = 77;
        // The tag's value leads to the switches: 5 belongs to the names ending in 005.
        probe.tag.value = 5;
        high.setListCount(2);
        // Five positions: standing, and fallen in one of four directions.
        fallen.setListCount(5);
        NameTable::define("hit_flags_object", &probe);
        NameTable::define("K_HFLAG_005", &high);
        NameTable::define("K_FLAG_005", &fallen);
    }
    ShapeNode probe{"hit_flags_object", skSphere};
    qvCaseNode high{"K_HFLAG_005"}, fallen{"K_FLAG_005"};
};

TEST_F(VehicleEventsTest, ThePlayersCarKnocksOverAFlagItDrivesThrough) {
    FlagCourse course;
    scene.world.totalTime = 100;
    scene.world.frameStep = 0.05;
    // A world vehicle moved by plain kinematics.
    _Vehicle* v = onModel(types.car, translationMatrix(0, 0, 1));
    ASSERT_EQ(v->hitFlagsNode, &course.probe);
    v->set_vehin_mode(kVehinFromData);
    // Marks the vehicle as the player's; without this the flags are left alone, as the second half
    // shows.
    v->setVip(true);
    v->V = qvVector(0, 10, 0);
    v->acceleration = qvVector();
    // Stops at the first frame that switches the flag. Thirty frames of 0.05 s at 10 m/s cover up
    // to 15 m, enough to reach the flag at 12 m.
    for (int frame = 0; frame < 30 && getSwitchIndex(&course.high) == 0; ++frame) {
        scene.world.totalTime += 0.05;
        v->moveStep();
    }
    EXPECT_EQ(getSwitchIndex(&course.high), 1);
    EXPECT_EQ(getSwitchIndex(&course.fallen), 1);  // pushed along +Y
    EXPECT_GT(v->M.row[3].y, 5);                   // the probe runs ahead of the body

    // Another vehicle, not the player's, leaves the flags alone.
    setSwitchIndex(&course.high, 0);
    setSwitchIndex(&course.fallen, 0);
    // The first car stands on the line that the second one takes from the same starting place.
    delete v;
    _Vehicle* other = onModel(types.car, translationMatrix(0, 0, 1));
    other->set_vehin_mode(kVehinFromData);
    other->V = qvVector(0, 10, 0);
    other->acceleration = qvVector();
    // Runs all thirty frames, so the second car has the same 15 m in which to reach the flag.
    for (int frame = 0; frame < 30; ++frame) {
        scene.world.totalTime += 0.05;
        other->moveStep();
    }
    EXPECT_EQ(getSwitchIndex(&course.high), 0);
}

TEST(FlagFall, FallsAlongThePushWithinFortyFiveDegrees) {
    // The cosine of 45 degrees, about 0.707, is the limit and is itself excluded: at exactly 45
    // degrees two directions tie and the flag stands. At 30 degrees the Y part is 0.866, so it
    // falls along +Y.
    const float d = std::sqrt(0.5f);
    struct Case {
        const char* name;
        qvVector push;
        int child;
    };
    const Case cases[] = {
        {"+Y", {0, 1, 0}, 1},
        {"+X", {1, 0, 0}, 2},
        {"-Y", {0, -1, 0}, 3},
        {"-X", {-1, 0, 0}, 4},
        {"30 degrees off +Y", {0.5f, 0.866f, 0}, 1},
        {"45 degrees: standing", {d, d, 0}, 0},
        {"45 degrees the other way", {-d, -d, 0}, 0},
        {"straight down", {0, 0, -1}, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(flagFallChild(c.push), c.child) << c.name;
}

}  // namespace
