// Figures the physics files share: the gravity the static loads and the
// ground contacts use, the share of a wheel's travel compressed at rest,
// the brake force limit per static load, and π as the vehicle's angles
// take it.
#pragma once

inline constexpr float kGravity = 9.8f;
inline constexpr float kRestTravelShare = 0.75f;
inline constexpr float kBrakeLimitFactor = 1.5f;
inline constexpr float kPi = 3.1415926f;
