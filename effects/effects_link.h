// EffectsLink: everything the effects ask of the viewer, the game and the
// room view above them. The game installs its link when it starts a world;
// until then (and in tests that install nothing) the default answers are
// harmless: no followed vehicle, a viewer at the origin looking along +y,
// every effect switched off, no modules and no room nodes. Tests install a
// recording fake (testkit/recording_effects_link.h).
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
    virtual qvVector viewerPosition() { return viewerMatrix().row[3]; }
    virtual double viewerHeading() { return 0; }
    virtual qvMatrix viewerMatrix() { return qvMatrix(); }
    virtual bool followedVehicle(EffectViewerVehicle& /*out*/) { return false; }
    virtual bool outsideView() { return true; }

    // The game's words.
    virtual int recordingMode() { return 0; }
    virtual int networkRole() { return 0; }
    virtual int replayMode() { return 0; }
    virtual uint32_t coverFlags() { return 0; }
    virtual uint32_t freezeFlags() { return 0; }
    virtual EffectSettings effectSettings() { return {}; }
    // The texture-memory class (0: the smallest textures).
    virtual int textureClass() { return 1; }
    virtual bool networkWorld() { return false; }
    // The event packet that goes out this frame, or null.
    virtual EventPacket* outgoingEventPacket() { return nullptr; }

    // The room view: its modules by name, its foreground and background
    // nodes, the palette of its drawing surface, its
    // camera's view angle, and the display adapter's vendor and device
    // numbers (false when the device tells none).
    virtual qvModule* findModule(const char* /*name*/) { return nullptr; }
    // The first module of the room view's module list; "common" unless the
    // link tells otherwise.
    virtual qvModule* baseModule() { return findModule("common"); }
    virtual qvNode* foregroundNode() { return nullptr; }
    // "Background_object", the scene root drawn in the scene pass, or null.
    virtual qvNode* backgroundNode() { return nullptr; }
    // The render context of the room view itself (glows are made only
    // there), or null.
    virtual RenderContext* roomRenderContext() { return nullptr; }
    // The room node the camera is in, or null.
    virtual qvNode* cameraRoom() { return nullptr; }
    virtual Palette* surfacePalette() { return nullptr; }
    virtual float cameraViewAngle() { return kDefaultViewAngle; }
    virtual bool deviceIdentifier(uint32_t& /*vendor*/, uint32_t& /*device*/) { return false; }
};

// The installed link, else the harmless default one.
EffectsLink& effectsLink();
// Installs a link (null: the default again). The caller keeps it alive.
void installEffectsLink(EffectsLink* link);

// The heading direction of the viewer: +y turned about z by its heading.
qvVector viewerHeadingDirection();
