// Taking over an employed driver's vehicle from the status screen: the
// player's truck goes to the driver (parked, the driver's from now on) and
// the player drives on in the driver's vehicle, which is brought into the
// world when it is not there. The simulation trades the two players'
// vehicles first; when it refuses, nothing changes.
//
// The steps reach the world, the simulation and the viewer through
// `TakeOverWorld`; the game's own answers by default, tests install a
// recording fake.
#pragma once

#include <string>

#include "ai/world/ai_ids.h"
#include "engine/math.h"

// How long the change waits for a module the loader is reading.
constexpr double kTakeOverLoaderWait = 30.0;

class TakeOverWorld {
public:
    virtual ~TakeOverWorld() = default;

    // ---- before the change
    // A background module load in progress is finished (false: it did not
    // finish within the time).
    virtual bool finishBackgroundLoad(double timeoutSeconds);
    // The monitor settles the weather two frames after this frame.
    virtual void noteRoomSwitch();
    // The world object id of the player's vehicle (-1 without one).
    virtual int vehicleObjectOf(PlayerId player);
    // The object's module name ("" when unknown).
    virtual std::string objectModule(int objectId);
    // The room and matrix of the object's placement record (false when the
    // object or its record is missing).
    virtual bool objectPlacement(int objectId, std::string& room, qvMatrix& matrix);
    // The module and room of the player's place on the road network
    // (false when the place is on no road).
    virtual bool roadPlace(PlayerId player, std::string& module, std::string& room);
    // Every truck's record brought to where it stands; the collision
    // query caches cleared.
    virtual void storePositions();
    // The simulation's trade of the two players' vehicles: 0 when done.
    virtual int trade(PlayerId driver, PlayerId player);

    // ---- the change
    virtual void recordChange(int newObject, int oldObject, const std::string& module,
                              const std::string& room, const qvMatrix& matrix);
    // The object's vehicle is in the world.
    virtual bool vehicleLoaded(int objectId);
    // The player's old vehicle is parked and becomes the owner's; the
    // viewer lets go of it.
    virtual void parkVehicle(int objectId, PlayerId owner);
    // The object's record names the player, with or without the mark of
    // the local player's own vehicle.
    virtual void setRecordOwner(int objectId, PlayerId player, bool playersOwn);
    // The world's idea of the local player's truck (which the session's
    // steps load and the viewer follows) moves to the object.
    virtual void setLocalTruck(int objectId);
    // The loaded vehicle becomes the player's and drives off along its
    // road at its player's speed.
    virtual void driveVehicle(int objectId, PlayerId player);
    // The monitor's last camera module by name ("" clears it).
    virtual void setLastCameraModule(const std::string& module);
    virtual void switchRoom(const std::string& module, const std::string& room);
    // The world-object memory budget is smaller than the object's size.
    virtual bool budgetBelowSizeOf(int objectId);
    // The first vehicle of the world's list is unloaded.
    virtual void unloadFirstVehicle();
    virtual void loadObject(int objectId);

    // ---- after the change
    virtual int headlightMode(int objectId);
    // The viewer and the rear-view mirror on the vehicle, with that
    // headlight mode.
    virtual void attachViewer(int objectId, int headlightMode);
    virtual void updateCargoMass();
};
// Null restores the game's own.
void installTakeOverWorld(TakeOverWorld* world);
TakeOverWorld& takeOverWorld();

// The whole change for the player and the driver; false when there is no
// vehicle to change or the simulation refused the trade (nothing changed
// then). A vehicle that cannot be brought into the world ends the program
// ("Vehicle after change plases not found"), as does a module load that
// does not finish within 30 s.
bool takeOverDriverVehicle(TakeOverWorld& world, PlayerId player, PlayerId driver);
bool takeOverDriverVehicle(PlayerId player, PlayerId driver);
