// The codes a player can type while the game is paused: each switches on an
// aid (free repairs, a turbine boost, recovery, free fuel, the whole road
// map, cleared road blocks, money, or all of them with disarmed mines). The
// switches stay on for the rest of the run.
#pragma once

struct CheatSwitches {
    int repairCheat = 0;
    int turbineCheat = 0;
    int recoverCheat = 0;
    int fillUpCheat = 0;
    int mapCheat = 0;
    int minesOff = 0;
};

// Where the codes that act in the simulation go; the simulation's
// `aiCheatCode` unless a test puts a recorder in.
using CheatCommandSink = void (*)(int code);

// The matcher: the keys typed so far (never more than a prefix of a code,
// so the longest code and its terminator fit) and the switches.
struct CheatState {
    static constexpr int kTypedSize = 12;
    char typed[kTypedSize + 1] = {};
    int count = 0;
    CheatSwitches switches;
    CheatCommandSink sink = nullptr;  // null: the simulation's
};

// The process's switches (the driving controls, the road map and the mines
// read them).
CheatSwitches& cheatSwitches();

void setCheatCommandSink(CheatCommandSink sink);

// One key pressed while paused (a virtual-key code: upper-case letters and
// digits are their characters). The keys typed so far stay while they begin
// some code; a key that makes them begin none clears them. A complete code
// acts and clears them.
void checkCheatCode(int key);
