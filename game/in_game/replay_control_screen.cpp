// The replay panel.
#include "game/in_game/replay_control_screen.h"

#include <cmath>
#include <cstdio>

#include "engine/sys_appl.h"
#include "engine/view_surface.h"
#include "game/front_end/screen_factories.h"
#include "net/net_history.h"
#include "platform/window_messages.h"

namespace {

// Drives a replay by writing speed, step direction and end state into the NetHistory it was given.
// Each execute reads the replay time and the camera back, then paints the LED and the clock
// digits. Input other than the mouse goes to the viewer, or for some keys to the room instead, and
// button commands end in onScreenCommand. Whatever lies beyond the history is reached through this
// one table of function pointers, shared by all panels.
ReplayPanelSteps theReplaySteps;

constexpr int kPanelWidth = 400;
constexpr int kPanelHeight = 70;
constexpr int kReplayKeyF5 = 116, kReplayKeyF7 = 118;

}  // namespace

const ReplayPanelSteps& installedReplayPanelSteps() {
    return theReplaySteps;
}

// Replaces the whole table without merging: an entry left null here switches off a step that an
// earlier call had set.
void installReplayPanelSteps(const ReplayPanelSteps& steps) {
    theReplaySteps = steps;
}

// The step depends on the speed before the change, and a boundary value takes the zone it is about
// to enter: 0.3 gives 0.5, while -0.3 gives -0.2. Speeds above 2 come back unchanged, so the last
// step may pass 2.
double fasterReplaySpeed(double v) {
    if (v > 2) return v;
    if (v >= 1) return v + 0.3;
    if (v >= 0.3) return v + 0.2;
    if (v >= -0.3) return v + 0.1;
    if (v >= -1) return v + 0.2;
    return v + 0.3;
}

// The comparisons are turned round, so 0.3 goes to 0.2 but -0.3 to -0.5. Change both functions
// together, or a slower click no longer undoes a faster one.
double slowerReplaySpeed(double v) {
    if (v < -2) return v;
    if (v <= -1) return v - 0.3;
    if (v <= -0.3) return v - 0.2;
    if (v <= 0.3) return v - 0.1;
    if (v <= 1) return v - 0.2;
    return v - 0.3;
}

ReplayClock replayClock(double milliseconds) {
    // A clock that is no number or runs backwards past 0 shows 00:00.
    const double ms = std::isfinite(milliseconds) && milliseconds > 0 ? milliseconds : 0;
    const long long s = static_cast<long long>(ms / 1000);
    // The wrap at 99 keeps tens and ones valid as indexes into digits_: 125000 ms gives 02:05, and
    // 99 minutes 5 seconds gives 00:05.
    const int m = static_cast<int>((s / 60) % 99);
    const int sec = static_cast<int>(s % 60);
    return {m / 10, m % 10, sec / 10, sec % 10};
}

int replayLedPosition(bool cockpit, int cameraMode) {
    if (cockpit) return 1;
    switch (cameraMode) {
        case 1:
            return 2;
        case 2:
            return 3;
        default:
            return 0;
    }
}

void replayPanelCorner(int width, int height, int& x, int& y) {
    // Anchors to the bottom right: 1024 by 768 gives 624, 698. On a screen narrower than the panel
    // its left side stays visible.
    x = width < kPanelWidth ? 0 : width - kPanelWidth;
    y = height - kPanelHeight;
}

ReplayControlScreen::ReplayControlScreen(qvView* parent, const SurfaceRect& rect, NetHistory& history)
    : GameScreen(parent, rect, kPanelNoPicture, menuFonts().menu.get()), history_(history) {
    setCursor(newMenuCursor());
    const int mode = displayPixelMode();
    const char* panelPicture = mode == 1   ? "msk\\vtrpanel.msk"
                               : mode == 2 ? "m15\\vtrpanel.msk"
                                           : "m16\\vtrpanel.msk";
    const char* folder = mode == 2 ? "m15" : "m16";
    replayPanelCorner(rect.right - rect.left + 1, rect.bottom - rect.top + 1, x_, y_);
    auto group = makeGroup(kControlMask, panelPicture);
    constexpr struct {
        const char* name;
        int id, x, y;
    } kButtons[] = {{"res", kReplayRestart, 36, 13},     {"off", kReplayEnd, 6, 13},
                    {"jsr", kReplayFaster, 294, 3},      {"jsl", kReplaySlower, 271, 3},
                    {"ffr", kReplayStepForward, 231, 8}, {"frw", kReplayForward, 187, 8},
                    {"stp", kReplayStop, 162, 8},        {"bck", kReplayBackward, 118, 8},
                    {"fbc", kReplayStepBack, 80, 8}};
    for (const auto& b : kButtons) group->addChild(makeReplayButton(b.name, b.id, x_ + b.x, y_ + b.y));
    placeControl(*group, x_, y_);
    group->fitToContent();
    panel.addChild(std::move(group));

    // Masks are looked up once; execute tests each pointer, so a null one merely leaves a gap.
    led_ = findMask("msk\\vtrled1.msk");
    char name[32];
    for (int i = 0; i < 10; ++i) {
        std::snprintf(name, sizeof name, "%s\\big%d.msk", folder, i);
        digits_[i] = findMask(name);
    }
    std::snprintf(name, sizeof name, "%s\\colon.msk", folder);
    colon_ = findMask(name);
}

void ReplayControlScreen::execute() {
    GameScreen::execute();
    const bool cockpit = theReplaySteps.inCockpit && theReplaySteps.inCockpit();
    // Position and clock are refreshed before the surface check, so they stay current even when
    // nothing can be drawn.
    ledPosition = replayLedPosition(cockpit, theReplaySteps.cameraMode ? theReplaySteps.cameraMode() : 0);
    clock = replayClock(history_.replayTime);
    ViewSurface* s = surface();
    if (!s) return;
    if (led_) s->drawMaskAt(x_ + 52 * ledPosition + 12, y_ + 31, *led_);
    const int y = y_ + 53;
    const struct {
        Mask* mask;
        int x;
    } parts[] = {{digits_[clock.minuteTens], 260},
                 {digits_[clock.minuteOnes], 268},
                 {colon_, 276},
                 {digits_[clock.secondTens], 284},
                 {digits_[clock.secondOnes], 292}};
    for (const auto& p : parts)
        if (p.mask) s->drawMaskAt(x_ + p.x, y, *p.mask);
}

int ReplayControlScreen::filterEvent(const InputEvent& event) {
    const bool functionKey =
        event.message == platform::kWmKeyDown && event.key >= kReplayKeyF5 && event.key <= kReplayKeyF7;
    // Keys claimed by the room stop here and reach neither the viewer nor the controls.
    if (functionKey && theReplaySteps.functionKeysToRoom && theReplaySteps.functionKeysToRoom()) {
        if (theReplaySteps.roomKey) theReplaySteps.roomKey(event);
        return 1;
    }
    const bool pointer = event.message == platform::kWmMouseMove ||
                         event.message == platform::kWmLButtonDown || event.message == platform::kWmLButtonUp;
    // Mouse moves and left-button events are kept from the viewer, so they act on the panel alone.
    if (!pointer && theReplaySteps.viewerInput) theReplaySteps.viewerInput(event);
    GameScreen::filterEvent(event);
    return 1;
}

void ReplayControlScreen::onScreenCommand(int id) {
    NetHistory& h = history_;
    switch (id) {
        case kCommandEscape:
        case kReplayEnd:
            if (h.file) h.closeHistory();
            h.playback = 0;
            close();
            if (theReplaySteps.endReplay) theReplaySteps.endReplay();
            // Deletion is deferred because this method is still running on the object.
            if (qvSysAppl* app = application()) app->deleteViewLater(this);
            return;
        case kReplayFaster:
            h.replaySpeed = fasterReplaySpeed(h.replaySpeed);
            return;
        case kReplaySlower:
            h.replaySpeed = slowerReplaySpeed(h.replaySpeed);
            return;
        case kReplayForward:
            h.replaySpeed = 1.0;
            return;
        case kReplayBackward:
            h.replaySpeed = -1.0;
            return;
        case kReplayStop:
            h.replaySpeed = 0;
            return;
        case kReplayStepForward:
        case kReplayStepBack:
            // A step taken during play also stops it; stepDirection then carries 1 or -1.
            h.replaySpeed = 0;
            h.stepDirection = id == kReplayStepForward ? 1 : -1;
            return;
        case kReplayRestart:
            if (theReplaySteps.restart) theReplaySteps.restart();
            return;
        default:
            return;
    }
}
