// The vehicles' hooks into the life of the game world room: the room's
// module is loaded (the types bound to its nodes), the room is left, the
// room is cleared.
#pragma once

#include <string>

class qvNetWorld;

// When the room's module is loaded, before any vehicle of the room is
// built: the moving items' messages go out on `routerChannel`, the physics
// reads the world's clock, the cab view reads its dashboard, and every
// vehicle type is bound to its nodes (InitVehicleNodes with `techListFile`).
void initVehicleModule(qvNetWorld* world, int routerChannel,
                       const std::string& techListFile = ".\\trucks.tch");
// When the room is left.
void vehicleModuleLeave();
// When the room is cleared: the moving-item list and the vehicle list are
// emptied (vehicles still listed are unlinked, so that their owners can
// still delete them), then the cab view drops the module.
void unloadVehicleModule();

// The world the vehicles of the current room live in (null between rooms).
qvNetWorld* currentVehicleWorld();
// When a world is destroyed: the vehicles and the physics stop reading it
// when it is theirs.
void forgetVehicleWorld(const qvNetWorld* world);
