// The exchange of vehicles and places between two players, with the
// payment of the difference of their capitals and everything the rules
// recompute for both afterwards (loads, competition, sale or hire).
#pragma once

#include "ai/world/ai_ids.h"

// Two players exchange their vehicles, places, routes and law records; the
// poorer pays the difference of their capitals unless `options` has
// kNoPayment. 0, or -2 / -1 when a human driver b / a cannot pay.
int tradeBetweenPlayers(PlayerId a, PlayerId b, int options);
