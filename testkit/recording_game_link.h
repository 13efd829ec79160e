// A recording base of the simulation's game link: it records what the
// simulation told the game and answers its questions from fields the test
// sets (a room with its own task list, noon, full light, every module
// active, a budget of 1000 loaded objects, no helicopters, a single game).
// Tests derive from it and override what they examine.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "ai/world/game_link.h"
#include "engine/task_manager.h"

namespace testkit {

struct RecordingGameLink : GameLink {
    double clock = 0.0;
    bool fullTextures = true;
    double hour = 12.0;
    double light = 1.0;
    int answer = 0;
    std::vector<std::string> calls;

    // The room's task manager; frees the room's tasks with the fake.
    TaskManager room;
    bool hasRoom = true;
    int loadingSteps = 0;

    double roomClock() override { return clock; }
    TaskManager* roomTaskManager() override { return hasRoom ? &room : nullptr; }
    void advanceLoadingScreen() override { ++loadingSteps; }
    void setModuleSwitch(const char* m, const char* s, int i) override {
        calls.push_back("switch " + std::string(m) + " " + s + " " + std::to_string(i));
    }
    bool usesFullTextures() override { return fullTextures; }
    void showScreenMessage(int type, const char* text, int a, int b) override {
        calls.push_back("message " + std::to_string(type) + " " + text + " " + std::to_string(a) +
                        std::to_string(b));
    }
    void showEventBanner(int id, double amount, const char* text) override {
        calls.push_back("banner " + std::to_string(id) + " " + std::to_string(amount) + " " +
                        (text ? text : "null"));
    }
    double timeOfDay() override { return hour; }
    double lightLevel() override { return light; }
    int onWorldEvent(PlayerId p, int kind, void*) override {
        calls.push_back("player " + std::to_string(p.slot) + " " + std::to_string(kind));
        return answer;
    }
    void onPresentEvent(PresentId p, int kind) override {
        calls.push_back("present " + std::to_string(p.slot) + " " + std::to_string(kind));
    }
    void pagerPrint(const char* text) override { calls.push_back(std::string("pager ") + text); }
    // The world objects that are loaded, and the damage every one reports.
    std::vector<int> loadedObjects;
    double damage = 0.0;
    bool anmObjHasPhys(int id) override {
        for (int loaded : loadedObjects)
            if (loaded == id) return true;
        return false;
    }
    void unloadAnmObj(int id) override {
        calls.push_back("unload " + std::to_string(id));
        std::erase(loadedObjects, id);
    }
    // How many objects the budget holds; every module is active.
    size_t budget = 1000;
    bool anmObjCanLoad(int) override { return loadedObjects.size() < budget; }
    bool anmObjModuleFlag(int) override { return true; }
    void loadAnmObj(int id) override {
        calls.push_back("load " + std::to_string(id));
        if (!anmObjHasPhys(id)) loadedObjects.push_back(id);
    }
    // The speed the world advises for every vehicle (negative: none).
    double advisedSpeed = -1.0;
    double getVehicleAdvisedSpeed(int) override { return advisedSpeed; }
    std::vector<int> resetServices;
    void resetBenzoObject(int n) override { resetServices.push_back(n); }
    double getAnmObjDamage(int) override { return damage; }
    void updatePlayerCargoMass() override { calls.push_back("cargo mass"); }
    void markMapMarkers(PlayerId, int key) override { calls.push_back("markers " + std::to_string(key)); }
    // The player the viewer follows (none unless set).
    PlayerId current = noPlayer();
    PlayerId currentPlayerId() override { return current; }
    // The game's helicopters: none.
    int getHelicopterPos(int, float*, int& anmId) override {
        anmId = -1;
        return -1;
    }
    int helicopterCount() override { return 0; }
    // The ambush posts' objects: (number, state) as told.
    std::vector<std::pair<int, int>> pinStates, mineStates;
    void setPinObjectState(int number, int state) override { pinStates.emplace_back(number, state); }
    void setMineObjectState(int number, int state) override { mineStates.emplace_back(number, state); }
    // A single game: no stations; what was sent to all and into the frame
    // packet, by message number.
    std::vector<int> sentToAll, framePacketRecords;
    std::vector<int32_t> gateStationIds() override { return {}; }
    int32_t gateLocalStationId() override { return 0; }
    void gateSendAll(int number, const std::vector<uint8_t>&) override { sentToAll.push_back(number); }
    void addToFramePacket(int number, const std::vector<uint8_t>&) override {
        framePacketRecords.push_back(number);
    }
    // The refused peer messages: sender, text and message number.
    struct Refusal {
        int32_t sender;
        std::string text;
        int number;
    };
    std::vector<Refusal> refusals;
    void refusePeerMessage(int32_t sender, const char* text, int number) override {
        refusals.push_back({sender, text ? text : "", number});
    }
};

}  // namespace testkit
