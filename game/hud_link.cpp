// The installed link of the head-up display.
#include "game/hud_link.h"

namespace {
HudLink theDefaultLink;
HudLink* theLink = &theDefaultLink;
}  // namespace

HudLink& hudLink() {
    return *theLink;
}

void installHudLink(HudLink* link) {
    theLink = link ? link : &theDefaultLink;
}
