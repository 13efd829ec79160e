// RecordingMessageServices: the game-state messages' services as a test
// sets them: the session's mode, role and stations, the host's and the
// session's gate ids, a vehicle that loads or not and a module loader that
// stays busy for some polls; every change is kept in order as a line of
// text and every sent record is kept. Tests derive from it to change an
// answer.
//
// Header only: tests that use it link the game library.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "game/network/game_messages.h"

namespace testkit {

struct RecordingMessageServices : GameMessageServices {
    std::vector<std::string> calls;
    int mode = 0, role = 0, stations = 4, local = 1;
    int host = 7;                       // the host's gate id
    std::vector<int> session{7, 8, 9};  // gate ids of the session
    bool loaded = false;
    int busyPolls = 0;
    std::string viewerModule;
    std::vector<std::pair<int, std::vector<uint8_t>>> sent, recorded;

    void note(const std::string& line) { calls.push_back(line); }
    int recordMode() override { return mode; }
    int networkRole() override { return role; }
    int stationCount() override { return stations; }
    int localStation() override { return local; }
    bool senderIsHost(int sender) override { return sender == 0 || sender == host; }
    bool senderInSession(int sender) override {
        if (sender == 0) return true;
        for (int id : session)
            if (id == sender) return true;
        return false;
    }
    int senderStation(int sender) override {
        for (size_t i = 0; i < session.size(); ++i)
            if (session[i] == sender && sender != 0) return static_cast<int>(i);
        return -1;
    }
    void sendAll(int id, const std::vector<uint8_t>& body) override {
        sent.push_back({id, body});
        note("send " + std::to_string(id));
    }
    void sendRecorded(int id, const std::vector<uint8_t>& body) override { recorded.push_back({id, body}); }
    void pagerPrint(const std::string& text) override { note("pager " + text); }
    void markStationJoined(int s) override { note("joined " + std::to_string(s)); }
    void requestQuitToMainMenu() override { note("quit"); }
    void setClock(float h, float p) override {
        char line[64];
        std::snprintf(line, sizeof line, "clock %g %g", h, p);
        note(line);
    }
    void setWeatherPreset(int p) override { note("preset " + std::to_string(p)); }
    bool setObjectState(int id, int s) override {
        note("object " + std::to_string(id) + " " + std::to_string(s));
        return id != 404;
    }
    void mineExplosion(int id) override { note("explosion " + std::to_string(id)); }
    bool setItemState(int id, int s) override {
        note("item " + std::to_string(id) + " " + std::to_string(s));
        return true;
    }
    bool setPumpState(int id, int w) override {
        note("pumps " + std::to_string(id) + " " + std::to_string(w));
        return true;
    }
    void setFollowedTruck(int id) override { note("follow " + std::to_string(id)); }
    void setReplayedValue(int v) override { note("value " + std::to_string(v)); }
    void setLastCameraModule(const std::string& m) override { note("last module '" + m + "'"); }
    bool vehicleLoaded(int) override { return loaded; }
    std::string viewerVehicleModule() override { return viewerModule; }
    void attachViewer(int id) override { note("attach " + std::to_string(id)); }
    bool loaderIdle() override { return busyPolls == 0; }
    void pollLoader(int) override {
        if (busyPolls > 0) --busyPolls;
    }
    void awaitVehicle(int id) override { note("await " + std::to_string(id)); }
    // Any float a record carries is written, however far.
    void placeCamera(const qvMatrix& m) override {
        char line[64];
        std::snprintf(line, sizeof line, "camera at %g", static_cast<double>(m.at(3, 0)));
        note(line);
    }
    void detachMirror() override { note("mirror off"); }
    void switchRoom(const std::string& m, const std::string& r) override { note("switch " + m + "/" + r); }
};

}  // namespace testkit
