// The names of the stations of a network game, as the session lists them,
// each with whether it has joined. One table per session.
#pragma once

constexpr int kStationSlots = 8;
constexpr int kStationNameSize = 16;
// What `addStationName` answers for a name already listed or a full table.
constexpr int kStationRefused = 255;

struct StationTable {
    struct Entry {
        char name[kStationNameSize] = {};
        int joined = 0;
    };
    int count = 0;
    Entry entries[kStationSlots];
};

// The entry of a name, or -1.
int findStationName(const char* name);
// Lists a name (cut to 15 characters) as not yet joined; its index, or 255
// when it is already listed or the table is full.
int addStationName(const char* name);
// Marks an entry joined; an index outside the listed entries is ignored
// (the index comes from another station).
void markStationJoined(int index);
// Takes an entry off the list; the entries after it move up one place. An
// index outside the listed entries is ignored.
void removeStationName(int index);
void clearStationNames();

int stationCount();
// The entry's name and joined flag; "" and false outside the listed ones.
const char* stationName(int index);
bool stationJoined(int index);
