// The game's side of the simulation's link, installed when the session
// loads the simulation's world: the room's clock and tasks, the loading
// screen, the texture state, the player the viewer follows, the daylight
// and hour of the weather, the props the simulation switches, the world
// objects by anm id (their vehicles while loaded, their records while
// not), the police helicopters, the world's handling of the players'
// messages, and the network gate's questions (through `GateLink`).
#pragma once

#include "ai/world/game_link.h"
#include "game/network/simulation_gate.h"

class AnmRegistry;
class qvSystem;

class SessionGameLink : public GateLink<GameLink> {
public:
    // The room the simulation's cycle runs in (null: no room yet).
    qvSystem* world = nullptr;

    double roomClock() override;
    TaskManager* roomTaskManager() override;
    void setModuleSwitch(const char* moduleName, const char* switchName, int index) override;
    void advanceLoadingScreen() override;
    bool usesFullTextures() override;
    PlayerId currentPlayerId() override;
    double timeOfDay() override;
    double lightLevel() override;
    void resetBenzoObject(int serviceObject) override;
    void setPinObjectState(int number, int state) override;
    void setMineObjectState(int number, int state) override;
    bool anmObjHasPhys(int anmId) override;
    void unloadAnmObj(int anmId) override;
    void loadAnmObj(int anmId) override;
    bool anmObjCanLoad(int anmId) override;
    bool anmObjModuleFlag(int anmId) override;
    double getAnmObjDamage(int anmId) override;
    double getVehicleAdvisedSpeed(int anmId) override;
    int getHelicopterPos(int i, float position[3], int& anmId) override;
    int helicopterCount() override;
    int onWorldEvent(PlayerId player, int kind, void* data) override;
    void updatePlayerCargoMass() override;
    void onPresentEvent(PresentId present, int kind) override;

    // The head-up display's entry points.
    void pagerPrint(const char* text) override;
    void showScreenMessage(int type, const char* text, int a, int b) override;
    void showEventBanner(int bannerId, double amount, const char* text) override;
    void markMapMarkers(PlayerId player, int key) override;

private:
    AnmRegistry* registry() const;
};

// The session's one link.
SessionGameLink& sessionGameLink();
