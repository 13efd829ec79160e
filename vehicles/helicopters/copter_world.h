// What a police helicopter asks of the world around it, in two narrow
// interfaces so that its logic can be flown over test planes and a fake
// road network:
//   - CopterWorld: the collision sweeps and segment queries, the room a move
//     ends in, the road network (room ids, the road under a point, node
//     points, room nodes by name), the vehicle list, and the shot's effects
//     (sounds, sparks, dust);
//   - CopterGameLink: the game's side: police events, the sound screen's
//     effects volume, the [CAR] `helicopters` switch, the player's vehicle
//     and the world's clock.
// The scene world below answers the world's questions in the game; the game
// answers the game link (game/links/game_copter_link.h) when it builds the world,
// and until then a link without a player stands in. Tests fly over
// testkit/copter_planes.h and derive from testkit/recording_copter_game_link.h.
#pragma once

#include "engine/math.h"
#include "net/system_view.h"

class qvNode;
class _Vehicle;

// What a sweep or a segment query met first.
struct CopterHit {
    bool hit = false;
    qvVector point;
    qvVector normal;
    // The vehicle of the list whose moving body was hit, or null.
    _Vehicle* vehicle = nullptr;
    // The room the query reports at the hit, or null.
    qvNode* room = nullptr;
};

// The road under a point: the two end nodes of the road and the road's
// point nearest to it, with the name of the room that place lies in.
struct CopterRoad {
    int nodeA = -1;
    int nodeB = -1;
    qvVector point;
    const char* roomName = "";
};

class CopterWorld {
public:
    virtual ~CopterWorld() = default;

    // ---- collision (owner: the body the query ignores)
    // The ground probe: a sphere swept along a→b against the roads and the
    // objects of the room.
    virtual bool sweepGround(qvNode* room, const void* owner, float radius, const qvVector& a,
                             const qvVector& b, qvVector& point, qvVector& normal) = 0;
    // A sphere (radius above 0) or a segment (radius 0) through the room
    // node.
    virtual CopterHit sweepNode(qvNode* room, const void* owner, float radius, const qvVector& a,
                                const qvVector& b) = 0;
    // The room a point moving from a to b ends in; null when none.
    virtual qvNode* roomAfterMove(qvNode* room, const qvVector& a, const qvVector& b) = 0;

    // ---- the road network
    // The room id of a room name, -1 when the network has none.
    virtual int findRoomId(const char* name) = 0;
    // The road at p, searched in the room (roomId -1: over the whole
    // network); false when there is none.
    virtual bool roadAt(int roomId, const qvVector& p, CopterRoad& out) = 0;
    // The point of a road node.
    virtual qvVector nodePoint(int node) = 0;
    // The name of a room id ("" when unknown) and the room node of a name
    // (null when none is loaded).
    virtual const char* roomName(int roomId) = 0;
    virtual qvNode* findRoomNode(const char* name) = 0;
    // The room node's own name ("" for none).
    virtual const char* nameOfRoomNode(qvNode* room) = 0;

    // ---- the vehicle list (defaults: the program's list)
    virtual _Vehicle* firstVehicle();
    virtual _Vehicle* nextVehicle(_Vehicle* v);
    // v when it is still in the list, else null.
    virtual _Vehicle* liveVehicle(const void* v);

    // ---- the shot's effects
    // A named sound ("shootSound", "hitgrndSound") at a point with a
    // reference level and a volume.
    virtual void playSound(const char* name, const qvVector& at, float level, float volume) = 0;
    virtual void sparks(const qvVector& at, const qvVector& velocity) = 0;
    // The puff "bulletDust" at the point of the room.
    virtual void dust(qvNode* room, const qvVector& at) = 0;
};

class CopterGameLink {
public:
    virtual ~CopterGameLink() = default;
    // Police event 0 or 1 (the two spoken warnings) or 2 (the chase ended
    // with the player stopped).
    virtual void policeEvent(int event) = 0;
    // The effects volume of the in-game sound screen in percent; negative
    // when that screen does not exist.
    virtual int effectsVolumePercent() = 0;
    // [CAR] `helicopters` is "on".
    virtual bool helicoptersOn() = 0;
    // The vehicle of the local player's viewer, or null.
    virtual _Vehicle* playerVehicle() = 0;
    // The game world's own clock in seconds.
    virtual double worldTime() = 0;
    // The world's hour of day (the weather clock); negative without one.
    virtual double hourOfDay() = 0;
};

// The hour of the running weather (`currentWeather`), negative without one.
double weatherHourOfDay();

// The installed world and link (null restores the stand-ins).
CopterWorld& copterWorld();
void setCopterWorld(CopterWorld* world);
// The system view the scene world starts its effects in.
void setCopterSystem(NetSystemBase* system);
CopterGameLink& copterGameLink();
// Whether a game link is installed (the game's wiring check asks).
bool copterGameLinkInstalled();
void setCopterGameLink(CopterGameLink* link);
