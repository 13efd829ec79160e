// The session's work when a world module finishes loading: its world
// objects are registered, its sky mirror shows the daylight, the terrain
// takes its level materials from "aa" or "tr", the simulation hears of it,
// and its road materials reflect where the display can draw reflections.
#pragma once

#include "game/session/world_objects.h"

class qvModule;

struct ModuleLoadContext {
    ModuleRegistration registration;
    // The daylight now (0 to 1); negative without a weather object.
    double daylight = -1;
    // The display draws the reflection pass.
    bool reflections = false;
};

void sessionModuleLoaded(qvModule& module, const ModuleLoadContext& context);

constexpr const char* kSkyMirrorKey = "skyMirrorKey";
