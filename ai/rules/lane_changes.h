// The lanes of the traffic near the human driver: before its next junction
// a computer-driven vehicle is told which lane to take, from the turn its
// route makes there and the kind of roads that meet at it.
#pragma once

struct AI_Player;

// Vehicles nearer the driver than this are told their lane (m).
constexpr double kLaneReach = 100.0;
// A junction farther than this ahead leaves the lane to chance (m).
constexpr double kJunctionAheadReach = 150.0;
// The road's direction is sampled this far after and before the junction.
constexpr double kLaneSampleOffset = 8.0;
// A turn sharper than this (the sine of its angle) chooses a side lane.
constexpr double kTurnThreshold = 0.1;

// The lane message for the player: 14 (outermost lane) when its route turns
// right at the next junction, 15 (lane 0) when it turns left, 16 (keep the
// lane) when it goes straight on; 17 (any lane) when its route meets no
// junction, the junction is beyond reach, or two plain roads meet there and
// neither sample lies on a marked road.
int laneChoice(AI_Player& player);
// The periodic task: every computer-driven player with a loaded vehicle,
// still travelling and within reach of the driver, is told its lane when
// the choice differs from the last one it was told.
void changeLanes();
