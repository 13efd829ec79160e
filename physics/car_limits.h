// The fixed capacities of a physical vehicle: its per-wheel arrays hold
// MAX_W entries, of which the first NUM_W are used, and it carries
// MAX_CARV_DAMAGE damage channels. The steps allocate nothing.
#pragma once

constexpr int MAX_W = 8;
constexpr int MAX_CARV_DAMAGE = 27;
