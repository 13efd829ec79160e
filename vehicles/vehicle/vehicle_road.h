// A vehicle's place on the road network: what the frame step reports to
// the body for a simulation player's vehicle, and what the collision
// verdict reads of both vehicles' roads (kinds 1 to 5: the player's
// vehicle left its lane, turned across the road, drove against the
// traffic, pulled out or overtook where it should not have).
#pragma once

#include "ai/world/ai_ids.h"
#include "ai/world/position_id.h"
#include "engine/math.h"

class qvNode;

// Lanes are counted outwards from the centre line, each this wide.
constexpr float kRoadLaneWidth = 3.5f;
// A road whose flags carry either bit is never "the same road".
constexpr int32_t kRoadNotSharedFlags = 0x10 | 0x20;

struct VehicleRoadPlace {
    PositionId position;  // turned to the right-hand direction of travel
    qvVector point;       // on the centre line
    qvVector tangent;     // unit, along the direction of travel
    float halfWidth = 0;
    int lanes = 1;  // on each side of the centre line, at least 1
    int onRoad = 0;
    int32_t flags = 0;
    NodeId ends[2];
};

// The road under `at` in `room` (the game finds it), turned to the
// player's right-hand direction (`player` may be noPlayer(): the lane
// rule alone), with the road's parameters read. False when no road of the
// room's module lies there.
bool vehicleRoadPlace(qvNode* room, const qvVector& at, PlayerId player, VehicleRoadPlace& out);

// The road verdict on a collision of the player's vehicle with another
// vehicle, both found on roads at their start positions. `start` is the
// player's matrix at the start of the step, `startV` its velocity then;
// `leading` its leading corners and then its origin, in the body frame.
// `oncomingAhead` answers whether another vehicle in front (within 45°)
// comes toward the player's vehicle; it is asked only when needed.
struct RoadVerdictCase {
    VehicleRoadPlace mine, other;
    qvMatrix start;
    qvVector startV;
    const qvVector* leading = nullptr;
    int leadingCount = 0;
    bool (*oncomingAhead)(void* context) = nullptr;
    void* context = nullptr;
};
// Kinds 1 to 5, or 0 for none.
int roadVerdict(const RoadVerdictCase& c);
