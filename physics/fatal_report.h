// The game code's reporting: the fatal reporter that every physics, vehicle,
// viewer and game check ends in, the raw append to "warn.log", the held-open
// warning log of the long diagnostic dumps, and the ground-search statistics.
#pragma once

#include <cstddef>

// Appends the text to "warn.log" (opened and closed at every call). Texts of
// more than 10000 characters are replaced by a size note and their first 50
// bytes.
void errlog(const char* text);

// Reports a fatal error of the game code with the time and the build stamp,
// lets the installed world-state dump add its lines, and ends the program
// through the engine's fatal error.
[[noreturn]] void fatalDynamicError(const char* text);

// The hook the player's view installs to dump the world into the log after a
// fatal report; null means no dump.
using WorldStateDump = void (*)();
void setWorldStateDump(WorldStateDump dump);

// Local date and time as "05-Mar-2001 14:07:09".
void timeStamp(char* buffer, size_t size);

// The held-open warning log used around long dumps.
void openWarnLog();
void closeWarnLog();
void flushWarnLog();
void warnPrintLine(const char* text);  // "\n" + text
void warnPrint(const char* text);

// The per-vehicle print logs are never opened; only their switch exists.
void enableVehPrintLogs();
void closeVehPrintLogs();
bool vehPrintLogsEnabled();

// Ground-search statistics, printed by the viewer's statistics.
extern double CarV_get_ground_time;
extern int CarV_get_ground_num;
void resetCarLogs();
