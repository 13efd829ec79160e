// The system view the networked views derive from, and its registry of
// animated objects: the engine's own, under the names the networked views
// and the motion objects use for them.
#pragma once

#include "engine/anm_registry.h"
#include "engine/world/system_view.h"

using NetSystemBase = qvSystem;
using NetAnmRegistry = AnmRegistry;
using NetAnmObject = AnmObject;
