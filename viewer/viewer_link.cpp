// The installed viewer link, and the stand-in that answers before the game
// installs its own (the demo, the tools, a viewer that outlives its room).
#include "viewer/viewer_link.h"

#include "physics/fatal_report.h"

namespace {

// No room, no application, single play with the keyboard defaults: every
// question has the answer of a viewer that is not in a game, and every
// notice is dropped because nobody is there to take it.
class UnlinkedViewer final : public ViewerLink {
public:
    bool hasRoom() override { return false; }
    double gameTime() override { return 0; }
    double frameLength() override { return 0; }
    int frameNumber() override { return 0; }
    // The frame time comes out as 0, but the ground search figures are still the physics' real
    // counters.
    FrameStatistics frameStatistics() override { return frameStatisticsOf(frameLength()); }
    qvMatrix roomCameraMatrix() override { return qvMatrix(); }
    qvNode* roomCameraRoom() override { return nullptr; }
    void placeCamera(qvNode*, const qvMatrix&) override {}
    SurfaceRect viewRect() override { return SurfaceRect{}; }
    void setViewRect(const SurfaceRect&) override {}
    const Font* defaultFont() override { return nullptr; }
    int screenWidth() override { return 640; }
    int screenHeight() override { return 480; }
    qvView* baseView() override { return nullptr; }
    qvView3D* worldView() override { return nullptr; }
    // False tells the caller that nobody took the view over, so it still belongs to the caller.
    bool addMirrorView(qvView*) override { return false; }
    int displayModeCode() override { return 0x10; }
    int displayPixelMode() override { return 1; }
    void centreCursor() override {}
    int sessionRole() override { return kSinglePlay; }
    bool startLightRunning() override { return false; }
    int textureClass() override { return 1; }
    bool gameWorldActive() override { return false; }
    int outsideViewSetting() override { return 0; }
    void setOutsideViewSetting(int) override {}
    int arcadeMode() override { return 0; }
    // In percent: _Viewer::run multiplies it by 0.01, so 100 gives a steering factor of 1.
    int wheelSensitivity() override { return 100; }
    int wheelPower() override { return 100; }
    int automaticGearbox() override { return 1; }
    void cabDropNodes() override {}
    void cabMakeNodes(_Vehicle*) override {}
    float cabUpdateHeadTurn() override { return 0; }
    float cabHeadTurn() override { return 0; }
    void setCabHeadTurn(float) override {}
    void setCabHeadReset(int) override {}
    qvMatrix cabViewMatrix() override { return qvMatrix(); }
    // Hands out writable storage and not null, so the smoothing can keep its state between frames
    // even without a cab view.
    float* cabHeadMotion() override { return headMotion_; }
    qvNode* cabPanelNode() override { return nullptr; }
    void setCabPanelShown(bool) override {}
    void placeCabPanel(const qvMatrix&) override {}
    void stepCabMotion() override {}
    void showCabGauges(const DashboardValues&) override {}
    int dispatchWorldEvent(const TagRecord*) override { return 0; }
    void pagerPrint(const char*) override {}
    void setPursuitLevel(_Vehicle*, int) override {}
    void playVehicleSound(_Vehicle*, const char*, float) override {}
    DrivingForces drivingForces() override { return DrivingForces{}; }
    // Leaves kind and value untouched; callers must test the result before using them.
    bool vehicleViolation(_Vehicle*, int&, float&) override { return false; }
    void drawText(int, int, int, const char*) override {}

private:
    float headMotion_[2] = {};
};

// Lives for the whole program, which keeps the fallback pointer below valid.
UnlinkedViewer standIn;
ViewerLink* installedViewerLink = &standIn;

}  // namespace

// The reference names the link installed at this moment. One kept across a call of setViewerLink
// would still name the old link.
ViewerLink& viewerLink() {
    return *installedViewerLink;
}

bool viewerLinkInstalled() {
    return installedViewerLink != &standIn;
}

// Stores the pointer without taking ownership. The link must outlive its installation, so pass
// null before destroying it.
void setViewerLink(ViewerLink* link) {
    installedViewerLink = link ? link : &standIn;
}

// Fills three fields and leaves the others at 0. The ground counters are copied, not reset.
FrameStatistics frameStatisticsOf(double frameLength) {
    FrameStatistics f;
    f.frameTime = frameLength;
    f.groundQueries = CarV_get_ground_num;
    f.groundTime = CarV_get_ground_time;
    return f;
}
