// The effects' questions to the world room.
#include "game/room_effects_link.h"

#include "game/game_world.h"
#include "render/camera.h"
#include "render/surface.h"

qvModule* RoomEffectsLink::findModule(const char* name) {
    // The world room is asked for anew on each call and not kept, so an answer follows the room
    // that exists at that moment.
    GameWorld* room = gameWorld();
    return room && name ? room->findModule(name) : nullptr;
}

qvNode* RoomEffectsLink::foregroundNode() {
    GameWorld* room = gameWorld();
    return room ? room->foregroundObject : nullptr;
}

qvNode* RoomEffectsLink::backgroundNode() {
    GameWorld* room = gameWorld();
    return room ? room->backgroundObject : nullptr;
}

RenderContext* RoomEffectsLink::roomRenderContext() {
    GameWorld* room = gameWorld();
    return room ? room->renderContext() : nullptr;
}

qvNode* RoomEffectsLink::cameraRoom() {
    GameWorld* room = gameWorld();
    // Either the room or its camera may be missing; both cases give null.
    qvCamera* camera = room ? room->camera() : nullptr;
    return camera ? camera->root : nullptr;
}

Palette* RoomEffectsLink::surfacePalette() {
    GameWorld* room = gameWorld();
    // The cast gives null for a missing surface as well as for one of another type, so only a
    // Surface is asked for its palette.
    auto* surface = room ? dynamic_cast<Surface*>(room->surface()) : nullptr;
    return surface ? surface->palette() : nullptr;
}
