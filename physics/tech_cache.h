// The binary tech cache ".\vehicle.tech": both tech tables as the program
// last read them from the text files, trusted at a later start only while it
// is clearly newer than its sources. A damaged cache is judged as a whole
// before any live table is touched; a bad or stale cache is simply not used.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "physics/car_tech.h"
#include "physics/trash_tech.h"

constexpr const char* kTechCacheFile = ".\\vehicle.tech";
constexpr int kMaxCachedPathLength = 199;
// The largest cache the format describes: the list's path at its longest,
// every vehicle record with its file time, and the roadside part. A larger
// file is no cache of this program's: it is not read (and not used).
constexpr uint64_t kMaxTechCacheBytes = 4 + kMaxCachedPathLength + 4 + 4 + 8 * 4 +
                                        uint64_t(kMaxVehicleTech) * (kCarTechRecordSize + 4) + 4 + 8 * 4 +
                                        uint64_t(kMaxTrashTech) * kTrashTechRecordSize;

// Whether the cached tech data was used at this start.
extern bool techCacheValid;

// Writes the vehicle part (the file made anew) from the live vehicle table;
// false when the cache could not be written.
bool writeVehicleCache(const std::string& listFile);
// Appends the roadside part to the vehicle part on the disk; false when there
// is no vehicle part to append to or the file cannot be written.
bool appendTrashCache();

// Load the two parts into the live tables when valid.
bool loadTechCache();
bool loadTrashCache();

// The cache's contents as parsed, before any check against the disk.
struct TechCacheImage {
    std::string listPath;
    int32_t listTime = 0;
    int32_t vehicleCounts[8] = {};
    std::vector<_Car_V_STR> vehicles;  // kMaxVehicleTech records
    std::vector<int32_t> fileTimes;    // one per used vehicle record
    bool hasTrash = false;
    int32_t trashCounts[8] = {};
    std::vector<TrashBoxTech> trash;  // kMaxTrashTech records
};

// Parses and bounds-checks a cache held in memory: false for a truncated or
// damaged vehicle part. A missing or damaged roadside part leaves hasTrash
// false.
bool parseTechCache(const uint8_t* data, size_t size, TechCacheImage& out);

// The cache's bytes for the live tables (the file times given).
std::vector<uint8_t> serialiseVehicleCache(const std::string& listFile, int32_t listTime,
                                           const std::vector<int32_t>& fileTimes);
void serialiseTrashCache(std::vector<uint8_t>& bytes);
