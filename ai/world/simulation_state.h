// The simulation's game-wide values: the settings the game configuration
// overwrites, the counters of players, presents and companies, and the
// state of races and competitions. Every new game starts from the defaults
// below (`resetWorldState`); a loaded game and the game configuration then
// replace those they carry.
//
// The start flags, the game mode and the difficulty live with the start
// (ai_life_cycle.h); the cycle times with the cycle (ai_cycle.h).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "ai/world/ai_ids.h"
#include "ai/world/ai_player.h"
#include "ai/world/parking_records.h"
#include "scheme/scheme_ref.h"

// The five present classes, in this order: fuel, containers,
// semitrailers, missions, parked cars.
enum PresentClassIndex {
    kPresentFuel,
    kPresentContainers,
    kPresentSemitrailers,
    kPresentMissions,
    kPresentParked
};
constexpr int kPresentClasses = 5;
constexpr int kLogoSlots = 8;
// Bit 0 of a logo slot: a company holds the logo.
constexpr uint32_t kLogoTaken = 0x1;

struct SimulationState {
    // Settings the game configuration may overwrite.
    double startMoney = 40000.0;
    // The wanted number of players and the player-type description of each
    // kind.
    std::array<int32_t, kPlayerKindCount> playerCounts{0, 1, 8, 0, 0, 3, 3, 0, 50, 150, 0, 0};
    std::array<SchemeRef, kPlayerKindCount> playerDescriptions;
    // How many presents of each class the placement keeps in the world.
    int32_t fuelPresentTarget = 2;
    int32_t containerPresentTarget = 5;
    int32_t semitrailerPresentTarget = 5;
    int32_t missionPresentTarget = 5;
    int32_t parkingPresentTarget = 5;

    // Player creation.
    uint32_t uniqueNameCounter = 0;
    // The driving code's start flag: set until the first population exists.
    bool drivingStartPending = true;
    // Vehicle models handed out per player kind.
    std::array<int32_t, kPlayerKindCount> modelCounters{};
    // Players counted per kind: created and not yet removed.
    std::array<int32_t, kPlayerKindCount> createdPlayers{};
    // One byte per vehicle model: 1 while a race tractor may still take it;
    // empty until the first race tractor is drawn (then every model is 1).
    std::vector<uint8_t> raceTractorAvailable;
    // Set once the initial population stands (the multiplayer step reads it).
    bool worldPopulated = false;

    // Vehicles the dealers offer, by sale category (the game configuration
    // sets them), and the slots of all parkings that take them.
    int32_t newCarsForSale = 0;
    int32_t usedCarsForSale = 0;
    int32_t stolenCarsForSale = 0;
    int32_t parkingPlaceTotal = 0;
    // The vehicle models players of each kind are created with, built at
    // every start and consumed by the player creation.
    std::array<std::vector<VehicleId>, kPlayerKindCount> vehiclePools;

    // Parking, hiring and companies.
    std::array<ParkingData, kSaleCategories> saleCategories{ParkingData{kSaleNew}, ParkingData{kSaleUsed},
                                                            ParkingData{kSaleStolen}};
    int32_t hiredCount = 0;         // truckers parked for hire
    int32_t hiredWaitingCount = 0;  // those still waiting
    int32_t companies = 0;
    std::array<uint32_t, kLogoSlots> logoSlots{};
    int32_t companyLimit = 7;
    double winThreshold = 0.51;
    // A player has won by market share.
    bool topRatingReached = false;
    // The live player's filtered speed, which paces the computer rivals, m/s.
    double baseSpeed = 20.0;

    // Races and delivery competitions.
    std::vector<PlayerId> racers;
    std::vector<PlayerId> competitors;
    int32_t finishers = 0;
    // The competition's size; 0 until the competition draws it.
    int32_t wantedCompetitors = 0;
    int32_t placedAhead = 3;
    double raceAnnouncementTime = kNever;
    int32_t raceState = 3;  // 0 idle, 1 running, 2 assembled and announced, 3 over
    double announcementDelay = 300.0;
    int32_t raceNumber = 1;  // the track variant, 1 or 2
    int32_t racersWanted = 4;
    bool raceAssembled = false;
    double raceEndTime = 0.0;
    double raceTimeLimit = 1800.0;
    // legWeights[k]: the road distance from the k-th check point passage to
    // the end of the laps.
    std::array<double, 12> legWeights{};
    // When the live player's place was last shown.
    double placeReportTime = 0.0;

    // Presents.
    std::array<int32_t, kPresentClasses> presentCounts{};

    // Orders: when the local live player last loaded at a town node; new
    // offers wait 20 s after it. Saved with the game.
    double liveTownLoadTime = -2000.0;

    // Traffic: the loading pass and the jam detection.
    double loadingDistanceLimit = 0.0;
    int32_t loadingCalls = 0;  // the pass runs when it passes 8
    bool entitiesLoaded = false;
    bool jam = false;

    // The target of a present class (PresentClassIndex) and the offer of a
    // sale category (SaleCategory), for the code that walks them in order.
    int32_t& presentTarget(int presentClass);
    int32_t& carsForSale(int category);
};
SimulationState& simulationState();
