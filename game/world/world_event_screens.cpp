// The screens the world events open, installed by the screens themselves.
#include "game/world/world_event_screens.h"

namespace {

WorldEventScreens& installed() {
    static WorldEventScreens screens;
    return screens;
}

template <class F>
void keep(F& target, const F& entry) {
    if (entry) target = entry;
}

}  // namespace

WorldEventScreens& worldEventScreens() {
    return installed();
}

void installWorldEventScreens(const WorldEventScreens& screens) {
    WorldEventScreens& s = installed();
    keep(s.openServiceScreen, screens.openServiceScreen);
    keep(s.closeServiceScreen, screens.closeServiceScreen);
    keep(s.serviceScreenActive, screens.serviceScreenActive);
    keep(s.showResult, screens.showResult);
}

void resetWorldEventScreens() {
    installed() = WorldEventScreens{};
}
