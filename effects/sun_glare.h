// The sun glare ("lightonglass2"): places the sun sprite on the sky in the
// direction of the sun as the camera sees it, shows the glare while the sun
// stands inside the camera's view, and lines up the lens-flare elements
// across the view. The weather sets its angles and hides it every frame.
//
// Its nodes are named after a prefix ("sun_"): "sun_s0" (the sun sprite's
// space), "sun_s1" … "sun_sN" (the flare elements' spaces), "sun_g0" and
// "sun_g1" (the glare nodes). A missing node ends the program.
#pragma once

#include "engine/task_manager.h"
#include "net/system_view.h"

class WeatherView;
class qvNode;

// Bits of setAngles' mask: the angle is kept.
constexpr int kGlareKeepAzimuth = 0x10;
constexpr int kGlareKeepElevation = 0x20;

class lightonglass2 : public Task {
public:
    static constexpr int kPriority = 31;
    static constexpr int kMaxElements = 16;
    // Distance of the sun point from the camera.
    static constexpr float kSunDistance = 50.0f;

    lightonglass2(NetSystemBase* world, WeatherView* view, double azimuth, double elevation,
                  const char* prefix, int elements, int flags);
    void setAngles(double azimuth, double elevation, int mask);
    void run() override;

    NetSystemBase* world = nullptr;
    WeatherView* view = nullptr;
    double azimuth = 0;
    double elevation = 0;
    qvNode* sunSpace = nullptr;
    qvNode* elementSpaces[kMaxElements] = {};
    int elementCount = 0;
    qvNode* glare0 = nullptr;
    qvNode* glare1 = nullptr;
    int glareHidden = 0;
};
