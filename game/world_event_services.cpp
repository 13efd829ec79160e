// The installed world event services.
#include "game/world_event_services.h"

namespace {

WorldEventServices* installed = nullptr;

}  // namespace

WorldEventServices& worldEventServices() {
    static WorldEventServices defaults;
    return installed ? *installed : defaults;
}

void setWorldEventServices(WorldEventServices* services) {
    installed = services;
}
