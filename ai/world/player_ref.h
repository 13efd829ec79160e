// A reference from one record to a player that survives saving: the saved
// form keeps the name, and loading turns it back into a handle
// (`findPlayerByName`).
#pragma once

#include <string>

#include "ai/world/ai_ids.h"

struct PlayerRef {
    PlayerId player;
    std::string name;
};
