// The traffic loop as the simulation reads it back, and its light zone as
// the zone walk finds it.
#include "testkit/traffic_loop.h"

#include <gtest/gtest.h>

#include <cmath>

#include "ai/world/ai_life_cycle.h"
#include "ai/world/position_search.h"
#include "ai/world/road_geometry.h"
#include "ai/world/road_network.h"
#include "physics/hit_records.h"
#include "platform/fs.h"
#include "render/group_nodes.h"
#include "render/node.h"
#include "testkit/recording_game_link.h"
#include "testkit/temp_dir.h"

namespace {

using testkit::TrafficLoop;

TEST(TrafficLoop, ClosesAndReadsBackAsFourWideRoads) {
    // The centre line closes on itself and its bends keep their radius.
    const qvVector start = TrafficLoop::centreAt(0);
    const qvVector end = TrafficLoop::centreAt(TrafficLoop::length() - 1e-3);
    EXPECT_LT(length(start - end), 1e-2f);
    qvVector d;
    bool straight = true;
    const qvVector bend = TrafficLoop::centreAt(250 + 0.5 * 1.5707963 * TrafficLoop::kRadius, &d, &straight);
    EXPECT_FALSE(straight);
    EXPECT_NEAR(length(bend - qvVector(TrafficLoop::kHalfX - TrafficLoop::kRadius,
                                       TrafficLoop::kTop - TrafficLoop::kRadius, 0)),
                TrafficLoop::kRadius, 1e-3);
    EXPECT_NEAR(length(d), 1, 1e-5);

    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    platform::makeDirectory("ENV");
    ASSERT_TRUE(TrafficLoop::network().save("ENV/roads.way"));
    testkit::RecordingGameLink link;
    ASSERT_EQ(loadAIWorld("ENV", &link), 0);
    for (double s = 0; s < TrafficLoop::length(); s += 37) {
        const qvVector c = TrafficLoop::centreAt(s, &d);
        const PositionId at = getPositionId(c);
        // The road's centre line passes through the point, travelled the
        // loop's way.
        EXPECT_LT(length(getCoordinates(at) - c), 0.3f) << s;
        const qvVector t = getTangent(at);
        EXPECT_GT(dot(t, d) / length(t), 0.99f) << s;
        LocalRoadParameters road;
        getRoadParameters(at, road);
        EXPECT_DOUBLE_EQ(road.width, TrafficLoop::kRoadWidth) << s;
        EXPECT_DOUBLE_EQ(road.value, TrafficLoop::kRoadValue) << s;
    }
    shutdownAI();
}

// The loops along the track: within the track's 40 m, closed, read back
// as the network with every road at least as long as the window in which
// the simulation places a car along its route (50 m), the short loop and a
// long one alike.
TEST(TrafficLoop, TheLoopsAlongTheTrackLieOnItWithNoShortRoad) {
    for (const double wanted : {320.0, 6400.0}) {
        const testkit::TrafficLoopLayout loop = TrafficLoop::onTrack(wanted);
        EXPECT_NEAR(TrafficLoop::length(loop), wanted, 1.0) << wanted;
        for (double s = 0; s < TrafficLoop::length(loop); s += 7)
            for (int lane = 0; lane < 2; ++lane) {
                const qvVector p = TrafficLoop::laneAt(loop, s, lane);
                EXPECT_GT(p.x, 500.0f) << wanted << " at " << s;
                EXPECT_LT(p.x, 540.0f) << wanted << " at " << s;
            }
        const qvVector start = TrafficLoop::centreAt(loop, 0);
        EXPECT_LT(length(start - TrafficLoop::centreAt(loop, TrafficLoop::length(loop) - 1e-3)), 1e-2f);

        testkit::TempDir dir(testkit::TempDir::Enter::Yes);
        platform::makeDirectory("ENV");
        ASSERT_TRUE(TrafficLoop::network(loop).save("ENV/roads.way"));
        testkit::RecordingGameLink link;
        ASSERT_EQ(loadAIWorld("ENV", &link), 0);
        for (int r = 0; r < 4; ++r) {
            const AI_Road& road = roadAt(RoadId(r));
            double total = 0;
            for (int c = 0; c < road.curveCount(); ++c) total += road.curve(c).length();
            EXPECT_GE(total, 50.0) << wanted << " road " << r;
        }
        for (double s = 3; s < TrafficLoop::length(loop); s += 37) {
            qvVector d;
            const qvVector c = TrafficLoop::centreAt(loop, s, &d);
            const PositionId at = getPositionId(c);
            EXPECT_LT(length(getCoordinates(at) - c), 0.3f) << wanted << " at " << s;
            const qvVector t = getTangent(at);
            EXPECT_GT(dot(t, d) / length(t), 0.99f) << wanted << " at " << s;
        }
        shutdownAI();
    }
}

void countZone(TagRecord* tag, void* data) {
    const NodeEventRecord e = eventRecordOf(tag);
    if (e.kind == 29 && e.flag == 4) ++*static_cast<int*>(data);
}

TEST(TrafficLoop, TheLightZoneCoversTheApproachToTheLine) {
    qvGroupNode room("room0001");
    TrafficLoop::addLightZone(&room);
    struct Case {
        float y;
        int found;
    };
    for (const Case& c : {Case{TrafficLoop::kStopLineY - 5, 1}, Case{TrafficLoop::kStopLineY - 50, 1},
                          Case{TrafficLoop::kStopLineY + 5, 0}, Case{TrafficLoop::kBottom, 0}}) {
        int found = 0;
        forEachNodeAtPoint(&room, TrafficLoop::kHalfX + 1.75f, c.y, 1.2f, countZone, &found);
        EXPECT_EQ(found, c.found) << c.y;
    }
}

}  // namespace
