// A player's law record: the offences charged and not yet paid, and the
// racketeers' claim on the player.
#pragma once

#include <cstdint>

// One charge: an amount and the violation bits it was charged for.
struct Charge {
    double amount = 0.0;
    int32_t violationBits = 0;
};

struct ViolationRecord {
    uint8_t illegalCargo = 0;
    uint8_t racketeerMark = 0;
    Charge accident;
    Charge racketeerClaim;
    double speeding = 0.0;
    double redLight = 0.0;
    double bribery = 0.0;
    uint8_t stolenVehicle = 0;

    // Paid to the police: everything but the racketeers' mark and claim.
    void clear() {
        const uint8_t mark = racketeerMark;
        const Charge claim = racketeerClaim;
        *this = ViolationRecord();
        racketeerMark = mark;
        racketeerClaim = claim;
    }
    // Paid to the racketeers.
    void clearBribe() {
        racketeerMark = 0;
        racketeerClaim = Charge();
    }
};
