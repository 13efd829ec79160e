// The viewer's diagnostic aids: the on-screen line of the player's traffic
// violation, the dump of every vehicle while [CAR] trace_veh stands at 2,
// and the dump of the recent history of every vehicle and of every moving
// body when the program stops on a fatal error.
#pragma once

// The violation labels of kinds 1 to 6 ("" for any other kind).
const char* violationLabel(int kind);
// The line of a vehicle motion mode.
const char* motionModeLine(int mode);

// The overlay of the room's foreground pass.
void dumpViolations();
void dumpVehicles();
void dumpMovingItems();
// Installed as the fatal reporter's world-state dump.
void dumpWorldState();
void installWorldStateDump();
