// The installed effects link, and what the effects see outside any game.
#include "effects/effects_link.h"

#include <cmath>

namespace {

// No game runs (tools, benches, tests of other libraries): nobody views,
// nothing is recorded or networked, and the room has nothing to show.
class NoGameLink final : public EffectsLink {
public:
    // Taken from the matrix, so that place and matrix cannot disagree.
    qvVector viewerPosition() override { return viewerMatrix().row[3]; }
    double viewerHeading() override { return 0; }
    qvMatrix viewerMatrix() override { return qvMatrix(); }
    bool followedVehicle(EffectViewerVehicle&) override { return false; }
    bool outsideView() override { return true; }
    int recordingMode() override { return 0; }
    int networkRole() override { return 0; }
    int replayMode() override { return 0; }
    uint32_t coverFlag() override { return 0; }
    uint32_t worldFreezeFlag() override { return 0; }
    // Both settings are zero, which passes no threshold, so effectLevelsFor leaves every switch
    // off.
    EffectSettings gameSettings() override { return {}; }
    // Not 0, which would ask for the smallest textures.
    int textureClass() override { return 1; }
    bool networkWorld() override { return false; }
    EventPacket* outgoingEventPacket() override { return nullptr; }
    qvModule* findModule(const char*) override { return nullptr; }
    qvModule* baseModule() override { return nullptr; }
    qvNode* foregroundNode() override { return nullptr; }
    qvNode* backgroundNode() override { return nullptr; }
    RenderContext* roomRenderContext() override { return nullptr; }
    qvNode* cameraRoom() override { return nullptr; }
    Palette* surfacePalette() override { return nullptr; }
    float cameraViewAngle() override { return kDefaultViewAngle; }
    bool deviceIdentifier(uint32_t&, uint32_t&) override { return false; }
};

NoGameLink noGame;
// Borrowed from the caller and never deleted here; null selects noGame.
EffectsLink* installed = nullptr;

}  // namespace

EffectsLink& effectsLink() {
    // Looked up on each call, so a newly installed link answers from the next call on. A reference
    // kept across an install would still name the old link.
    return installed ? *installed : noGame;
}

bool effectsLinkInstalled() {
    return installed != nullptr;
}

void installEffectsLink(EffectsLink* link) {
    installed = link;
}

qvVector viewerHeadingDirection() {
    // +y turned by a is (−sin a, cos a): heading 0 gives (0, 1, 0) and a quarter turn, π/2, gives
    // (−1, 0, 0). The result is level and of length 1.
    const double a = effectsLink().viewerHeading();
    return qvVector(static_cast<float>(-std::sin(a)), static_cast<float>(std::cos(a)), 0);
}
