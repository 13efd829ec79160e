// The players' rooms and modules with the room messages, and the driver's
// road boxes that mark driven roads on the map.
#include "ai/world/player_rooms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "ai/world/position_search.h"
#include "ai/world/road_geometry.h"
#include "ai/world/road_network.h"
#include "ai/world/tests/spacing_world_fixture.h"

namespace {

// Moves players over a small road network and checks which room messages and road markers reach
// the game. The updates compare a player's present place with what earlier calls kept, so a test
// sets a place, runs the update by hand and then reads the result. Results come from the player's
// lastRoom, the road's driven flag and link.calls, a text log that the counting helpers search.
class PlayerRoomsTest : public SpacingWorldTest {
protected:
    // The player messages of kind 5 the game received for the player.
    long roomMessages(const AI_Player& p) const {
        return std::count(link.calls.begin(), link.calls.end(),
                          "player " + std::to_string(p.selfId.slot) + " 5");
    }
    long markerCalls() const {
        return std::count_if(link.calls.begin(), link.calls.end(),
                             [](const std::string& c) { return c.rfind("markers ", 0) == 0; });
    }
    AI_Player& driver() {
        AI_Player& p = traveller("driver", 0.0);
        p.kind = kKindLive;
        p.messageOpen = 1;
        return p;
    }
    // Drives along the road from `from` to `to` metres in 5 m steps, with
    // the box update after every step.
    void drive(AI_Player& p, RoadId road, double from, double to) {
        // The sign of the step gives the direction. From 5 to 95 the boxes are updated 19 times,
        // both ends included.
        const double step = from < to ? 5.0 : -5.0;
        for (double m = from; step > 0 ? m <= to : m >= to; m += step) {
            p.setPosition(at(road, m));
            updatePlayerBoxes();
        }
    }
};

TEST_F(PlayerRoomsTest, ThePlaceGivesTheRoomAndModule) {
    LocalRoadParameters onRoad;
    getPositionRooms(at(cd, 50.0), onRoad);
    EXPECT_EQ(onRoad.room, findRoomId("b").value);
    EXPECT_EQ(onRoad.module, roadAt(cd).curve(0).module->index.value);
    LocalRoadParameters atNode;
    getPositionRooms(PositionId(node("A")), atNode);
    EXPECT_EQ(atNode.room, findRoomId("a").value);
    LocalRoadParameters nowhere;
    getPositionRooms(PositionId(), nowhere);
    EXPECT_EQ(nowhere.room, -1);
    EXPECT_EQ(nowhere.module, -1);
}

TEST_F(PlayerRoomsTest, OneMessagePerRoomChange) {
    AI_Player& p = traveller("p", 50.0);
    p.messageOpen = 1;
    updatePlayerRooms();  // from nowhere into room "a"
    EXPECT_EQ(roomMessages(p), 1);
    EXPECT_EQ(p.lastRoom, findRoomId("a").value);
    updatePlayerRooms();
    EXPECT_EQ(roomMessages(p), 1);
    p.setPosition(at(cd, 10.0));
    // Two updates follow one move: the second finds room "b" already in lastRoom, so the count
    // goes from 1 to 2 and not to 3.
    updatePlayerRooms();
    updatePlayerRooms();
    EXPECT_EQ(roomMessages(p), 2);
    EXPECT_EQ(p.lastRoom, findRoomId("b").value);
    // Losing the place is a change too.
    p.position = PositionId();
    updatePlayerRooms();
    EXPECT_EQ(roomMessages(p), 3);
    EXPECT_EQ(p.lastRoom, -1);
}

TEST_F(PlayerRoomsTest, AResetKeepsTheRoomsWithoutMessages) {
    AI_Player& p = traveller("p", 50.0);
    p.messageOpen = 1;
    resetPlayerRooms();
    // The reset has already stored room "a" silently, so this update sees no change to report.
    updatePlayerRooms();
    EXPECT_EQ(roomMessages(p), 0);
    EXPECT_EQ(p.lastRoom, findRoomId("a").value);
}

TEST_F(PlayerRoomsTest, DrivingMostOfARoadMarksItOnce) {
    AI_Player& p = driver();
    drive(p, ab, 5.0, 95.0);
    EXPECT_TRUE(roadAt(ab).flags & kRoadDrivenByLivePlayer);
    EXPECT_EQ(markerCalls(), 1);
    EXPECT_EQ(link.calls.back(), "markers " + std::to_string(ab.value));
    // Driving it again marks nothing more.
    drive(p, bc, 5.0, 10.0);
    drive(p, ab, 95.0, 0.0);
    EXPECT_EQ(markerCalls(), 1);
}

TEST_F(PlayerRoomsTest, RoadsThatAreNotMarked) {
    struct Case {
        const char* what;
        bool live;
        bool leaveHalfWay;
        bool turnBack;
        uint32_t curveFlags;
    };
    const Case cases[] = {
        {"half way and back", true, false, true, 0},
        {"leaving the road starts the box again", true, true, false, 0},
        {"a curve that is never marked", true, false, false, kCurveNoDrivenMark},
        {"a computer player", false, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clearPlayers();
        link.calls.clear();
        AI_Player& p = driver();
        if (!c.live) p.kind = kKindAI;
        // Written for every case, so the bit set for the never-marked curve is gone again when the
        // computer player's case runs.
        roadAt(ab).curves[0]->flags = c.curveFlags;
        if (c.turnBack) {
            drive(p, ab, 5.0, 50.0);
            drive(p, ab, 50.0, 5.0);
        } else if (c.leaveHalfWay) {
            // The two halves together cover the same 5 to 95 m that mark the road in one go; the
            // visit to bc between them is what prevents the mark.
            drive(p, ab, 5.0, 50.0);
            drive(p, bc, 5.0, 10.0);
            drive(p, ab, 50.0, 95.0);
        } else {
            // This drive marks the road for a live player on a plain curve, so the curve flag or
            // the player's kind must be what stops it here.
            drive(p, ab, 5.0, 95.0);
        }
        EXPECT_FALSE(roadAt(ab).flags & kRoadDrivenByLivePlayer);
        EXPECT_EQ(markerCalls(), 0);
    }
}

}  // namespace
