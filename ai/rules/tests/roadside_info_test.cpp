// Service places and road works as the game reads them.
#include "ai/rules/roadside_info.h"

#include <gtest/gtest.h>

#include "ai/world/module_section_records.h"
#include "ai/world/road_curve.h"
#include "ai/world/tests/road_world_fixture.h"
#include "ai/world/world_registries.h"

namespace {

// Road works between c1 and c2 of the chain c0 - c1 - c2 - c3.
class RoadsideInfoTest : public ChainWorldTest {
protected:
    // The tests address records by position in these tables, as with ServiceId(0), so a record
    // left behind would shift the numbering for the next test.
    void TearDown() override {
        worldTables().services.clear();
        worldTables().obstacles.clear();
        ChainWorldTest::TearDown();
    }
    // The table owns the record through a pointer, so the returned reference stays valid for
    // changes until TearDown clears the table.
    ObstacleRecord& works() {
        auto o = std::make_unique<ObstacleRecord>();
        o->endA = c(1);
        o->endB = c(2);
        o->road = r[1];
        o->position = dvector3(15.0, 1.0, 2.0);
        return *worldTables().obstacles.emplace_back(std::move(o));
    }
    // Sets or clears the flag on every curve of the road. Clearing matters as much as setting,
    // because the cases share one world.
    void skipBySearch(RoadId road, bool skipped) {
        for (auto& curve : roadAt(road).curves) {
            if (skipped)
                curve->flags |= kCurveSkippedBySearch;
            else
                curve->flags &= ~kCurveSkippedBySearch;
        }
    }
};

TEST_F(RoadsideInfoTest, ServicesAsTheyStand) {
    auto s = std::make_unique<ServiceRecord>();
    s->number = 12;
    s->node = c(2);
    s->position = dvector3(20.0, 0.5, -1.0);
    s->resources[3] = ServiceSlot{7, 1.25};
    worldTables().services.push_back(std::move(s));
    ServiceInfo info;
    EXPECT_EQ(getServiceInfo(ServiceId(0), info), 0);
    EXPECT_EQ(info.number, 12);
    EXPECT_EQ(info.node, c(2));
    // Positions are stored as doubles and handed out as floats; these values fit a float exactly,
    // so plain equality holds.
    EXPECT_EQ(info.position, (std::array<float, 3>{20.0f, 0.5f, -1.0f}));
    EXPECT_EQ(info.resources[3].offer, 7);
    EXPECT_EQ(info.resources[3].factor, 1.25);
    // A slot that was never filled reads as offer 0.
    EXPECT_EQ(info.resources[4].offer, 0);
    // One past the only service: a bad id ends the process with code 1, which the test observes in
    // a child process.
    EXPECT_EXIT(getServiceInfo(ServiceId(1), info), ::testing::ExitedWithCode(1), "");
}

// An obstacle that is on blocks unless every road end at both its nodes
// lies on a curve the position search skips.
TEST_F(RoadsideInfoTest, WhenRoadWorksBlock) {
    // Node c1 joins r[0] and r[1], and c2 joins r[1] and r[2], so the three skip flags cover every
    // road end at the works. Leaving out any one of them is enough to block.
    struct Case {
        const char* what;
        bool on;
        bool skipFirst, skipMiddle, skipLast;  // r[0], r[1], r[2]
        bool missingEnd;
        bool driven;  // the live player drove the middle road
        uint8_t blocked;
    } cases[] = {
        {"off", false, false, false, false, false, false, 0},
        {"every end skipped", true, true, true, true, false, false, 0},
        {"a road entering an end", true, false, true, true, false, false, 1},
        {"a road leaving an end", true, true, true, false, false, false, 1},
        {"the works' own road", true, true, false, true, false, false, 1},
        {"a missing end", true, true, true, true, true, false, 1},
        {"a driven road is never skipped", true, true, true, true, false, true, 1},
    };
    ObstacleRecord& o = works();
    // One record and one world serve all rows, so each row sets every input again, including the
    // end node and the driven flag.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        o.moduleSwitch.on = k.on ? 1 : 0;
        skipBySearch(r[0], k.skipFirst);
        skipBySearch(r[1], k.skipMiddle);
        skipBySearch(r[2], k.skipLast);
        // With an end missing the works block even when all three roads are skipped.
        o.endB = k.missingEnd ? NodeId() : c(2);
        // The driven flag overrides the skip flags: the last row skips all three roads like the
        // second, yet blocks.
        if (k.driven)
            roadAt(r[1]).flags |= kRoadDrivenByLivePlayer;
        else
            roadAt(r[1]).flags &= ~kRoadDrivenByLivePlayer;
        ObstacleInfo info;
        EXPECT_EQ(getObstacleInfo(ObstacleId(0), info), 0);
        EXPECT_EQ(info.blocked, k.blocked);
        // The position is reported whether or not the works block.
        EXPECT_EQ(info.position, (std::array<float, 3>{15.0f, 1.0f, 2.0f}));
    }
    ObstacleInfo info;
    EXPECT_EXIT(getObstacleInfo(ObstacleId(-1), info), ::testing::ExitedWithCode(1), "");
}

}  // namespace
