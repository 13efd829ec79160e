// What the game's head-up display and screens read of one player:
// `GetPlayerData`, filled by `getPlayerData`.
#pragma once

#include <cstdint>

#include "ai/world/ai_ids.h"

// A vehicle's model as the game names it: the tech index, the kind number
// and the model's text; -1, 0 and null without the vehicle.
struct VehicleModelInfo {
    int32_t techIndex = -1;
    int32_t kindNumber = 0;
    const char* text = nullptr;
};

struct GetPlayerData {
    uint32_t flags = 0;  // recomputed first
    int32_t kind = 0;
    VehicleModelInfo truckModel;
    VehicleModelInfo semitrailerModel;
    int32_t qvId = -1;
    double money = 0.0;
    // Points into the player record.
    const char* driverName = nullptr;
    int32_t licenceCount = 0;
    int32_t logo = -1;
    // Until the earliest licence expires, 0 once past, -1 without licences.
    double licenceTimeLeft = -1.0;
    int32_t fieldSize = 0;
    int32_t competitionPlace = 0;
    int32_t staffCount = 0;
    int32_t navigatorHint = 0;
    // How much of ten wages a hired driver still holds, at most 1.
    double hireProgress = 0.0;
    double employerAccount = 0.0;
    double marketShare = 0.0;
    double companyCapacity = 0.0;
    // Until the first load is due (0 once past); for a racer 1800 s less its
    // race time; else 0.
    double timeLeft = 0.0;
    double raceTime = 0.0;
    // A race or competition is under way, or the player races, carries
    // cargo or is in the competition.
    uint8_t busy = 0;
    double capital = 0.0;
    double virtualCapital = 0.0;
    double speed = 0.0;  // 0 while the player waits
    double volumeCapacity = 0.0;
    double massCapacity = 0.0;
    // The picture of the player's identity, 1 without one.
    int32_t image = 1;
};

// The race time a racer without cargo is shown against.
constexpr double kShownRaceLimit = 1800.0;

// Fills `data` and updates the player's race time: with cargo, the time
// since the first load was taken; for a racer whose race clock runs here,
// the time since its start. Always 0. A player without a vehicle to carry
// cargo is "Internal error 9012" (the program ends).
int getPlayerData(PlayerId player, GetPlayerData& data);
