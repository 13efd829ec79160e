// The pass loop of the coupled step on a scripted pair: which law each pass
// uses, when the velocities are advanced, when the pair is committed, how
// a rejected body coasts, and what a full contact list does.
#include <gtest/gtest.h>

#include <vector>

#include "engine/pos_angles.h"
#include "vehicles/coupling/coupled_step.h"

namespace {

// A pair whose bodies stand still where the test puts them and answer
// their phases from a script; every call is recorded.
class ScriptedPair : public CoupledPairAccess {
public:
    struct Body {
        qvMatrix pose;
        qvVector V, w;
        std::vector<int> phases;  // the answers of stepPhase, in order
        size_t next = 0;
        bool rejected = false;
        int rejectAfterPhases = -1;  // becomes rejected after that many phases
        float substep = 0.01f;
        int forceSlot = 0, torqueSlot = 0;  // what the registrations answer
        qvVector forceA, forceB, torqueA, torqueB;
        int accelerations = 0;
        std::vector<float> coasts;
        std::vector<qvVector> forcesWritten;  // force A of every write
    } body[2];
    int commits = 0;

    bool rejected(int b) const override { return body[b].rejected; }
    qvMatrix pose(int b) const override { return body[b].pose; }
    qvMatrix inversePose(int b) const override { return inverse(body[b].pose); }
    qvVector velocity(int b) const override { return body[b].V; }
    qvVector angularVelocity(int b) const override { return body[b].w; }
    int stepPhase(int b) override {
        Body& x = body[b];
        const int answer = x.next < x.phases.size() ? x.phases[x.next] : 0;
        ++x.next;
        if (x.rejectAfterPhases >= 0 && static_cast<int>(x.next) >= x.rejectAfterPhases) x.rejected = true;
        return answer;
    }
    void coastSubstep(int b, float h) override { body[b].coasts.push_back(h); }
    float substepLength(int b) const override { return body[b].substep; }
    qvVector stepForce(int) const override { return qvVector(0, 0, -10); }
    qvVector stepTorque(int) const override { return qvVector(); }
    void advanceVelocities(int b, const qvVector&, const qvVector&) override { ++body[b].accelerations; }
    int addForceContact(int b, const qvVector&) override { return body[b].forceSlot; }
    int addTorqueContact(int b) override { return body[b].torqueSlot; }
    void setForceContact(int b, int, const qvVector& a, const qvVector& f) override {
        body[b].forceA = a;
        body[b].forceB = f;
        body[b].forcesWritten.push_back(a);
    }
    void setTorqueContact(int b, int, const qvVector& a, const qvVector& t) override {
        body[b].torqueA = a;
        body[b].torqueB = t;
    }
    void commit(const qvMatrix&, const qvMatrix&) override { ++commits; }
};

// Tractor at the origin, its fifth wheel 1 behind its centre; the
// semitrailer turned by `yaw`, its kingpin `gap` behind the fifth wheel.
struct Fixture {
    ScriptedPair pair;
    CoupledStepSetup setup;
    explicit Fixture(float gap, double yaw = 0) {
        pair.body[0].pose = qvMatrix();
        setup.fifthWheel = qvVector(0, -1, 0);
        setup.kingpin = qvVector(0, 4, 0);
        qvMatrix semi = matrixFromPosAngles(qvVector(), yaw, 0, 0);
        semi.row[3] = setup.fifthWheel - qvVector(0, gap, 0) - rotate(setup.kingpin, semi);
        pair.body[1].pose = semi;
        setup.mass[0] = setup.mass[1] = 2;
        setup.moments[0] = setup.moments[1] = qvVector(4, 4, 4);
        setup.load = 1000;
        // prepare, two sub-steps, finish.
        for (auto& b : pair.body) b.phases = {1, 2, 3, -1, 0};
    }
};

TEST(CoupledStep, ACoupledPairStepsItsPhasesSideBySide) {
    Fixture f(0.05f);
    int state = kCouplingCoupled;
    EXPECT_EQ(stepCoupledPair(f.pair, f.setup, state), 0);
    EXPECT_EQ(state, kCouplingCoupled);
    for (auto& b : f.pair.body) {
        EXPECT_EQ(b.next, 5u);
        // After the sub-steps (answers 2, 3 and -1), not after preparing.
        EXPECT_EQ(b.accelerations, 3);
        EXPECT_TRUE(b.coasts.empty());
    }
    // Every pass but the last (in which both ended) commits.
    EXPECT_EQ(f.pair.commits, 4);
    // The spring pulls the kingpin forward (plus the unit lift).
    EXPECT_NEAR(f.pair.body[1].forceA.y, 5000 * 0.05f, 1e-3f);
    EXPECT_NEAR(f.pair.body[1].forceA.z, 1, 1e-6f);
    EXPECT_NEAR(f.pair.body[0].forceA.y, -5000 * 0.05f, 1e-3f);
}

TEST(CoupledStep, SettlingAcceleratesEveryPassAndEndsOnceTheKingpinIsClose) {
    struct Case {
        const char* what;
        float gap;
        int state;
        int accelerations;
    };
    const Case cases[] = {
        {"far", 2, kCouplingSettling, 5},
        // Coupled from the first pass's check on: only sub-steps accelerate.
        {"close", 0.3f, kCouplingCoupled, 3},
    };
    for (const Case& c : cases) {
        Fixture f(c.gap);
        int state = kCouplingSettling;
        EXPECT_EQ(stepCoupledPair(f.pair, f.setup, state), 0) << c.what;
        EXPECT_EQ(state, c.state) << c.what;
        EXPECT_EQ(f.pair.body[0].accelerations, c.accelerations) << c.what;
        // The first pass wrote the settling pull: 3 · load along the gap.
        ASSERT_GE(f.pair.body[1].forcesWritten.size(), 2u);
        EXPECT_NEAR(f.pair.body[1].forcesWritten[1].y, 3000, 1) << c.what;
    }
}

TEST(CoupledStep, TroubleFromSeparationSwitchesToPushingApart) {
    Fixture f(5.5f);
    int state = kCouplingCoupled;
    EXPECT_EQ(stepCoupledPair(f.pair, f.setup, state), 1);
    const auto& written = f.pair.body[0].forcesWritten;
    ASSERT_GE(written.size(), 3u);
    // The registration, then the coupled law's pull, then pushing apart:
    // the tractor forward along its own Y axis.
    EXPECT_LT(written[1].y, 0);
    EXPECT_NEAR(written[2].y, 1.2f * 1000 * 1.5f, 1e-2f);
    EXPECT_EQ(f.pair.commits, 0);
    EXPECT_EQ(f.pair.body[0].accelerations, 5);
}

TEST(CoupledStep, AJackKnifedPairIsInTroubleAfterEachCommit) {
    Fixture f(0, 2.6);  // about 149 degrees
    int state = kCouplingCoupled;
    EXPECT_EQ(stepCoupledPair(f.pair, f.setup, state), 1);
    // The first untangling check fails; the pair is pushed apart from then on.
    EXPECT_EQ(f.pair.commits, 1);
}

TEST(CoupledStep, ARejectedBodyCoastsWithTheOthersSubStep) {
    Fixture f(0.05f);
    f.pair.body[1].rejectAfterPhases = 2;
    f.pair.body[1].phases = {1, 0};
    f.pair.body[0].substep = 0.02f;
    int state = kCouplingCoupled;
    EXPECT_EQ(stepCoupledPair(f.pair, f.setup, state), 1);
    EXPECT_EQ(f.pair.body[0].next, 5u);
    // Passes 3 to 5 coast the rejected semitrailer.
    EXPECT_EQ(f.pair.body[1].coasts, (std::vector<float>{0.02f, 0.02f, 0.02f}));
    EXPECT_EQ(f.pair.commits, 1);
}

TEST(CoupledStep, BothBodiesRejectedFromTheStartRunNoPass) {
    Fixture f(0.05f);
    for (auto& b : f.pair.body) b.rejected = true;
    int state = kCouplingCoupled;
    EXPECT_EQ(stepCoupledPair(f.pair, f.setup, state), 1);
    for (auto& b : f.pair.body) {
        EXPECT_EQ(b.next, 0u);
        EXPECT_EQ(b.accelerations, 0);
        EXPECT_TRUE(b.coasts.empty());
    }
    EXPECT_EQ(f.pair.commits, 0);
}

TEST(CoupledStep, AFullContactListLeavesThatBodyOutOfTheCoupling) {
    Fixture f(0.05f);
    f.pair.body[1].forceSlot = -1;
    int state = kCouplingCoupled;
    EXPECT_EQ(stepCoupledPair(f.pair, f.setup, state), 0);
    EXPECT_TRUE(f.pair.body[1].forcesWritten.empty());
    EXPECT_FALSE(f.pair.body[0].forcesWritten.empty());
}

}  // namespace
