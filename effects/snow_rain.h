// The snow and rain tasks: each keeps one particle cloud around the viewer
// and one drawing node. Every frame the cloud follows the viewer (running
// ahead of a moving vehicle), emits while the weather is bad enough and the
// viewer is at a height where it snows or rains, steps, and fills the node.
// A frame without a followed vehicle steps nothing.
#pragma once

#include "effects/effect_renderers.h"
#include "effects/weather_particles.h"
#include "engine/task_manager.h"
#include "net/system_view.h"

struct MaterialRecord;

// The height bands of the viewer (strict): snow above 470 and below 580,
// rain above 0 and below 475.
extern bool snowBand;
extern bool rainBand;
void computeWeatherBands(double viewerZ);
bool inSnowBand(double z);
bool inRainBand(double z);

// The bad-weather level from which it snows or rains.
inline constexpr double kPrecipitationLevel = 0.7;

// The weather as the weather tasks read it: the bad-weather level now, the
// wind and the scene light; a calm fine day without a weather task.
struct WeatherReading {
    double level = 0;
    float wind = 0;
    float sceneLight = 1;
};
WeatherReading readWeather();

// The emission interval at bad-weather level L with the kind's base.
double precipitationInterval(double level, double base);

class CSnow : public Task {
public:
    static constexpr int kPriority = 98;

    // A null material is the fatal error "Snow material not found.". The
    // node goes under "afterThis".
    CSnow(NetSystemBase* room, MaterialRecord* material);
    ~CSnow() override;
    void run() override;

    NetSystemBase* room;
    // The drawing node; null when it could not be attached or the tree
    // that held it is gone.
    CRenderer* drawNode = nullptr;
    WeatherParticles particles;
    bool enabled = true;
};

class CRain : public Task {
public:
    static constexpr int kPriority = 98;

    // The node goes into list 1 of "rain_key" (the rain switch of the
    // module), or with the warning "rain_key not found" into "afterThis".
    CRain(NetSystemBase* room, MaterialRecord* material);
    ~CRain() override;
    void run() override;

    NetSystemBase* room;
    CRenderer* drawNode = nullptr;
    RainRenderer* rainNode() const { return static_cast<RainRenderer*>(drawNode); }
    qvNode* rainKey = nullptr;
    WeatherParticles particles;
    bool enabled = true;
};

// The effects' group "afterThis" of the room, else the one under its
// foreground node; null when there is none.
qvGroup* effectsGroup();
