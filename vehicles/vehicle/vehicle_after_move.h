// The tail of a vehicle's frame after its move (vehicle_after_move.cpp):
// cab tilt, lamp and signal words, night flag, wheel dust, lamp recovery.
#pragma once

// Cab tilt: gains on the forward and the lateral acceleration, the limit
// (5°) and the smoothing base (the remaining distance to the target after
// T seconds is base^(10·T)).
constexpr float kCabTiltForwardGain = 0.007f;
constexpr float kCabTiltLateralGain = 0.005f;
constexpr float kCabTiltLimit = 0.0872665f;
constexpr float kCabTiltBase = 0.6f;
constexpr float kLampFailureSpan = 60.0f;

// Night from 23:00 to 04:59 of the game clock.
bool nightAtHour(double hour);

// The wheel dust value of a driven vehicle on loose ground: its
// ground-plane speed g, signed forward speed v and mass; 0 when too faint.
float wheelDustValue(float groundSpeed, float forwardSpeed, float mass);
