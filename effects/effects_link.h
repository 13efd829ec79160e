// EffectsLink: everything the effects ask of the viewer, the game and the
// room view above them. Every question is the game's to answer (its room
// effects link); a new question breaks the game's build until it does.
// Until a link is installed (tools, benches, tests of other libraries) the
// effects see no game: no followed vehicle, a viewer at the origin looking
// along +y, every effect switched off, no modules and no room nodes. Tests
// derive from the recording link (testkit/recording_effects_link.h).
#pragma once

#include <cstdint>

#include "engine/matrix.h"

class EventPacket;
class Palette;
class RenderContext;
class qvModule;
class qvNode;

// The wheels of the followed vehicle that the effects read.
inline constexpr int kEffectViewerWheels = 4;

// The vehicle the viewer follows, as far as the effects read it.
struct EffectViewerVehicle {
    qvVector velocity;  // m/s
    qvMatrix body;      // the current placement of its moving body
    qvModule* module = nullptr;
    int wheelCount = 0;
    // The first wheels in wheel order (as many as it has, at most four):
    // their world positions and whether each touches the ground.
    qvVector wheelPositions[kEffectViewerWheels];
    bool wheelOnGround[kEffectViewerWheels] = {};
};

// The two graphics settings in percent, [EFFECTS] grf and dtl.
struct EffectSettings {
    int16_t grf = 0;
    int16_t dtl = 0;
};

// The camera's full view angle when the room tells none (radians).
inline constexpr float kDefaultViewAngle = 0.785398f;

class EffectsLink {
public:
    virtual ~EffectsLink() = default;

    // The viewer: its place (world coordinates, z up), its heading about z
    // (radians, 0 looking along +y), its matrix, the vehicle it follows
    // (false when none) and whether it looks from outside the cab.
    virtual qvVector viewerPosition() = 0;
    virtual double viewerHeading() = 0;
    virtual qvMatrix viewerMatrix() = 0;
    virtual bool followedVehicle(EffectViewerVehicle& out) = 0;
    virtual bool outsideView() = 0;

    // The game's words.
    virtual int recordingMode() = 0;
    virtual int networkRole() = 0;
    virtual int replayMode() = 0;
    virtual uint32_t coverFlag() = 0;
    virtual uint32_t worldFreezeFlag() = 0;
    virtual EffectSettings gameSettings() = 0;
    // The texture-memory class (0: the smallest textures).
    virtual int textureClass() = 0;
    virtual bool networkWorld() = 0;
    // The event packet that goes out this frame, or null.
    virtual EventPacket* outgoingEventPacket() = 0;

    // The room view: its modules by name, its foreground and background
    // nodes, the palette of its drawing surface, its
    // camera's view angle, and the display adapter's vendor and device
    // numbers (false when the device tells none).
    virtual qvModule* findModule(const char* name) = 0;
    // The first module of the room view's module list ("common" in the
    // game's worlds).
    virtual qvModule* baseModule() = 0;
    virtual qvNode* foregroundNode() = 0;
    // "Background_object", the scene root drawn in the scene pass, or null.
    virtual qvNode* backgroundNode() = 0;
    // The render context of the room view itself (glows are made only
    // there), or null.
    virtual RenderContext* roomRenderContext() = 0;
    // The room node the camera is in, or null.
    virtual qvNode* cameraRoom() = 0;
    virtual Palette* surfacePalette() = 0;
    // The camera's full view angle (kDefaultViewAngle when the room tells
    // none).
    virtual float cameraViewAngle() = 0;
    virtual bool deviceIdentifier(uint32_t& vendor, uint32_t& device) = 0;
};

// The installed link, else the link of no game.
EffectsLink& effectsLink();
// Whether a link is installed (the game's wiring check asks).
bool effectsLinkInstalled();
// Installs a link (null: the default again). The caller keeps it alive.
void installEffectsLink(EffectsLink* link);

// The heading direction of the viewer: +y turned about z by its heading.
qvVector viewerHeadingDirection();
