// What module descriptions place besides towns, parkings and services:
// obstacles that block a road, people (switchable decorations that appear
// under conditions), ambushes of police or racketeers at a road node, and
// texts shown when the live player passes a node in a given direction.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ai/world/ai_ids.h"
#include "ai/world/dvector3.h"
#include "ai/world/module_switch.h"
#include "ai/world/position_id.h"
#include "scheme/scheme_ref.h"

struct ObstacleRecord {
    std::string name;
    ModuleSwitch moduleSwitch;
    SchemeRef key;
    NodeId endA;
    NodeId endB;
    RoadId road;  // the road joining the two ends
    dvector3 position;
    std::string textOn;
    std::string textOff;
    // Presents stand here while the obstacle blocks.
    std::vector<NodeId> presentNodes;
};

// A people record keeps its condition and probability in its switch.
struct PeopleRecord {
    std::string name;
    ModuleSwitch moduleSwitch;
};

// Directions of ambushes and node events: the code and its vector.
enum DirectionCode : int32_t { kDirectionAll = 0, kNorth = 1, kSouth = 2, kEast = 3, kWest = 4 };
enum AmbushType : int32_t { kAmbushMafia = 1, kAmbushPolice = 2 };
// The speed limit of an ambush without one.
constexpr double kNoSpeedLimit = 1e28;

struct AI_Ambush {
    std::string name;
    ModuleSwitch moduleSwitch;
    int32_t type = 0;
    SchemeRef key;
    NodeId node;
    dvector3 position;
    int32_t directionCode = 0;
    dvector3 direction;
    // The game objects the ambush switches (number modulo 1000).
    std::vector<int32_t> objectNumbers;
    PlayerId attachedPlayer;
    // The node's place, and the same travelled the way the ambush faces.
    PositionId place;
    PositionId facingPlace;
    std::vector<std::string> linkedNames;
    std::vector<AI_Ambush*> linked;
    double speedLimit = kNoSpeedLimit;
    uint8_t marked = 0;
};

// Hangs on its road node (one per node).
struct NodeEvent {
    int32_t directionCode = 0;
    dvector3 direction;
    double lastShown = 0.0;
    std::string text;
};
