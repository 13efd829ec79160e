// Stepping the weather particles and turning them into triangles.
#include "effects/weather_particles.h"

#include <algorithm>
#include <cmath>

#include "effects/effect_renderers.h"
#include "platform/crt.h"

namespace {

// Moves a fixed pool of particles between a free list and a live list and writes the live ones out
// as triangles. The pool must be allocated first, since births take particles from the free list
// only. Each update then moves and retires the old particles before it emits new ones, and the
// fill functions walk the resulting live list without changing it.
float uniform() {
    return static_cast<float>(platform::crtRand()) / platform::kCrtRandMax;
}

// (x, y) turned about z by a.
qvVector particleTurned(const qvVector& v, double a) {
    const float c = static_cast<float>(std::cos(a)), s = static_cast<float>(std::sin(a));
    return qvVector(v.x * c - v.y * s, v.x * s + v.y * c, v.z);
}

}  // namespace

WeatherParticles::WeatherParticles(Kind kind, float viewAngle) : kind_(kind) {
    const bool rain = kind == Kind::Rain;
    size = rain ? 0.1f : 0.05f;
    fallSpeed = rain ? -30.0f : -7.0f;
    acceleration = rain ? 0.8f : 0.0f;
    emissionHeight = rain ? 10.0f : 7.0f;
    setViewWedge(viewAngle);
}

void WeatherParticles::setViewWedge(float viewAngle) {
    const double a = 0.7 * viewAngle;
    // Dividing by the cosine keeps the forward part of each edge at kWedgeReach for whatever
    // angle: a viewAngle of 1 gives a = 0.7 and a reach of about 19.6, and 19.6 × cos 0.7 is 15
    // again.
    const float reach = static_cast<float>(kWedgeReach / std::cos(a));
    leftEdge = particleTurned(qvVector(0, 1, 0), a) * reach;
    rightEdge = particleTurned(qvVector(0, 1, 0), -a) * reach;
    nearFraction = kNearDistance / kWedgeReach;
}

int WeatherParticles::allocate(uint32_t c) {
    // Replacing the pool frees the old array, so both list heads must be reset with it. Pointers
    // taken from live() earlier are invalid afterwards.
    particles_ = std::make_unique<WeatherParticle[]>(kWeatherParticleCapacity);
    for (int i = 0; i < kWeatherParticleCapacity; ++i)
        particles_[i].next = i + 1 < kWeatherParticleCapacity ? &particles_[i + 1] : nullptr;
    free_ = &particles_[0];
    live_ = nullptr;
    alive_ = 0;
    colour = c;
    activeLimit = kWeatherParticleCapacity;
    return 0;
}

void WeatherParticles::setEnabled(bool on) {
    enabled_ = on;
    // With no wait left over, the first enabled update with a positive dt emits at once.
    if (!on) timeToNext = 0;
}

void WeatherParticles::update(const WeatherStepInputs& in) {
    const float dt = static_cast<float>(in.dt);
    alive_ = 0;
    // link points at the pointer that leads to the current particle, so the head and a middle
    // particle are unlinked in the same way. It advances only past survivors.
    WeatherParticle** link = &live_;
    while (WeatherParticle* p = *link) {
        p->position += p->velocity * dt;
        p->life -= dt * kAgeing;
        // The negated tests also retire a particle whose height or life is NaN. A life of 1 lasts
        // 1 / 0.06, about 16.7 seconds, unless the particle falls too low first.
        if (!(p->position.z > in.groundZ - kKillMargin) || !(p->life > 0)) {
            *link = p->next;
            p->next = free_;
            free_ = p;
            continue;
        }
        p->velocity.z -= dt * acceleration;
        ++alive_;
        link = &p->next;
    }
    // Switching off stops births only; the particles already in the air have been moved above and
    // go on falling until they die.
    if (!enabled_) return;

    const qvVector left = particleTurned(leftEdge, in.heading), right = particleTurned(rightEdge, in.heading);
    const qvVector wind(0, in.wind, 0);
    double remaining = in.dt;
    // Each pass spends the wait up to one birth. With interval 0.01, timeToNext 0.004 and dt
    // 0.025, births fall at 0.004, 0.014 and 0.024, and the unused 0.001 leaves 0.009 to wait. A
    // birth refused by the limit still spends its interval, so no backlog builds up.
    while (remaining > timeToNext) {
        remaining -= timeToNext;
        timeToNext = interval;
        if (free_ && alive_ < activeLimit) {
            WeatherParticle* p = free_;
            free_ = p->next;
            const float f1 = nearFraction + uniform() * (1 - nearFraction);
            const float f2 = nearFraction + uniform() * (1 - nearFraction);
            // The two edges are added with independent fractions of 2/15 to 1, so births spread
            // over a rhombus from 4 to 30 ahead of the centre.
            p->position = centre_ + qvVector(0, 0, emissionHeight) + left * f1 + right * f2;
            p->life = 1.0f;
            p->velocity = qvVector(0, 0, fallSpeed * (1 + 0.5f * uniform())) + wind * kWindFactor;
            p->next = live_;
            live_ = p;
            ++alive_;
        }
        // An interval of 0 would never use up the frame.
        if (!(remaining > 0) || !(interval > 0)) break;
    }
    timeToNext -= remaining;
}

void fillSnowVertices(const WeatherParticles& particles, CRenderer& node, const qvVector& viewer,
                      const qvVector& h) {
    node.reset();
    const qvVector side = cross(h, qvVector(0, 0, 1));
    const float size = particles.size;
    for (const WeatherParticle* p = particles.live(); p; p = p->next) {
        const float d = dot(p->position - viewer, h);
        if (!(d > WeatherParticles::kNearDistance)) continue;
        // The triangle widens with distance, which partly offsets perspective: at d = 10 and size
        // 0.05, k is 1.2 and the half-width 0.06.
        const float k = 0.1f * d + 0.2f;
        const qvVector foot = p->position - qvVector(0, 0, size);
        node.addVertex(p->position + qvVector(0, 0, k * size), particles.colour, 0.5f, 0);
        node.addVertex(foot + side * (k * size), particles.colour, 1, 1);
        node.addVertex(foot - side * (k * size), particles.colour, 0, 1);
    }
}

void fillRainVertices(const WeatherParticles& particles, CRenderer& node, const qvVector& viewer,
                      const qvVector& h, float wind) {
    node.reset();
    const qvVector side = cross(h, qvVector(0, 0, 1));
    // Only the foot is shifted, so the streak tilts along the axis the wind blows on; a wind of 6
    // moves it by 0.15.
    const qvVector lean(0, 0.025f * wind, 0);
    const float size = particles.size;
    for (const WeatherParticle* p = particles.live(); p; p = p->next) {
        const float d = dot(p->position - viewer, h);
        if (!(d > WeatherParticles::kNearDistance)) continue;
        const float k = 0.025f * d + 0.25f;
        const qvVector foot = p->position - qvVector(0, 0, size) + lean;
        // The apex rises with distance: at d = 10 and size 0.1 it stands 1.3 above the particle.
        node.addVertex(p->position + qvVector(0, 0, (0.5f * d + 8) * size), particles.colour, 0.5f, 0);
        node.addVertex(foot + side * (k * size), particles.colour, 1, 1);
        node.addVertex(foot - side * (k * size), particles.colour, 0, 1);
    }
}

int weatherActiveLimit(double dt) {
    const double rate = 1.0 / dt;  // +inf for dt = 0
    double limit = rate > 5 ? kWeatherActiveMinimum + 130 * (rate - 5) : kWeatherActiveMinimum;
    if (!(limit >= kWeatherActiveMinimum)) limit = kWeatherActiveMinimum;
    // The cap must come before the conversion, because turning infinity into an int is undefined.
    // For dt = 0.1 the rate is 10 and the limit 50 + 130 × 5 = 700.
    limit = std::min(limit, static_cast<double>(kWeatherParticleCapacity));
    return static_cast<int>(limit);
}
