// The lamps' drawing hooks as the program installed them, for the game's
// wiring check.
#pragma once

struct LampDrawHooks;

const LampDrawHooks& installedLampDrawHooks();
