// The effect materials: the numbered material families of the module
// "common" (smoke, vapour, car parts, dust, fire, leaves), the headlight
// materials and the shadow materials, found and prepared when a room's
// modules are set up. They point into the modules and stay valid while
// those are loaded. Effects set a material's transparency, flags and
// colour index again just before they draw with it.
#pragma once

#include <cstdint>

class qvModule;
struct MaterialRecord;

// A family holds at most this many materials; further numbers are not
// looked at.
inline constexpr int kEffectFamilyCapacity = 25;

enum class EffectFamily { Smoke, Vapour, CarParts, Dust, Fire, Leaves };

struct MaterialFamily {
    MaterialRecord* materials[kEffectFamilyCapacity] = {};
    int count = 0;
};

inline constexpr int kHeadlightMaterials = 6;

struct EffectMaterials {
    MaterialFamily smoke, vapour, carParts, dust, fire, leaves;
    // "mat_l_noiseHEAD", "mat_lg_head", "mat_lg_rvrs", "mat_lg_stop",
    // "mat_l_noiseSTOP", "mat_l_noiseRVRS" of "trucks".
    MaterialRecord* headlights[kHeadlightMaterials] = {};
    MaterialRecord* effectShadow = nullptr;  // "effect_Shadow" of "trucks"
    MaterialRecord* treeShadow = nullptr;    // "shadtree0" of "common"
};

extern EffectMaterials effectMaterials;
extern const char* const kHeadlightMaterialNames[kHeadlightMaterials];

// Flags the effect materials get.
inline constexpr uint32_t kSpriteMaterialFlags =
    0x20 | 0x200 | 0x40000;  // transparent, not tiled, no depth write
inline constexpr uint32_t kCarPartMaterialFlags =
    0x1000 | 0x200 | 0x40000;  // vertex colours, not tiled, no depth write
inline constexpr uint32_t kHeadlightMaterialFlags = 0x40220;
inline constexpr uint32_t kShadowMaterialFlags = 0x40200;
// The palette entry car parts take their colour from.
inline constexpr int kCarPartColourIndex = 249;

// The name of material `number` of a family ("msmoke09", "msmoke10",
// "dust00", "burn01", "crPart1", "leave01"); its first number.
void familyMaterialName(EffectFamily family, int number, char* out, int size);
int familyFirstNumber(EffectFamily family);

// Empties the family and fills it from consecutive numbers until one has
// no material or 25 are held, preparing each material found. The count.
int scanMaterialFamily(EffectFamily family, qvModule* module, MaterialFamily& out);

// Rebuilds `effectMaterials` from the two modules in the order smoke,
// vapour, car parts, dust, fire, leaves, headlights, shadows. A family
// without its first material (except leaves), a missing headlight or
// shadow material end the program with the not-found report; car parts
// with "Can't find material crpart in module \"common\"".
void loadEffectMaterials(qvModule* common, qvModule* trucks);

// The fatal not-found report of the effects, naming the source position.
[[noreturn]] void reportEffectNotFound(const char* file, long line);
