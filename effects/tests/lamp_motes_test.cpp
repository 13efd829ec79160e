// Lamp motes and flares: a mote lives only inside its lamp's live volume,
// pulls in the corners that reach out of the beam, counts itself and fades
// with its depth; a flare is pulled toward the viewer, turns as a star or
// leans as a streak, fades into the fog and is drawn once.
#include "effects/lamp_motes.h"

#include <gtest/gtest.h>

#include <cmath>

#include "animated_fixture.h"
#include "effects/effect_pools.h"
#include "effects/effects_link.h"
#include "effects/lamp_volumes.h"
#include "render/material.h"

namespace {

const qvVector kLamp(0, 10, 0);
const qvVector kAlong(0, 1, 0);
constexpr int kKey = 4;

class LampMoteTest : public ::testing::Test {
protected:
    LampMoteTest() {
        forgetVehGlowManager();
        makeVehGlowManager();
        manager = vehGlowManager();
        r.seeFrom(qvVector(0, -20, 0));
        material = effectMaterials.headlights[0];
    }
    ~LampMoteTest() override { forgetVehGlowManager(); }

    LampMote* mote(const qvVector& at, float size = 1) {
        return lampMotePool->take(&owner, kKey, at, qvVector(), 0.0f, size, &effectMaterials.headlights[0],
                                  1);
    }
    LampFlare* flare(int streak, int pull = 0, float size = 1) {
        return lampFlarePool->take(kLamp, size, streak, &effectMaterials.headlights[1], pull);
    }
    int draws() const { return r.view.gfx.count("drawPrimitive"); }

    animated_test::AnimatedRoom r;
    VehGlowManager* manager = nullptr;
    MaterialRecord* material = nullptr;
    int owner = 0;
};

TEST_F(LampMoteTest, AMoteInsideItsBeamCountsItselfAndFadesWithItsDepth) {
    ASSERT_NE(manager, nullptr);
    ASSERT_TRUE(manager->refreshVolume(&owner, kLamp, kAlong, kKey, kHeadLamp));
    const struct Case {
        float depth;  // along the beam from the lamp
        float transparency;
    } cases[] = {{0.06f, 0.01f / 3.25f}, {1.675f, 0.5f}, {3.29f, 3.24f / 3.25f}};
    int counted = 0;
    for (const Case& c : cases) {
        LampMote* m = mote(kLamp + kAlong * c.depth, 0.001f);
        ASSERT_NE(m, nullptr);
        r.view.gfx.clearLines();
        m->render(0, r.view.context.get());
        EXPECT_FALSE(m->finished()) << c.depth;
        EXPECT_EQ(draws(), 1) << c.depth;
        EXPECT_NEAR(material->transparency, c.transparency, 1e-3f) << c.depth;
        EXPECT_TRUE(material->flags & kMoteTransparentFlag);
        EXPECT_EQ(manager->findVolume(&owner, kKey)->moteCount, ++counted);
    }
}

TEST_F(LampMoteTest, CornersReachingOutOfTheBeamArePulledInEachByItsOwnShare) {
    ASSERT_TRUE(manager->refreshVolume(&owner, kLamp, kAlong, kKey, kHeadLamp));
    // Off the axis toward +x: the corners on that side are pulled in more.
    LampMote* m = mote(kLamp + kAlong * 2 + qvVector(0.3f, 0, 0), 1);
    ASSERT_NE(m, nullptr);
    m->render(0, r.view.context.get());
    ASSERT_FALSE(m->finished());
    const float left = std::fabs(m->sprite.cornerX(0)), right = std::fabs(m->sprite.cornerX(1));
    EXPECT_LT(right, left);
    EXPECT_LT(left, 1);
    EXPECT_GT(right, 0);
    // Each corner keeps its direction: x and y shrink by the same share.
    for (int k = 0; k < 4; ++k)
        EXPECT_FLOAT_EQ(std::fabs(m->sprite.cornerX(k)), std::fabs(m->sprite.cornerY(k)));
}

TEST_F(LampMoteTest, AMoteOutsideItsBeamOrWithoutALiveVolumeFinishesUndrawn) {
    ASSERT_TRUE(manager->refreshVolume(&owner, kLamp, kAlong, kKey, kHeadLamp));
    LampMote* outside = mote(kLamp + kAlong * 4);
    LampMote* inside = mote(kLamp + kAlong * 2);
    ASSERT_NE(outside, nullptr);
    r.view.gfx.clearLines();
    EXPECT_EQ(outside->render(0, r.view.context.get()), 1);
    EXPECT_TRUE(outside->finished());
    EXPECT_EQ(draws(), 0);
    // The manager's run leaves the volume stale: the lamp was not published.
    manager->run();
    EXPECT_EQ(inside->render(0, r.view.context.get()), 1);
    EXPECT_TRUE(inside->finished());
    EXPECT_EQ(draws(), 0);
}

TEST_F(LampMoteTest, AMoteLoopsDriftsAndLivesHalfASecondToThreeAndAHalf) {
    LampMote* m = lampMotePool->take(&owner, kKey, kLamp, qvVector(1, 0, 0), 2.0f, 1.0f,
                                     &effectMaterials.headlights[0], 1);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->playFlags, 0u);
    EXPECT_GE(m->life, 0.5f);
    EXPECT_LE(m->life, 3.5f);
    EXPECT_GE(m->velocity.x, 1);
    EXPECT_LE(m->velocity.x, 1.2f);
    const qvVector before = m->position;
    m->update();
    EXPECT_GT(m->position.x, before.x);
}

TEST_F(LampMoteTest, AFlareIsPulledTowardTheViewerAndDrawnOnce) {
    r.link.viewer = qvVector(0, -20, 0);
    for (int pull : {0, 1, 2}) {
        LampFlare* f = flare(0, pull);
        ASSERT_NE(f, nullptr);
        EXPECT_NEAR(f->position.y, kLamp.y - 0.1f * (pull + 1), 1e-5f) << pull;
        EXPECT_TRUE(animated_test::near(f->lampPosition, kLamp));
        r.view.gfx.clearLines();
        EXPECT_EQ(f->render(0, r.view.context.get()), 1);
        EXPECT_EQ(draws(), 1);
        EXPECT_TRUE(f->finished());
    }
    // One that is never drawn finishes at its second step.
    LampFlare* f = flare(1);
    f->update();
    EXPECT_FALSE(f->finished());
    f->update();
    EXPECT_TRUE(f->finished());
}

TEST_F(LampMoteTest, AStarTurnsWithTheHeadingAndAStreakLeansAsATallThinBar) {
    r.link.viewer = qvVector(0, -20, 0);
    r.link.heading = 0.5;
    LampFlare* star = flare(0, 0, 2);
    star->render(0, r.view.context.get());
    EXPECT_FLOAT_EQ(star->sprite.cornerX(1), 2);
    EXPECT_FLOAT_EQ(star->sprite.cornerY(2), 2);
    // Texture coordinates turned by the heading: corner 2 at angle 0.5 + π/4.
    EXPECT_NEAR(star->sprite.u(2), std::cos(0.5f + 0.7853982f) * 0.70710677f + 0.5f, 1e-5f);
    LampFlare* streak = flare(1, 0, 2);
    EXPECT_EQ(streak->streak, 1);
    streak->render(0, r.view.context.get());
    // The lean: the heading's share plus the angle between the way to the
    // camera and the heading.
    const float gamma = std::acos(dot(qvVector(0, -1, 0), viewerHeadingDirection()));
    const float a = 0.5f * 0.1f + 0.5f + gamma;
    EXPECT_NEAR(streak->sprite.cornerX(0), (a - 0.031f) * 2, 1e-4f);
    EXPECT_NEAR(streak->sprite.cornerY(3), 4, 1e-5f);
    EXPECT_FLOAT_EQ(streak->sprite.u(1), 0.55f);
    // Any other value draws a star.
    EXPECT_EQ(flare(7)->streak, 0);
}

TEST_F(LampMoteTest, AFlareFadesIntoTheFog) {
    RenderContext& ctx = *r.view.context;
    ctx.fogStart = 40;
    ctx.fogEnd = 220;
    const struct Case {
        float distance;
        float transparency;
    } cases[] = {{10, 0}, {20, 0}, {110, 0.45f}, {220, 1}, {400, 1}};
    for (const Case& c : cases) {
        r.link.viewer = kLamp - kAlong * c.distance;
        r.seeFrom(r.link.viewer);
        LampFlare* f = flare(0);
        f->render(0, &ctx);
        EXPECT_NEAR(effectMaterials.headlights[1]->transparency, c.transparency, 1e-4f) << c.distance;
    }
}

}  // namespace
