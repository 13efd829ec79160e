// The receiver of the game-state messages 951 to 963 (the network's and the
// recording's type-120 records), the record of a vehicle change (958) and
// its replay. What a message changes lies elsewhere in the game: the
// services below carry it out; the game installs its implementation for a
// session and tests install a recording fake. Until one is installed the
// defaults answer as a single game that is not replaying and drop every
// change.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/matrix.h"

struct GameMessageServices {
    virtual ~GameMessageServices() = default;

    // ---- the session
    virtual int recordMode() { return 0; }
    virtual int networkRole() { return 0; }
    // The session's stations (at most 8) and this station's index.
    virtual int stationCount() { return 1; }
    virtual int localStation() { return 0; }
    // The gate's id of the station a message came from (0: this station or
    // a replay): whether it is the host's, whether it is in the session.
    virtual bool senderIsHost(int sender) { return sender == 0; }
    virtual bool senderInSession(int sender) { return sender == 0; }
    // Messages straight to every station, and through the world's packet
    // (every station and the recording being made).
    virtual void sendAll(int id, const std::vector<uint8_t>& body) {
        (void)id;
        (void)body;
    }
    virtual void sendRecorded(int id, const std::vector<uint8_t>& body) {
        (void)id;
        (void)body;
    }
    virtual void pagerPrint(const std::string& text) { (void)text; }

    // ---- what the messages change
    virtual void markStationJoined(int station) { (void)station; }
    virtual void requestQuitToMainMenu() {}
    virtual void setClock(float hour, float phase) {
        (void)hour;
        (void)phase;
    }
    virtual void setWeatherPreset(int preset) { (void)preset; }
    // A world object's record state and its item's state: false when the
    // object or its item is missing.
    virtual bool setObjectState(int objectId, int state) {
        (void)objectId;
        (void)state;
        return false;
    }
    // The mine's explosion as the replay shows it.
    virtual void mineExplosion(int objectId) { (void)objectId; }
    virtual bool setItemState(int objectId, int state) {
        (void)objectId;
        (void)state;
        return false;
    }
    virtual bool setPumpState(int objectId, int word) {
        (void)objectId;
        (void)word;
        return false;
    }
    virtual void setFollowedTruck(int truckId) { (void)truckId; }
    virtual void setReplayedValue(int value) { (void)value; }

    // ---- moving the viewer to another vehicle
    // The action monitor's last camera module (empty: decide the sea again).
    virtual void setLastCameraModule(const std::string& module) { (void)module; }
    // The vehicle's world object is loaded with its item.
    virtual bool vehicleLoaded(int vehicleId) {
        (void)vehicleId;
        return false;
    }
    // The module of the viewer's vehicle (empty when it has none).
    virtual std::string viewerVehicleModule() { return {}; }
    // The viewer (and the rear mirror) attached to that vehicle.
    virtual void attachViewer(int vehicleId) { (void)vehicleId; }
    // The module loader: idle, or one wait of `ms` while it loads.
    virtual bool loaderIdle() { return true; }
    virtual void pollLoader(int ms) { (void)ms; }
    // The vehicle to attach when its module has loaded (from this frame).
    virtual void awaitVehicle(int vehicleId) { (void)vehicleId; }
    virtual void placeCamera(const qvMatrix& matrix) { (void)matrix; }
    virtual void detachMirror() {}
    virtual void switchRoom(const std::string& module, const std::string& room) {
        (void)module;
        (void)room;
    }
};

// The installed services (the defaults when none are).
GameMessageServices& gameMessageServices();
void setGameMessageServices(GameMessageServices* services);

// Handles one received record: 1 for the ids this receiver owns (951–953,
// 955, 956, 958–963), whether or not the record was usable, so they never
// reach the moving bodies' router whose ids can take the same numbers; 0
// for any other id. `sender` is the gate's id of the sending station (0 for
// this station or a replay).
int onGameMessage(int id, const void* body, int length, int sender, GameMessageServices& services);
int onGameMessage(int id, const void* body, int length, int sender);

// This station has joined: the banner that waits for the others sends it
// (message 951) straight to every station each time it is drawn.
void announceStationJoined(GameMessageServices& services);
void announceStationJoined();

// Records a dealer trade for the replay (only while recording); null names
// go as empty ones.
void recordVehicleChange(int newVehicleId, int oldVehicleId, const char* module, const char* room,
                         const qvMatrix& matrix, GameMessageServices& services);
void recordVehicleChange(int newVehicleId, int oldVehicleId, const char* module, const char* room,
                         const qvMatrix& matrix);
// Moves the viewer to the vehicle: at once when it is loaded, else by
// switching to its module and room and attaching it once loaded. Waits at
// most 30 s for a busy module loader, then ends the program naming the
// module.
void replayVehicleChange(int newVehicleId, int oldVehicleId, const char* module, const char* room,
                         const qvMatrix& matrix, GameMessageServices& services);

// Forgets which ids were reported too short (tests).
void resetGameMessageWarnings();
