// The key-binding page of the main menu: the input device configuration
// (the keyboard alone, or one of the joysticks and wheels) and the bindings
// of 22 game actions, each to a keyboard key or mouse button (the primary
// column) and to a joystick button, hat direction or axis (the secondary
// column). A click (or Enter) on an entry starts capturing for its action;
// the next key, joystick button, hat direction or clear axis movement that
// has a display name binds it. Tab moves the focus to the next entry.
//
// The page is built with the main menu and lives for the whole program; the
// game options it holds are the record of game/app/game_options.h.
#pragma once

#include <array>

#include "game/front_end/game_screen.h"
#include "viewer/game_action.h"
#include "viewer/input_state.h"

// The display names of the control codes (none for codes that cannot be
// bound: "X", the F-keys, digits and the rest).
constexpr int kDisplayNameCount = 332;
const char* controlDisplayName(int code);

// The page's commands.
constexpr int kControlsNextEntry = 33;
constexpr int kControlsDefault = 141;
constexpr int kControlsPreviousDevice = 142;
constexpr int kControlsNextDevice = 143;
constexpr int kControlsEntryFirst = 1000;

// What `captureControl` answers besides a conflicting action's number.
constexpr int kCaptureIgnored = -2;
constexpr int kCaptureBound = -1;

// Joystick capture: an axis resting within 0.7 of the centre must move more
// than 0.55; one resting beyond it more than 1.4 (its "F" codes).
constexpr float kAxisRestLimit = 0.7f;
constexpr float kAxisSmallChange = 0.55f;
constexpr float kAxisLargeChange = 1.4f;
constexpr int kCaptureAxes = 8;
constexpr int kCaptureButtons = 12;

// The 22 actions of the page, in the order of the list.
constexpr int kListedActionCount = 22;
extern const int kListedActions[kListedActionCount];
bool actionListed(int action);
// The label the page gives a listed action (a message of "mess.txt"); null
// for an action that is not listed or a message the table lacks.
const char* listedActionLabel(int action);

// The configuration's name as the page shows it: 30 characters or more are
// cut to 27 and "...".
std::string shownConfigName(const char* name);

class ControlsScreen : public GameScreen {
public:
    ControlsScreen(qvView* parent, const SurfaceRect& rect);

    bool acceptsOnSwitch() const override { return true; }
    void activate() override;
    void execute() override;
    int filterEvent(const InputEvent& event) override;
    void onScreenCommand(int id) override;

    // The bindings of the chosen configuration into the arrays, and back.
    void loadBindingsFromConfig();
    void applyBindingsToConfig();
    // kCaptureIgnored, kCaptureBound or a conflicting action's number.
    int captureControl(int code);
    // The joystick's part of the capture, once per frame from the input
    // state (buttons and hat that went down, the axis that moved most).
    void pollJoystickCapture(const InputState& state);

    std::array<int, kGameActionCount> primaryCode{};
    std::array<int, kGameActionCount> secondaryCode{};
    int captureAction = -1;

private:
    void takeBaseline(const InputState& state);
    void offer(int code);
    void drawNames();

    std::array<int, kGameActionCount> savedPrimary_{};
    std::array<int, kGameActionCount> savedSecondary_{};
    float baseline_[kCaptureAxes] = {};
    uint8_t buttonsDown_[kCaptureButtons] = {};
    uint8_t hatDown_[4] = {};
    double lastBlink_ = 0;
    bool blink_ = false;
    ControlContainer* list_ = nullptr;
    Control* options_ = nullptr;  // the group the list lies in
};

// Builds the page for the main menu's registry.
GameScreen* makeControlsScreen(qvView* parent, const SurfaceRect& rect);
