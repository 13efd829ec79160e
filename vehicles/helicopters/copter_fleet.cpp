// The police helicopters as world objects, and the controllers of those
// this station flies.
#include "vehicles/helicopters/copter_fleet.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "engine/anm_registry.h"
#include "engine/warning_log.h"
#include "net/net_world.h"
#include "physics/car_tech.h"
#include "physics/fatal_report.h"
#include "render/node.h"
#include "render/overlay.h"
#include "vehicles/helicopters/copter_hooks.h"
#include "vehicles/helicopters/copter_record.h"
#include "vehicles/helicopters/copter_world.h"
#include "vehicles/helicopters/helicopter.h"
#include "vehicles/vehicle/vehicle.h"
#include "vehicles/vehicle/vehicle_type_nodes.h"

namespace {

// Turns the table of starts into registry objects, each a serialised CopterRecord, and keeps the
// controllers of the bodies built from such records. The fleet object is the shared state:
// initHelicopters fills in its count, registry and added flags, getHelicopterPos reads them, and
// forgetHelicopters resets them. The controllers list has a separate life: buildFlownCopter adds
// to it and releaseFlownCopter removes from it, whatever happens to the count.
constexpr const char* kCopterModelName = "k50";

struct Start {
    const char* room;  // "" : the room of the road at the point
    const char* module;
    float x, y, z;
};
// The six helicopters of the police and where each starts.
constexpr Start kStarts[kHelicopterCount] = {
    {"", "db", 2650, -2400, 550},
    {"room_al_082", "al", -2205, -1983, 65},
    {"room_aq_008", "aq", -3400, -3800, 20},
    {"room_at_004", "at", -4107, -393, 40},
    {"", "am", -600, -2850, 100},
    {"", "bb", -3800, 4000, 20},
};

struct Fleet {
    // -1 until initHelicopters runs and again after forgetHelicopters; 0 when helicopters are
    // switched off.
    int count = -1;
    // Borrowed, not owned: the registry must outlive its use here or be dropped through
    // forgetHelicopters.
    AnmRegistry* registry = nullptr;
    bool added[kHelicopterCount] = {};
    // The controllers of the bodies this station flies; one goes with its
    // body.
    std::vector<std::unique_ptr<_Helicopter>> controllers;
} fleet;

// Falls back to tech 0 when the class start lies outside the loaded vehicle types, so the index
// stays usable as a record's techIndex.
int firstHelicopterTech() {
    const int first = vehicleClassStart[1 + kClassHelicopters];
    return first >= 0 && first < vehicleCount ? first : 0;
}

}  // namespace

int helicopterCount() {
    return fleet.count;
}

// Leaves the controllers alone, since bodies may still point at them. With the count at -1,
// getHelicopterPos answers -1 for any index.
void forgetHelicopters() {
    fleet.count = -1;
    fleet.registry = nullptr;
    std::fill(std::begin(fleet.added), std::end(fleet.added), false);
}

void initHelicopters(AnmRegistry& registry) {
    fleet.count = 0;
    fleet.registry = &registry;
    std::fill(std::begin(fleet.added), std::end(fleet.added), false);
    if (!copterGameLink().helicoptersOn()) return;
    for (int i = 0; i < kHelicopterCount; ++i) {
        const Start& s = kStarts[i];
        add_helicopter(registry, s.room, s.module, s.x, s.y, s.z, kFleetRadius, i, 0, 0);
        // Counts starts tried, not objects made, so indices keep matching kStarts: if start 2 is
        // refused, the count still reaches 6 and getHelicopterPos(2) gives -2, not -1.
        ++fleet.count;
    }
}

int add_helicopter(AnmRegistry& registry, const char* roomName, const char* moduleName, float x, float y,
                   float z, float radius, int index, int plainVehicle, int plainParameter) {
    if (!copterGameLink().helicoptersOn()) return 0;
    if (index < 0 || index >= kHelicopterCount) return 0;
    CopterWorld& world = copterWorld();
    const qvVector at(x, y, z);
    std::string room = roomName ? roomName : "";
    if (room.empty()) {
        CopterRoad road;
        // With no road found the name stays empty and goes on to the room check below.
        if (world.roadAt(-1, at, road)) room = road.roomName;
    }
    // The six belong to one world: a room its road network does not know
    // would end the program when the object loads, so it is left out.
    if (world.findRoomId(room.c_str()) < 0) {
        char text[128];
        // The name is cut to 40 characters, so the text takes at most 88 and fits the buffer.
        std::snprintf(text, sizeof text, "add_helicopter(): no room \"%.40s\" in the road network",
                      room.c_str());
        warning(text, index);
        return 0;
    }
    const int32_t id = kCopterIdBase + index;
    registry.createObject(id, moduleName);
    CopterRecord record;
    record.techIndex = firstHelicopterTech();
    record.controllerState = kHeliReturnHome;
    record.targetNumber = 0;
    record.replica = plainVehicle;
    record.bodyWord = plainParameter;
    record.M = translationMatrix(at);
    record.controllerValue = radius;
    record.roomName = room;
    record.modelName = kCopterModelName;
    const std::vector<uint8_t> bytes = serialiseCopterRecord(record);
    registry.setObjectData(id, moduleName, static_cast<int32_t>(bytes.size()), bytes.data());
    OverlayItem* cluster = vehicleGlobalNodes.copterCluster;
    if (!cluster) fatalDynamicError("add_helicopter():copterCluster==NULL");
    if (AnmObject* object = registry.getObject(id)) object->size = static_cast<uint32_t>(cluster->size());
    // Set only once the object has its data; a start refused earlier stays unmarked and has no
    // position.
    fleet.added[index] = true;
    return 1;
}

// Returns 0 on success, -1 for an index outside the count and -2 when no object or readable record
// is found. The outputs are written only on success.
int getHelicopterPos(int index, float position[3], int& anmId) {
    if (index < 0 || index >= fleet.count) return -1;
    const int32_t id = kCopterIdBase + index;
    AnmObject* object = fleet.registry && fleet.added[index] ? fleet.registry->getObject(id) : nullptr;
    if (!object) return -2;
    qvVector p;
    // A loaded body gives its current place; otherwise the matrix stored in the record has to
    // serve.
    if (_Vehicle* body = findVehicle(object->loaded)) {
        p = body->getM().row[3];
    } else {
        CopterRecord record;
        if (!parseCopterRecord(object->data.data(), object->data.size(), &record)) return -2;
        p = record.M.row[3];
    }
    position[0] = p.x;
    position[1] = p.y;
    position[2] = p.z;
    anmId = id;
    return 0;
}

// The controller is made before the body, so a disabled one is destroyed on return with no vehicle
// to undo.
_Vehicle* buildFlownCopter(qvNetWorld* world, const CopterRecord& record, qvNode* room) {
    qvNode* model = vehicleGlobalNodes.copterRoot;
    if (!model) return nullptr;
    setCopterSystem(world);
    auto controller = std::make_unique<_Helicopter>(room, record.M, record.controllerValue);
    if (controller->disabled()) return nullptr;
    // Taken before the move below empties the unique_ptr. The address stays good when the list
    // grows, because the list holds pointers, not the controllers themselves.
    _Helicopter* h = controller.get();
    auto* body = new _Vehicle(world, record.techIndex, room, record.M, model);
    h->initLights(model);
    h->clearMotion();
    h->controls.owner = body;
    body->helicopter = h;
    body->copterKeeper = &copterBodyKeeper();
    body->set_vehin_mode(kVehinHelicopter);
    fleet.controllers.push_back(std::move(controller));
    h->setVelocity(record.V);
    h->setAngularVelocity(record.W);
    h->controls.clear();
    h->command(record.controllerState, record.targetNumber);
    return body;
}

void releaseFlownCopter(_Vehicle& body) {
    HelicopterController* h = body.helicopter;
    if (!h) return;
    // Cleared before the erase destroys the controller, so the body never holds a dangling pointer
    // and a second call returns early.
    body.helicopter = nullptr;
    auto& list = fleet.controllers;
    list.erase(std::remove_if(list.begin(), list.end(), [h](const auto& c) { return c.get() == h; }),
               list.end());
}
