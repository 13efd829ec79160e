// The session's links to the simulation, the viewer and the network.
#include "game/session/session_links.h"

#include "ai/rules/economy_tasks.h"
#include "ai/rules/player_accessors.h"
#include "ai/rules/races.h"
#include "ai/world/player_list.h"
#include "game/app/cheat_codes.h"
#include "game/app/game_options.h"
#include "game/app/truck_settings.h"
#include "game/session/game_session.h"
#include "game/session/session_tables.h"
#include "game/session/wiper_control.h"
#include "game/session/world_objects.h"
#include "net/net_system.h"
#include "platform/profile.h"
#include "render/node.h"
#include "sound/sound_source.h"
#include "vehicles/vehicle/vehicle.h"
#include "viewer/input_config.h"
#include "viewer/viewer.h"

namespace {

StartLightSteps theStartSteps;
// The links' functions capture nothing and look the world up here at each call, so a new
// installation redirects them as well.
qvNetSystem* theWorld = nullptr;

// [EFFECTS] `live_absent` is read as a text of this many characters.
constexpr int kLinksSwitchTextLength = 32;

// True when the messages have somewhere to go: a recording being made, or a network game.
bool sendsStates() {
    return gameOptions().recordingMode == kRecordRecording || networkGame();
}

}  // namespace

PlayerId currentPlayerId() {
    _Vehicle* vehicle = theViewer ? theViewer->liveVehicle() : nullptr;
    return vehicle ? vehicle->player : noPlayer();
}

// On false `out` is left untouched. The height is the z of the position row of the vehicle's
// matrix, and the speed is the length of its velocity, so it has no sign for driving backwards.
bool viewerWiperState(WiperViewer& out) {
    _Vehicle* vehicle = theViewer ? theViewer->liveVehicle() : nullptr;
    if (!vehicle) return false;
    out.outsideCamera = theViewer->outside_mode != 0;
    out.lookingAside = theViewer->look_step != 0;
    out.height = vehicle->getM().row[3].z;
    out.speed = length(vehicle->V);
    return true;
}

const StartLightSteps& installedStartLightSteps() {
    return theStartSteps;
}

void installStartLightSteps(const StartLightSteps& steps) {
    theStartSteps = steps;
}

void onStartLightGreen() {
    const bool network = networkGame();
    // A guest in the "MTB" world skips the holds and the race start, but still reaches the
    // clearing of the start state at the end.
    if (!(network && gameOptions().networkRole == kRoleGuest && networkWorldKind() == kWorldMtb)) {
        for (PlayerId p = firstPlayer(); !(p == noPlayer()); p = nextPlayer(p)) {
            const uint32_t flags = checkPlayerId(p);
            // Only the hold bit goes, the other flags stay: 0x4004 becomes 0x4000. A player with
            // 0x4 but without the racing flag keeps the hold.
            if (flags & kRacing) setPlayerFlags(p, flags & ~kRacerHold);
        }
        // Read from the settings at each green light; a missing entry counts as "off", and only
        // the exact text "on" selects the clock alone.
        const bool selfDriving =
            platform::profileGetString(kTruckIni, "EFFECTS", "live_absent", "off", kLinksSwitchTextLength) == "on";
        if (selfDriving)
            startRaceClock();
        else
            startRaces();
    }
    if (network && theStartSteps.clearStartState) theStartSteps.clearStartState();
}

void sendGameState(qvNetSystem* world, int message, const std::vector<uint8_t>& record) {
    if (!world) return;
    EventPacket packet;
    // A record the packet does not take is dropped whole: nothing is sent and the caller is not
    // told.
    if (packet.addData(message, record.data(), static_cast<int>(record.size())) < 0) return;
    world->sendPacket(packet);
}

void installSessionLinks(qvNetSystem* world) {
    // Set before the links are installed, so that their functions find the new world from the
    // first call.
    theWorld = world;
    if (!world) {
        installWorldObjectLink(WorldObjectLink{});
        // The wipers' link is changed on a copy of the installed one, so entries not named here
        // stay. Taking the world off clears four of them and leaves `actionDown` and
        // `playWiperSound`, which do not use the world.
        WiperLink wipers = wiperLink();
        wipers.send = nullptr;
        wipers.recording = nullptr;
        wipers.replaying = nullptr;
        wipers.viewer = nullptr;
        installWiperLink(wipers);
        return;
    }
    WorldObjectLink objects;
    objects.worldTime = [] { return theWorld ? theWorld->totalTime : 0.0; };
    // Both must agree: the cheat that turns mines off overrides a simulation that allows hits.
    objects.hitsAllowed = [] { return !cheatSwitches().minesOff && aiAllowsHits(); };
    objects.sendsStates = sendsStates;
    objects.sendObjectState = [](int message, const std::vector<uint8_t>& record) {
        sendGameState(theWorld, message, record);
    };
    installWorldObjectLink(objects);

    WiperLink wipers = wiperLink();
    wipers.actionDown = [](int action) { return getActionState(currentInputConfig, action) != 0; };
    wipers.playWiperSound = [](double left, double right) {
        // Looked up by name at each call, so a world without this object plays nothing. The cast
        // is not checked: the object of this name has to be a `SoundSource`.
        if (auto* sound = static_cast<SoundSource*>(findObject("wipersSound")))
            sound->playLooped(static_cast<float>(left), static_cast<float>(right), 0);
    };
    wipers.viewer = viewerWiperState;
    wipers.recording = [] { return gameOptions().recordingMode == kRecordRecording; };
    wipers.replaying = [] {
        const int mode = gameOptions().recordingMode;
        return replayMode(mode);
    };
    wipers.send = [](int message, const std::vector<uint8_t>& record) {
        sendGameState(theWorld, message, record);
    };
    installWiperLink(wipers);
}
