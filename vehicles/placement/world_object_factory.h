// The world objects another station or a recording creates (the creation
// record 900): the start light, and the trucks, semitrailers, simulation
// vehicles and helicopters that live in the world room's registry. A
// vehicle object is made anew with its placement record and loaded, so the
// registry's load hook builds the vehicle.
//
// The record comes from outside, so it is checked before anything changes:
// the start light only from the session's host (or a recording) and only
// while the viewer holds none; otherwise the kind must name a module of the
// registry (in a replay also a module of the world not loaded yet, named by
// two letters or digits, which a replay's world lacks without the
// simulation), the id lie in block 100, 101, 200-299 or 300-399 with an
// object number below 500, a truck's or semitrailer's model name a tech
// record, and the matrix hold numbers only. In a live game a record may not
// replace an object this station drives itself (its own truck); a replay
// replaces whatever has the id.
#pragma once

#include <cstdint>

#include "engine/math.h"

class NetStation;
class qvNetWorld;
class _Traffic_Light;

// How long a create waits for a module load under way, and how often it
// looks (milliseconds).
constexpr int kModuleLoadWaitMs = 5000;
constexpr int kModuleLoadPollMs = 10;

// Makes the object; returns the start light it made, else null. `a` and `b`
// are the record's priority and push factor, which nothing here uses.
_Traffic_Light* createWorldObject(qvNetWorld* world, const char* kindName, const char* roomName,
                                  const char* modelName, int a, float b, int32_t id, const qvMatrix& matrix,
                                  int32_t netId);

// The role a truck's record takes: 2 another station's truck in a live
// game, 1 the replay's own truck, 0 any other truck of a replay.
int replicatedTruckRole(bool replay, int32_t id, int32_t replayOwnTruck);

// Whether a start light announced by `peer` is taken: from a recording or
// this station (peer 0), or from the host of the session this station
// joined.
bool startLightSenderAccepted(int peer, const NetStation* station);

// The first tech record whose name is `modelName`, else the first whose
// model nodes carry that prefix (the name a vehicle announces), or -1.
int techIndexByName(const char* modelName);
