// Building the effects' world.
#include "testkit/effect_world.h"

#include <algorithm>
#include <cstdio>

#include "engine/name_table.h"

namespace testkit {

namespace {

// Builds the two modules, the foreground node and the palette entry that effects look up. The
// static name functions first list the families by their option counts, then drop the names in
// `without`, so an exclusion wins over a count. The constructor gives those lists to the modules
// and adds the optional switch and named object. Objects made by define are registered in the name
// table under this world as owner, which is how the destructor finds them again.
void numbered(std::vector<std::string>& names, const char* prefix, int first, int count, const char* format) {
    for (int n = first; n < first + count; ++n) {
        char name[40];
        // The precision in "%2.2d" pads to two digits, so 0 gives "msmoke00" and 11 gives
        // "msmoke11", while "%d" gives "crPart1".
        std::snprintf(name, sizeof name, format, prefix, n);
        names.emplace_back(name);
    }
}

std::vector<std::string> without(std::vector<std::string> names, const std::vector<std::string>& left) {
    // Names are compared whole, so leaving out "dust" does not touch "dust00". The kept names stay
    // in order.
    names.erase(std::remove_if(names.begin(), names.end(),
                               [&](const std::string& n) {
                                   return std::find(left.begin(), left.end(), n) != left.end();
                               }),
                names.end());
    return names;
}

// The grey the rain takes its colour from, and the road wetness grey.
constexpr int kRainBase = 8;
constexpr int kRainGrey = 100;

}  // namespace

std::vector<std::string> EffectWorld::commonMaterialNames(const EffectWorldOptions& o) {
    std::vector<std::string> names;
    numbered(names, "msmoke", 0, o.smoke, "%s%2.2d");
    numbered(names, "mvapor", 0, o.vapour, "%s%2.2d");
    numbered(names, "crPart", 1, o.carParts, "%s%d");
    numbered(names, "dust", 0, o.dust, "%s%2.2d");
    numbered(names, "burn", 1, o.fire, "%s%2.2d");
    numbered(names, "leave", 1, o.leaves, "%s%2.2d");
    for (const char* n : {"trace0", "trace1", "shadow0", "shadow1", "shadtree0", "shadtree1", "rain", "snow",
                          "drop", "zero", "glow"})
        names.emplace_back(n);
    return without(names, o.without);
}

std::vector<std::string> EffectWorld::trucksMaterialNames(const EffectWorldOptions& o) {
    std::vector<std::string> names = {"mat_l_noiseHEAD", "mat_lg_head",     "mat_lg_rvrs",   "mat_lg_stop",
                                      "mat_l_noiseSTOP", "mat_l_noiseRVRS", "effect_Shadow", "effect_Refl3",
                                      "effect_Refl32",   "effect_ReflNoise"};
    return without(names, o.without);
}

EffectWorld::EffectWorld(const EffectWorldOptions& o)
    : common(std::make_unique<qvModule>("common")),
      trucks(std::make_unique<qvModule>("trucks")),
      foreground(std::make_unique<qvGroupNode>("Foreground_object")) {
    common->setMaterialNames(commonMaterialNames(o));
    trucks->setMaterialNames(trucksMaterialNames(o));
    if (o.rainKey) {
        // The foreground takes ownership; the member is only a borrowed pointer and stays null
        // without the option.
        rainKey = new qvCaseNode("rain_key");
        rainKey->setListCount(2);
        // Selects the second of the two cases.
        rainKey->index = 1;
        foreground->pushChild(0, rainKey);
    }
    palette.setEntry(kRainBase, kRainGrey, kRainGrey, kRainGrey);
    if (o.geometryKey) define("GeometryKey");
}

void EffectWorld::define(const char* name) {
    // The table's current owner is shared state, so it is put back after the definition; otherwise
    // later definitions elsewhere would count as this world's.
    const void* previousOwner = NameTable::owner();
    NameTable::setOwner(this);
    // Holding the node here keeps the table's pointer valid: when the vector grows, the
    // unique_ptrs move but the nodes stay where they are.
    named.push_back(std::make_unique<qvGroupNode>(name));
    NameTable::define(name, named.back().get());
    NameTable::setOwner(previousOwner);
}

EffectWorld::~EffectWorld() {
    // Runs before the members are destroyed, so the names are gone from the table before `named`
    // frees their nodes.
    NameTable::removeOwner(this);
}

}  // namespace testkit
