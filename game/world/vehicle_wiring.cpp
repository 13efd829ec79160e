// The game's side of the world's vehicles.
#include "game/world/vehicle_wiring.h"

#include <vector>

#include "engine/warning_log.h"
#include "game/app/game_hooks.h"
#include "game/app/game_options.h"
#include "game/session/session_links.h"
#include "game/world/game_world.h"
#include "platform/byte_reader.h"
#include "platform/byte_writer.h"
#include "sound/sound_source.h"
#include "vehicles/placement/world_events.h"
#include "vehicles/placement/world_object_factory.h"
#include "vehicles/placement/world_vehicles.h"
#include "vehicles/traffic/second_car.h"
#include "vehicles/traffic/start_light.h"
#include "vehicles/vehicle/traffic_lights.h"
#include "vehicles/vehicle/vehicle_game_link.h"
#include "viewer/viewer.h"

namespace {

// One instance serves the whole process. Installing resets the replayed truck and the fine
// figures, but leaves the phase message number as it was last set.
struct VehicleWiring {
    GameWorld* room = nullptr;
    // 0 means no number is set: no phase is sent and no message is taken as one.
    int phaseMessage = 0;
    int32_t replayTruck = -1;
    int fineMessageLimit = 0;
    int fineMessageSpeed = 0;
};

VehicleWiring& wiring() {
    static VehicleWiring w;
    return w;
}

// A blocked car's horn, looped where it stands.
void playBlockedHorn(void* sound, const qvVector& p, double referenceDistance, double gain, int priority) {
    if (auto* horn = static_cast<SoundSource*>(sound))
        horn->playLoopedAt(p, referenceDistance, gain, priority);
}

// The host tells its guests each new phase of the road crossings' lights.
void sendTrafficPhase(int phase, int) {
    const VehicleWiring& w = wiring();
    // Without a room, a message number or the host's role the phase is dropped silently.
    if (!w.room || !w.phaseMessage || gameOptions().networkRole != kRoleHost) return;
    platform::ByteWriter out;
    // These four bytes are the kTrafficPhaseMessageSize that takeTrafficPhaseMessage asks for;
    // change both together.
    out.i32(phase);
    sendGameState(w.room, w.phaseMessage, out.data());
}

}  // namespace

void installVehicleWiring(GameWorld& room) {
    VehicleWiring& w = wiring();
    // Only the address is kept, so the room must outlive the wiring. It is set before the phase
    // notice is installed, which reads it.
    w.room = &room;
    w.replayTruck = -1;
    w.fineMessageLimit = w.fineMessageSpeed = 0;
    GameHooks& h = gameHooks();
    h.createWorldObject = makeReplicatedWorldObject;
    h.createTrafficLight = createStartLight;
    setBlockedHorn(playBlockedHorn);
    setTrafficPhaseNotice(sendTrafficPhase);
}

void uninstallVehicleWiring() {
    VehicleWiring& w = wiring();
    w.room = nullptr;
    GameHooks& h = gameHooks();
    // A hook is cleared only while it is still the one installed here, so one that somebody else
    // has put in its place survives. The two notices below are cleared without such a check.
    if (h.createWorldObject == makeReplicatedWorldObject) h.createWorldObject = nullptr;
    if (h.createTrafficLight == createStartLight) h.createTrafficLight = nullptr;
    setBlockedHorn(nullptr);
    setTrafficPhaseNotice(nullptr);
}

int makeReplicatedWorldObject(const char* module, const char* room, const char* object, int priority,
                              float pushFactor, int preset, const qvMatrix& matrix, int netId) {
    GameWorld* world = gameWorld();
    if (!world) return 0;
    // The caller learns only whether an object was made; the object itself is not handed back.
    return createWorldObject(world, module, room, object, priority, pushFactor, preset, matrix, netId) ? 1
                                                                                                       : 0;
}

void createStartLight() {
    GameWorld* world = gameWorld();
    if (!world) return;
    if (theViewer) theViewer->options |= kViewerStartLightHolds;
    auto* light = new _Traffic_Light(world);
    vehicleGameLink().keepStartLight(light);
    world->tasks().add(light);
    light->ownRoom = 1;
}

void setTrafficPhaseMessage(int messageNumber) {
    wiring().phaseMessage = messageNumber;
}

int trafficPhaseMessage() {
    return wiring().phaseMessage;
}

int takeTrafficPhaseMessage(int id, const void* data, int length, int sender) {
    const VehicleWiring& w = wiring();
    // The zero test comes first so that a message with id 0 is not taken while no number is set.
    if (!w.phaseMessage || id != w.phaseMessage) return 0;
    if (!data || length < kTrafficPhaseMessageSize) {
        warning("traffic light phase message too short, dropped", length);
        // A dropped message still answers 1: it was the phase's message, so no other handler
        // should be offered it.
        return 1;
    }
    GameWorld* world = gameWorld();
    if (!startLightSenderAccepted(sender, world ? world->station() : nullptr)) {
        warning("traffic light phase not from the session's host, dropped", sender);
        return 1;
    }
    // The length check above guarantees the four bytes read here; any bytes after them are
    // ignored.
    platform::ByteReader in(static_cast<const uint8_t*>(data), static_cast<size_t>(length));
    applyTrafficPhase(in.i32());
    return 1;
}

int takePlayerTruckRecord(const void* data, int length) {
    int32_t id = -1;
    // The id goes through a local variable, so a record that fails to decode leaves the earlier
    // replayed id in place.
    if (!decodePlayerTruckRecord(data, length, &id)) {
        warning("player truck record too short, dropped", length);
        return 0;
    }
    wiring().replayTruck = id;
    return 1;
}

int32_t replayedPlayerTruckId() {
    return wiring().replayTruck;
}

void noteFineMessage(int limit, int speed) {
    // Only the latest pair is kept; a second fine before the message is shown replaces both
    // figures.
    VehicleWiring& w = wiring();
    w.fineMessageLimit = limit;
    w.fineMessageSpeed = speed;
}

void fineMessageFigures(int& limit, int& speed) {
    limit = wiring().fineMessageLimit;
    speed = wiring().fineMessageSpeed;
}
