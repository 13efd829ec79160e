// Particle bursts fan out, fall, fade with the scene light and leave once
// their last emitter has died; the game's wheel grit is one such burst.
#include "effects/particle_system.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "effect_world_link.h"
#include "platform/crt.h"
#include "render/world_module.h"
#include "testkit/effect_world.h"
#include "testkit/recording_effects_link.h"
#include "testkit/recording_view.h"

namespace {

// Tests bursts at two levels: burst, group and emitter objects stepped directly with update, and
// tasks run by a room's task manager. A task owns its burst and draws it through a scene node;
// once the last emitter is gone it drops the group, and a little later the task and its node go
// too. Where the spread is random, the tests check both that no value leaves its range and that
// the values reach well into it. Particle brightness is global, so the fixture sets it to 1 before
// and after each test.
constexpr double kPi = 3.14159265358979;

// The room holds tasks whose nodes hang in the world's scene, so it is declared last and goes
// first.
class ParticleSystemTest : public ::testing::Test {
protected:
    ParticleSystemTest() {
        effects_test::showEffectWorld(link, world);
        room->frameStep = 1.0 / 60;
        // A fixed seed makes the randomly spread lives, turns and starts the same on each run.
        platform::crtSrand(11);
        setParticleBrightness(1.0);
    }
    ~ParticleSystemTest() override {
        setParticleBrightness(1.0);
        // Destroys the tasks while the world and the link they use still exist.
        room.reset();
    }
    // One tick is one frame of 1/60 s, so 60 of them make a second.
    void frames(int n) {
        for (int i = 0; i < n; ++i) room->taskManager().tick();
    }

    testkit::EffectWorld world;
    testkit::RecordingEffectsLink link;
    std::unique_ptr<NetSystemBase> room = std::make_unique<NetSystemBase>();
};

TEST_F(ParticleSystemTest, AnEmptyBurstEndsAtItsFirstRunAndTakesItsNodeAlong) {
    // The room's task manager takes the task over, so the test never deletes it and must not use
    // the pointer after the task has ended.
    auto* task = new particlesystemtask(room.get(), "zero");
    EXPECT_EQ(task->priority(), kParticleTaskPriority);
    EXPECT_STREQ(task->name(), "particlesystemtask");
    EXPECT_EQ(world.foreground->childList(0), task->node());
    EXPECT_EQ(task->material(), findEffectMaterial("zero", world.common.get()));
    task->group = std::make_unique<ParticleBurst>(0, qvVector(), qvVector(0, 1, 1), 1.0, nullptr, 0, false);
    EXPECT_EQ(task->group->emitters().size(), 0u);
    task->activateDirect(1);
    // The end comes in two stages: after two frames the group is gone but the task is still
    // listed, and two more frames remove it.
    frames(2);
    EXPECT_EQ(task->group, nullptr);
    EXPECT_TRUE(effects_test::hasTask(*room, "particlesystemtask"));
    frames(2);
    EXPECT_FALSE(effects_test::hasTask(*room, "particlesystemtask"));
    // The task's node had been put in front of rainKey; with the node gone, rainKey heads the list
    // again.
    EXPECT_EQ(world.foreground->childList(0), world.rainKey);
}

TEST_F(ParticleSystemTest, ATaskWithoutAGroupIsNeverReArmed) {
    auto* task = new particlesystemtask(room.get(), "zero");
    task->activateDirect(1);
    frames(3);
    // The single activation is used up and not renewed. Unlike a task whose burst has died out,
    // one that never had a group stays in the list.
    EXPECT_EQ(task->pendingActivations(), 0);
    EXPECT_TRUE(effects_test::hasTask(*room, "particlesystemtask"));
}

TEST_F(ParticleSystemTest, EmitterLivesFollowTheStrength) {
    for (double s : {0.5, 3.5, 20.0}) {
        SCOPED_TRACE(s);
        ParticleBurst burst(50, qvVector(), qvVector(0, 1, 1), s, nullptr, 0, false);
        ASSERT_EQ(burst.emitters().size(), 50u);
        for (const auto& e : burst.emitters()) {
            // The life is 2·√(h·s) with h from 0.2 to 0.236. For s = 0.5 that is 0.632 to 0.687 s,
            // for s = 20 it is 4 to 4.345 s.
            EXPECT_GE(e->life, 2 * std::sqrt(0.2 * s) - 1e-9);
            EXPECT_LE(e->life, 2 * std::sqrt(0.236 * s) + 1e-9);
            EXPECT_EQ(e->count(), kBurstEmitterPoints);
            // Thrown up at 10·I, I being half the life.
            const auto* b = static_cast<const BallisticEmitter*>(e.get());
            EXPECT_NEAR(b->velocity.z, 10 * e->life / 2, 1e-4);
        }
    }
}

TEST_F(ParticleSystemTest, DirectionsTurnWithinTheirFanAndFlatOnesStillRise) {
    struct Case {
        bool sideways;
        double low, high;
    };
    // The fan is π/4 wide, or π/2 sideways, and its upper end falls a hundredth of the width short
    // of symmetric: π/8 − π/400 = 49π/400, and π/4 − π/200 = 49π/200.
    for (const Case& c : {Case{false, -kPi / 8, 49 * kPi / 400}, Case{true, -kPi / 4, 49 * kPi / 200}}) {
        SCOPED_TRACE(c.sideways);
        // Both start on the wrong side of the checks after the loops, so the turns themselves must
        // move them past half the fan on each side.
        double seenLow = 1, seenHigh = -1;
        for (int k = 0; k < 20; ++k) {
            // A downward direction: the points still go up.
            ParticleBurst burst(10, qvVector(), qvVector(0, 2, -1), 4.0, nullptr, 0, c.sideways);
            for (const auto& e : burst.emitters()) {
                const auto* b = static_cast<const BallisticEmitter*>(e.get());
                // The angle is measured from +y and grows towards −x, so the burst's own direction
                // (0, 2) has turn 0.
                const double turn = std::atan2(-b->velocity.x, b->velocity.y);
                EXPECT_GE(turn, c.low - 1e-5);
                EXPECT_LE(turn, c.high + 1e-5);
                seenLow = std::min(seenLow, turn);
                seenHigh = std::max(seenHigh, turn);
                EXPECT_NEAR(b->velocity.z, 10 * e->life / 2, 1e-4);
                // zc held at 0.1: horizontal speed 100·I × |D.xy|.
                EXPECT_NEAR(std::hypot(b->velocity.x, b->velocity.y), 100 * e->life / 2 * 2, 1e-2);
            }
        }
        EXPECT_LT(seenLow, c.low / 2);
        EXPECT_GT(seenHigh, c.high / 2);
    }
}

TEST_F(ParticleSystemTest, SidewaysBurstsSpreadTheirStartsAlongTheSide) {
    // Nearly straight up along +y: the side is −x, and each emitter starts
    // at most 0.09 s (about 0.1 here) along its own path.
    const double s = 10;
    for (bool sideways : {false, true}) {
        SCOPED_TRACE(sideways);
        // At s = 10 the starts are 1.2 apart: k = 0 gives +6 and k = 9 gives −4.8, uneven because
        // 5 is not the middle of 0 to 9. The path adds at most 1.54 × sin 45° × 0.09 ≈ 0.098,
        // which the margin of 0.15 covers.
        float low = 1e9f, high = -1e9f;
        for (int k = 0; k < 10; ++k) {
            ParticleBurst burst(10, qvVector(), qvVector(0, 1, 10), s, nullptr, 0, sideways);
            for (const auto& e : burst.emitters()) {
                low = std::min(low, e->centre.x);
                high = std::max(high, e->centre.x);
            }
        }
        if (sideways) {
            // −(k − 5)·0.12·s for k in 0 … 9: from −4.8 to 6.
            EXPECT_GE(low, -4.8f - 0.15f);
            EXPECT_LE(high, 6.0f + 0.15f);
            EXPECT_LT(low, -3.0f);
            EXPECT_GT(high, 4.5f);
        } else {
            // Without the sideways spread only the short run along each emitter's own path moves
            // the start off x = 0.
            EXPECT_GE(low, -0.15f);
            EXPECT_LE(high, 0.15f);
        }
    }
}

TEST_F(ParticleSystemTest, TintsMultiplyWithTheBrightnessOfEachStep) {
    setParticleBrightness(0.5);
    const uint32_t table[1] = {0x80646464};
    ParticleBurst burst(1, qvVector(), qvVector(0, 0, 1), 1.0, table, 1, false);
    const auto& e = *burst.emitters()[0];
    // The first multiplication happens as the burst is built: 0x64 is 100, halved to 50, or 0x32.
    // The alpha byte 0x80 is not scaled.
    EXPECT_EQ(e.colours()[0], 0x80323232u);
    burst.update(0.01);
    // trunc(0.5 × trunc(0.5 × 100)) = 25.
    for (int i = 0; i < e.count(); ++i) EXPECT_EQ(e.colours()[i], 0x80191919u);
    // Each colour byte is doubled on its own, and a result above 255 is held there: 0x80 becomes
    // 256 and is cut to 0xFF instead of wrapping to 0.
    EXPECT_EQ(tintParticleColour(0xFF102030, 2.0), 0xFF204060u);
    EXPECT_EQ(tintParticleColour(0xFFFF8000, 2.0), 0xFFFFFF00u);
}

TEST_F(ParticleSystemTest, WithoutAColourTableAnEmitterKeepsItsOwnColours) {
    // The emitters take their own colours from shared tables, which have to be filled before the
    // burst is built.
    fillParticleTables();
    ParticleBurst plain(1, qvVector(), qvVector(0, 0, 1), 1.0, nullptr, 2, false);
    const auto* b = static_cast<const BallisticEmitter*>(plain.emitters()[0].get());
    // Without a table the count of 2 is ignored: nothing is kept, so a step has nothing to tint
    // again and the colours stay as they were.
    EXPECT_EQ(b->keptCount(), 0);
    const std::vector<uint32_t> before(b->colours(), b->colours() + b->count());
    for (uint32_t c : before) EXPECT_TRUE(c == 0xFF80C0F0u || c == 0xFFC0C0E0u);
    plain.update(0.1);
    EXPECT_EQ(std::vector<uint32_t>(b->colours(), b->colours() + b->count()), before);

    // A count of 0 leaves them too; a table longer than the points is held
    // to the points.
    const uint32_t table[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    ParticleBurst none(1, qvVector(), qvVector(0, 0, 1), 1.0, table, 0, false);
    EXPECT_EQ(static_cast<const BallisticEmitter*>(none.emitters()[0].get())->keptCount(), 0);
    ParticleBurst longer(1, qvVector(), qvVector(0, 0, 1), 1.0, table, 12, false);
    const auto* l = static_cast<const BallisticEmitter*>(longer.emitters()[0].get());
    EXPECT_EQ(l->keptCount(), kBurstEmitterPoints);
    // Points take the table's entries in order, so index 9 holds the value 10, and at brightness 1
    // a step leaves it unchanged.
    EXPECT_EQ(l->colours()[9], 10u);
    longer.update(0.1);
    EXPECT_EQ(l->colours()[9], 10u);
}

TEST_F(ParticleSystemTest, PointsFlyThenGravityActsAndAnEmitterAtExactlyZeroGoes) {
    fillParticleTables();
    // The 150 points asked for are cut to the maximum an emitter can hold.
    BallisticEmitter e(150, qvVector(0, 0, 0), qvVector(1, 0, 4), 1.0);
    EXPECT_EQ(e.count(), kMaxBallisticPoints);
    const qvVector first = e.points()[0];
    const qvVector centre = e.centre;
    // The points move with the old velocity first, 4 × 0.5 = 2 up, and only then does gravity take
    // 9 × 0.5 = 4.5 from it. The other order would move them by −0.25.
    e.update(0.5);
    EXPECT_FLOAT_EQ(e.points()[0].x, first.x + 0.5f);
    EXPECT_FLOAT_EQ(e.points()[0].z, first.z + 2.0f);
    EXPECT_FLOAT_EQ(e.centre.z, centre.z + 2.0f);
    EXPECT_FLOAT_EQ(e.velocity.z, 4 - 4.5f);
    EXPECT_DOUBLE_EQ(e.life, 0.5);

    ParticleGroup group;
    const ParticleOffsets& t = particleOffsets();
    group.add(std::make_unique<ParticleEmitter>(0.5, qvVector(), 3, particleColours(), t.x, t.y, t.z, 0.1));
    group.add(std::make_unique<ParticleEmitter>(0.75, qvVector(), 3, particleColours(), t.x, t.y, t.z, 0.1));
    // The first emitter reaches exactly 0 and is removed, while the second has 0.25 left. These
    // values are exact in binary, so no rounding blurs the boundary.
    group.update(0.5);
    ASSERT_EQ(group.emitters().size(), 1u);
    EXPECT_DOUBLE_EQ(group.life, 1.0);
    group.update(0.25);
    EXPECT_TRUE(group.emitters().empty());
    // The group's own life is a flag here: 1 while an emitter remains, −1 once the group is empty.
    EXPECT_DOUBLE_EQ(group.life, -1.0);
}

TEST_F(ParticleSystemTest, EachEmitterIsOnePointListStraightFromItsArrays) {
    testkit::RecordingView view;
    auto* task = new particlesystemtask(room.get(), "zero");
    // A task that has no group yet can be rendered; it draws nothing and returns 0.
    EXPECT_EQ(task->node()->render(0, view.context.get()), 0);
    task->group = std::make_unique<ParticleBurst>(3, qvVector(), qvVector(0, 1, 1), 2.0, nullptr, 0, false);
    view.gfx.clearLines();
    EXPECT_EQ(task->node()->render(0, view.context.get()), 1);
    EXPECT_EQ(view.gfx.count("drawPrimitiveStrided PointList 0x42 10"), 3) << view.gfx.text();
    ASSERT_EQ(view.gfx.stridedDraws().size(), 3u);
    const auto& first = task->group->emitters()[0];
    const platform::GfxStridedData& d = view.gfx.stridedDraws()[0];
    // The draw gets the emitter's own arrays, not copies, so they must stay in place until the
    // call returns. The strides fit packed data: three floats are 12 bytes, one colour is 4.
    EXPECT_EQ(d.position.data, first->points());
    EXPECT_EQ(d.position.stride, 12u);
    EXPECT_EQ(d.diffuse.data, first->colours());
    EXPECT_EQ(d.specular.stride, 4u);
    EXPECT_EQ(d.normal.data, nullptr);

    // A failed draw changes nothing; the next frame draws again.
    view.gfx.failNext("drawPrimitiveStrided", 1, 3);
    // The result is still 1 when the draws fail, so it says that drawing was attempted, not that
    // it succeeded.
    EXPECT_EQ(task->node()->render(0, view.context.get()), 1);
    EXPECT_EQ(task->node()->render(0, view.context.get()), 1);
    // Ends the task while the local view still exists; the fixture would do so only after the view
    // is gone.
    room.reset();
}

TEST_F(ParticleSystemTest, AMaterialTheBaseModuleLacksSkipsTheDraw) {
    testkit::RecordingView view;
    // The lookup of the material heeds case: "Zero" finds nothing where "zero" does. The task is
    // still made, and its two emitters go undrawn.
    auto* task = new particlesystemtask(room.get(), "Zero");
    EXPECT_EQ(task->material(), nullptr);
    task->group = std::make_unique<ParticleBurst>(2, qvVector(), qvVector(0, 1, 1), 2.0, nullptr, 0, false);
    view.gfx.clearLines();
    EXPECT_EQ(task->node()->render(0, view.context.get()), 0);
    EXPECT_EQ(view.gfx.count("drawPrimitiveStrided"), 0);
}

TEST_F(ParticleSystemTest, AGivenParentTakesTheNode) {
    qvGroupNode parent("parent");
    auto* task = new particlesystemtask(room.get(), "zero", &parent);
    EXPECT_EQ(parent.childList(0), task->node());
    // The parent is a local and dies before the fixture's room, so the room goes first and the
    // task's node can leave a parent that still exists.
    room.reset();
    EXPECT_EQ(parent.childList(0), nullptr);
}

TEST_F(ParticleSystemTest, WheelGritIsTenGreyEmittersUntilTheLastDies) {
    EXPECT_EQ(startParticleBurst(nullptr, "zero", 10, qvVector(), qvVector(0, 1, 1), 1, nullptr, 0, false),
              nullptr);
    struct Case {
        uint32_t second;
    };
    // Both colour pairs must reach the emitters unchanged, which they do at brightness 1.
    for (const Case& c : {Case{0xFF646464u}, Case{0xFF323C1Eu}}) {
        SCOPED_TRACE(c.second);
        const uint32_t colours[2] = {0xFF1E1E1Eu, c.second};
        // Size 7: strength 7 ÷ 7 = 1.
        particlesystemtask* task = startParticleBurst(room.get(), "zero", 10, qvVector(5, 5, 0),
                                                      qvVector(0, 1, 1), 1.0, colours, 2, false);
        ASSERT_NE(task, nullptr);
        EXPECT_EQ(task->material(), findEffectMaterial("zero", world.common.get()));
        ASSERT_EQ(task->group->emitters().size(), 10u);
        double longest = 0;
        for (const auto& e : task->group->emitters()) {
            const auto* b = static_cast<const BallisticEmitter*>(e.get());
            ASSERT_EQ(b->keptCount(), 2);
            EXPECT_EQ(b->keptColours()[0], 0xFF1E1E1Eu);
            EXPECT_EQ(b->keptColours()[1], c.second);
            // At strength 1 the lives run from 0.894 to 0.972 s, so the last emitter needs 54 to
            // 59 steps.
            EXPECT_GE(e->life, 2 * std::sqrt(0.2) - 1e-9);
            EXPECT_LE(e->life, 2 * std::sqrt(0.236) + 1e-9);
            longest = std::max(longest, e->life);
        }
        // 1 frame to the first run, then one step a frame while any lives.
        const int steps = static_cast<int>(std::ceil(longest * 60 - 1e-6));
        // One of these frames passes without a step, so the longest-lived emitter is still one
        // step short of its end and the next frame drops the group. The 1e-6 in the step count
        // keeps a rounding error from adding a step to a whole number.
        frames(steps);
        ASSERT_NE(task->group, nullptr);
        frames(1);
        EXPECT_EQ(task->group, nullptr);
        frames(2);
        EXPECT_FALSE(effects_test::hasTask(*room, "particlesystemtask"));
    }
}

}  // namespace
