// WorldEventScreens: the screens that the world events and the game-state
// messages open: the service screen of a repair station and the result
// screen of a race, a ball game or a network game's end. The screens install
// their entries when they exist; until then every entry does nothing (the
// service screen counts as closed), so the events run without them. Tests
// install recording entries; the game's wiring check reads which entries
// were installed (`answeredWorldEventScreens`).
#pragma once

#include <functional>

// The result types `showResult` takes (the result screen, result_screen.h,
// tells what each shows).
constexpr int kResultLostTruck = 0;
constexpr int kResultLostToRival = 1;
constexpr int kResultWon = 2;
constexpr int kResultNetworkGoal = 3;  // a player reached the goal, or the host restarts
constexpr int kResultNetworkMainMenu = 4;
constexpr int kResultLostAfterClip = 5;
constexpr int kResultNetworkQuit = 6;
constexpr int kResultTypes = 7;

struct WorldEventScreens {
    // Opens the service screen over the world (the repair station's zone).
    std::function<void()> openServiceScreen;
    // Closes it (the truck left the zone).
    std::function<void()> closeServiceScreen;
    // Whether the service screen is the application's active view.
    std::function<bool()> serviceScreenActive;
    // Shows the result screen of that type (0 to 6).
    std::function<void(int type)> showResult;
};

// The installed entries (the defaults when none are).
WorldEventScreens& worldEventScreens();
// Installs entries; an empty entry keeps its default.
void installWorldEventScreens(const WorldEventScreens& screens);
// Back to the defaults (tests, the session's end).
void resetWorldEventScreens();
// The entries installed since the last reset (the others are empty).
const WorldEventScreens& answeredWorldEventScreens();
