// RoomEffectsLink: what the world's effects ask of the game, answered from
// the game's world room (nothing while there is none): the viewer is the
// room's camera, which the player's viewer places every frame, and the
// vehicle it follows; the session's recording mode, network role, cover
// flag and graphics settings; the room's modules by name ("common" with the
// effect materials, "trucks" with the lamp and shadow materials), its
// foreground and background nodes, its render context, the room the camera
// stands in, the palette of its drawing surface and its camera's view angle.
#pragma once

#include "effects/effects_link.h"

class RoomEffectsLink : public EffectsLink {
public:
    qvVector viewerPosition() override;
    double viewerHeading() override;
    qvMatrix viewerMatrix() override;
    bool followedVehicle(EffectViewerVehicle& out) override;
    bool outsideView() override;

    int recordingMode() override;
    int networkRole() override;
    int replayMode() override;
    uint32_t coverFlag() override;
    uint32_t worldFreezeFlag() override;
    EffectSettings gameSettings() override;
    int textureClass() override;
    bool networkWorld() override;
    EventPacket* outgoingEventPacket() override;

    qvModule* findModule(const char* name) override;
    qvModule* baseModule() override;
    qvNode* foregroundNode() override;
    qvNode* backgroundNode() override;
    RenderContext* roomRenderContext() override;
    qvNode* cameraRoom() override;
    Palette* surfacePalette() override;
    float cameraViewAngle() override;
    bool deviceIdentifier(uint32_t& vendor, uint32_t& device) override;
};

// The heading about z (radians, 0 looking along +y) of a camera matrix whose
// second row is its forward axis.
double headingOfCamera(const qvMatrix& camera);
