// A vehicle's lamps and the other switches of its model that follow its
// lamp words, its damage and its owner each time it is drawn: stop,
// reversing, glow and head lamps, the siren and the rotating police
// lights, the company logo, the upgraded horn and the body's collision
// variant; and which horn it sounds.
//
// The draw operation reaches the rear lamps, the horn and the police lights
// with the logo through its draw steps (vehicle_visuals.h), which
// `installVehicleLampSteps` fills in.
#pragma once

#include "ai/world/ai_ids.h"

class _Vehicle;

// The damage zones of the lamps in the body's damage table.
constexpr int kLampZoneFrontCentre = 1;  // "FC"
constexpr int kLampZoneFrontRight = 2;   // "FR"
constexpr int kLampZoneFrontLeft = 3;    // "FL"
constexpr int kLampZoneBackRight = 6;    // "BR"
constexpr int kLampZoneBackLeft = 7;     // "BL"

// The children of the stop lamps' switches.
constexpr int kStopLampOff = 0;
constexpr int kStopLampBrake = 1;
constexpr int kStopLampTail = 2;

// A type this heavy or heavier sounds the lorry's horn.
constexpr float kLorryHornMass = 4000.0f;

// Whether the lamp of a damage zone lights: a broken lamp stays dark only
// on a vehicle whose zones take damage (not a helicopter body).
bool lampUsable(const _Vehicle& vehicle, int zone);

// The rotating police lamp's child for its angle (radians): one turn runs
// through children 1 to 6, a full turn shows 1 again.
int policeLightChild(float angle);

// The child of the body's "CollisionKey" for the record's detail level;
// -1 leaves the switch as it is.
int collisionChildForDetail(int detail);

// The company logo of a player (0 to 7), or -1 for none. The simulation's
// player records answer it once the game installs its query; until then
// every player has none.
using PlayerLogoQuery = int (*)(PlayerId player);
PlayerLogoQuery installPlayerLogoQuery(PlayerLogoQuery query);
int playerLogoOf(PlayerId player);

// The switches of the draw steps.
void showPoliceLightsAndLogo(_Vehicle& vehicle);
void showHornKey(_Vehicle& vehicle);

// Fills the vehicle draw's steps for the rear lamps, the horn and the
// police lights with the logo.
void installVehicleLampSteps();
