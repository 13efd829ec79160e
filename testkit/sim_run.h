// A whole game of the simulation with no window: the simulation's world
// (sim_run_world.h) written into a fresh folder, loaded and started as the
// game does it with the business rules installed, then stepped frame by
// frame on a room clock that only the run moves. Beside it a digest of the
// simulation's state, so two runs (or two stations) can be compared in one
// number.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ai/world/ai_life_cycle.h"
#include "ai/world/game_link.h"
#include "platform/storage.h"
#include "testkit/temp_dir.h"

namespace testkit {

// The game side of a run: the room clock, the world objects loaded so far
// (every object fits the budget), and counts of what the game was told.
// Everything else is a single game without a room of tasks, a weather
// clock, helicopters or a screen: told and dropped, so that a long run
// keeps no record of it.
struct SimRunLink : GameLink {
    double clock = 0.0;
    std::vector<int> loaded;
    int playerMessages = 0;
    int presentEvents = 0;
    int banners = 0;
    // The last banner shown: its id, amount and text ("" for none).
    int lastBanner = -1;
    double lastBannerAmount = 0.0;
    std::string lastBannerText;
    // Delivery reports (and race results) sent, and the sum they paid.
    int results = 0;
    double paid = 0.0;

    double roomClock() override { return clock; }
    bool anmObjHasPhys(int id) override;
    bool anmObjModuleFlag(int) override { return true; }
    void loadAnmObj(int id) override;
    void unloadAnmObj(int id) override;
    int onWorldEvent(PlayerId, int kind, void* data) override;
    void onPresentEvent(PresentId, int) override { ++presentEvents; }
    void showEventBanner(int id, double amount, const char* text) override {
        ++banners;
        lastBanner = id;
        lastBannerAmount = amount;
        lastBannerText = text ? text : "";
    }

    TaskManager* roomTaskManager() override { return nullptr; }
    void setModuleSwitch(const char*, const char*, int) override {}
    void advanceLoadingScreen() override {}
    bool usesFullTextures() override { return true; }
    PlayerId currentPlayerId() override { return noPlayer(); }
    void pagerPrint(const char*) override {}
    void showScreenMessage(int, const char*, int, int) override {}
    double timeOfDay() override { return -1.0; }
    double lightLevel() override { return 1.0; }
    bool anmObjCanLoad(int) override { return true; }
    double getVehicleAdvisedSpeed(int) override { return -1.0; }
    int getHelicopterPos(int, float*, int& anmId) override {
        anmId = -1;
        return -1;
    }
    int helicopterCount() override { return 0; }
    void resetBenzoObject(int) override {}
    void setPinObjectState(int, int) override {}
    void setMineObjectState(int, int) override {}
    double getAnmObjDamage(int) override { return 0.0; }
    void updatePlayerCargoMass() override {}
    void markMapMarkers(PlayerId, int) override {}
    std::vector<int32_t> gateStationIds() override { return {}; }
    int32_t gateLocalStationId() override { return 0; }
    void gateSendAll(int, const std::vector<uint8_t>&) override {}
    void addToFramePacket(int, const std::vector<uint8_t>&) override {}
    // Peer messages refused: counted only.
    long refusals = 0;
    void refusePeerMessage(int32_t, const char*, int) override { ++refusals; }
};

// How a run starts: beside the frame, the room clock at the start, the
// saved game (none: a new game), the start's flags (kStartNetworkGame,
// kStartServer) and settings, and the game's side (a plain `SimRunLink`
// when none is given).
struct SimStart {
    double frame = 1.0 / 30.0;
    double startClock = 0.0;
    const platform::Storage* saved = nullptr;
    int flags = 0;
    const AiStartSettings* settings = nullptr;
    std::unique_ptr<SimRunLink> link;
};

// A network game's start as the station 1 of the stations 1, 5 and 7: the
// peers the simulation's message fuzz targets speak as.
SimStart threeStationNetworkStart();

class SimRun {
public:
    // Frames of this length (s) are stepped.
    explicit SimRun(double frame = 1.0 / 30.0);
    // A game started at `startClock` on the room clock from a saved game's
    // storage (none: a new game).
    SimRun(double frame, double startClock, const platform::Storage* saved);
    explicit SimRun(SimStart start);
    ~SimRun();
    SimRun(const SimRun&) = delete;
    SimRun& operator=(const SimRun&) = delete;

    // Whether the world loaded and started.
    bool started() const { return started_; }
    // Steps the clock by one frame and runs one cycle, until `seconds` of
    // the room clock have passed.
    void runFor(double seconds);
    double clock() const { return link_->clock; }
    SimRunLink& link() { return *link_; }

private:
    TempDir dir_;
    std::unique_ptr<SimRunLink> link_;
    double frame_;
    bool started_ = false;
};

// A digest of the players (names, kinds, states, flags, money, places and
// coordinates, in list order), the presents and both random generators.
// `savedPartsOnly` leaves out the generators, which a start draws from
// after a saved game was loaded (and whose running indices and clock
// generator the saved game does not keep).
uint64_t simStateDigest(bool savedPartsOnly = false);

}  // namespace testkit
