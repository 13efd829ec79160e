// The names of the world room registry's modules.
#pragma once

#include <cstring>

// The registry's modules are named by two letters; anything else (or no
// name) is no module a vehicle could be stored in or a road could hold a
// truck of.
inline bool isModuleName(const char* name) {
    return name && std::strlen(name) == 2;
}
