// A straight world for the players' places, rooms and boxes: room "a"
// holds A -> B -> C along x, room "b" the road C -> D beyond; each road is
// 100 m long, of ten 10 m pieces.
#pragma once

#include <algorithm>

#include "ai/world/ai_player.h"
#include "ai/world/player_list.h"
#include "ai/world/road_records.h"
#include "ai/world/tests/road_world_fixture.h"

class SpacingWorldTest : public RoadWorldTest {
protected:
    void SetUp() override {
        RoadWorldTest::SetUp();
        testkit::RoadNetworkBuilder b;
        b.room("a");
        const int a = b.node("A", {0, 0, 0}), bb = b.node("B", {100, 0, 0}), c = b.node("C", {200, 0, 0});
        b.road(a, bb, kPieces).road(bb, c, kPieces);
        b.room("b");
        const int d = b.node("D", {300, 0, 0});
        b.road(c, d, kPieces);
        load(b);
        ab = findRoadConnecting(node("A"), node("B"));
        bc = findRoadConnecting(node("B"), node("C"));
        cd = findRoadConnecting(node("C"), node("D"));
    }
    static constexpr int kPieces = 10;
    // A place `metres` from the start of a road, travelled along it.
    static PositionId at(RoadId road, double metres, int flags = 0) {
        const int piece = std::min(static_cast<int>(metres / 10.0), kPieces - 1);
        return roadPlace(road, metres / 10.0 - piece, piece, 0, flags);
    }
    // How far along its road the place is.
    static double metresOf(const PositionId& p) { return (p.segment + p.offset) * 10.0; }
    // A computer trucker on its way from A to D, `metres` from A.
    AI_Player& traveller(const char* name, double metres, int group = 7) {
        AI_Player& p = addPlayer(name);
        p.kind = kKindAI;
        p.route = {Hop(node("A"), ab), Hop(node("B"), bc), Hop(node("C"), cd), Hop(node("D"), RoadId())};
        p.setPosition(at(ab, metres));
        p.collisionGroup = group;
        return p;
    }
    // The player's place along its road, in metres from the road's start.
    static double metres(const AI_Player& p) { return metresOf(p.position); }

    RoadId ab, bc, cd;
};
