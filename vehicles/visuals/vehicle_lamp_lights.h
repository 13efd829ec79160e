// A vehicle's ground shadow and the light its lamps throw
// (_Vehicle::showNic), for a vehicle that was in view when it was last
// drawn: the shadow from its wheels' ground contacts (or, on a replica, from
// the corners its record says touch), and by night or on a wet road, for
// each lit lamp the camera can see, a glow, a second glow close by and a
// reflection on the wet road, queued for the effects' drawing later in the
// frame.
#pragma once

// Lamp lights shine from 22:00 (any minute past it) to 05:00, or on roads
// wetter than this.
constexpr double kLampNightFrom = 22.0;
constexpr double kLampNightUntil = 5.0;
constexpr float kLampWetRoad = 0.2f;
// Camera distances: reflections, first glows (and any lamp light at all),
// second glows.
constexpr float kLampReflectionReach = 70.0f;
constexpr float kLampGlowReach = 500.0f;
constexpr float kLampSecondGlowReach = 100.0f;
// A braking lamp shines this much larger than the tail light.
constexpr float kStopLightScale = 1.5f;
// The lamp phases wrap at this value (they stay within (−5, 5)).
constexpr double kLampPhaseWrap = 5.0;
// Close enough (squared distance to the camera) for a fully stepped model
// to cast its shadow from every wheel rather than the leading ones.
constexpr float kFullShadowReach2 = 1000.0f;
// The lamp kinds the lamp drawings take.
constexpr int kLampKindTail = 0;
constexpr int kLampKindHead = 1;
constexpr int kLampKindReversing = 2;

// Whether lamp lights are worth computing at this hour and road wetness.
bool lampLightWeather(double hour, float roadWetness);
// The phase of a lamp after its light moved sideways across the camera's
// view: `sweep` is (a − b) · n of the camera-and-lamp midpoints, `speed`
// the vehicle's |V|. A result that is not a number keeps the old phase.
double advanceLampPhase(double phase, float speed, float sweep);
