// ColNodeArr: the contacts found by one try of a move step, shared by the
// sphere collision (sharp objects) and the box collision of a body. Each
// entry is one tested path; `hit` tells which were contacts.
#pragma once

#include "engine/math.h"

struct ColNodeArr {
    static constexpr int ARRCNT = 64;

    qvVector point[ARRCNT];   // contact point (world)
    qvVector normal[ARRCNT];  // contact normal; away from the touched body
    void* word0[ARRCNT];      // the other body of the contact
    int word1[ARRCNT];
    float fraction[ARRCNT];      // share of the tested path before the contact; 1 free
    float fullFraction[ARRCNT];  // the share before the contact without any back-off
    float depth[ARRCNT];         // signed distance of the contact to the path's end
    int cnt = 0;                 // entries used
    int hit[ARRCNT];             // the entry is a contact
    int word5[ARRCNT];
    qvMatrix matrix[ARRCNT];

    // Every entry zero, every matrix the identity, no entry used.
    ColNodeArr();
};
