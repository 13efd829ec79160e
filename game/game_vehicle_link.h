// GameVehicleLink: what the vehicles ask of the game, answered from the
// world room, the session and the player's viewer: the followed vehicle,
// the camera now and one frame ago, the pager, the session's kind, the
// props' switches, the replay's speed and frame, the room's clock and
// background group, and the road under a point of a room; the cab view's
// dashboard with the vehicle module. The effects the game has no maker for
// yet and the player's truck record keep the link's quiet defaults.
#pragma once

#include "vehicles/vehicle_game_link.h"

class GameWorld;

class GameVehicleLink : public VehicleGameLink {
public:
    explicit GameVehicleLink(GameWorld& room) : room_(room) {}

    // The cab view at the vehicle module's load, room leave and unload.
    void readDashboard() override;
    void cabLeave() override;
    void cabUnload() override;

    _Vehicle* followedVehicle() override;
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

private:
    GameWorld& room_;
};
