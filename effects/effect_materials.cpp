// Finding and preparing the effect materials.
#include "effects/effect_materials.h"

#include <cstdio>

#include "engine/dx_errors.h"
#include "engine/warning_log.h"
#include "render/material.h"
#include "render/world_module.h"

// Looks up the effects' materials by name in two modules, sets their drawing flags and keeps the
// pointers in one global table. loadEffectMaterials empties that table and refills it; numbered
// families go through a scan that stops at the first gap, while headlights and shadows are looked
// up singly and must exist. The modules have to be loaded beforehand, and the table filled again
// when they are replaced.
EffectMaterials effectMaterials;

// Entry i fills headlights[i], so changing the order here changes which material each index gives.
const char* const kHeadlightMaterialNames[kHeadlightMaterials] = {
    "mat_l_noiseHEAD", "mat_lg_head", "mat_lg_rvrs", "mat_lg_stop", "mat_l_noiseSTOP", "mat_l_noiseRVRS"};

namespace {

// Smoke and vapour numbers have two digits below 10 and as many as they
// need from 10 on, which "%2.2d" also gives.
const char* familyPrefix(EffectFamily family) {
    switch (family) {
        case EffectFamily::Smoke:
            return "msmoke";
        case EffectFamily::Vapour:
            return "mvapor";
        case EffectFamily::CarParts:
            return "crPart";
        case EffectFamily::Dust:
            return "dust";
        case EffectFamily::Fire:
            return "burn";
        case EffectFamily::Leaves:
            return "leave";
    }
    return "";
}

void prepare(EffectFamily family, MaterialRecord& m) {
    // Car parts take a palette colour and keep their transparency, while the sprite families are
    // reset to 1. Flags are added to those the material already has.
    if (family == EffectFamily::CarParts) {
        m.colourIndex = kCarPartColourIndex;
        m.flags |= kCarPartMaterialFlags;
    } else {
        m.transparency = 1.0f;
        m.flags |= kSpriteMaterialFlags;
    }
}

void loadFamily(EffectFamily family, qvModule* common, MaterialFamily& out) {
    // Only an empty scan counts as missing. Since a scan ends at its first gap, a family lacking
    // its first number is empty even if later numbers exist.
    if (scanMaterialFamily(family, common, out) > 0 || family == EffectFamily::Leaves) return;
    if (family == EffectFamily::CarParts) fatalError("Can't find material crpart in module \"common\"");
    reportEffectNotFound(__FILE__, __LINE__);
}

MaterialRecord* required(const char* name, qvModule* module, uint32_t flags, bool opaque) {
    MaterialRecord* m = findEffectMaterial(name, module);
    if (!m) reportEffectNotFound(__FILE__, __LINE__);
    // Reached only with a material, because the report above does not return.
    m->flags |= flags;
    if (opaque) m->transparency = 1.0f;
    return m;
}

}  // namespace

int familyFirstNumber(EffectFamily family) {
    return family == EffectFamily::Fire || family == EffectFamily::CarParts || family == EffectFamily::Leaves
               ? 1
               : 0;
}

void familyMaterialName(EffectFamily family, int number, char* out, int size) {
    // The precision pads to two digits: smoke 9 gives "msmoke09", whereas car part 1 gives
    // "crPart1".
    const char* format = family == EffectFamily::CarParts ? "%s%d" : "%s%2.2d";
    std::snprintf(out, static_cast<size_t>(size), format, familyPrefix(family), number);
}

int scanMaterialFamily(EffectFamily family, qvModule* module, MaterialFamily& out) {
    out = MaterialFamily();
    char name[kMaterialNameLength + 1];
    // The limit is on materials held, not on the number: a family starting at 0 ends at 24 at the
    // latest, one starting at 1 at 25.
    for (int n = familyFirstNumber(family); out.count < kEffectFamilyCapacity; ++n) {
        familyMaterialName(family, n, name, sizeof name);
        MaterialRecord* m = findEffectMaterial(name, module);
        // With dust00, dust01 and dust03 present, the count is 2 and dust03 is never asked for.
        if (!m) break;
        prepare(family, *m);
        out.materials[out.count++] = m;
    }
    return out.count;
}

void loadEffectMaterials(qvModule* common, qvModule* trucks) {
    // Clearing everything first leaves no pointer into modules of an earlier room.
    effectMaterials = EffectMaterials();
    loadFamily(EffectFamily::Smoke, common, effectMaterials.smoke);
    loadFamily(EffectFamily::Vapour, common, effectMaterials.vapour);
    loadFamily(EffectFamily::CarParts, common, effectMaterials.carParts);
    loadFamily(EffectFamily::Dust, common, effectMaterials.dust);
    loadFamily(EffectFamily::Fire, common, effectMaterials.fire);
    loadFamily(EffectFamily::Leaves, common, effectMaterials.leaves);
    for (int i = 0; i < kHeadlightMaterials; ++i)
        effectMaterials.headlights[i] =
            required(kHeadlightMaterialNames[i], trucks, kHeadlightMaterialFlags, true);
    effectMaterials.effectShadow = required("effect_Shadow", trucks, kShadowMaterialFlags, false);
    effectMaterials.treeShadow = required("shadtree0", common, kShadowMaterialFlags, false);
}

void reportEffectNotFound(const char* file, long line) {
    // File and line are the caller's, passed in through the macros, but the date is the day this
    // source was compiled.
    reportHr(kAppErrNotFound, " File = %s, Line = #%ld, Date = %s ", file, line, __DATE__);
    fatalError("APPERR_NOTFOUND");  // reportHr ends the program; this only tells the compiler
}
