// Turning off the sample world's roads by keys, as a person does: the
// sample lorry comes along the road in its lane at 10 to 20 km/h, the turn
// key is pressed at some point before the crossing and held until the lorry
// points down the side road, then let go. For each side road a person must
// take on the first delivery (down to Town BB's unloading point, onto the
// forecourts of the petrol stations at Town AA and Town BB) some point to
// press the key at keeps the lorry's body on the paved ground the whole
// way: the road, its bell-mouths and the forecourt. The lorry drives on the
// fixture's flat asphalt; its places are carried over to the crossing's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <tuple>

#include "ai/world/player_list.h"
#include "physics/car_tech.h"
#include "physics/car_v.h"
#include "physics/tech_file.h"
#include "platform/clock.h"
#include "platform/profile.h"
#include "testkit/fixture_vehicle_models.h"
#include "testkit/sample_bell_mouths.h"
#include "testkit/sample_land.h"
#include "testkit/sample_towns.h"
#include "testkit/sim_world.h"
#include "testkit/tech_file_writer.h"
#include "viewer/tests/viewer_world_fixture.h"

namespace side_road_turn_test {

constexpr ControlCode kLeftKey = 0x25, kRightKey = 0x27, kUpKey = 0x26;
constexpr double kStep = 1.0 / 30;
// The lorry sets off this far before the crossing, in the middle of its lane.
constexpr double kRunUp = 70;
constexpr double kLaneMiddle = testkit::kSimWorldRoadWidth / 4;
// The turn is over when the lorry points this close to the side road's way;
// the key is let go a little before, as the wheels take a moment to return.
constexpr double kAligned = 8 * M_PI / 180;
constexpr double kLetGoBefore = 12 * M_PI / 180;
// How far from the crossing the lorry drives down a side road, and onto a
// forecourt: up to its pumps' row (samplePetrolStationFrame).
constexpr double kDownTheRoad = 30;
constexpr double kPumpsRow = 16;
constexpr double kGiveUp = 40;  // seconds

struct Flat {
    double x, y;
};

// A turn off a road: the crossing, the way the lorry comes, the way it
// leaves, and how far along that way it drives on.
struct SideRoad {
    const char* name;
    Flat crossing;
    Flat arrive;
    Flat leave;
    double reach;  // how far down that way the lorry's middle comes
};

Flat nodePlace(const std::string& name) {
    for (const testkit::SimNode& n : testkit::simWorldNodes())
        if (n.name == name) return {n.x, n.y};
    return {0, 0};
}

Flat unit(Flat v) {
    const double l = std::hypot(v.x, v.y);
    return {v.x / l, v.y / l};
}

std::vector<SideRoad> sideRoads() {
    const Flat bbEntry = nodePlace("bb_entry"), bbUnload = nodePlace("bb_unload");
    const testkit::Matrix43 aaStation = testkit::samplePetrolStationFrame("aa_fuel");
    const testkit::Matrix43 bbStation = testkit::samplePetrolStationFrame("bb_fuel");
    return {
        // From the main road east onto the road south to the unloading point.
        {"Town BB's unloading point",
         bbEntry,
         {1, 0},
         unit({bbUnload.x - bbEntry.x, bbUnload.y - bbEntry.y}),
         kDownTheRoad},
        // From Town AA's crossing west, onto the forecourt up to the pumps.
        {"Town AA's petrol station",
         nodePlace("aa_fuel"),
         {-1, 0},
         {aaStation.row[1].x, aaStation.row[1].y},
         kPumpsRow},
        // From Town BB's crossing east, onto the forecourt up to the pumps.
        {"Town BB's petrol station",
         nodePlace("bb_fuel"),
         {1, 0},
         {bbStation.row[1].x, bbStation.row[1].y},
         kPumpsRow},
    };
}

// The sample world's lorry type on the fixture lorry's body (as the lane
// keeping tests run it), driven by the viewer's keys on the virtual clock.
class SideRoadTurnTest : public viewertest::ViewerWorldTest {
protected:
    void SetUp() override {
        ViewerWorldTest::SetUp();
        platform::setVirtualClock(true);
        fixtureLorry_ = vehicleTech[types.lorry];
        testkit::TechListWriter list;
        testkit::addSimWorldTech(list);
        {
            std::ofstream out("sample.tch", std::ios::binary);
            out << list.text();
        }
        platform::profileFlushCache();
        _Car_V_STR rec = fixtureLorry_;
        std::snprintf(rec.sectionName, sizeof rec.sectionName, "%s", testkit::kSimWorldLorryTech);
        readCarTechRecord(rec, ".\\sample.tch");
        std::memcpy(rec.prefix, fixtureLorry_.prefix, sizeof rec.prefix);
        std::memcpy(rec.prefixCab, fixtureLorry_.prefixCab, sizeof rec.prefixCab);
        std::memcpy(rec.prefixCopy, fixtureLorry_.prefixCopy, sizeof rec.prefixCopy);
        std::copy(std::begin(fixtureLorry_.wheelPoints), std::end(fixtureLorry_.wheelPoints),
                  rec.wheelPoints);
        std::copy(std::begin(fixtureLorry_.extraWheelPoints), std::end(fixtureLorry_.extraWheelPoints),
                  rec.extraWheelPoints);
        rec.wheelCount = fixtureLorry_.wheelCount;
        rec.nodeLoaderValue = fixtureLorry_.nodeLoaderValue;
        vehicleTech[types.lorry] = rec;
    }
    void TearDown() override {
        vehicleTech[types.lorry] = fixtureLorry_;
        platform::setVirtualClock(false);
        ViewerWorldTest::TearDown();
    }

    // One try: the key pressed `turnIn` metres before the crossing at
    // `kmh`. How far (metres) the lorry's body came off the paved ground at
    // worst; a large figure when it never got round.
    double offPavedGround(const SideRoad& road, double turnIn, double kmh) {
        // The fixture's asphalt runs toward +y; the crossing stands at the
        // fixture's (0, kRunUp), and +x is the right of the way it comes.
        const Flat right{road.arrive.y, -road.arrive.x};
        auto world = [&](double fx, double fy) {
            const double along = fy - kRunUp;
            return Flat{road.crossing.x + road.arrive.x * along + right.x * fx,
                        road.crossing.y + road.arrive.y * along + right.y * fx};
        };
        // The side road's way in the fixture's frame, and which key turns.
        const Flat leave{road.leave.x * right.x + road.leave.y * right.y,
                         road.leave.x * road.arrive.x + road.leave.y * road.arrive.y};
        const ControlCode turnKey = leave.x > 0 ? kRightKey : kLeftKey;
        const double wanted = std::atan2(leave.x, leave.y);  // clockwise from +y

        clearPlayers();
        _Vehicle* v = onModel(types.lorry, translationMatrix(static_cast<float>(kLaneMiddle), 0, 1.2f));
        drive(v);
        viewer->attach_vehicle(v);
        _Car_V& m = *v->physicalModel();
        m.cmd.steerSpeed = 0.5f;
        m.cmd.engineRequest = 1;
        double time = 0;
        auto frame = [&] {
            clock(time);
            frames(v, kStep, kStep);
            time += kStep;
        };
        while (time < 1.0) frame();
        const double speed = kmh / 3.6;
        bool up = false, turning = false, turned = false, arrived = false;
        double worst = 0;
        while (time < kGiveUp) {
            frame();
            const qvMatrix& M = v->getM();
            const double heading = std::atan2(M.row[1].x, M.row[1].y);
            if (up != (length(v->V) < speed)) key(kUpKey, up = !up);
            if (!turning && !turned && M.row[3].y >= kRunUp - turnIn) {
                key(turnKey, true);
                turning = true;
            }
            const double left = std::fabs(wanted - heading);
            if (turning && left < kLetGoBefore) {
                key(turnKey, false);
                turning = false;
                turned = true;
            }
            // The body's corners, carried over to the crossing.
            const testkit::BodyBox& box = testkit::kFixtureLorryBox;
            for (double sx : {-box.hx, box.hx})
                for (double sy : {box.y0, box.y1}) {
                    const Flat c = world(M.row[3].x + M.row[0].x * sx + M.row[1].x * sy,
                                         M.row[3].y + M.row[0].y * sx + M.row[1].y * sy);
                    if (!testkit::onSamplePavedGround(c.x, c.y)) {
                        // How far off: the nearest paved ground in a few
                        // steps out (enough to rank the tries).
                        double d = 0.25;
                        while (d < 5 && !testkit::onSamplePavedGround(c.x + d, c.y) &&
                               !testkit::onSamplePavedGround(c.x - d, c.y) &&
                               !testkit::onSamplePavedGround(c.x, c.y + d) &&
                               !testkit::onSamplePavedGround(c.x, c.y - d))
                            d += 0.25;
                        worst = std::max(worst, d);
                    }
                }
            const double down = M.row[3].x * leave.x + (M.row[3].y - kRunUp) * leave.y;
            if (turned && down >= road.reach) {
                arrived = true;
                break;
            }
        }
        key(kUpKey, false);
        if (turning) key(turnKey, false);
        viewer->detach_vehicle();
        const qvMatrix& M = v->getM();
        const double heading = std::atan2(M.row[1].x, M.row[1].y);
        delete v;
        if (!arrived || std::fabs(wanted - heading) > 2 * kAligned) return 99;
        return worst;
    }

    void clock(double time) {
        const uint64_t ms = static_cast<uint64_t>(std::llround(time * 1000));
        if (ms > clockMs_) platform::advanceVirtualClock((ms - clockMs_) * 1'000'000);
        clockMs_ = std::max(clockMs_, ms);
    }

    _Car_V_STR fixtureLorry_;
    uint64_t clockMs_ = 0;
};

class SideRoadTurnAtSpeedTest : public SideRoadTurnTest,
                                public testing::WithParamInterface<std::tuple<int, double>> {};

TEST_P(SideRoadTurnAtSpeedTest, TheSideRoadIsMadeOnAHeldKey) {
    const SideRoad road = sideRoads()[static_cast<size_t>(std::get<0>(GetParam()))];
    const double kmh = std::get<1>(GetParam());
    double best = 1e9, bestAt = -1;
    for (double turnIn = -6; turnIn <= 16 && best > 0; turnIn += 2) {
        const double off = offPavedGround(road, turnIn, kmh);
        if (off < best) best = off, bestAt = turnIn;
    }
    std::printf(
        "%s at %.0f km/h: key pressed %.0f m before the crossing, %.2f m off the paved ground at worst\n",
        road.name, kmh, bestAt, best);
    EXPECT_EQ(best, 0) << road.name << " at " << kmh << " km/h";
}

// Town BB's unloading point, Town AA's and Town BB's petrol stations, each
// at 10, 15 and 20 km/h.
INSTANTIATE_TEST_SUITE_P(SideRoads, SideRoadTurnAtSpeedTest,
                         testing::Combine(testing::Values(0, 1, 2), testing::Values(10.0, 15.0, 20.0)));

}  // namespace side_road_turn_test
