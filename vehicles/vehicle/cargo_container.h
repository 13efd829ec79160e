// CargoContainer: what a vehicle carries, weighed and measured against the
// limits of its body. Lorries and tractors are topped up to a minimum load
// with a filler mass that counts toward the vehicle's mass but not toward
// its cargo; real cargo takes the filler's place as it comes on board.
//
// Volumes and masses offered to `fill` and `add` are read and written back:
// what did not fit is left with the caller.
#pragma once

#include "engine/math.h"

struct CargoContainer {
    // Results of fill and add.
    static constexpr int kAllTaken = 0;
    static constexpr int kVolumeLimited = 1;
    static constexpr int kMassLimited = 2;

    qvVector point;          // centre of the cargo (model frame)
    float capacity = 0;      // body and cargo together
    float payloadLimit = 0;  // capacity − bodyMass; capacity before configuring; 0 after a clear
    float volumeLimit = 0;   // bodyHeight × bodySquare
    float loadMass = 0;      // cargo on board
    float minimumMass = 0;   // the load is topped up to this with filler
    float fillerMass = 0;    // the top-up
    float loadVolume = 0;    // cargo on board
    float spareValue = 0;    // a word of the vehicle's state block
    int configured = 0;      // 1 after setParameters, 0 after a clear
    float bodyMass = 0;
    float bodyHeight = 0;
    float bodySquare = 0;

    // From the vehicle type's record: the cargo point and the capacity;
    // nothing on board, not configured.
    void init(int techIndex);
    void setParameters(float mass, float height, float square);
    void clear();
    // Replaces the load with as much of the offer as fits.
    int fill(float* volume, float* mass);
    // Adds as much of the offer as fits to the load.
    int add(float* volume, float* mass);
    // Takes `fraction` (at most all) of the load off.
    void take(float fraction, float* volumeOut, float* massOut);
    void empty();

    // The mass the body carries now: body, filler and cargo.
    float carriedMass() const { return fillerMass + bodyMass + loadMass; }
};
