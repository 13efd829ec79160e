// The system view the networked views derive from, and its registry of
// animated objects. Until the engine's system view and registry are built
// these are the stand-ins; switching to them changes these three names.
#pragma once

#include "net/system_view_stand_in.h"

using NetSystemBase = SystemViewStandIn;
using NetAnmRegistry = AnmRegistryStandIn;
using NetAnmObject = AnmObjectStandIn;
