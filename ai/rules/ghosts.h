// The short-lived traffic around the human driver: ghosts (kind 8) appear
// on roads about 320 m away and are removed again when they fall far
// behind, grow old or stand unseen close by; and the jam flag, raised when
// several slow vehicles stand close together, which stops new ghosts and
// sends the unseen ones away.
#pragma once

#include <vector>

#include "ai/world/ai_ids.h"
#include "ai/world/position_id.h"

struct AI_Player;

// A loaded ghost this close to the driver (m) stays, however old.
constexpr double kGhostKeepLoaded = 330.0;
// Beyond this a ghost goes (m).
constexpr double kGhostKeepDistance = 700.0;
// Older than this a ghost goes, unless loaded and near (s).
constexpr double kGhostLifetime = 72.0;
// An unloaded ghost nearer than this goes at once (m).
constexpr double kGhostUnloadedNearest = 100.0;
// New ghosts are sought on this ring around the driver (m) and accepted
// no nearer than the inner radius.
constexpr double kGhostRingRadius = 320.0;
constexpr double kGhostInnerRadius = 160.0;
constexpr int kGhostPlaceTries = 8;
// Vehicles slower than this (m/s) and nearer each other than the jam
// distance (m) form a jam when more than two of them do.
constexpr double kJamSpeed = 5.0;
constexpr double kJamPairDistance = 20.0;

// The periodic task: old, far or unseen ghosts removed (with every other
// player marked for removal), then perhaps one new ghost at a road place
// on the ring around the driver, the likelier the more the road is worth.
// Waits until the loading pass has run once and a driver exists.
void updateGhosts();
// A ghost at the place, on a route that does not turn back (one that does
// anyway is removed at the next cycle), announced to the game. An invalid
// place ends the program.
PlayerId createGhostAt(const PositionId& at);

// The loaded, moving (not waiting) players slower than the jam speed, in
// list order.
std::vector<AI_Player*> jamCandidates();
// The periodic task: raises the jam flag when more than two candidates
// stand within the jam distance of another candidate, clears it otherwise.
void detectJams();
