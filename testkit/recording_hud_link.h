// RecordingHudLink: the head-up display's link as a test sets it: a clock
// the test moves, a truck and a player it fills in, the network world kind
// and the service screen's state; the sounds, clips, input clears, lost
// semitrailers and announcements are kept in order. Tests derive from it to
// change an answer.
//
// Header only: tests that use it link the game library.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "game/hud/hud_link.h"

namespace testkit {

class RecordingHudLink : public HudLink {
public:
    double gameTimeMs() override { return nowMs; }
    double worldClock() override { return nowMs / 1000.0; }
    double worldTime() override { return nowMs / 1000.0; }
    int worldFrameCount() override { return frames; }
    bool serviceScreenActive() override { return serviceScreen; }
    int networkWorldKind() override { return worldKind; }
    HudTruck truck() override { return theTruck; }
    HudPlayer player() override { return thePlayer; }
    void playSound(const char* name, float left, float right, bool looped) override {
        char line[96];
        std::snprintf(line, sizeof line, "%s %.1f %.1f%s", name, left, right, looped ? " looped" : "");
        sounds.emplace_back(line);
    }
    void looseSemitrailer() override { ++trailerLosses; }
    void announceStation() override { ++announcements; }
    void clearInput() override { movies.push_back("clear input"); }
    void playMovie(const char* name, int mode) override {
        movies.push_back(std::string(name) + " " + std::to_string(mode));
    }
    void truckSlots(double out[16]) override {
        for (int i = 0; i < 16; ++i) out[i] = slots[i];
    }
    const char* driverName() override { return driver.c_str(); }
    void speedCameraFigures(int& limit, int& speed) override {
        limit = cameraLimit;
        speed = cameraSpeed;
    }

    double nowMs = 0.0;
    int frames = 0;
    bool serviceScreen = false;
    int worldKind = -1;
    HudTruck theTruck;
    HudPlayer thePlayer;
    double slots[16] = {};
    std::string driver = "Ann";
    int cameraLimit = 60, cameraSpeed = 83;
    std::vector<std::string> sounds;
    std::vector<std::string> movies;  // clips and input clears
    int trailerLosses = 0;
    int announcements = 0;
};

}  // namespace testkit
