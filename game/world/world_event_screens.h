// WorldEventScreens: the screens that the world events and the game-state
// messages open: the service screen of a repair station and the result
// screen of a race, a ball game or a network game's end. The screens install
// their entries when they exist; until then every entry does nothing (the
// service screen counts as closed), so the events run without them. Tests
// install recording entries.
#pragma once

#include <functional>

struct WorldEventScreens {
    // Opens the service screen over the world (the repair station's zone).
    std::function<void()> openServiceScreen = [] {};
    // Closes it (the truck left the zone).
    std::function<void()> closeServiceScreen = [] {};
    // Whether the service screen is the application's active view.
    std::function<bool()> serviceScreenActive = [] { return false; };
    // Shows the result screen of that type (0 to 6).
    std::function<void(int type)> showResult = [](int) {};
};

// The installed entries (the defaults when none are).
WorldEventScreens& worldEventScreens();
// Installs entries; an empty entry keeps its default.
void installWorldEventScreens(const WorldEventScreens& screens);
// Back to the defaults (tests, the session's end).
void resetWorldEventScreens();
