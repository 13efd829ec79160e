// Sparks fly out of a contact point in closed-form arcs, die young, burst
// now and then and are drawn as one list of lines; big bursts light the
// scene for half a second.
#include "effects/sparks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "effect_world_link.h"
#include "effects/effect_switches.h"
#include "effects/room_effects.h"
#include "effects/spawners.h"
#include "platform/crt.h"
#include "render/world_module.h"
#include "testkit/effect_world.h"
#include "testkit/recording_effects_link.h"
#include "testkit/recording_view.h"

namespace {

// The tests drive the spark task by hand. The room starts at time 10 with a frame step of 0.1, a
// test emits a burst, stepTo moves the clock and runs the task once, and then the active list, the
// free count and the flying lights are compared. The flying lights are reached through free
// functions rather than through the task, so a test that counts them must know what earlier bursts
// left behind.
class SparksTest : public ::testing::Test {
protected:
    SparksTest() {
        // The world has to be on show before the task is made, because the task hangs its node
        // under this world's foreground and takes its material from this world's common tree.
        effects_test::showEffectWorld(link, world);
        link.background = &background;
        // A fixed seed makes the random velocities and colours repeat from run to run.
        platform::crtSrand(7);
        room->totalTime = 10;
        room->frameStep = 0.1;
        // The room owns the task, so this pointer is not deleted here and is dead once the room is
        // reset.
        sparks = new Particles(room.get());
    }
    ~SparksTest() override {
        room.reset();  // the task goes with the room's tasks
    }
    // The room clock moves to `t` and the sparks step once.
    void stepTo(double t) {
        // Only the clock jumps; frameStep stays 0.1. A step from 10 to 10.5 therefore ages a spark
        // by 0.5 s along its arc but takes just one frame's worth of life from it.
        room->totalTime = t;
        sparks->run();
    }
    std::vector<const Spark*> live() const {
        std::vector<const Spark*> out;
        for (const Spark* s = sparks->active(); s; s = s->next) out.push_back(s);
        return out;
    }

    testkit::EffectWorld world;
    testkit::RecordingEffectsLink link;
    qvGroupNode background{"Background_object"};
    // Declared after the world, the link and the background node, so that it is destroyed before
    // them while its task still has nodes hanging in their trees.
    std::unique_ptr<NetSystemBase> room = std::make_unique<NetSystemBase>();
    Particles* sparks = nullptr;
};

TEST_F(SparksTest, TheSystemHangsItsNodeAndFindsItsMaterial) {
    EXPECT_EQ(sparkSystem(), sparks);
    EXPECT_EQ(sparks->priority(), kSparkPriority);
    EXPECT_STREQ(sparks->name(), "Particles");
    EXPECT_EQ(world.foreground->childList(0), sparks->node());
    EXPECT_STREQ(sparks->node()->getName(), "Particles");
    int index = 0;
    EXPECT_EQ(sparks->material(), findMaterial("zero", world.common.get(), index));
    EXPECT_EQ(sparks->freeCount(), kSparkRecords);
    EXPECT_EQ(sparks->liveCount(), 0);
    room.reset();
    EXPECT_EQ(sparkSystem(), nullptr);
    // The spark node had been put in front of the rain key, so the key comes first again once the
    // task has taken its node away.
    EXPECT_EQ(world.foreground->childList(0), world.rainKey);
}

// Each share is rounded up by itself, which is why small bursts give more than was asked: n = 1
// gives 1 + 1 = 2 and n = 4 gives 1 + 4 = 5, while n = 5 gives exactly 1 + 4. The light's strength
// is n / 100, held at 1. For n = 300 the shares are 60 + 240, but the 256 records run out first.
TEST_F(SparksTest, ABurstIsAFifthEveryWayAndFourFifthsAlongTheImpactWithALightForFiveOrMore) {
    struct Case {
        int n;
        int sparks;
        float light;  // 0: none
    };
    for (const Case& c : {Case{1, 2, 0}, Case{4, 5, 0}, Case{5, 5, 0.05f}, Case{10, 10, 0.1f},
                          Case{100, 100, 1.0f}, Case{300, 256, 1.0f}}) {
        SCOPED_TRACE(c.n);
        // Drops the light of the earlier case, so that the count below belongs to this burst
        // alone.
        releaseFlyingLights();
        // A new system for each case starts with its full stock of free records. It lives on the
        // stack, so it is gone before the room releases its own tasks.
        Particles fresh(room.get());
        fresh.emit(qvVector(1, 2, 3), qvVector(0, 5, 0), c.n);
        EXPECT_EQ(fresh.liveCount(), c.sparks);
        EXPECT_EQ(fresh.liveCount() + fresh.freeCount(), kSparkRecords);
        if (c.light == 0) {
            EXPECT_EQ(flyingLightCount(), 0);
            continue;
        }
        ASSERT_EQ(flyingLightCount(), 1);
        const LampNode* lamp = flyingLights()->lamp;
        EXPECT_NEAR(lamp->light.colour[0], std::min(c.light, 1.0f), 1e-6);
        EXPECT_NEAR(lamp->light.colour[1], std::min(c.light, 1.0f) * 0.941176f, 1e-6);
        EXPECT_NEAR(lamp->light.colour[2], std::min(c.light, 1.0f) * 0.745098f, 1e-6);
    }
}

TEST_F(SparksTest, EverySparkStartsAtThePointWithFullLifeAndOneOfTheTwoColourSets) {
    sparks->emit(qvVector(1, 2, 3), qvVector(0, 5, 0), 50);
    int sets[2] = {0, 0};
    for (const Spark* s : live()) {
        EXPECT_EQ(s->position.x, 1);
        EXPECT_EQ(s->startPosition.z, 3);
        EXPECT_EQ(s->life, 1.0f);
        EXPECT_EQ(s->birth, 10.0f);
        EXPECT_EQ(s->secondary, 0);
        // First sparks have no base velocity; secondary ones take theirs from the spark they burst
        // from.
        EXPECT_EQ(s->baseVelocity.x, 0);
        EXPECT_EQ(s->endColour.a, 0);
        // The two colour sets are told apart by the blue of their middle colour, with 0.6 lying
        // between them.
        ++sets[s->middleColour.b > 0.6f ? 1 : 0];
    }
    EXPECT_GT(sets[0], 0);
    EXPECT_GT(sets[1], 0);
}

TEST_F(SparksTest, DirectedSparksSpreadAcrossTheImpactAtLeastOneMetrePerSecond) {
    struct Case {
        qvVector direction;
        qvVector along;  // the unit impact direction
    };
    // Straight up uses the x axis for the frame, anything else the z axis.
    for (const Case& c :
         {Case{qvVector(0, 0, 5), qvVector(0, 0, 1)}, Case{qvVector(0, 0, -5), qvVector(0, 0, -1)},
          Case{qvVector(5, 0, 0), qvVector(1, 0, 0)}}) {
        Particles fresh(room.get());
        fresh.emit(qvVector(), c.direction, 10);
        // Newest first: the eight directed sparks lead the list.
        int visited = 0;
        // Ten sparks are 2 every way and then 8 along the impact. New sparks go to the head of the
        // list, so the 8 made last are met first.
        for (const Spark* s = fresh.active(); s && visited < 8; s = s->next, ++visited) {
            const float along = dot(s->initialVelocity, c.along);
            // The impact is 5 long, so the speed along it lies between 1 and 1.5 times that
            // length.
            EXPECT_GE(along, 5.0f - 1e-4f);
            EXPECT_LE(along, 7.5f + 1e-4f);
            const qvVector across = s->initialVelocity - c.along * along;
            // Two sideways components of at least 1 each give a length of at least sqrt(1 + 1).
            EXPECT_GE(length(across), std::sqrt(2.0f) - 1e-4f);
            // If the reference axis were parallel to the impact, their cross product would be zero
            // and normalizing it would give no finite numbers. The two vertical cases guard the
            // choice of the other axis.
            EXPECT_TRUE(std::isfinite(across.x) && std::isfinite(across.y) && std::isfinite(across.z));
        }
        // The burst ones: every component at least 1 in size.
        for (const Spark* s = fresh.active(); s; s = s->next, --visited)
            if (visited <= 0) {
                // The count left at 8 by the first loop runs down again here, so the eight
                // directed sparks are passed over and the ninth and tenth are checked.
                EXPECT_GE(std::fabs(s->initialVelocity.x), 1.0f);
                EXPECT_GE(std::fabs(s->initialVelocity.y), 1.0f);
                EXPECT_GE(std::fabs(s->initialVelocity.z), 1.0f);
            }
    }
}

TEST_F(SparksTest, WithEveryRecordInUseAnEmissionDoesNothingNotEvenTheLight) {
    // The shares of 256 round up to 52 + 205 = 257, one more than there are records, so the free
    // list is used up.
    sparks->emit(qvVector(), qvVector(0, 10, 0), 256);
    EXPECT_EQ(sparks->freeCount(), 0);
    // The filling burst made a light of its own; without this the zero below would not speak for
    // the second emission.
    releaseFlyingLights();
    sparks->emit(qvVector(), qvVector(0, 10, 0), 100);
    EXPECT_EQ(flyingLightCount(), 0);
    EXPECT_EQ(sparks->liveCount(), kSparkRecords);
}

TEST_F(SparksTest, ASparkFollowsTheClosedFormArcAndLosesLifeByTheFrameTime) {
    sparks->emit(qvVector(1, 2, 3), qvVector(0, 5, 0), 1);
    // The emission made two sparks, and the head of the list is the one along the impact. Its
    // start velocity is copied before the step so that the arc can be worked out independently.
    const Spark* s = sparks->active();
    const qvVector v0 = s->initialVelocity;
    stepTo(10.5);
    const float a = 0.5f;
    EXPECT_NEAR(s->position.x, 1 + v0.x * a, 1e-4);
    EXPECT_NEAR(s->position.z, 3 + v0.z * a + 0.5f * kSparkGravityZ * a * a, 1e-4);
    EXPECT_NEAR(s->velocity.z, v0.z + kSparkGravityZ * a, 1e-4);
    // Life falls by 0.95 times the frame step, here to 0.905, and not by the half second the clock
    // jumped.
    EXPECT_NEAR(s->life, 1 - 0.95f * 0.1f, 1e-6);
}

TEST_F(SparksTest, SecondarySparksDieAfterPointThreeSecondsAndNeverBurst) {
    Spark parent;
    parent.position = qvVector(4, 5, 6);
    parent.baseVelocity = qvVector(0, 2, 0);
    // The count is taken as it is, without the split into shares. The parent is a plain local
    // record that gives its position and base velocity and never joins the active list.
    sparks->spawn(parent, 5);
    ASSERT_EQ(sparks->liveCount(), 5);
    for (const Spark* s : live()) {
        EXPECT_EQ(s->secondary, 1);
        EXPECT_EQ(s->startPosition.y, 5);
        EXPECT_EQ(s->baseVelocity.y, 2);
        EXPECT_LE(std::fabs(s->initialVelocity.x), 1.0f);
    }
    stepTo(10.29);
    EXPECT_EQ(sparks->liveCount(), 5);
    // Age by the clock ends them: two steps have taken at most 0.19 from their life. That nothing
    // is live afterwards also shows that none of them burst.
    stepTo(10.31);
    EXPECT_EQ(sparks->liveCount(), 0);
    EXPECT_EQ(sparks->freeCount(), kSparkRecords);
}

TEST_F(SparksTest, FirstSparksDieAfterOneSecondAndSomeBurstIntoSecondaryOnes) {
    int burst = 0;
    // Whether a dying spark bursts is left to chance, so 40 seeds are tried and the bursts are
    // added up. Each round ends with an empty list, so setting the clock back to 10 meets no older
    // sparks.
    for (int seed = 1; seed <= 40; ++seed) {
        platform::crtSrand(seed);
        room->totalTime = 10;
        sparks->emit(qvVector(), qvVector(0, 5, 0), 1);
        // At an age of exactly 1 s both sparks are still there; the limit has to be passed, as it
        // is at 11.01.
        stepTo(11.0);
        EXPECT_EQ(sparks->liveCount(), 2);
        stepTo(11.01);
        // Whatever lives now burst from the dead ones and is newer than
        // the spark that died, even when that spark was the newest.
        for (const Spark* s : live()) EXPECT_EQ(s->secondary, 1);
        // Two sparks died, with at most five secondary ones from each.
        EXPECT_LE(sparks->liveCount(), 10);
        EXPECT_EQ(sparks->liveCount() + sparks->freeCount(), kSparkRecords);
        burst += sparks->liveCount();
        // Secondary sparks born at 11.01 are 0.49 s old here, beyond their 0.3 s.
        stepTo(11.5);
        EXPECT_EQ(sparks->liveCount(), 0);
    }
    EXPECT_GT(burst, 0);
}

TEST_F(SparksTest, NoRecordIsLostOverManyBusyFrames) {
    double t = 10;
    for (int frame = 0; frame < 200; ++frame) {
        // The burst sizes run from 1 to 58 while older sparks die and burst, so records move
        // between the active and the free list in both directions. Their sum must hold after each
        // frame.
        if (frame % 3 == 0) sparks->emit(qvVector(), qvVector(3, 4, 0), 1 + frame % 60);
        t += 0.05;
        stepTo(t);
        ASSERT_EQ(sparks->liveCount() + sparks->freeCount(), kSparkRecords);
    }
}

TEST_F(SparksTest, AFlyingLightFadesOverHalfASecondAndGoesTheFrameAfter) {
    FlyingLight* light = spawnFlyingLight(room.get(), qvVector(1, 2, 3), 0.3f, 0.5f, 0.08f);
    ASSERT_NE(light, nullptr);
    const LampNode* lamp = light->lamp;
    EXPECT_EQ(background.childList(0), lamp);
    EXPECT_STREQ(lamp->getName(), "ThrowLamp");
    EXPECT_EQ(lamp->light.kind, 2);
    EXPECT_EQ(lamp->light.position.z, 3);
    EXPECT_EQ(lamp->light.attenuation[0], 1);
    EXPECT_EQ(lamp->light.attenuation[1], 0);
    EXPECT_EQ(lamp->light.attenuation[2], 0.08f);
    EXPECT_EQ(lamp->on, 1);
    EXPECT_EQ(lamp->global, 1);
    updateFlyingLights(10.25f);
    // Half of the half second is gone, so the intensity is 0.5. It is the share of time left and
    // does not depend on the 0.3 given as strength.
    EXPECT_NEAR(lamp->light.intensity, 0.5f, 1e-5);
    updateFlyingLights(10.5f);
    // An age of exactly 0.5 s still keeps the light; the first update past it removes the light
    // and takes its lamp out of the background.
    EXPECT_EQ(flyingLightCount(), 1);
    updateFlyingLights(10.6f);
    EXPECT_EQ(flyingLightCount(), 0);
    EXPECT_EQ(background.childList(0), nullptr);
    // Below a strength of 0.05 no light is made, which is why bursts of fewer than five sparks
    // stay dark.
    EXPECT_EQ(spawnFlyingLight(room.get(), qvVector(), 0.049f, 0.5f, 0.08f), nullptr);
}

TEST_F(SparksTest, ALightWhoseLampWentWithItsTreeFadesAndGoesQuietly) {
    auto tree = std::make_unique<qvGroupNode>("Background_object");
    link.background = tree.get();
    FlyingLight* light = spawnFlyingLight(room.get(), qvVector(), 0.5f, 0.5f, 0.08f);
    ASSERT_NE(light, nullptr);
    tree.reset();
    // The tree destroys the lamp, and the light's pointer to it must be cleared by then. The light
    // itself stays in the list until its time is up or it is released, so each update has to allow
    // for a null lamp.
    EXPECT_EQ(light->lamp, nullptr);
    updateFlyingLights(10.25f);
    EXPECT_EQ(flyingLightCount(), 1);
    releaseFlyingLights();
    EXPECT_EQ(flyingLightCount(), 0);
}

TEST_F(SparksTest, TheSparkTaskStepsTheLightsAndTakesThemAlongWhenItGoes) {
    sparks->emit(qvVector(), qvVector(0, 10, 0), 50);
    sparks->emit(qvVector(), qvVector(0, 10, 0), 50);
    EXPECT_EQ(flyingLightCount(), 2);
    EXPECT_EQ(flyingLights()->next != nullptr, true);
    // The lights are not updated directly here: the run of the spark task does it, and at 0.6 s
    // both are past their half second.
    stepTo(10.6);
    EXPECT_EQ(flyingLightCount(), 0);
    sparks->emit(qvVector(), qvVector(0, 10, 0), 50);
    room.reset();
    EXPECT_EQ(flyingLightCount(), 0);
    EXPECT_EQ(background.childList(0), nullptr);
}

TEST_F(SparksTest, LiveSparksAreDrawnAsOneLineListWithTheZeroMaterial) {
    testkit::RecordingView view;
    view.gfx.keepVertices(true);
    EXPECT_EQ(sparks->node()->render(0, view.context.get()), 1);
    // With no live sparks the node still reports 1 but sends no draw call.
    EXPECT_EQ(view.gfx.count("drawPrimitive"), 0);
    sparks->emit(qvVector(1, 2, 3), qvVector(0, 50, 0), 10);
    view.gfx.clearLines();
    EXPECT_EQ(sparks->node()->render(0, view.context.get()), 1);
    // Ten sparks with two vertices each make the 20.
    EXPECT_EQ(view.gfx.count("drawPrimitive LineList 0x42 20"), 1) << view.gfx.text();
    EXPECT_EQ(view.gfx.renderState(platform::GfxRenderState::Clipping), 1u);
    const SparkVertex* v = sparks->vertices();
    const Spark* newest = sparks->active();
    // Full life: the birth colour, opaque; the tail points back along the
    // velocity and is at most 0.25 long.
    EXPECT_EQ(v[0].colour >> 24, 255u);
    EXPECT_EQ(v[0].colour, sparkColour(*newest, 0));
    // The tail's colour is taken a little further along the fade than the head's.
    EXPECT_EQ(v[1].colour, sparkColour(*newest, 0.0095f));
    const qvVector tail(v[1].x - v[0].x, v[1].y - v[0].y, v[1].z - v[0].z);
    // The impact speed of 50 is far more than enough to reach the limit, so the length is exactly
    // the limit.
    EXPECT_NEAR(length(tail), 0.25f, 1e-4);
    EXPECT_LT(dot(tail, newest->velocity), 0);
    sparks->node()->setShown(false);
    EXPECT_EQ(sparks->node()->render(0, view.context.get()), 0);
}

TEST(SparkColour, FadesThroughTheMiddleColourAtEightyPercent) {
    Spark s;
    s.birthColour = {1, 1, 1, 1};
    s.middleColour = {1, 1, 0.5f, 0};
    s.endColour = {0, 0, 0, 0};
    EXPECT_EQ(sparkColour(s, 0), 0xFFFFFFFFu);
    // Halfway to the middle colour the third value is 0.75 and the fourth 0.5. The first value
    // goes into the top byte, and the bytes are cut off, not rounded: 0.75 × 255 = 191.25 gives BF
    // and 127.5 gives 7F.
    EXPECT_EQ(sparkColour(s, 0.4f), 0xFFFFBF7Fu);
    EXPECT_EQ(sparkColour(s, 0.8f), 0xFFFF7F00u);
    // Halfway through the last fifth each value is half the middle one: 0.5, 0.5, 0.25 and 0.
    EXPECT_EQ(sparkColour(s, 0.9f), 0x7F7F3F00u);
}

TEST(SparkSteps, TheRoomEntryMakesTheSystemAndTheSpawnersReachIt) {
    testkit::EffectWorld world;
    testkit::RecordingEffectsLink link;
    effects_test::showEffectWorld(link, world);
    link.settings = {100, 100};
    auto room = std::make_unique<NetSystemBase>();
    installSparkSteps();
    effectSwitches.sparksSwitch = 1;
    startRoomEffects(room.get());
    ASSERT_NE(sparkSystem(), nullptr);
    EXPECT_TRUE(effects_test::hasTask(*room, "Particles"));
    Particles* made = sparkSystem();
    // A second start of the same room must keep the system it already has and not make another.
    startRoomEffects(room.get());
    EXPECT_EQ(sparkSystem(), made);
    spawnSparks(qvVector(), qvVector(0, 2, 0), false);
    // 6 × 2 = 12 sparks: 3 every way and 10 along the impact.
    EXPECT_EQ(sparkSystem()->liveCount(), 13);
    // The emitter, the room step and the switches are global and outlive this test, so they are
    // put back for the tests that follow.
    installSparkEmitter(nullptr);
    installRoomStep(RoomStep::Sparks, nullptr);
    effectSwitches = {};
    releaseModuleEffects();
    room.reset();
    EXPECT_EQ(sparkSystem(), nullptr);
}

}  // namespace
