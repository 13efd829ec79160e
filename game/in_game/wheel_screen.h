// The wheel page of the Esc menu: the steering sensitivity, the wheel's
// centring force and the force (0 to 100), the automatic gearbox and the
// cab motion. The values hold for the session (the viewer reads the
// sensitivity and the centring force); the page writes `sens`, `power` and
// `autgb` into [EFFECTS] when it is destroyed, at the next game start or
// the end of the program. The force is edited and restored only; nothing
// reads it.
#pragma once

#include <cstdint>

#include "game/front_end/game_screen.h"

class CheckBox;
class _Car_V;

constexpr int kWheelSensitivity = 175;
constexpr int kWheelCentring = 176;
constexpr int kWheelForce = 177;
constexpr int kWheelAutoGearOn = 178;
constexpr int kWheelAutoGearOff = 179;
constexpr int kWheelDefault = 50;

struct WheelValues {
    int16_t sensitivity = kWheelDefault, centring = kWheelDefault, force = kWheelDefault;
    int16_t autoGear = 1, cabMotion = 1;
    bool operator==(const WheelValues&) const = default;
};

// What the page sets on the player's truck and viewer; the game answers
// each with the viewer's truck and options (null entries use the same);
// tests install fakes.
struct WheelScreenSteps {
    void (*setAutoGear)(int on) = nullptr;
    int* (*viewerOptions)() = nullptr;
};
void installWheelScreenSteps(const WheelScreenSteps& steps);
// The installed entries (the wiring check reads them).
const WheelScreenSteps& installedWheelScreenSteps();
// Fills every empty entry with the game's own answer.
void installWheelScreenAnswers();

class WheelScreen : public GameScreen {
public:
    // Reads `sens`, `power`, `force`, `autgb` and `mhor`.
    WheelScreen(qvView* parent, const SurfaceRect& rect);
    // Writes `sens`, `power` and `autgb`.
    ~WheelScreen() override;

    void openReturningTo(qvView* returnTo);
    void execute() override;
    void onScreenCommand(int id) override;

    WheelValues values;
    WheelValues saved;
    CheckBox* autoGearButton() const { return autoGear_; }

private:
    // The gearbox to the truck; only bit 0x100 of the viewer's options
    // follows the cab-motion switch.
    void applyToTruck();
    CheckBox* autoGear_ = nullptr;
    qvView* returnTo_ = nullptr;
};

GameScreen* makeWheelScreen(qvView* parent, const SurfaceRect& rect, int kind);
WheelScreen* wheelScreen();
void openWheelScreen();
// The session's sensitivity and centring force in percent (100 without
// the page).
int wheelScreenSensitivity();
int wheelScreenCentring();
// The session's automatic gearbox switch (on without the page).
int wheelScreenAutoGear();
// The start of the player's side: bit 0x100 of the viewer's options from
// the page's cab-motion switch (nothing without the page or a viewer).
void applyWheelOption();
