// The receiver of the game-state messages 951 to 963 (the network's and the
// recording's type-120 records), the record of a vehicle change (958) and
// its replay. What a message changes lies elsewhere in the game: the
// services below carry it out. The game's link (game_message_link.h)
// answers every member and is installed by the session's wiring; tests
// install a recording one (testkit/recording_message_services.h) or the
// game's own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/matrix.h"

struct GameMessageServices {
    virtual ~GameMessageServices() = default;

    // ---- the session
    virtual int recordMode() = 0;
    virtual int networkRole() = 0;
    // The session's stations (at most 8) and this station's index.
    virtual int stationCount() = 0;
    virtual int localStation() = 0;
    // The gate's id of the station a message came from (0: this station or
    // a replay): whether it is the host's, whether it is in the session.
    virtual bool senderIsHost(int sender) = 0;
    virtual bool senderInSession(int sender) = 0;
    // The sender's index among the session's stations, -1 when it is none
    // of them (and for 0).
    virtual int senderStation(int sender) = 0;
    // Messages straight to every station, and through the world's packet
    // (every station and the recording being made).
    virtual void sendAll(int id, const std::vector<uint8_t>& body) = 0;
    virtual void sendRecorded(int id, const std::vector<uint8_t>& body) = 0;
    virtual void pagerPrint(const std::string& text) = 0;

    // ---- what the messages change
    virtual void markStationJoined(int station) = 0;
    virtual void requestQuitToMainMenu() = 0;
    virtual void setClock(float hour, float phase) = 0;
    virtual void setWeatherPreset(int preset) = 0;
    // A world object's record state and its item's state: false when the
    // object or its item is missing.
    virtual bool setObjectState(int objectId, int state) = 0;
    // The mine's explosion as the replay shows it.
    virtual void mineExplosion(int objectId) = 0;
    virtual bool setItemState(int objectId, int state) = 0;
    virtual bool setPumpState(int objectId, int word) = 0;
    virtual void setFollowedTruck(int truckId) = 0;
    virtual void setReplayedValue(int value) = 0;

    // ---- moving the viewer to another vehicle
    // The action monitor's last camera module (empty: decide the sea again).
    virtual void setLastCameraModule(const std::string& module) = 0;
    // The vehicle's world object is loaded with its item.
    virtual bool vehicleLoaded(int vehicleId) = 0;
    // The module of the viewer's vehicle (empty when it has none).
    virtual std::string viewerVehicleModule() = 0;
    // The viewer (and the rear mirror) attached to that vehicle.
    virtual void attachViewer(int vehicleId) = 0;
    // The module loader: idle, or one wait of `ms` while it loads.
    virtual bool loaderIdle() = 0;
    virtual void pollLoader(int ms) = 0;
    // The vehicle to attach when its module has loaded (from this frame).
    virtual void awaitVehicle(int vehicleId) = 0;
    virtual void placeCamera(const qvMatrix& matrix) = 0;
    virtual void detachMirror() = 0;
    virtual void switchRoom(const std::string& module, const std::string& room) = 0;
};

// The installed services: the game's own link once the session's wiring
// installed it; asking before any is installed ends the program.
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
