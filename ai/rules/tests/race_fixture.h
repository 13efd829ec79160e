// The contest world on the race track of the testkit: check points A, B
// and C, the starts and finishes of races 1 and 2, and the racers' clock.
#pragma once

#include "ai/rules/race_track.h"
#include "ai/rules/tests/contest_fixture.h"
#include "ai/world/position_search.h"
#include "ai/world/road_geometry.h"
#include "testkit/race_track.h"

class RaceTest : public ContestTest {
protected:
    void SetUp() override {
        ContestTest::SetUp();
        forgetRaceTrack();
    }
    void TearDown() override {
        forgetRaceTrack();
        ContestTest::TearDown();
    }
    testkit::RoadNetworkBuilder network() const override { return testkit::raceTrack(trackOptions()); }
    virtual testkit::RaceTrackOptions trackOptions() const { return {}; }

    // A computer racer with a tractor standing at the point of the track.
    AI_Player& racerAt(const char* name, dvector3 point, int slot = 0) {
        AI_Player& p = rival(name, kTractor);
        p.setPosition(getPositionId(point));
        p.racerSlot = slot;
        return p;
    }
    static dvector3 at(const testkit::RoadPoint& p) { return dvector3(p.x, p.y, p.z); }
    static NodeId routeEnd(const AI_Player& p) { return p.route.empty() ? NodeId() : p.route.back().node; }
};
