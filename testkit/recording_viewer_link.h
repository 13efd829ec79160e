// A recording base of the viewer link: it records what the viewer tells the
// game and answers its questions from fields the test sets (a 640 × 480
// screen, single play, keyboard defaults, no application, no cab view).
// Installs itself for its lifetime; tests derive from it and override what
// they examine.
#pragma once

#include <string>
#include <vector>

#include "net/system_view.h"
#include "render/collision_shape.h"
#include "viewer/viewer_link.h"

namespace testkit {

// Room and clock questions are answered from the world the test supplies, and read as no room and
// zero time while it is null. Most other answers come from fields or fixed neutral values, and
// notices are stored, counted or appended. The camera, view rectangle and outside view setting
// work both ways: the setter writes the field that the getter returns, so a test can preset them
// and the viewer reads back its own last value. Destruction leaves no link installed and does not
// bring back an earlier one, so only one recorder should live at a time.
class RecordingViewerLink : public ViewerLink {
public:
    RecordingViewerLink() { setViewerLink(this); }
    ~RecordingViewerLink() override { setViewerLink(nullptr); }

    bool hasRoom() override { return world != nullptr; }
    double gameTime() override { return world ? world->totalTime : 0.0; }
    double frameLength() override { return world ? world->frameStep : 0.0; }
    int frameNumber() override { return world ? world->taskManager().frameCounter() : 0; }
    // The fallback goes through the virtual frameLength, so a derived class that overrides the
    // frame length changes these statistics too. With no world the length passed is 0.
    FrameStatistics frameStatistics() override {
        return statistics ? *statistics : frameStatisticsOf(frameLength());
    }
    qvMatrix roomCameraMatrix() override { return cameraPlaced; }
    qvNode* roomCameraRoom() override { return cameraRoomPlaced; }
    void placeCamera(qvNode* room, const qvMatrix& m) override {
        cameraRoomPlaced = room;
        cameraPlaced = m;
        // Counting the calls lets a test notice a camera placed again at the same spot, which the
        // stored matrix cannot show.
        ++camerasPlaced;
    }
    SurfaceRect viewRect() override { return rect; }
    void setViewRect(const SurfaceRect& r) override {
        rect = r;
        ++rectsSet;
    }
    const Font* defaultFont() override { return font; }
    int screenWidth() override { return width; }
    int screenHeight() override { return height; }
    void centreCursor() override { ++cursorCentred; }
    qvView* baseView() override { return nullptr; }
    qvView3D* worldView() override { return nullptr; }
    bool addMirrorView(qvView*) override { return false; }
    int displayModeCode() override { return modeCode; }
    int displayPixelMode() override { return pixelMode; }
    int textureClass() override { return 1; }
    int sessionRole() override { return role; }
    bool startLightRunning() override { return lightRunning; }
    bool gameWorldActive() override { return worldActive; }
    int outsideViewSetting() override { return outside; }
    void setOutsideViewSetting(int mode) override { outside = mode; }
    int arcadeMode() override { return arcade; }
    int wheelSensitivity() override { return 100; }
    int wheelPower() override { return 100; }
    int automaticGearbox() override { return 1; }
    void cabDropNodes() override {}
    void cabMakeNodes(_Vehicle*) override {}
    // Goes through the virtual cabHeadTurn, so overriding that one method changes both answers.
    float cabUpdateHeadTurn() override { return cabHeadTurn(); }
    float cabHeadTurn() override { return 0; }
    qvMatrix cabViewMatrix() override { return qvMatrix(); }
    // Hands out the array itself, so whatever the viewer writes through the pointer shows up in
    // headMotion, and values the test puts there are seen by the viewer.
    float* cabHeadMotion() override { return headMotion; }
    qvNode* cabPanelNode() override { return nullptr; }
    void setCabPanelShown(bool) override {}
    void placeCabPanel(const qvMatrix&) override {}
    void stepCabMotion() override {}
    void showCabGauges(const DashboardValues&) override {}
    DrivingForces drivingForces() override { return DrivingForces{}; }
    // Kept for the test to look at; cabHeadTurn goes on answering 0 whatever is set here.
    void setCabHeadTurn(float a) override { headTurn = a; }
    void setCabHeadReset(int f) override { headReset = f; }
    // Only the code is copied, so the record stays valid after the event is gone. The event must
    // not be null.
    int dispatchWorldEvent(const TagRecord* e) override {
        dispatched.push_back(e->code);
        return 0;
    }
    // A null text is recorded as an empty string, since a std::string cannot be built from a null
    // pointer.
    void pagerPrint(const char* text) override { pager.push_back(text ? text : ""); }
    void setPursuitLevel(_Vehicle*, int level) override { pursuit.push_back(level); }
    // The trailing underscore keeps the parameter from hiding the member role. Every sound name is
    // kept, but only the latest volume.
    void playVehicleSound(_Vehicle*, const char* role_, float volume) override {
        sounds.push_back(role_);
        lastVolume = volume;
    }
    // Both outputs are written even when the answer is false. Kind 0 counts as a violation; only a
    // negative kind, as at the start, means none.
    bool vehicleViolation(_Vehicle*, int& kind, float& value) override {
        kind = violationKind;
        value = violationValue;
        return violationKind >= 0;
    }
    // One string per call makes comparison easy: x 10, y 20, colour 3 and "Stop" give
    // "10,20,3:Stop". The text must not be null.
    void drawText(int x, int y, int colour, const char* text) override {
        texts.push_back(std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(colour) + ":" +
                        text);
    }

    // Not owned: the test must keep the world alive for as long as the viewer may ask about the
    // room or the clock.
    NetSystemBase* world = nullptr;
    const FrameStatistics* statistics = nullptr;  // the defaults when null
    qvNode* cameraRoomPlaced = nullptr;
    qvMatrix cameraPlaced;
    int camerasPlaced = 0;
    SurfaceRect rect;
    int rectsSet = 0;
    int width = 640, height = 480;
    const Font* font = nullptr;
    int modeCode = 0x10, pixelMode = 1;
    int arcade = 0;
    float headMotion[2] = {};
    int role = kSinglePlay;
    bool lightRunning = false;
    bool worldActive = true;
    int outside = 0;
    float headTurn = 0;
    int headReset = 0;
    int cursorCentred = 0;
    int violationKind = -1;
    float violationValue = 0;
    float lastVolume = 0;
    std::vector<int> dispatched;
    std::vector<std::string> pager;
    std::vector<int> pursuit;
    std::vector<std::string> sounds;
    std::vector<std::string> texts;
};

}  // namespace testkit
