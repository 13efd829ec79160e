// The weather's particle cloud: births in the wedge ahead of the camera at
// the interval, the active limit, falling (rain faster and faster),
// drifting with the wind, dying below the vehicle or of age, and the
// triangles made of the visible particles.
#include "effects/weather_particles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "effects/effect_renderers.h"
#include "platform/crt.h"
#include "render/group_nodes.h"

namespace {

constexpr float kViewAngle = 1.0f;

WeatherStepInputs step(double dt, float groundZ = -100) {
    WeatherStepInputs in;
    in.dt = dt;
    in.groundZ = groundZ;
    return in;
}

TEST(WeatherParticlesTest, TheActiveLimitFallsWithTheFrameRate) {
    struct Case {
        double dt;
        int limit;
    } cases[] = {{0.1, 700},       {0.25, 50},       {0.2, 50},
                 {1.0 / 20, 2000}, {1.0 / 60, 2000}, {1.0 / 12, 960},
                 {0, 2000},        {-0.1, 50},       {std::numeric_limits<double>::quiet_NaN(), 50}};
    for (const Case& c : cases) EXPECT_EQ(weatherActiveLimit(c.dt), c.limit) << c.dt;
}

TEST(WeatherParticlesTest, TheKindsHaveTheirOwnValues) {
    const WeatherParticles snow(WeatherParticles::Kind::Snow, kViewAngle);
    const WeatherParticles rain(WeatherParticles::Kind::Rain, kViewAngle);
    EXPECT_FLOAT_EQ(snow.size, 0.05f);
    EXPECT_FLOAT_EQ(rain.size, 0.1f);
    EXPECT_FLOAT_EQ(snow.fallSpeed, -7);
    EXPECT_FLOAT_EQ(rain.fallSpeed, -30);
    EXPECT_FLOAT_EQ(snow.emissionHeight, 7);
    EXPECT_FLOAT_EQ(rain.emissionHeight, 10);
    // The wedge's edges reach 15 ahead, 0.7 × the view angle either side.
    EXPECT_NEAR(snow.leftEdge.y, 15, 1e-4);
    EXPECT_NEAR(snow.rightEdge.y, 15, 1e-4);
    EXPECT_NEAR(snow.leftEdge.x, -15 * std::tan(0.7), 1e-4);
    EXPECT_NEAR(snow.rightEdge.x, 15 * std::tan(0.7), 1e-4);
    EXPECT_NEAR(snow.nearFraction, 2.0f / 15, 1e-6);
}

TEST(WeatherParticlesTest, ParticlesAreBornAtTheIntervalUpToTheLimitInsideTheWedge) {
    platform::crtSrand(11);
    WeatherParticles p(WeatherParticles::Kind::Snow, kViewAngle);
    p.allocate(0xFFFFFFFF);
    p.setCentre(qvVector(100, 200, 50));
    p.interval = 0.01;
    p.update(step(0.1));
    EXPECT_EQ(p.alive(), 0);  // disabled
    p.setEnabled(true);
    p.update(step(0.1));
    EXPECT_NEAR(p.alive(), 10, 1);
    for (const WeatherParticle* q = p.live(); q; q = q->next) {
        EXPECT_FLOAT_EQ(q->life, 1.0f);
        // Above the centre, ahead along +y between the near line and the far reach.
        EXPECT_NEAR(q->position.z, 57, 1e-4);
        const float ahead = q->position.y - 200;
        EXPECT_GE(ahead, 2 * 2.0f - 1e-3f);
        EXPECT_LE(ahead, 2 * 15.0f + 1e-3f);
        EXPECT_LE(q->velocity.z, -7);
        EXPECT_GE(q->velocity.z, -10.5f);
    }
    p.activeLimit = 15;
    p.update(step(1.0));
    EXPECT_EQ(p.alive(), 15);
    // Switching off stops the births and clears the time to the next one.
    p.setEnabled(false);
    EXPECT_EQ(p.timeToNext, 0);
}

TEST(WeatherParticlesTest, TheHeadingTurnsTheWedge) {
    platform::crtSrand(5);
    WeatherParticles p(WeatherParticles::Kind::Rain, kViewAngle);
    p.allocate(0);
    p.setEnabled(true);
    p.interval = 0.001;
    WeatherStepInputs in = step(0.05);
    in.heading = M_PI / 2;  // looking along −x
    p.update(in);
    ASSERT_GT(p.alive(), 0);
    for (const WeatherParticle* q = p.live(); q; q = q->next) EXPECT_LT(q->position.x, -3.9f);
}

TEST(WeatherParticlesTest, RainAcceleratesSnowFallsEvenlyAndBothDriftWithTheWind) {
    for (auto kind : {WeatherParticles::Kind::Snow, WeatherParticles::Kind::Rain}) {
        WeatherParticles p(kind, kViewAngle);
        p.allocate(0);
        p.setEnabled(true);
        p.interval = 10;  // one birth in the first step
        WeatherStepInputs in = step(0.001);
        in.wind = 5;
        p.update(in);
        ASSERT_EQ(p.alive(), 1);
        p.setEnabled(false);
        const WeatherParticle& q = *p.live();
        EXPECT_FLOAT_EQ(q.velocity.y, 1.0f);  // 0.2 × the wind
        const float vz = q.velocity.z;
        p.update(step(0.5));
        const float expected = kind == WeatherParticles::Kind::Rain ? vz - 0.4f : vz;
        EXPECT_FLOAT_EQ(q.velocity.z, expected);
    }
}

TEST(WeatherParticlesTest, ParticlesDieBelowTheVehicleOrOfAge) {
    WeatherParticles p(WeatherParticles::Kind::Snow, kViewAngle);
    p.allocate(0);
    p.setEnabled(true);
    p.interval = 10;
    p.setCentre(qvVector(0, 0, 0));
    p.update(step(0.001, 0));
    ASSERT_EQ(p.alive(), 1);
    p.setEnabled(false);
    // Born at 7, falling at least 7 a second: below −2 within 1.3 s.
    for (int i = 0; i < 13; ++i) p.update(step(0.1, 0));
    EXPECT_EQ(p.alive(), 0);
    // Far above the ground it dies of age after 1 / 0.06 s.
    p.setEnabled(true);
    p.update(step(0.001, -1e6f));
    p.setEnabled(false);
    ASSERT_EQ(p.alive(), 1);
    p.update(step(16.0, -1e6f));
    EXPECT_EQ(p.alive(), 1);
    p.update(step(0.8, -1e6f));
    EXPECT_EQ(p.alive(), 0);
}

TEST(WeatherParticlesTest, VisibleParticlesBecomeOneTriangleEach) {
    WeatherParticles p(WeatherParticles::Kind::Snow, kViewAngle);
    p.allocate(0xBF808080);
    p.setEnabled(true);
    p.interval = 0.0001;
    p.activeLimit = 50;
    platform::crtSrand(2);
    p.update(step(0.1));
    ASSERT_EQ(p.alive(), 50);
    qvGroupNode parent("parent");
    MaterialRecord* none = nullptr;
    // The node is attached so that it has room; the parent owns it.
    auto* attached = new SnowRenderer();
    ASSERT_EQ(attached->attach(&parent, none, 2000, 0), 0);
    // A viewer 5 behind the centre sees every particle.
    fillSnowVertices(p, *attached, qvVector(0, -5, 0), qvVector(0, 1, 0));
    EXPECT_EQ(attached->count(), 150);
    const WeatherParticle& first = *p.live();
    const float d = first.position.y + 5;
    const float k = 0.1f * d + 0.2f;
    const CRendererVertex* v = attached->vertices();
    EXPECT_NEAR(v[0].z, first.position.z + k * 0.05f, 1e-4);
    EXPECT_EQ(v[0].colour, 0xBF808080u);
    EXPECT_EQ(v[0].u, 0.5f);
    // The side direction is h × z = +x.
    EXPECT_NEAR(v[1].x, first.position.x + k * 0.05f, 1e-4);
    EXPECT_NEAR(v[2].x, first.position.x - k * 0.05f, 1e-4);
    EXPECT_NEAR(v[1].z, first.position.z - 0.05f, 1e-4);
    // A viewer standing among them sees only those more than 2 ahead.
    fillSnowVertices(p, *attached, qvVector(0, 1e4f, 0), qvVector(0, 1, 0));
    EXPECT_EQ(attached->count(), 0);
    // Rain: taller, leaning with the wind.
    fillRainVertices(p, *attached, qvVector(0, -5, 0), qvVector(0, 1, 0), 4);
    EXPECT_NEAR(v[0].z, first.position.z + (0.5f * d + 8) * 0.05f, 1e-4);
    EXPECT_NEAR(v[1].y, first.position.y + 0.1f, 1e-4);
    EXPECT_NEAR(v[1].x, first.position.x + (0.025f * d + 0.25f) * 0.05f, 1e-4);
}

}  // namespace
