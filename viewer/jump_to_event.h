// Putting the player's vehicle back on the road (_Viewer::jump_to_event,
// jump_to_event.cpp), and what feeds it while the game runs: the return
// points of the return-point event nodes the truck passes, the zone logic
// of the zone nodes, and the two road queries the vehicles' own recovery
// uses too.
#pragma once

#include <cstdint>

#include "ai/world/position_id.h"
#include "engine/math.h"

class _Vehicle;
class qvNode;
struct TagRecord;

constexpr int kReturnPointSlots = 10;
constexpr int kReturnRoomNameSize = 32;
// Scene event types the viewer's callback takes itself.
constexpr int kReturnPointEvent = 11;
constexpr int kZoneEvent = 27;
constexpr int kReturnPointFloats = 6;  // point x, y, z, direction x, y, z

struct ReturnPoints {
    int32_t id = 0;
    int32_t count = 0;
    qvVector points[kReturnPointSlots];
    qvVector nearest;
    qvVector dirs[kReturnPointSlots];
    qvVector nearestDir;
    char roomName[kReturnRoomNameSize] = {};
};

extern ReturnPoints returnPoints;

// The record at the viewer's start: one point at `origin` heading `dir`.
void resetReturnPoints(const qvVector& origin, const qvVector& dir);

// A return-point node (the scene's tag record: code = type, value =
// 10 × id + n, words = n entries of six floats and an optional room name)
// into the record, for a vehicle at `vehiclePosition`. The room the
// world's camera is in stands for a named room that does not exist.
void takeReturnPoints(const TagRecord* event, const qvVector* vehiclePosition, ReturnPoints* record);

// The callback of the viewer's node walk for the event nodes the truck
// touches (the scene's point-callback form).
void viewerEventCallback(TagRecord* event, void* data);

// The road position at a world position and the room node of its road:
// 1 found through the named room, 2 by the search without a room (only
// with `fallback`), 0 none (`roomNode` null).
int findLocalRoad(const char* roomName, const qvVector* position, qvNode** roomNode, PositionId* pos,
                  int fallback);
// 1 when the position's lane flags have bit 2 or 3 set.
int isOnRoadAt(PositionId pos);

// Puts the vehicle on the ground under it with its heading: 1 when ground
// was found, 0 when nothing was done. The world's camera follows it.
int placeOnGround(_Vehicle* vehicle);

// The along-road shift k of attempt W (1..14) for a vehicle of no player.
int noPlayerShift(int attempt);
// The number of slots side by side on a road w wide (at least 1).
int roadSlots(double width);
