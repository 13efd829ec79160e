// The helicopter's world: the installed interfaces and the stand-ins that
// answer until the game installs its own. The scene world asks the
// collision queries of the physics, the road network of the simulation, the
// scene's name table and the effects.
#include "vehicles/helicopters/copter_world.h"

#include "ai/world/position_search.h"
#include "ai/world/road_geometry.h"
#include "ai/world/road_network.h"
#include "effects/spawners.h"
#include "effects/weather.h"
#include "moving/motion_effect.h"
#include "moving/moving_world.h"
#include "physics/collision_query.h"
#include "physics/stereo_sound.h"
#include "render/node.h"
#include "vehicles/vehicle/vehicle.h"

namespace {

// The shot's dust puff: a 3 × 3 sheet, a tenth of a second a frame.
constexpr float kDustSize = 0.5f;
constexpr int kDustGrid = 3;
constexpr double kDustFrameTime = 0.1;

// The owner's geometry as the queries know it.
void* queryOwnerOf(const void* owner) {
    // The pointer is looked up in the vehicle list, so an owner that has left the list gives null
    // and the query then ignores no body.
    _Vehicle* v = findVehicle(owner);
    return v ? v->queryOwner() : nullptr;
}

// The world that answers while none is installed. Each query checks for a missing room, name or id
// first and gives its quiet answer (false, null, -1 or an empty name), so the controller need not
// check before asking.
class SceneCopterWorld : public CopterWorld {
public:
    bool sweepGround(qvNode* room, const void* owner, float radius, const qvVector& a, const qvVector& b,
                     qvVector& point, qvVector& normal) override {
        // Without a room there is nothing to sweep; point and normal are then left as the caller
        // passed them.
        if (!room) return false;
        return sweep_collision_point(room, queryOwnerOf(owner), radius, a, b, point, normal) != 0;
    }

    CopterHit sweepNode(qvNode* room, const void* owner, float radius, const qvVector& a,
                        const qvVector& b) override {
        CopterHit hit;
        if (!room) return hit;
        NodeQuery query;
        const int r = sweep_node_collision(room, queryOwnerOf(owner), radius, a, b, query);
        // The result is a set of bits. Only the hit bit makes a hit: a sweep that reports the
        // portal bit alone returns an empty CopterHit, without a room.
        if (!(r & kCollideHit)) return hit;
        hit.hit = true;
        // The query is converted in place before its point and normal are copied; copied earlier,
        // they would not be the converted values.
        queryToWorld(query);
        hit.point = query.hitPoint;
        hit.normal = query.hitNormal;
        // The hit's owner is validated as a moving item before its vehicle is looked up. A hit on
        // anything else keeps hit true with a null vehicle.
        hit.vehicle = findVehicleOfItem(validMovingItem(query.hitOwner));
        // The reached node is reported only with the portal bit; without it the room is null,
        // which callers must not read as a miss.
        hit.room = (r & kCollidePortal) ? query.reachedNode : nullptr;
        return hit;
    }

    qvNode* roomAfterMove(qvNode* room, const qvVector& a, const qvVector& b) override {
        // The :: picks the free function. Without it the name would find this member, which would
        // call itself without end.
        return room ? ::roomAfterMove(room, a, b) : nullptr;
    }

    int findRoomId(const char* name) override {
        if (!name || !*name) return -1;
        return ::findRoomId(name).value;
    }

    bool roadAt(int roomId, const qvVector& p, CopterRoad& out) override {
        RoadNetwork& net = roadNetwork();
        if (net.roads.empty()) return false;
        const RoomId room(roomId);
        // A negative id skips this check because it asks for a search of the whole network; an id
        // from 0 up must name a room, so with 5 rooms the ids 0 to 4 pass and 5 is refused.
        if (roomId >= 0 && !room.inRange(net.rooms.size())) return false;
        const PositionId place =
            roomId >= 0 ? getPositionId(room, p) : getPositionIdEx(RoomId(), toDvector3(p));
        if (!place.road.inRange(net.roads.size())) return false;
        const AI_Road& road = ::roadAt(place.road);
        // A road needs both end nodes, since their indexes are the answer. This is the last
        // refusal and nothing has been written to out before it, so a false return leaves the
        // caller's road as it was.
        if (!road.startNode || !road.endNode) return false;
        out.nodeA = road.startNode->index.value;
        out.nodeB = road.endNode->index.value;
        out.point = getCoordinates(place);
        LocalRoadParameters rp;
        getRoadParameters(place, rp);
        out.roomName = rp.roomName;
        return true;
    }

    qvVector nodePoint(int node) override {
        RoadNetwork& net = roadNetwork();
        // An unknown node gives a default vector, which a caller can't tell from a node at that
        // point; check the index first where it matters.
        if (!NodeId(node).inRange(net.nodes.size())) return qvVector();
        return toQvVector(nodeAt(NodeId(node)).position);
    }

    const char* roomName(int roomId) override {
        RoadNetwork& net = roadNetwork();
        if (!RoomId(roomId).inRange(net.rooms.size())) return "";
        // The pointer leads into the room's name string and is good only as long as that string
        // lives unchanged.
        return roomAt(RoomId(roomId)).name().c_str();
    }

    qvNode* findRoomNode(const char* name) override {
        return name && *name ? findNodeIn(nullptr, name) : nullptr;
    }

    const char* nameOfRoomNode(qvNode* room) override {
        return room && room->getName() ? room->getName() : "";
    }

    // Heard from the camera: the point taken into the camera's frame.
    void playSound(const char* name, const qvVector& at, float level, float volume) override {
        // The object is found by name alone and the cast is not checked at run time, so the name
        // must belong to a SoundSource. A name that is not found plays nothing.
        SoundSource* source = static_cast<SoundSource*>(findObject(name));
        if (source)
            SoundVolume2DAt(source, level, volume, movingWorld().viewerWorldToView().transformPoint(at));
    }

    void sparks(const qvVector& at, const qvVector& velocity) override { spawnSparks2(at, velocity, false); }

    void dust(qvNode* room, const qvVector& at) override {
        // The system stays null until setCopterSystem is called; until then shots raise no dust.
        if (!system || !room) return;
        // The 3 × 3 sheet has 9 frames, so one pass at 0.1 s a frame takes 0.9 s. The pointer is
        // not kept here after activate.
        auto* puff = new PuffEffect(system, room, at.x, at.y, at.z, kDustSize, "bulletDust", kDustGrid,
                                    kDustFrameTime, "");
        puff->activate(0);
    }

    // Set through setCopterSystem; only the dust puff needs it.
    NetSystemBase* system = nullptr;
};

// Before the game builds its world: helicopters on (the setting's default),
// no player, no clock, no sound screen; police news goes nowhere.
class NoGame final : public CopterGameLink {
public:
    void policeEvent(int) override {}
    int effectsVolumePercent() override { return -1; }
    bool helicoptersOn() override { return true; }
    _Vehicle* playerVehicle() override { return nullptr; }
    double worldTime() override { return 0.0; }
    // The one answer that is real without a game: the lamps follow the weather's hour even before
    // a link is installed.
    double hourOfDay() override { return weatherHourOfDay(); }
};

SceneCopterWorld sceneWorld;
NoGame noGame;
// Both pointers are borrowed: the setters store them and delete nothing, so whoever installs an
// object must keep it alive until it is replaced or null is set.
CopterWorld* installedWorld = nullptr;
CopterGameLink* installedLink = nullptr;

}  // namespace

double weatherHourOfDay() {
    const weatherandtime* weather = currentWeather();
    // The negative hour means "no clock"; updateLights tests for it and treats it as day.
    return weather ? weather->hour : -1.0;
}

_Vehicle* CopterWorld::firstVehicle() {
    // The :: reaches the free function; the plain name would call this method again.
    return ::firstVehicle();
}

_Vehicle* CopterWorld::nextVehicle(_Vehicle* v) {
    return v ? ::nextVehicle(v) : nullptr;
}

_Vehicle* CopterWorld::liveVehicle(const void* v) {
    return findVehicle(v);
}

CopterWorld& copterWorld() {
    // Chosen anew at each call, so a reference kept across setCopterWorld would still point to the
    // former world.
    return installedWorld ? *installedWorld : sceneWorld;
}

void setCopterWorld(CopterWorld* world) {
    installedWorld = world;
}

CopterGameLink& copterGameLink() {
    return installedLink ? *installedLink : noGame;
}

void setCopterSystem(NetSystemBase* system) {
    // Goes to the scene world even while another world is installed, and so takes effect once the
    // scene world answers again.
    sceneWorld.system = system;
}

bool copterGameLinkInstalled() {
    return installedLink != nullptr;
}

void setCopterGameLink(CopterGameLink* link) {
    installedLink = link;
}
