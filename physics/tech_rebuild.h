// The rebuild of the tech data after the world's node loader has written the
// vehicles' added collision points and hull planes into their tech files: a
// wait so the cache comes out clearly newer than the files just written, the
// tables and the cache read again, and the program ended with a request to
// start it again. The wait and the end are replaceable (tests).
#pragma once

#include <cstdint>
#include <string>

#include "physics/car_tech.h"

struct TechRebuildHooks {
    void (*wait)(uint32_t ms) = nullptr;      // default: sleep
    void (*end)(const char* text) = nullptr;  // default: fatalDynamicError
};
void setTechRebuildHooks(const TechRebuildHooks& hooks);

constexpr uint32_t kTechRebuildWaitMs = 12000;

// Writes "AddColPnts%d" for the added points and the hull planes of
// `hullPoints` into the vehicle's section of its tech file. The number of
// planes written, -1 when the file cannot be written.
int writeVehicleCollisionKeys(const _Car_V_STR& rec, const qvVector* addPoints, int addCount,
                              const qvVector* hullPoints, int hullCount);

// Waits, rebuilds both tables and the cache from the text files without the
// hull, and ends the program with the request to start again.
void finishTechRebuild(const std::string& listFile);
