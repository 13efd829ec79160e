// The installed game link of the vehicles, and the stand-in that answers
// before the game installs its own (tools, fixtures, a vehicle outside a
// game).
#include "vehicles/vehicle/vehicle_game_link.h"

#include "moving/moving_world.h"

namespace {

// Outside a game: nobody follows a vehicle, nothing is replayed or shared
// with other stations, no room runs a clock, and the camera stands at the
// moving bodies' viewer. Notices are dropped because nobody takes them.
class UnlinkedVehicles final : public VehicleGameLink {
public:
    _Vehicle* followedVehicle() override { return nullptr; }
    void playShieldSound(float) override {}
    qvVector cameraPosition() override { return movingWorld().viewerPosition(); }
    qvVector previousCameraPosition() override { return cameraPosition(); }
    void readDashboard() override {}
    void cabLeave() override {}
    void cabUnload() override {}
    void pagerPrint(const char*) override {}
    bool soloGame() override { return true; }
    bool objectHasSwitch(int) override { return false; }
    void clearLastOffence() override {}
    bool replaying() override { return false; }
    double replaySpeed() override { return 1.0; }
    long frameNumber() override { return 0; }
    double roomClock() override { return 0.0; }
    qvGroup* backgroundGroup() override { return nullptr; }
    void startTankBlast(_Vehicle*, TankBlastNotify) override {}
    void spawnSparks(const qvVector&, const qvVector&) override {}
    void spawnZeroParticles(const qvVector&, const qvVector&, float, bool) override {}
    void spawnBlow(const qvVector&) override {}
    void triggerMine(void*) override {}
    void showGlow(qvObjectRef*) override {}
    bool roadPlaceAt(qvNode*, const qvVector&, PositionId&) override { return false; }
    void copyPlayerTruckRecord(PlayerId, TruckRecordEntry[kTruckRecordEntries]) override {}
    void storePlayerTruckRecord(PlayerId, const TruckRecordEntry[kTruckRecordEntries]) override {}
    void hitPlayer(PlayerId, float, int) override {}
    int recordingMode() override { return 0; }
    int networkRole() override { return 0; }
    int statValue(int) override { return 0; }
    void applyPlayerVehicleState(_Vehicle&) override {}
    bool roadViewOn() override { return false; }
    bool viewerExists() override { return false; }
    bool startLightFlag() override { return false; }
    _Traffic_Light* viewerStartLight() override { return nullptr; }
    void keepStartLight(_Traffic_Light*) override {}
    void onStartLightGreen() override {}
    void policeEvent(int) override {}
    void setFineMessage(int, int) override {}
    void attachViewer(_Vehicle*) override {}
    int32_t replayOwnTruckId() override { return -1; }
    int32_t addVehicleOrCopterObject(AnmRegistry&, int32_t, const char*, const char*, const char*,
                                     const qvMatrix&, int32_t) override {
        return -1;
    }
    int techIndexOfObjectClass(int) override { return -1; }
};

UnlinkedVehicles standIn;
VehicleGameLink* installed = nullptr;

}  // namespace

VehicleGameLink& vehicleGameLink() {
    return installed ? *installed : standIn;
}

bool vehicleGameLinkInstalled() {
    return installed != nullptr;
}

VehicleGameLink* installVehicleGameLink(VehicleGameLink* link) {
    VehicleGameLink* previous = installed;
    installed = link;
    return previous;
}
