// The game-state messages' receiver and the vehicle change.
#include "game/network/game_messages.h"

#include <cmath>
#include <set>
#include <span>

#include "engine/warning_log.h"
#include "game/app/game_options.h"
#include "game/network/game_message_codec.h"
#include "game/network/score_counters.h"
#include "game/world/world_event_screens.h"
#include "net/net_hooks.h"
#include "physics/fatal_report.h"
#include "platform/byte_reader.h"

namespace {

// Applies received game-state records to the game and sends or records this station's own.
// onGameMessage finds the shortest body for the id, reads the fields, checks ranges or the sender
// where the message calls for it, and hands the values to the services, the score counters or the
// result screen. The overloads without a services argument use the installed pointer, so
// setGameMessageServices must run before them. A vehicle change leaves through recordVehicleChange
// and, on replay, comes back through onGameMessage into replayVehicleChange.
GameMessageServices* installedMessage = nullptr;

constexpr int kQuitCode = 6;
constexpr int kHostCancelCode = 4;
constexpr int kPresets = 8;
// The module loader is polled every 10 ms for at most 30 s.
constexpr int kLoaderPollMs = 10;
// 30000 / 10 gives 3000 polls; changing the interval keeps the 30 s limit.
constexpr int kLoaderPolls = 30000 / kLoaderPollMs;

std::set<int>& warnedIds() {
    static std::set<int> ids;
    return ids;
}

// Warns once per id: insert reports true only for an id not yet in the set, so a stream of short
// records gives one line until resetGameMessageWarnings empties it.
bool longEnough(int id, int length, int needed) {
    if (length >= needed) return true;
    if (warnedIds().insert(id).second) warning("game message too short, id", id);
    return false;
}

// The shortest body each id's receiver reads.
int shortestBody(int id) {
    switch (id) {
        case kMsgStationJoined:
        case kMsgResult:
        case kMsgReplayedValue:
            return 1;
        case kMsgScore:
            return 5;
        case kMsgClock:
        case kMsgMineState:
        case kMsgAmbushState:
        case kMsgCameraState:
        case kMsgPumpState:
            return 8;
        case kMsgFollowedTruck:
            return 4;
        case kMsgVehicleChange:
            return VehicleChange::kShortestBody;
        default:
            // No valid length is negative, so -1 marks an id this receiver does not own, such as
            // 954 or 957.
            return -1;
    }
}

// Both callers pass a byte read from the record, so station is 0 to 255 and only the upper limits
// need a test: the session's count and the size of the counter table.
bool stationOfSession(int station, GameMessageServices& s) {
    return station < s.stationCount() && station < kScoreStations;
}

void result(int code, int sender, GameMessageServices& s) {
    // Ending or cancelling everyone's game is the host's word; a result
    // comes from a station of the session.
    const bool fromHost = s.senderIsHost(sender);
    // The condition picks which rule the sender must meet. Code 6 or 4 from a guest is dropped
    // even though the guest is in the session; any other code needs only a sender in the session.
    // Code 4 from the host goes on to the result screen, as only 6 quits to the menu.
    if ((code == kQuitCode || code == kHostCancelCode) ? !fromHost : !s.senderInSession(sender)) return;
    if (code == kQuitCode)
        s.requestQuitToMainMenu();
    else
        worldEventScreens().showResult(code);
}

void clock(platform::ByteReader& in, int length, GameMessageServices& s) {
    // Exactly 8 bytes is a clock without a preset. Anything longer must hold the whole preset, so
    // 9 to 11 bytes are reported and dropped.
    if (length > 8 && !longEnough(kMsgClock, length, 12)) return;
    // Up to kRecordRecording only a guest takes the clock from a message; in the modes above it
    // the role does not matter.
    if (s.recordMode() <= kRecordRecording && s.networkRole() != kRoleGuest) return;
    const float hour = in.f32();
    const float phase = in.f32();
    // The 0 only gets a body without a preset through the range check; the length test below keeps
    // it from being applied.
    const int preset = length > 8 ? in.i32() : 0;
    // All values are checked before the first setter, so a bad preset leaves the clock unchanged
    // too.
    if (!std::isfinite(hour) || !std::isfinite(phase) || preset < 0 || preset >= kPresets) return;
    s.setClock(hour, phase);
    if (length > 8) s.setWeatherPreset(preset);
}

}  // namespace

GameMessageServices& gameMessageServices() {
    // The session's wiring installs the game's own link at start: a program
    // that asks before is wired wrongly, and says so.
    if (!installedMessage) fatalDynamicError("no game message services are installed");
    return *installedMessage;
}

// The pointer is borrowed, so the services must outlive their use here. Passing null uninstalls
// them, after which gameMessageServices ends the program.
void setGameMessageServices(GameMessageServices* services) {
    installedMessage = services;
}

int onGameMessage(int id, const void* body, int length, int sender, GameMessageServices& s) {
    const int needed = shortestBody(id);
    if (needed < 0) return 0;
    // This must come before the reader is built: needed is at least 1 here, so a zero or negative
    // length never reaches the cast to size_t.
    if (!longEnough(id, length, needed) || !body) return 1;
    platform::ByteReader in(body, static_cast<size_t>(length));
    switch (id) {
        case kMsgStationJoined: {
            const int station = in.u8();
            if (stationOfSession(station, s)) s.markStationJoined(station);
            break;
        }
        case kMsgResult:
            result(in.u8(), sender, s);
            break;
        case kMsgScore: {
            // A station tells its own counter only: another's would let it
            // set the others' points.
            const int station = in.u8();
            const int counter = in.i32();
            // Sender 0 needs its own test because senderStation answers -1 for it, which matches
            // no station.
            if (stationOfSession(station, s) && (sender == 0 || s.senderStation(sender) == station))
                setScoreCounter(station, counter);
            break;
        }
        case kMsgClock:
            clock(in, length, s);
            break;
        case kMsgMineState:
        case kMsgAmbushState: {
            const int object = in.i32();
            const int state = in.i32();
            // The explosion needs an object and item that were found, and message 956 with state
            // 2. The same state in message 961 is only stored.
            if (s.setObjectState(object, state) && id == kMsgMineState && state == 2) s.mineExplosion(object);
            break;
        }
        case kMsgCameraState: {
            // The id is read in a statement of its own because C++ does not fix the order in which
            // arguments are evaluated; two reads in one call could swap the fields.
            const int object = in.i32();
            s.setItemState(object, in.i32());
            break;
        }
        case kMsgPumpState: {
            const int object = in.i32();
            s.setPumpState(object, in.i32());
            break;
        }
        case kMsgVehicleChange: {
            // The change moves this station's viewer, and may switch its
            // room and wait for its loader: it is the replay's (sender 0),
            // never another station's, whose own trades are not this
            // station's to follow.
            if (sender != 0) {
                net::netWarning("vehicle change from another station refused", sender);
                break;
            }
            // Decoding into a local means a refused body changes neither the followed truck nor
            // the viewer.
            VehicleChange change;
            if (!decodeVehicleChange(
                    std::span(static_cast<const uint8_t*>(body), static_cast<size_t>(length)), change))
                break;
            s.setFollowedTruck(change.newVehicleId);
            replayVehicleChange(change.newVehicleId, change.oldVehicleId, change.module.c_str(),
                                change.room.c_str(), change.matrix, s);
            break;
        }
        case kMsgFollowedTruck:
            if (s.recordMode() > kRecordRecording) s.setFollowedTruck(in.i32());
            break;
        case kMsgReplayedValue:
            s.setReplayedValue(in.u8());
            break;
    }
    return 1;
}

int onGameMessage(int id, const void* body, int length, int sender) {
    return onGameMessage(id, body, length, sender, gameMessageServices());
}

void announceStationJoined(GameMessageServices& s) {
    s.sendAll(kMsgStationJoined, encodeStationJoined(s.localStation()));
}

void announceStationJoined() {
    announceStationJoined(gameMessageServices());
}

void recordVehicleChange(int newVehicleId, int oldVehicleId, const char* module, const char* room,
                         const qvMatrix& matrix, GameMessageServices& s) {
    if (s.recordMode() != kRecordRecording) return;
    VehicleChange change;
    change.newVehicleId = newVehicleId;
    change.oldVehicleId = oldVehicleId;
    // A std::string must not be built from a null pointer, so null becomes an empty name here.
    change.module = module ? module : "";
    change.room = room ? room : "";
    change.matrix = matrix;
    s.sendRecorded(kMsgVehicleChange, encodeVehicleChange(change));
}

void recordVehicleChange(int newVehicleId, int oldVehicleId, const char* module, const char* room,
                         const qvMatrix& matrix) {
    recordVehicleChange(newVehicleId, oldVehicleId, module, room, matrix, gameMessageServices());
}

void replayVehicleChange(int newVehicleId, int /*oldVehicleId*/, const char* module, const char* room,
                         const qvMatrix& matrix, GameMessageServices& s) {
    const std::string moduleName = module ? module : "";
    const std::string roomName = room ? room : "";
    // Cleared first so that no module from an earlier change remains on the paths that set none.
    s.setLastCameraModule({});
    if (s.vehicleLoaded(newVehicleId)) {
        const std::string current = s.viewerVehicleModule();
        // Keeps the module the viewer is leaving, if both names are known and differ. It has to be
        // read before attachViewer moves the viewer to the new vehicle.
        if (!current.empty() && !moduleName.empty() && moduleName != current) s.setLastCameraModule(current);
        s.attachViewer(newVehicleId);
        return;
    }
    // Only a record with both names can bring an unloaded vehicle.
    if (moduleName.empty() || roomName.empty()) return;
    // Idleness is tested before each wait, so an idle loader costs no delay. After 3000 waits of
    // 10 ms a loader that is still busy is fatal.
    for (int polls = 0; !s.loaderIdle(); ++polls) {
        // module cannot be null here, since a null name became empty and returned above.
        if (polls >= kLoaderPolls)
            fatalError("module loader did not finish for the vehicle's module ", module);
        s.pollLoader(kLoaderPollMs);
    }
    // The vehicle to attach, the camera and the mirror are dealt with first, so they are already
    // set when switchRoom is called.
    s.awaitVehicle(newVehicleId);
    s.placeCamera(matrix);
    s.detachMirror();
    s.switchRoom(moduleName, roomName);
}

void resetGameMessageWarnings() {
    warnedIds().clear();
}
