// The coupling search and check: the refusal codes from geometry made in
// the test, the first fitting semitrailer in list order, and a semitrailer
// lying on its side stood upright before it is coupled.
#include <gtest/gtest.h>

#include <cmath>

#include "vehicles/tests/tractor_world.h"

namespace {

class SemiTrailerCoupling : public vehicletest::ReadyPair {};

TEST_F(SemiTrailerCoupling, TheCheckRefusesWithItsCode) {
    _VEH_Tractor* other = tractorAt(qvVector(20, 0, 1.2f));
    _Vehicle* plain = onModel(types.smallLorry, translationMatrix(-20, 0, 1.2f));
    EXPECT_EQ(checkAttachSemiTrailer(t, s), kCouplingOk);
    EXPECT_EQ(checkAttachSemiTrailer(nullptr, s), kCouplingMissing);
    EXPECT_EQ(checkAttachSemiTrailer(t, nullptr), kCouplingMissing);
    EXPECT_EQ(checkAttachSemiTrailer(plain, s), kCouplingWrongKind);
    EXPECT_EQ(checkAttachSemiTrailer(t, other), kCouplingWrongKind);
    EXPECT_EQ(checkAttachSemiTrailer(s, t), kCouplingWrongKind);
    EXPECT_EQ(attachSemiTrailer(plain), kCouplingWrongKind);
    EXPECT_EQ(attachSemiTrailer(nullptr), kCouplingMissing);
}

TEST_F(SemiTrailerCoupling, TheGeometryOfTheCheck) {
    struct Case {
        const char* what;
        float gap;    // kingpin behind the fifth wheel
        float lift;   // of the semitrailer's coupling height
        double turn;  // of the semitrailer about Z, radians
        int expected;
    };
    const Case cases[] = {
        {"on the fifth wheel", 0, 0, 0, kCouplingOk},
        {"9.9 behind", 9.9f, 0, 0, kCouplingOk},
        {"10.1 behind", 10.1f, 0, 0, kCouplingTooFar},
        {"0.25 higher", 0, 0.25f, 0, kCouplingOk},
        {"0.35 higher", 0, 0.35f, 0, kCouplingHeights},
        {"0.35 lower", 0, -0.35f, 0, kCouplingHeights},
        {"turned 75 degrees", 0, 0, 75 * M_PI / 180, kCouplingOk},
        {"turned 80 degrees", 0, 0, 80 * M_PI / 180, kCouplingAxesApart},
    };
    const float topZ = vehicleTech[types.semiTrailer].topSaddle.z;
    for (const Case& c : cases) {
        vehicleTech[types.semiTrailer].topSaddle.z = topZ + c.lift;
        qvMatrix m = matrixFromPosAngles(qvVector(), c.turn, 0, 0);
        m.row[3] = s->getM().row[3];
        s->placeAtOnGround(s->getRoom(), m);
        putBehind(t, s, 0);
        // Along the tractor's axis.
        qvMatrix at = s->getM();
        at.row[3].y -= c.gap;
        s->set_Pos(s->getRoom(), at);
        EXPECT_EQ(checkAttachSemiTrailer(t, s), c.expected) << c.what;
    }
    vehicleTech[types.semiTrailer].topSaddle.z = topZ;
}

TEST_F(SemiTrailerCoupling, CouplingHandsThePairToTheCoupledStep) {
    ASSERT_EQ(coupleSemiTrailer(t, s), 1);
    EXPECT_EQ(t->coupledSemiTrailer(), s);
    EXPECT_EQ(s->coupledTractor(), t);
    EXPECT_EQ(t->couplingState, kCouplingSettling);
    EXPECT_EQ(t->runsAlone, 0);
    EXPECT_EQ(s->runsAlone, 0);
    EXPECT_EQ(t->physicalModel()->stepMode, kSpecialModeCoupled);
    EXPECT_EQ(s->physicalModel()->stepMode, kSpecialModeCoupled);
    EXPECT_EQ(s->physicalModel()->cmd.couplingRole, 2);
    EXPECT_EQ(t->physicalModel()->cmd.couplingRole, 1);
    EXPECT_GT(t->physicalModel()->cmd.extraLoad, 0);
    // A tractor that tows is refused before any search.
    EXPECT_EQ(checkAttachSemiTrailer(t, s), kCouplingAlreadyTowing);
    EXPECT_EQ(attachSemiTrailer(t), kCouplingAlreadyTowing);
    EXPECT_EQ(coupleSemiTrailer(t, s), 0);

    // Either side's destruction uncouples the other.
    delete s;
    EXPECT_EQ(t->coupledSemiTrailer(), nullptr);
    EXPECT_EQ(t->runsAlone, 1);
    EXPECT_EQ(t->physicalModel()->cmd.couplingRole, 0);
}

TEST_F(SemiTrailerCoupling, TheFirstFittingSemiTrailerInListOrderIsCoupled) {
    _VEH_SemiTrailer* second = semiTrailerAt(qvVector(3, -8, 1.2f));
    putBehind(t, second, 2);
    _VEH_SemiTrailer* far = semiTrailerAt(qvVector(0, -60, 1.2f));
    _VEH_SemiTrailer* first = nullptr;
    for (_Vehicle* v = firstVehicle(); v && !first; v = nextVehicle(v))
        if (v == s || v == second) first = static_cast<_VEH_SemiTrailer*>(v);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(attachSemiTrailer(t), kCouplingOk);
    EXPECT_EQ(t->coupledSemiTrailer(), first);
    EXPECT_EQ(far->coupledTractor(), nullptr);

    // Without a fitting semitrailer the last one tested gives the code.
    _VEH_Tractor* lonely = tractorAt(qvVector(100, 0, 1.2f));
    EXPECT_EQ(attachSemiTrailer(lonely), kCouplingTooFar);
}

TEST_F(SemiTrailerCoupling, WithoutSemiTrailersTheSearchFindsNone) {
    delete s;
    s = nullptr;
    EXPECT_EQ(attachSemiTrailer(t), kCouplingMissing);
}

TEST_F(SemiTrailerCoupling, ASemiTrailerOnItsSideIsStoodUpright) {
    qvMatrix lying = matrixFromPosAngles(qvVector(), 0.2, 0, 1.4);  // rolled 80 degrees
    lying.row[3] = s->getM().row[3];
    s->set_Pos(s->getRoom(), lying);
    const qvVector y = s->getM().row[1];
    ASSERT_LT(s->getM().row[2].z, 0.7f);
    ASSERT_EQ(checkAttachSemiTrailer(t, s), kCouplingOk);
    ASSERT_EQ(coupleSemiTrailer(t, s), 1);
    const qvMatrix& m = s->getM();
    EXPECT_GT(m.row[2].z, 0.99f);
    // Its heading is kept, and it stands where it lay.
    EXPECT_NEAR(dot(m.row[1], y), 1, 1e-3f);
    EXPECT_NEAR(m.row[3].x, lying.row[3].x, 1e-3f);
    EXPECT_NEAR(m.row[3].y, lying.row[3].y, 1e-3f);
}

}  // namespace
