/*
 * Finishes a module that has just been loaded: registers its objects, sets its sky mirror for the
 * daylight, passes its name to the terrain and the simulation, and adds road reflections when
 * asked.
 */
#include "game/session/session_module.h"

#include "ai/world/module_switch.h"
#include "game/session/sky_settings.h"
#include "render/node.h"
#include "render/world_module.h"
#include "terrain/terrain_world.h"

void sessionModuleLoaded(qvModule& module, const ModuleLoadContext& context) {
    registerModuleObjects(module, context.registration);
    // A negative daylight leaves the mirror as it is.
    if (context.daylight >= 0) {
        qvNode* key = module.findNode(kSkyMirrorKey);
        if (key && key->getType() == ntCase)
            setSwitchIndex(key, skyMirrorChild(context.daylight, key->listCount()));
    }
    onTerrainModuleLoaded(module.name());
    onModuleLoadX(module.name());
    if (context.reflections) enableRoadReflection(module);
}
