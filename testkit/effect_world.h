// EffectWorld: the small world the effects look into, built in code: the
// modules "common" (the numbered effect families, the trace, shadow and
// weather materials) and "trucks" (the headlight, vehicle shadow and lamp
// reflection materials), the room's foreground node "Foreground_object" with the rain
// switch "rain_key" under it, and the palette of the room's drawing
// surface. "GeometryKey" and other named objects (the damage sounds) are
// defined in the name table on request, for the world's lifetime. Every effects test and the sample world
// start from it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "render/group_nodes.h"
#include "render/palette.h"
#include "render/world_module.h"

namespace testkit {

struct EffectWorldOptions {
    // How many of each numbered family "common" holds (0 leaves it out).
    int smoke = 12;  // msmoke00 … msmoke11, across the change of format at 10
    int vapour = 2;
    int carParts = 2;
    int dust = 2;
    int fire = 3;
    int leaves = 2;
    bool rainKey = true;       // "rain_key" under the foreground (switched to rain)
    bool geometryKey = false;  // "GeometryKey" defined
    // Material names to leave out of both modules.
    std::vector<std::string> without;
};

class EffectWorld {
public:
    explicit EffectWorld(const EffectWorldOptions& options = {});
    ~EffectWorld();
    EffectWorld(const EffectWorld&) = delete;
    EffectWorld& operator=(const EffectWorld&) = delete;

    // The names "common" and "trucks" hold with these options.
    static std::vector<std::string> commonMaterialNames(const EffectWorldOptions& options);
    static std::vector<std::string> trucksMaterialNames(const EffectWorldOptions& options);

    std::unique_ptr<qvModule> common;
    std::unique_ptr<qvModule> trucks;
    // "Foreground_object": the effects put their groups at its head.
    std::unique_ptr<qvGroupNode> foreground;
    qvCaseNode* rainKey = nullptr;  // owned by the foreground
    Palette palette;
    // Defines an object of that name in the name table.
    void define(const char* name);
    // The objects the name table points at.
    std::vector<std::unique_ptr<qvNode>> named;
};

}  // namespace testkit
