// A message table put straight into the world tables, each text its own
// key, for the tests of rules that show messages: what reaches the game is
// then the key the rule looked up.
#pragma once

#include <initializer_list>

#include "ai/world/world_registries.h"
#include "scheme/scheme_kernel.h"
#include "scheme/scheme_pair.h"
#include "scheme/scheme_string.h"

inline void useKeysAsMessages(std::initializer_list<const char*> keys) {
    auto& messages = worldTables().messages;
    messages.clear();
    for (const char* key : keys)
        messages.push_back(makePair(schemeKernel(), makeIdentifier(key), makeString(key)));
}
