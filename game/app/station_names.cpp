// The station name table.
#include "game/app/station_names.h"

#include <cstring>

#include "game/app/game_state.h"

namespace {

StationTable& table() {
    return gameState().stations;
}

bool listed(int index) {
    return index >= 0 && index < table().count;
}

}  // namespace

// Compares the first 15 characters only, since stored names are cut there. Two longer names that
// differ later count as the same.
int findStationName(const char* name) {
    if (!name) return -1;
    const StationTable& t = table();
    for (int i = 0; i < t.count; ++i)
        if (std::strncmp(t.entries[i].name, name, kStationNameSize - 1) == 0) return i;
    return -1;
}

int addStationName(const char* name) {
    StationTable& t = table();
    // The null test must come first, because findStationName answers -1 for null as it does for a
    // new name.
    if (!name || findStationName(name) >= 0 || t.count >= kStationSlots) return kStationRefused;
    StationTable::Entry& s = t.entries[t.count];
    // Clearing all 16 bytes leaves the last one zero, which ends a name that fills the other 15.
    std::memset(s.name, 0, sizeof s.name);
    std::strncpy(s.name, name, kStationNameSize - 1);
    s.joined = 0;
    return t.count++;
}

void markStationJoined(int index) {
    if (listed(index)) table().entries[index].joined = 1;
}

void removeStationName(int index) {
    if (!listed(index)) return;
    StationTable& t = table();
    // Indices above the removed one shift: taking 0 from A, B, C leaves B at 0 and C at 1, and the
    // old last entry is cleared.
    for (int i = index; i + 1 < t.count; ++i) t.entries[i] = t.entries[i + 1];
    t.entries[--t.count] = StationTable::Entry{};
}

void clearStationNames() {
    table() = StationTable{};
}

int stationCount() {
    return table().count;
}

const char* stationName(int index) {
    return listed(index) ? table().entries[index].name : "";
}

bool stationJoined(int index) {
    return listed(index) && table().entries[index].joined != 0;
}
