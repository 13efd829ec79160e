// GameVehicleLink: what the vehicles ask of the game, answered from the
// world room, the session and the player's viewer: the followed vehicle,
// the camera now and one frame ago, the pager, the session's kind, the
// props' switches, the replay's speed and frame, the room's clock and
// background group, the road under a point of a room; the session's
// recording and network role, its "stat" values, the viewer's start light,
// the police news and the fine message, the replay's own truck and the
// objects of other stations; the cab view's dashboard with the vehicle
// module; the effects the vehicles start, the police lights' glows of the
// frame, the player's truck record and the hits on the player's vehicles;
// the extinguisher's "shieldSound" at the sound screen's effects volume.
#pragma once

#include "vehicles/vehicle/vehicle_game_link.h"

class GameWorld;

class GameVehicleLink : public VehicleGameLink {
public:
    explicit GameVehicleLink(GameWorld& room);
    ~GameVehicleLink() override;

    // The cab view at the vehicle module's load, room leave and unload.
    void readDashboard() override;
    void cabLeave() override;
    void cabUnload() override;

    _Vehicle* followedVehicle() override;
    void playShieldSound(float volume) override;
    qvVector cameraPosition() override;
    qvVector previousCameraPosition() override;
    void pagerPrint(const char* text) override;
    bool soloGame() override;
    bool objectHasSwitch(int objectId) override;
    bool replaying() override;
    double replaySpeed() override;
    long frameNumber() override;
    double roomClock() override;
    qvGroup* backgroundGroup() override;
    bool roadPlaceAt(qvNode* room, const qvVector& point, PositionId& out) override;

    // The session, the start light and the police.
    void clearLastOffence() override;
    int recordingMode() override;
    int networkRole() override;
    int statValue(int index) override;
    // [EFFECTS] `roadview` as the game started.
    bool roadViewOn() override;
    bool viewerExists() override;
    bool startLightFlag() override;
    _Traffic_Light* viewerStartLight() override;
    void keepStartLight(_Traffic_Light* light) override;
    void onStartLightGreen() override;
    void policeEvent(int code) override;
    void setFineMessage(int limit, int speed) override;
    void attachViewer(_Vehicle* vehicle) override;
    int32_t replayOwnTruckId() override;
    int32_t addVehicleOrCopterObject(AnmRegistry& registry, int32_t id, const char* module, const char* room,
                                  const char* model, const qvMatrix& matrix, int32_t netId) override;
    int techIndexOfObjectClass(int aoNumber) override;
    void applyPlayerVehicleState(_Vehicle& vehicle) override;

    // The effects the vehicles start.
    void startTankBlast(_Vehicle* vehicle, TankBlastNotify notify) override;
    void spawnSparks(const qvVector& point, const qvVector& direction) override;
    void spawnZeroParticles(const qvVector& point, const qvVector& direction, float size,
                            bool colourFlag) override;
    void spawnBlow(const qvVector& point) override;
    void triggerMine(void* mine) override;
    void showGlow(qvObjectRef* light) override;

    // The player's truck record and the hits on the player's vehicles.
    void copyPlayerTruckRecord(PlayerId player, TruckRecordEntry entries[kTruckRecordEntries]) override;
    void storePlayerTruckRecord(PlayerId player,
                                const TruckRecordEntry entries[kTruckRecordEntries]) override;
    void hitPlayer(PlayerId player, float amount, int index) override;

    // Set while the local truck's last step noticed an offence; each step
    // of its bookkeeping starts by clearing it.
    bool offenceNoticed = false;

private:
    GameWorld& room_;
    // The start light the viewer holds (the light forgets itself here when
    // it goes).
    _Traffic_Light* race_light = nullptr;
};
