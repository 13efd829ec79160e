// The player record: initial values, its filters, the law record and its
// place.
#include "ai/world/ai_player.h"

#include <gtest/gtest.h>

#include "ai/world/ai_clock.h"
#include "ai/world/player_list.h"
#include "ai/world/road_queries.h"
#include "ai/world/tests/road_world_fixture.h"
#include "ai/world/vehicle_records.h"
#include "engine/exp_smoother.h"

namespace {

using testkit::RoadNetworkBuilder;

TEST(AiPlayer, InitialValues) {
    // The clock must be set before the record is built, since creationTime is read from it in the
    // constructor (12.5 below). It goes back to 0 straight after, because the clock is shared with
    // the other tests of the program.
    setAiTime(12.5);
    const AI_Player p("Ivan");
    setAiTime(0.0);
    EXPECT_EQ(p.name(), "Ivan");
    EXPECT_EQ(AI_Player(nullptr).name(), "Unnamed");
    EXPECT_TRUE(p.route.empty());
    EXPECT_EQ(p.position.road, RoadId());
    EXPECT_EQ(p.position.node, NodeId());
    EXPECT_EQ(p.position.hop, -1);
    EXPECT_TRUE(p.trajectory.empty());
    EXPECT_EQ(p.qvId, -1);
    EXPECT_EQ(p.marker, 0x12345678u);
    EXPECT_EQ(p.kind, -1);
    EXPECT_EQ(p.flags, 0u);
    EXPECT_EQ(p.state, 0);
    EXPECT_EQ(p.selfId, noPlayer());
    // The largest finite double: no finite clock time lies beyond it, so a new player has no wake
    // time that can be reached.
    EXPECT_EQ(p.wakeTime, 1.7976931348623157e308);
    EXPECT_EQ(p.parkingId, -1);
    EXPECT_EQ(p.targetTown, -1);
    EXPECT_EQ(p.targetOrder, -1);
    EXPECT_EQ(p.money, 0.0);
    EXPECT_TRUE(p.licences.empty());
    EXPECT_EQ(p.logo, -1);
    EXPECT_TRUE(p.staff.empty());
    EXPECT_EQ(p.staffCursor, 0u);
    EXPECT_EQ(p.employer.player, noPlayer());
    EXPECT_TRUE(p.employer.name.empty());
    EXPECT_EQ(p.advanceBalance, 0.0);
    EXPECT_EQ(p.violations.accident.amount, 0.0);
    // The driver's name does not follow the player's: it stays "Unnamed" though the record was
    // built as "Ivan".
    EXPECT_EQ(p.driverName, "Unnamed");
    EXPECT_EQ(p.previousCoordinates, dvector3());
    EXPECT_EQ(p.coordinates, dvector3());
    EXPECT_EQ(p.smoothedSpeed, 20.0);
    EXPECT_EQ(p.smoothedSpeed2, 0.0);
    EXPECT_EQ(p.velocity, dvector3());
    EXPECT_EQ(p.competing, 0);
    EXPECT_EQ(p.advancement, 0.0);
    EXPECT_EQ(p.leadMark, 0);
    EXPECT_EQ(p.progressToggle, 0);
    EXPECT_EQ(p.truck, nullptr);
    EXPECT_EQ(p.semitrailer, nullptr);
    EXPECT_EQ(p.fieldSize, 0);
    EXPECT_EQ(p.competitionPlace, 0);
    EXPECT_EQ(p.shownPlace, -1);
    EXPECT_EQ(p.competitionWord, 0);
    EXPECT_EQ(p.orientation, (std::array<double, 12>{}));
    EXPECT_TRUE(p.navigatorRoute.empty());
    EXPECT_EQ(p.navigatorHint, 0);
    EXPECT_EQ(p.navigatorAngle, 0.0);
    EXPECT_EQ(p.stationId, 0);
    EXPECT_EQ(p.checkPointsPassed, 0);
    EXPECT_EQ(p.racerSlot, 0);
    EXPECT_EQ(p.rating.value, 2.0);
    EXPECT_EQ(p.rating.gain, 1.0 / 256);
    EXPECT_EQ(p.periodIncome, 0.0);
    EXPECT_EQ(p.marketShare, 0.0);
    EXPECT_EQ(p.companyCapacity, 0.0);
    EXPECT_EQ(p.gameDecided, 0);
    EXPECT_EQ(p.messageOpen, 0);
    EXPECT_EQ(p.raceTime, 0.0);
    EXPECT_EQ(p.navigatorPosition.road, RoadId());
    EXPECT_EQ(p.retraceMark, 0);
    EXPECT_EQ(p.lastRoom, -1);
    EXPECT_EQ(p.lastModule, -1);
    EXPECT_EQ(p.wage, 1000.0);
    EXPECT_EQ(p.syncPending, 1);
    EXPECT_EQ(p.collisionGroup, 4096);
    EXPECT_EQ(p.lane, -1);
    EXPECT_EQ(p.boxIndex, -1);
    EXPECT_EQ(p.creationTime, 12.5);
    EXPECT_EQ(p.smoothedCargoValue, 10000.0);
    EXPECT_EQ(p.chaseTarget, noPlayer());
    EXPECT_EQ(p.saleCategory, nullptr);
    EXPECT_EQ(p.cruiseOn, 1);
    EXPECT_EQ(p.cruiseSpeed, 1000.0);
    EXPECT_EQ(p.imageIndex, -1);
    // The filters: their cut-off parameters and histories.
    SecondOrderFilter expected;
    // The cut-off itself is not read back. A second filter is given the same parameter and a
    // coefficient compared exactly, which holds because both go through the same arithmetic in
    // setCutoff.
    expected.setCutoff(0.0001);
    EXPECT_EQ(p.speedFilter.c1(), expected.c1());
    EXPECT_EQ(p.speedFilter.y1(), 0.0);
    expected.setCutoff(0.01);
    EXPECT_EQ(p.speedFilter3.c2(), expected.c2());
    EXPECT_EQ(p.speedFilter3.y2(), 1.0);
    expected.setCutoff(0.25);
    EXPECT_EQ(p.navigatorFilter.c0(), expected.c0());
}

TEST(SecondOrderFilter, CoefficientsPlaceThePoles) {
    const SecondOrderFilter fresh;
    EXPECT_EQ(fresh.c0(), 1.0);
    EXPECT_EQ(fresh.c1(), 0.0);
    for (double w : {0.0001, 0.001, 0.01, 0.25, 1.0}) {
        // s = w k (-1.5 + 0.866 i); z = (1 + s) / (1 - s), written out.
        const double k = 0.7353265585246408;
        // The pole is moved from s to z by multiplying (1 + s) / (1 - s) above and below by the
        // conjugate of 1 - s, which leaves the real divisor d. For w = 0.25, sr is about -0.276
        // and si 0.159, so d is 1.653, a 0.544 and b 0.193.
        const double sr = -1.5 * k * w, si = 0.866 * k * w;
        const double d = (1 - sr) * (1 - sr) + si * si;
        const double a = (1 - sr * sr - si * si) / d, b = 2 * si / d;
        SecondOrderFilter f;
        f.setCutoff(w);
        // The poles a + ib and a - ib are the roots of z^2 - 2a z + (a^2 + b^2), so the last
        // output is weighted 2a and the one before -(a^2 + b^2). For w = 0.25 that gives c1 =
        // 1.087 and c2 = -0.333, and the unit sum leaves c0 = 0.245.
        EXPECT_NEAR(f.c1(), 2 * a, 1e-15) << w;
        EXPECT_NEAR(f.c2(), -(a * a + b * b), 1e-15) << w;
        EXPECT_NEAR(f.c0() + f.c1() + f.c2(), 1.0, 1e-15) << w;
    }
    // Unit gain: a constant input is reached and kept.
    SecondOrderFilter f;
    f.setCutoff(0.25);
    double y = 0.0;
    // At this cut-off the poles have a magnitude of about 0.58, so what is left of the zero start
    // shrinks by that factor each step and is gone long before 400.
    for (int i = 0; i < 400; ++i) y = f.step(3.0);
    EXPECT_NEAR(y, 3.0, 1e-9);
    // Both past outputs are set at once. As the coefficients add up to 1, a filter primed with 5
    // and fed 5 stays there without a transient.
    f.setHistory(5.0);
    EXPECT_EQ(f.y1(), 5.0);
    EXPECT_EQ(f.y2(), 5.0);
    EXPECT_NEAR(f.step(5.0), 5.0, 1e-12);
    // One step: c0 x + c1 y1 + c2 y2, and the history moves on.
    f.restore(0.5, 0.25, 0.125, 2.0, 4.0);
    // 4 + 0.5 + 0.5 = 5. The values are exact in binary, so plain equality is enough; afterwards
    // the new 5 is y1 and the old y1, 2, has become y2.
    EXPECT_EQ(f.step(8.0), 0.5 * 8 + 0.25 * 2 + 0.125 * 4);
    EXPECT_EQ(f.y1(), 5.0);
    EXPECT_EQ(f.y2(), 2.0);
}

TEST(ExpSmoother, SamplesGainAndDecay) {
    ExpSmoother s;
    EXPECT_EQ(s.add(7.0), 7.0);  // gain 1, decay 0 until set
    s.setSamples(4);
    EXPECT_EQ(s.gain, 0.25);
    EXPECT_EQ(s.decay, 0.75);
    // The earlier 7 is still the running value: 5.25 + 0.75 = 6.
    EXPECT_EQ(s.add(3.0), 0.75 * 7.0 + 0.25 * 3.0);
    // A count of 0 has no reciprocal, so it falls back to gain 1 and decay 0. A negative count
    // does the same: the 2 added below comes out as 2, with nothing left of the 6 held before.
    s.setSamples(0);
    EXPECT_EQ(s.gain, 1.0);
    EXPECT_EQ(s.decay, 0.0);
    s.setSamples(-3);
    EXPECT_EQ(s.add(2.0), 2.0);
}

// The engine's smoother (the music player's) and the player record's share
// a name and fields; one program holds both, each with its own set-up.
TEST(ExpSmoother, TheEnginesAndThePlayersLiveSideBySide) {
    engine::ExpSmoother music(4.0);
    ExpSmoother rating;
    rating.setSamples(0);
    // This smoother starts from 0 with a gain of 1/4: 0.25 after the 1, then 0.75 * 0.25 = 0.1875
    // after the 0. The player's, set to no samples, passes its input through.
    EXPECT_EQ(music.add(1.0), 0.25);
    EXPECT_EQ(rating.add(1.0), 1.0);
    EXPECT_EQ(music.add(0.0), 0.1875);
}

TEST(ViolationRecord, PayingThePoliceKeepsTheRacketeersClaim) {
    ViolationRecord v;
    v.illegalCargo = 1;
    v.racketeerMark = 1;
    v.accident = {100.0, 3};
    v.racketeerClaim = {500.0, 4};
    v.speeding = v.redLight = v.bribery = 1.0;
    v.stolenVehicle = 1;
    // clear() drops the fines and the stolen vehicle mark but must leave both racketeer fields, as
    // that debt is settled separately through clearBribe().
    v.clear();
    EXPECT_EQ(v.illegalCargo, 0);
    EXPECT_EQ(v.accident.amount, 0.0);
    EXPECT_EQ(v.accident.violationBits, 0);
    EXPECT_EQ(v.speeding + v.redLight + v.bribery, 0.0);
    EXPECT_EQ(v.stolenVehicle, 0);
    EXPECT_EQ(v.racketeerMark, 1);
    EXPECT_EQ(v.racketeerClaim.amount, 500.0);
    v.clearBribe();
    EXPECT_EQ(v.racketeerMark, 0);
    EXPECT_EQ(v.racketeerClaim.violationBits, 0);
}

class PlayerPlaceTest : public RoadWorldTest {
protected:
    void SetUp() override {
        RoadWorldTest::SetUp();
        load(RoadNetworkBuilder::chain(3, 100.0));
    }
};

TEST_F(PlayerPlaceTest, SetPositionStoresThePlaceAndItsCoordinates) {
    AI_Player& p = addPlayer("p");
    const RoadId r = findRoadConnecting(node("c0"), node("c1"));
    PositionId at = roadPlace(r, 0.25);
    // A hop number given from outside is not kept: the stored place has hop -1, while road and
    // offset are taken over. Offsets are fractions of the road, so 0.25 of 100 m puts the player
    // at x = 25.
    at.hop = 4;
    p.setPosition(at);
    EXPECT_EQ(p.coordinates, dvector3(25, 0, 0));
    EXPECT_EQ(p.position.hop, -1);
    EXPECT_EQ(p.position.offset, 0.25);
    // Standing at a node, a place within a millimetre of it keeps the node.
    p.setPosition(PositionId(node("c1")));
    // 0.999995 of 100 m is 99.9995 m, half a millimetre short of c1, so the node stays and the
    // road is stored beside it. The next place, 0.9999, is 10 mm short and clears the node. The
    // order matters, since the node kept is the one stored by the call before.
    p.setPosition(roadPlace(r, 0.999995));
    EXPECT_EQ(p.position.node, node("c1"));
    EXPECT_EQ(p.position.road, r);
    p.setPosition(roadPlace(r, 0.9999));
    EXPECT_EQ(p.position.node, NodeId());
    // A player the game drives is where the game last put it.
    p.orientation[9] = 1.0;
    p.orientation[10] = 2.0;
    p.orientation[11] = 3.0;
    // Elements 9 to 11 of the orientation hold a position, but without the flag they are ignored
    // and the stored place counts, still 99.99 m from the step above.
    EXPECT_NEAR(distance(p.currentCoordinates(), dvector3(99.99, 0, 0)), 0.0, 1e-9);
    p.flags |= kPlayerDrivenByGame;
    EXPECT_EQ(p.currentCoordinates(), dvector3(1, 2, 3));
}

using PlayerPlaceDeathTest = PlayerPlaceTest;

TEST_F(PlayerPlaceDeathTest, AnInvalidPlaceEndsTheProgram) {
    AI_Player& p = addPlayer("p");
    // The statement runs in a child process, so the player here is unchanged and the test goes on.
    // The message is looked for in the log file, which outlives the child.
    EXPECT_EXIT(p.setPosition(PositionId()), ::testing::ExitedWithCode(1), "");
    EXPECT_NE(dir.read("aimsg.log").find("Invalid id PositionId (-1 0 0 0 0)"), std::string::npos);
    PositionId beyond = roadPlace(RoadId(0), 0.5);
    // The road is a real one and only the segment is out of range, so this place gets past the id
    // check and is refused with a different message.
    beyond.segment = 3;
    EXPECT_EXIT(p.setPosition(beyond), ::testing::ExitedWithCode(1), "");
    EXPECT_NE(dir.read("aimsg.log").find("Invalid Position Id"), std::string::npos);
}

}  // namespace
