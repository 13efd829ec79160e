// The vehicles' room hooks.
#include "vehicles/placement/vehicle_module.h"

#include "moving/moving_item.h"
#include "net/net_world.h"
#include "physics/physics_clock.h"
#include "vehicles/vehicle/vehicle.h"
#include "vehicles/vehicle/vehicle_game_link.h"
#include "vehicles/vehicle/vehicle_type_nodes.h"
#include "vehicles/visuals/vehicle_lamps.h"

namespace {

// Ties the vehicles to one game world while its room is loaded and lets go of it when the room is
// cleared or the world destroyed. The world pointer is borrowed, so `forgetVehicleWorld` must run
// before that world's memory goes.
qvNetWorld* currentWorld = nullptr;

}  // namespace

qvNetWorld* currentVehicleWorld() {
    return currentWorld;
}

void forgetVehicleWorld(const qvNetWorld* world) {
    if (!world) return;
    forgetPhysicsClock(&world->frameStep);
    if (currentWorld == world) currentWorld = nullptr;
}

void initVehicleModule(qvNetWorld* world, int routerChannel, const std::string& techListFile) {
    setNetMessageRouter(routerChannel);
    if (world) initPhysicsGlobals(&world->frameStep, &world->totalTime);
    currentWorld = world;
    vehicleGameLink().readDashboard();
    InitVehicleNodes(techListFile);
    installVehicleLampSteps();
}

void vehicleModuleLeave() {
    vehicleGameLink().cabLeave();
}

void unloadVehicleModule() {
    resetMovingItemList();
    for (ListItem* i = vehicleList; i;) {
        // The successor is read before `remove()` unlinks the item. The nulled `begin` then marks
        // the vehicle as being in no module, so a later `storeVehicleRecord` writes nothing.
        ListItem* next = i->next;
        auto* item = static_cast<SelfListItem*>(i);
        item->remove();
        item->begin = nullptr;
        i = next;
    }
    vehicleList = nullptr;
    currentWorld = nullptr;
    vehicleGameLink().cabUnload();
}
