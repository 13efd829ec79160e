// What the game's parking screens read of a slot of a parking place and of
// the car that waits in it for a buyer or for someone to hire it.
#pragma once

#include <cstdint>
#include <vector>

#include "ai/world/ai_ids.h"

// Bits of `ParkingInfo::flags`.
constexpr int32_t kParkingCarForSale = 0x1;
constexpr int32_t kParkingCarForHire = 0x2;
constexpr int32_t kParkingCarStolen = 0x4;
constexpr int32_t kParkingCarUsed = 0x8;

struct ParkingInfo {
    // The game's own; every call empties it.
    std::vector<char> scratch;
    // The text of the car's model; null without a car.
    const char* modelText = nullptr;
    double massCapacity = 0.0;
    double capital = 0.0;
    double secondValue = 0.0;  // of the car's model
    // The car waiting in the slot; not written for an empty slot.
    PlayerId car;
    NodeId node;
    // Written by the player's form only: the parking place's value and the
    // slot the player holds.
    int32_t parkingValue = 0;
    int32_t slotIndex = 0;
    double hireFee = 0.0;  // 0 for a car for sale
    int32_t flags = 0;
};

// "There's no such parking place: " (code 544, the program ends).
constexpr int kCodeNoSuchParkingPlace = 544;

// The slot `pointid` of the parking place; always 0. A parking index
// outside the table is "Invalid id" "ParkingId" and a slot the place does
// not have "There's no such parking place: " (both end the program).
int getParkingInfo(ParkingId parking, int pointid, ParkingInfo& info);
// The slot the player holds while it waits there for sale or for hire: 0;
// otherwise (also for a place or slot that does not exist) -1 with `info`
// unchanged.
int getParkingInfo(PlayerId player, ParkingInfo& info);
