// What the simulation asks of the world's objects by anm id, and the two
// commands it gives them: each answers from the object's vehicle while it
// is loaded and from its placement record while it is not. An id the
// registry does not know gives the quiet answer named below.
#pragma once

#include <cstdint>

class AnmRegistry;

// The vehicle's damage (loaded), else the record's; 0 for no object.
double getAnmObjDamage(const AnmRegistry& registry, int32_t id);
// 1 while the object has its vehicle; 0 otherwise.
int anmObjHasPhys(const AnmRegistry& registry, int32_t id);
// 1 while the object's module is active (its objects loaded); 0 for a
// module that is not, no module or no object.
int anmObjModuleFlag(const AnmRegistry& registry, int32_t id);
// 1 when the remaining budget covers the object, or still covers the
// registry's minimum free budget; for no object, the latter alone.
int anmObjCanLoad(const AnmRegistry& registry, int32_t id);
// Unloads a loaded object (its vehicle stores its record on the way out) /
// loads one that is not; nothing for no object.
void unloadAnmObj(AnmRegistry& registry, int32_t id);
void loadAnmObj(AnmRegistry& registry, int32_t id);
