// RecordingEffectsLink: the effects' link to the viewer, the game and the
// room view with every answer set by the test, writing the name of each
// question it is asked (for tests that the effects ask what they should,
// and only that). Installs itself for its lifetime.
//
// Header only: tests that use it link the effects library.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "effects/effects_link.h"

namespace testkit {

// Answers the effects' questions from public fields and keeps a list of what was asked. Most
// overrides go through answer, which notes the question's name and returns the field; those with
// output parameters or built results call ask themselves. A test sets the fields, runs the effects
// and then reads questions or asked. Construction installs the object as the current link and
// destruction leaves no link at all, not the one before it, so lifetimes should not overlap.
class RecordingEffectsLink : public EffectsLink {
public:
    RecordingEffectsLink() { installEffectsLink(this); }
    ~RecordingEffectsLink() override { installEffectsLink(nullptr); }
    // A copy would not be installed itself, yet its destructor would uninstall the original.
    RecordingEffectsLink(const RecordingEffectsLink&) = delete;
    RecordingEffectsLink& operator=(const RecordingEffectsLink&) = delete;

    qvVector viewerPosition() override { return answer("viewerPosition", viewer); }
    double viewerHeading() override { return answer("viewerHeading", heading); }
    qvMatrix viewerMatrix() override {
        ask("viewerMatrix");
        qvMatrix m;
        // Only the position row is filled in here; the other rows stay as qvMatrix constructs
        // them.
        m.row[3] = viewer;
        return m;
    }
    bool followedVehicle(EffectViewerVehicle& out) override {
        ask("followedVehicle");
        // Without a vehicle the caller's structure is left untouched, so its contents mean
        // something only when the result is true.
        if (hasVehicle) out = vehicle;
        return hasVehicle;
    }
    bool outsideView() override { return answer("outsideView", outside); }
    int recordingMode() override { return answer("recordingMode", recording); }
    int networkRole() override { return answer("networkRole", role); }
    int replayMode() override { return answer("replayMode", replay); }
    uint32_t coverFlag() override { return answer("coverFlag", cover); }
    uint32_t worldFreezeFlag() override { return answer("worldFreezeFlag", freeze); }
    EffectSettings gameSettings() override { return answer("gameSettings", settings); }
    int textureClass() override { return answer("textureClass", textures); }
    bool networkWorld() override { return answer("networkWorld", network); }
    EventPacket* outgoingEventPacket() override { return answer("outgoingEventPacket", packet); }
    qvModule* findModule(const char* name) override {
        // A null name is noted as "(null)" but looked up as the empty string.
        ask(std::string("findModule ") + (name ? name : "(null)"));
        auto it = modules.find(name ? name : "");
        return it == modules.end() ? nullptr : it->second;
    }
    // Noted as "findModule common", so asked("baseModule") stays 0, and the answer comes from the
    // "common" entry of modules.
    qvModule* baseModule() override { return findModule("common"); }
    qvNode* foregroundNode() override { return answer("foregroundNode", foreground); }
    qvNode* backgroundNode() override { return answer("backgroundNode", background); }
    RenderContext* roomRenderContext() override { return answer("roomRenderContext", roomContext); }
    qvNode* cameraRoom() override { return answer("cameraRoom", room); }
    Palette* surfacePalette() override { return answer("surfacePalette", palette); }
    float cameraViewAngle() override { return answer("cameraViewAngle", viewAngle); }
    bool deviceIdentifier(uint32_t& v, uint32_t& d) override {
        ask("deviceIdentifier");
        // Both values are written even when hasIdentifier is false.
        v = vendor;
        d = device;
        return hasIdentifier;
    }

    // How often a question was asked.
    int asked(const std::string& question) const {
        int n = 0;
        // Whole strings must match, so a module question is counted only with its module name
        // included.
        for (const std::string& q : questions)
            if (q == question) ++n;
        return n;
    }

    qvVector viewer;
    double heading = 0;
    bool hasVehicle = false;
    EffectViewerVehicle vehicle;
    bool outside = true;
    int recording = 0, role = 0, replay = 0;
    uint32_t cover = 0, freeze = 0;
    EffectSettings settings;
    int textures = 1;
    bool network = false;
    EventPacket* packet = nullptr;
    std::map<std::string, qvModule*> modules;
    qvNode* foreground = nullptr;
    qvNode* background = nullptr;
    RenderContext* roomContext = nullptr;
    qvNode* room = nullptr;
    Palette* palette = nullptr;
    float viewAngle = kDefaultViewAngle;
    bool hasIdentifier = false;
    uint32_t vendor = 0, device = 0;
    std::vector<std::string> questions;

private:
    void ask(const std::string& question) { questions.push_back(question); }
    template <class T>
    T answer(const char* question, T value) {
        ask(question);
        return value;
    }
};

}  // namespace testkit
