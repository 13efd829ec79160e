// The installed front-end hooks.
#include "game/front_end/front_end_hooks.h"

// Keeps one shared hook table that installFrontEndHooks replaces whole by copying.
FrontEndHooks& frontEndHooks() {
    static FrontEndHooks hooks;
    return hooks;
}

void installFrontEndHooks(const FrontEndHooks& hooks) {
    frontEndHooks() = hooks;
}
