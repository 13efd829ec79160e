// RoomEffectsLink: what the world's effects ask of the room they live in,
// answered from the game's world room (nothing while there is none): its modules by name ("common" with
// the effect materials, "trucks" with the lamp and shadow materials), its
// foreground and background nodes, its render context, the room the camera
// stands in and the palette of its drawing surface. What they ask of the
// player's viewer and of the session keeps the link's harmless defaults
// until those exist.
#pragma once

#include "effects/effects_link.h"

class RoomEffectsLink : public EffectsLink {
public:
    qvModule* findModule(const char* name) override;
    qvNode* foregroundNode() override;
    qvNode* backgroundNode() override;
    RenderContext* roomRenderContext() override;
    qvNode* cameraRoom() override;
    Palette* surfacePalette() override;
};
