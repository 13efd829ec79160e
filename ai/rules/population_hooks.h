// What a new game's population asks of the parking and dealer rules (the
// dealers stocked in the parking places, idle truckers sent to wait there
// for hire) and of the multiplayer exchange (each new player given its
// station). Those rules install their operations here; without them a new
// game starts with neither dealers nor hirelings, and every player is this
// station's.
#pragma once

#include "ai/world/ai_ids.h"

struct PopulationHooks {
    // Creates dealers of every sale category up to its wanted number; the
    // distance is how far from the driver a dealer must be made (0 at the
    // start of a game).
    void (*stockDealers)(double distance) = nullptr;
    // Sends an idle trucker to a free parking slot to wait there for hire.
    void (*goHireIt)(PlayerId player) = nullptr;
    // In a network game: a new player is given the station that simulates
    // it, and the other stations are told of it.
    void (*sendNewPlayer)(PlayerId player) = nullptr;
};

// Replaces the installed operations; install `PopulationHooks()` to clear
// them.
void installPopulationHooks(const PopulationHooks& hooks);
const PopulationHooks& populationHooks();
// In a network game the new player is handed to its station through the
// installed `sendNewPlayer`; nothing otherwise.
void handNewPlayerToStation(PlayerId player);
