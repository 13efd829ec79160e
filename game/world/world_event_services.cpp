// The installed world event services.
#include "game/world/world_event_services.h"

#include "physics/fatal_report.h"

namespace {

WorldEventServices* installedServices = nullptr;

}  // namespace

WorldEventServices& worldEventServices() {
    // The session's wiring installs the game's own services at start: a
    // program that asks before is wired wrongly, and says so.
    if (!installedServices) fatalDynamicError("no world event services are installed");
    return *installedServices;
}

bool worldEventServicesInstalled() {
    return installedServices != nullptr;
}

void setWorldEventServices(WorldEventServices* services) {
    installedServices = services;
}
