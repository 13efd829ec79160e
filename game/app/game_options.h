// The game options and session switches: the input configuration, the
// [EFFECTS] and [ENV] switches, the install, recording and network modes and
// the information pages. One record for the process, read from ".\truck.ini"
// at start-up (before any screen is built), held by the key-binding page and
// read by every part that needs one of them.
#pragma once

constexpr int kInstallMinimal = 0;
constexpr int kInstallMedium = 1;
constexpr int kInstallFull = 2;

constexpr int kRecordNone = 0;
constexpr int kRecordRecording = 1;
constexpr int kRecordReplay = 2;
constexpr int kRecordDemoReplay = 3;

constexpr int kRoleSingle = 0;
constexpr int kRoleHost = 1;
constexpr int kRoleGuest = 2;

struct GameOptions {
    int inputConfigIndex = 0;
    int savedInputConfigIndex = 0;
    int demoOption = 0;
    int arcadeOption = 0;
    int carTruckOption = 0;
    int vmodeOption = 0;
    int musicOn = 1;
    int installMode = kInstallMinimal;
    int recordingMode = kRecordNone;
    int networkRole = kRoleSingle;
    int scorePanelOn = 0;
    int statePanelOn = 0;
    int mapMode = 0;
    int helpPanelOn = 0;
};

GameOptions& gameOptions();

// Whether a recording mode plays a recording back (a replay or the demo's).
constexpr bool replayMode(int recordingMode) {
    return recordingMode == kRecordReplay || recordingMode == kRecordDemoReplay;
}

// Whether this game is played over the network (as its host or a guest).
inline bool networkGame() {
    return gameOptions().networkRole != kRoleSingle;
}

// Reads the options of the settings file: [EFFECTS] `control` (0 when not
// below the number of input configurations), `demo`, `arcad`, `cartruck`,
// `vmode`, and [ENV] `music` (on by default; when on, the music folder
// [INSTALL] `music` is scanned). The modes and pages start at 0.
void readGameOptions(const char* file, int inputConfigCount);

// [INSTALL] `mode`: "minimal" 0, "medium" 1, anything else 2 (default
// "minimal").
int installModeOf(const char* text);
