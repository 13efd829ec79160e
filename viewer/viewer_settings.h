// The game's settings that the player's viewer reads: the view rectangles
// of the look steps, the speed unit and the diagnostic switches of [CAR],
// and the trace switches of [ENV]. The game's start-up reads them from its
// settings file into `viewerSettings`; the values here are the defaults it
// starts from. Three [CAR] switches can be raised in play by the debugging
// keys (driving_controls.h).
#pragma once

constexpr int kLookSteps = 5;  // look steps -2..2, indexed by step + 2

struct ViewerSettings {
    int maskXview0[kLookSteps] = {0, 0, 0, 0, 0};
    int maskYview0[kLookSteps] = {10, 10, 10, 10, 10};
    int maskYview1[kLookSteps] = {380, 380, 380, 380, 380};
    int kmph = 1;  // speeds in kilometres per hour
    // Diagnostics: 0 off, 1 on, 2 dumping (trace_veh, trace_road);
    // 0 off and 1 to 3 drawing levels (bolvan_show).
    int showGuilty = 0;
    int traceVeh = 0;
    int roadTraceLevel = 0;
    int bolvanShow = 0;
    // [ENV] trace switches.
    int prnDynamics = 0;
    int prnTimeStatistics = 0;
    int prnSlave = 0;
    int prnJoy = 0;

    // Any of the switches that keep the dynamics trace.
    bool dynamicsTrace() const { return prnDynamics || prnJoy || prnTimeStatistics; }
};

extern ViewerSettings viewerSettings;
