// The replay panel: shown over the world while a recording is replayed, it
// works like the keys of a video recorder (faster, slower, play either way,
// stop, single frames, restart, end) and shows the camera's LED and the
// replay clock.
#pragma once

#include "game/front_end/game_screen.h"

class Mask;
class NetHistory;

constexpr int kReplayFaster = 208;
constexpr int kReplaySlower = 209;
constexpr int kReplayForward = 210;
constexpr int kReplayBackward = 211;
constexpr int kReplayStop = 212;
constexpr int kReplayStepForward = 213;
constexpr int kReplayStepBack = 214;
constexpr int kReplayRestart = 215;
constexpr int kReplayEnd = 216;

// The speed steps of the faster and slower buttons: faster from 0 gives
// 0.1, 0.2, 0.3, 0.5, 0.7, 0.9, 1.1, 1.4, 1.7, 2.0, 2.3 and then stays;
// slower mirrors it.
double fasterReplaySpeed(double speed);
double slowerReplaySpeed(double speed);

// The clock's digits: minutes modulo 99 and seconds of the replay time.
struct ReplayClock {
    int minuteTens = 0, minuteOnes = 0, secondTens = 0, secondOnes = 0;
};
ReplayClock replayClock(double milliseconds);
// The LED's position: 1 in the cockpit, else by the TV camera's mode 0, 1, 2
// (positions 0, 2, 3).
int replayLedPosition(bool cockpit, int cameraMode);
// The panel's top-left corner on a screen of that size.
void replayPanelCorner(int screenWidth, int screenHeight, int& x, int& y);

// What the panel reaches outside the history: the camera, the viewer's
// input, the room's keys, the restart, and the end of the replay (sound,
// room, main menu, session, mirror, music). Null entries do nothing.
struct ReplayPanelSteps {
    bool (*inCockpit)() = nullptr;
    int (*cameraMode)() = nullptr;
    // [CAR] `f5f6f7`: F5 to F7 go to the room's keys.
    bool (*functionKeysToRoom)() = nullptr;
    void (*roomKey)(const InputEvent& event) = nullptr;
    void (*viewerInput)(const InputEvent& event) = nullptr;
    void (*restart)() = nullptr;
    void (*endReplay)() = nullptr;
};
void installReplayPanelSteps(const ReplayPanelSteps& steps);
// The installed entries (the wiring check reads them).
const ReplayPanelSteps& installedReplayPanelSteps();

class ReplayControlScreen : public GameScreen {
public:
    // Over the rectangle, working on the room's history.
    ReplayControlScreen(qvView* parent, const SurfaceRect& rect, NetHistory& history);

    void execute() override;
    int filterEvent(const InputEvent& event) override;
    void onScreenCommand(int id) override;

    int panelX() const { return x_; }
    int panelY() const { return y_; }
    // The LED position and clock of the last drawing.
    int ledPosition = 0;
    ReplayClock clock;

private:
    NetHistory& history_;
    int x_ = 0, y_ = 0;
    Mask* led_ = nullptr;
    Mask* digits_[10] = {};
    Mask* colon_ = nullptr;
};
