// How the game puts the world's vehicles into its room: the world objects
// other stations and recordings create (message 900) made by the vehicles'
// factory, the start light of each (re)start, the road crossings' light
// phase passed from the host to its guests, the horn of a blocked car, the
// race news the world's events work out, and what a recording says of the
// player's truck (record 959).
#pragma once

#include <cstdint>

#include "engine/math.h"

class GameWorld;
class qvNetSystem;

// Installs the game hooks and the vehicles' notices for a session in the
// room; `uninstallVehicleWiring` takes them off.
void installVehicleWiring(GameWorld& room);
void uninstallVehicleWiring();

// The world object of a creation record (the networked world's first
// factory): the record's preset word is the object's anm id. 1 when a start
// light was made.
int makeReplicatedWorldObject(const char* module, const char* room, const char* object, int priority,
                              float pushFactor, int preset, const qvMatrix& matrix, int netId);

// The start light of a (re)started room (single play and the host): the
// viewer's start-light flag set, the light kept for the viewer, run by the
// room's tasks and belonging to the room, so its green starts the run.
void createStartLight();

// The road crossings' light phase goes from the host to its guests under
// this message number (the vehicles' channel + 1): 4 bytes, the phase.
void setTrafficPhaseMessage(int messageNumber);
int trafficPhaseMessage();
// A received phase message: 1 when it was the phase's message (applied when
// it came from the session's host or a recording; a short one is dropped
// with a warning), 0 for any other message.
int takeTrafficPhaseMessage(int id, const void* data, int length, int sender);
// What goes out for a phase (little-endian int32).
constexpr int kTrafficPhaseMessageSize = 4;

// Record 959 of a recording: the anm id of the player's truck, which a
// replay makes the truck the viewer follows. 1 when the record was taken.
int takePlayerTruckRecord(const void* data, int length);
// The id it named (-1 until one arrives in this session).
int32_t replayedPlayerTruckId();

// The limit and measured speed of the last radar fine (km/h), kept for the
// fine message.
void noteFineMessage(int limit, int speed);
void fineMessageFigures(int& limit, int& speed);
