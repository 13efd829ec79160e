// The game's own settings from ".\truck.ini": the trace switches and the
// joystick dead zone of [ENV], and the [CAR] values the viewer, the physics
// and the moving bodies read (the tech list file, view rectangles per view
// mode, display and diagnostic switches). A switch is on only when the file
// holds exactly "on" (letter case counts).
#pragma once

#include <string>

#include "engine/view_surface.h"

constexpr const char* kTruckIni = ".\\truck.ini";
// The tech list name is read into a buffer of this size; a longer name would
// be cut and name another file, so it counts as missing.
constexpr int kTechListNameLimit = 70;
constexpr const char* kNoTechList = "$$$.$$$";
constexpr int kViewModes = 5;

struct TruckSettings {
    // [ENV]
    int prnJoy = 0;
    int prnSlave = 0;
    int prnDynamics = 0;
    int prnTimeStatistics = 0;
    int joyDeadZone = -1;
    // [CAR]
    std::string techListPath;  // ".\" + tch_file
    int f5f6f7 = 0;
    int bolvanShow = 0;
    int traceRoad = 0;
    int traceVeh = 0;
    int maskXview0[kViewModes] = {};
    int maskYview0[kViewModes] = {};
    int maskYview1[kViewModes] = {};
    int maskYtile[kViewModes] = {};
    int kmph = 1;
    int asts = 0;
    int helicopters = 1;
    int turnHead = 0;
    int showGuilty = 0;
};

// The process's settings, as the last `readTruckIni` left them.
TruckSettings& truckSettings();

// Why the settings cannot be used; empty when they can.
struct TruckIniResult {
    std::string fault;
};

// Reads `file` into `out` without ending the program: the fault names a
// missing file ("\"<file>\" was not found in <folder>") or a missing tech
// list ("There is NO appointed tch_file in INI_FILE").
TruckIniResult loadTruckSettings(const char* file, TruckSettings& out);

// Reads ".\truck.ini" into the process's settings and hands the values the
// physics and moving bodies keep to them; a fault is fatal. Then loads the
// vehicle tech data: the cache when it is valid, else the tech files, which
// rebuild the cache.
void readTruckIni();

// The world room's rectangle on a screen of the given size: rows 90 to 390
// from 480 rows up, else 300 rows (at most to the bottom) centred as a
// 480-row screen would place them.
SurfaceRect roomRectangle(int width, int height);
