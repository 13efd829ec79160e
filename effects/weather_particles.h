// WeatherParticles: the cloud of snow flakes or rain drops around the
// viewer. Particles are born in a wedge in front of the camera, above the
// cloud's centre, fall (rain faster and faster), drift with the wind, age,
// and die below the followed vehicle or when old. Every visible particle
// becomes one camera-facing triangle in the weather's drawing node.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/vector.h"

class CRenderer;

inline constexpr int kWeatherParticleCapacity = 2000;
inline constexpr int kWeatherActiveMinimum = 50;

struct WeatherParticle {
    WeatherParticle* next = nullptr;
    qvVector position;
    qvVector velocity;
    float life = 0;
};

// What one step reads of the world.
struct WeatherStepInputs {
    double dt = 0;       // seconds
    float groundZ = 0;   // particles die 2 below this
    double heading = 0;  // the viewer's heading about z
    float wind = 0;      // the weather's wind, along +y
};

class WeatherParticles {
public:
    enum class Kind { Snow, Rain };

    // The values of the kind; the view wedge from the camera's view angle.
    WeatherParticles(Kind kind, float viewAngle);

    // All particles on the free list, the colour, the active limit at the
    // capacity. 0.
    int allocate(uint32_t colour);
    // Switching off also clears the time to the next emission.
    void setEnabled(bool on);
    void setCentre(const qvVector& centre) { centre_ = centre; }
    // Ages and moves the live particles, then (while enabled) emits.
    void update(const WeatherStepInputs& in);

    // The wedge's edges reach 15 ahead at 0.7 × the view angle either side.
    void setViewWedge(float viewAngle);

    Kind kind() const { return kind_; }
    bool enabled() const { return enabled_; }
    int alive() const { return alive_; }
    WeatherParticle* live() const { return live_; }
    const qvVector& centre() const { return centre_; }

    float size;
    float fallSpeed;
    float acceleration;
    float emissionHeight;
    double interval = 0.0001;  // seconds between births while emitting
    double timeToNext = 0;
    int activeLimit = kWeatherParticleCapacity;
    uint32_t colour = 0;
    qvVector leftEdge, rightEdge;
    float nearFraction = 0;

    static constexpr float kAgeing = 0.06f;  // life lost per second
    static constexpr float kWindFactor = 0.2f;
    static constexpr float kKillMargin = 2.0f;
    static constexpr float kNearDistance = 2.0f;
    static constexpr float kWedgeReach = 15.0f;

private:
    Kind kind_;
    bool enabled_ = false;
    int alive_ = 0;
    qvVector centre_;
    WeatherParticle* live_ = nullptr;
    WeatherParticle* free_ = nullptr;
    std::unique_ptr<WeatherParticle[]> particles_;
};

// One triangle per live particle more than 2 ahead of the viewer along the
// heading direction `h`, in the particles' colour; the node emptied first.
void fillSnowVertices(const WeatherParticles& particles, CRenderer& node, const qvVector& viewer,
                      const qvVector& h);
// As for snow, taller and leaning with the wind.
void fillRainVertices(const WeatherParticles& particles, CRenderer& node, const qvVector& viewer,
                      const qvVector& h, float wind);

// The active limit after a frame of dt seconds: 50 at 5 frames a second or
// fewer, rising by 130 per frame a second to 2000 from 20 on. Computed and
// held in floating point, so dt = 0 gives 2000.
int weatherActiveLimit(double dt);
