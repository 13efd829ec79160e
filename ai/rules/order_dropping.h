// Losing loads: the police seize the disguised ones; a player gives up all
// of them, with the penalty of their full value or quietly.
#pragma once

#include "ai/world/ai_ids.h"

// Removes every disguised load ("LOAD_SEIZED" for the local live player).
int cancelIllegalOrders(PlayerId player);
// Every load given up; the player pays their full value ("FORFEIT" and the
// banner for the local live player) and may go bankrupt.
int dropOrders(PlayerId player);
// Every load given up without penalty or message.
int dropOrdersQuietly(PlayerId player);
