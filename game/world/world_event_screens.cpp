// The screens the world events open, installed by the screens themselves.
#include "game/world/world_event_screens.h"

namespace {

// Every entry doing nothing: the service screen counts as closed.
WorldEventScreens defaultScreens() {
    WorldEventScreens screens;
    // No entry may stay empty, because calling an empty std::function throws
    // std::bad_function_call.
    screens.openServiceScreen = [] {};
    screens.closeServiceScreen = [] {};
    screens.serviceScreenActive = [] { return false; };
    screens.showResult = [](int) {};
    return screens;
}

WorldEventScreens& installed() {
    static WorldEventScreens screens = defaultScreens();
    return screens;
}

// Unlike the table above, this one starts with empty entries, so a filled entry means a screen
// installed it.
WorldEventScreens& answered() {
    static WorldEventScreens screens;
    return screens;
}

template <class F>
void keep(F& target, F& record, const F& entry) {
    // An empty entry leaves both tables alone: installing only `showResult`, then only
    // `openServiceScreen`, keeps both.
    if (!entry) return;
    target = entry;
    record = entry;
}

}  // namespace

WorldEventScreens& worldEventScreens() {
    return installed();
}

void installWorldEventScreens(const WorldEventScreens& screens) {
    WorldEventScreens& s = installed();
    WorldEventScreens& a = answered();
    keep(s.openServiceScreen, a.openServiceScreen, screens.openServiceScreen);
    keep(s.closeServiceScreen, a.closeServiceScreen, screens.closeServiceScreen);
    keep(s.serviceScreenActive, a.serviceScreenActive, screens.serviceScreenActive);
    keep(s.showResult, a.showResult, screens.showResult);
}

void resetWorldEventScreens() {
    // Assigning in place keeps references from `worldEventScreens` valid; both tables are reset
    // together so the record matches what is installed.
    installed() = defaultScreens();
    answered() = WorldEventScreens{};
}

const WorldEventScreens& answeredWorldEventScreens() {
    return answered();
}
