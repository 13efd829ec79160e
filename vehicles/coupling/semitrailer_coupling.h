// Coupling a semitrailer to a tractor when the game asks for it (at the
// start of a session for the player's own semitrailer, or on the player's
// request): the search of the world's vehicles for a semitrailer standing
// ready behind the fifth wheel, the geometry check, and the coupling of
// the two vehicles, which hands the pair to the coupled physics.
#pragma once

class _Vehicle;

// Results of the search and the check.
enum CouplingCheck {
    kCouplingOk = 0,             // coupled / may couple
    kCouplingMissing = 1,        // a vehicle missing, or no semitrailer in the list
    kCouplingWrongKind = 2,      // not a tractor and a semitrailer
    kCouplingNoPhysics = 3,      // one of them has no physical model
    kCouplingAlreadyTowing = 4,  // the tractor has a semitrailer
    kCouplingTooFar = 5,         // fifth wheel and kingpin more than 10 apart
    kCouplingHeights = 6,        // coupling heights differ by more than 0.3
    kCouplingAxesApart = 7,      // the vehicles point too far apart
    kCouplingNoVehicles = 8,     // the vehicle list is empty
};

// Couples the first semitrailer in the vehicle list that passes the check
// (not the nearest); one whose physical model was rejected is stood
// upright first. 0 once one was chosen, else the code of the last
// semitrailer tested. `snap` is not used.
int attachSemiTrailer(_Vehicle* tractor, int snap = 0);
// May the two couple: a code of CouplingCheck (0 to 7).
int checkAttachSemiTrailer(_Vehicle* tractor, _Vehicle* semitrailer);
// Couples them when the check passes: a semitrailer lying on its side is
// stood upright first; both physical models go to the coupled step, which
// draws the kingpin onto the fifth wheel. 1 when coupled, else 0.
int coupleSemiTrailer(_Vehicle* tractor, _Vehicle* semitrailer);
