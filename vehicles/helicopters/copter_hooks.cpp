// The helicopter objects' load and unload hooks.
#include "vehicles/helicopters/copter_hooks.h"

#include <cmath>
#include <cstdio>

#include "engine/anm_registry.h"
#include "engine/warning_log.h"
#include "moving/net_object.h"
#include "net/net_world.h"
#include "physics/fatal_report.h"
#include "render/node.h"
#include "vehicles/helicopters/copter_fleet.h"
#include "vehicles/helicopters/copter_record.h"
#include "vehicles/helicopters/helicopter.h"
#include "vehicles/vehicle/copter_body_keeper.h"
#include "vehicles/vehicle/vehicle.h"
#include "vehicles/vehicle/vehicle_type_nodes.h"
#include "moving/wire_vectors.h"

namespace {

constexpr float kLongestVelocity = 1000.0f;
constexpr float kLongestSpin = 100.0f;
constexpr const char* kCopterModel = "k50";

// State shared by the load hook, the unload hook and storeCopterRecord from install to uninstall.
// A null registry means that nothing is installed.
struct Hooks {
    AnmRegistry* registry = nullptr;
    qvNetWorld* world = nullptr;
    CopterControllerHook controller = nullptr;
    AnmRegistry::Callback previousLoad = nullptr;
    AnmRegistry::Callback previousUnload = nullptr;
    bool warnedNoController = false;
} hooks;

// The upper end is excluded: with the base 300000 and a block of 1000, id 300999 belongs to the
// block and 301000 does not.
bool inCopterBlock(int32_t id) {
    return id >= kCopterIdBase && id < kCopterIdBase + kCopterIdBlock;
}

// A length equal to the limit still passes.
bool finiteAndWithin(const qvVector& v, float limit) {
    return isFiniteVector(v) && length(v) <= limit;
}

// "_Copter_load():%s%s": a record that builds nothing.
void refuseRecord(const char* what, const char* detail) {
    char text[256];
    std::snprintf(text, sizeof text, "_Copter_load():%s%s", what, detail);
    warning(text, 0);
}

}  // namespace

void installCopterHooks(AnmRegistry* registry, qvNetWorld* world, CopterControllerHook controller) {
    // Removing the hooks first keeps a second install from saving _Copter_load as its own
    // predecessor, which would make it call itself without end. It also means that installing with
    // a null registry just uninstalls.
    uninstallCopterHooks();
    if (!registry) return;
    hooks.registry = registry;
    hooks.world = world;
    hooks.controller = controller;
    hooks.previousLoad = registry->loadCallback();
    hooks.previousUnload = registry->unloadCallback();
    registry->setLoadCallback(_Copter_load);
    registry->setUnloadCallback(_Copter_unload);
}

// The saved callbacks are written back whatever the registry holds now, so a hook chained on top
// later has to be removed before this one. The reset at the end makes a second call harmless.
void uninstallCopterHooks() {
    if (hooks.registry) {
        hooks.registry->setLoadCallback(hooks.previousLoad);
        hooks.registry->setUnloadCallback(hooks.previousUnload);
    }
    hooks = Hooks();
}

// A non-zero result from the earlier hook ends the chain; 0 passes the object on. Once the id is
// in the block the result is 1 even when the record is refused, so success shows only in
// object->loaded, which is set at the very end.
int _Copter_load(AnmObject* object, int flags) {
    if (hooks.previousLoad)
        if (int r = hooks.previousLoad(object, flags)) return r;
    if (!object || !inCopterBlock(object->id)) return 0;
    // Without bit 1 of the flags the object is claimed but no body is built.
    if (!(flags & 1)) return 1;

    CopterRecord record;
    if (!parseCopterRecord(object->data.data(), object->data.size(), &record)) {
        refuseRecord("\nthe helicopter record is damaged", "");
        return 1;
    }
    char detail[160];
    // The record is data from outside the code, so index, room and motion are checked before a
    // body is constructed from them.
    if (record.techIndex < 0 || record.techIndex >= vehicleCount) {
        std::snprintf(detail, sizeof detail, "\ntech index %d outside 0..%d", record.techIndex,
                      vehicleCount - 1);
        refuseRecord(detail, "");
        return 1;
    }
    // A node of that name is not enough; it must be a room, since the body is placed in it.
    qvNode* room = findNodeIn(nullptr, record.roomName.c_str());
    if (!room || room->getType() != ntRoom) {
        std::snprintf(detail, sizeof detail, "\nroom_name=\"%s\" room=%0X", record.roomName.c_str(), 0u);
        refuseRecord(detail, "");
        return 1;
    }
    if (!finiteAndWithin(record.V, kLongestVelocity) || !finiteAndWithin(record.W, kLongestSpin)) {
        char motion[160];
        std::snprintf(motion, sizeof motion, "\nV=[%f %f %f] (?>1000)  W=[%f %f %f] (?>100)",
                      static_cast<double>(record.V.x), static_cast<double>(record.V.y),
                      static_cast<double>(record.V.z), static_cast<double>(record.W.x),
                      static_cast<double>(record.W.y), static_cast<double>(record.W.z));
        refuseRecord("", motion);
        return 1;
    }

    _Vehicle* body = nullptr;
    if (record.replica) {
        qvNode* copterRoot = vehicleGlobalNodes.copterRoot;
        if (!copterRoot) {
            refuseRecord("\nthere is no helicopter model ", kCopterModel);
            return 1;
        }
        // A copy of another station's helicopter, or of a recorded one,
        // carries its owner's net id as its parameter and follows it.
        const bool copy =
            record.bodyWord >= qvNetWorld::kFirstId && record.bodyWord % qvNetWorld::kIdsPerSlot == 0;
        body = copy ? new _Vehicle(hooks.world, record.techIndex, room, record.M,
                                   _Vehicle::ReplicaOf{record.bodyWord}, copterRoot)
                    : new _Vehicle(hooks.world, record.techIndex, room, record.M, copterRoot);
        body->copterReplica = 1;
        // Through the keeper the body's last state gets back to its registry object when the body
        // goes.
        body->copterKeeper = &copterBodyKeeper();
    } else if (hooks.controller) {
        // The helicopter is announced (to the other stations and to a
        // recording) under its registry id, from which a copy is made; its
        // net id is of this station's range, as the helicopters of every
        // station are numbered alike.
        announcedNetIndex = object->id;
        body = hooks.controller(hooks.world, record, room);
        // Reset before the null check, so that a build that made nothing does not leave its id
        // announced for the next body.
        announcedNetIndex = -1;
        if (!body) return 1;
    } else {
        // The flag is cleared with the other hook state, so the warning can come once for each
        // installation.
        if (!hooks.warnedNoController)
            warning("_Copter_load(): no helicopter controller to fly it", object->id);
        hooks.warnedNoController = true;
        return 1;
    }
    body->copterBodyWord = record.bodyWord;
    // The number is the id within the block, 4 for id 300004; storeCopterRecord adds the base
    // again to find the object.
    body->copterNumber = object->id % kCopterIdBlock;
    body->anmIndex = object->id;
    body->activateDirect(1);
    object->loaded = body;
    return 1;
}

// The earlier hook goes first, as in loading. The pointer must be one that findVehicle still
// knows, otherwise the program stops with a fatal error and nothing is deleted.
int _Copter_unload(AnmObject* object, int flags) {
    if (hooks.previousUnload)
        if (int r = hooks.previousUnload(object, flags)) return r;
    if (!object || !inCopterBlock(object->id)) return 0;
    _Vehicle* body = findVehicle(object->loaded);
    if (!body) fatalDynamicError("_Copter_unload():num<0||num>=maxCopterNum");
    // Cleared before the delete, because the body's destructor writes a fresh record to this same
    // object, which should no longer point to a body that is going.
    object->loaded = nullptr;
    delete body;
    return 1;
}

// The order matters: the controller's state is copied first, then the controller is released, and
// only then is the registry looked at. The controller is thus released even when no hooks are
// installed or the object has no module.
void storeCopterRecord(_Vehicle& body) {
    // The controller this station flew the body with: what it was doing
    // goes into the record, then the controller goes with its body.
    int state = kCopterNoController, targetNumber = 0;
    float value = kCopterNoControllerValue;
    // A body without a _Helicopter controller, such as a replica, fails the cast and keeps the two
    // "no controller" values and target 0.
    if (const auto* h = dynamic_cast<const _Helicopter*>(body.helicopter)) {
        state = h->state;
        // The target may have gone since it was chosen, so findVehicle is asked before the pointer
        // is followed. A VIP target is stored as 0, like no target.
        if (h->target && findVehicle(h->target) && !h->target->isVip())
            targetNumber = h->target->objectNumber;
        value = h->radius;
    }
    releaseFlownCopter(body);
    if (!hooks.registry) return;
    const int32_t id = kCopterIdBase + body.copterNumber;
    AnmObject* object = hooks.registry->getObject(id);
    if (!object || !object->module) return;
    CopterRecord record;
    record.controllerState = state;
    record.targetNumber = targetNumber;
    record.controllerValue = value;
    record.techIndex = body.techIndex;
    record.replica = body.copterReplica;
    record.bodyWord = body.copterBodyWord;
    record.V = body.V;
    record.W = body.iW;
    // Where the model stands: what the load builds the body from again.
    record.M = multiplyMatrix(body.nodeFromBody, body.getM());
    qvNode* room = body.getRoom();
    record.roomName = room && room->getName() ? room->getName() : "";
    record.modelName = kCopterModel;
    const std::vector<uint8_t> bytes = serialiseCopterRecord(record);
    // The object keeps its module; only its data is replaced, in the format that parseCopterRecord
    // reads at the next load.
    hooks.registry->setObjectData(id, object->module->name(), static_cast<int32_t>(bytes.size()),
                                  bytes.data());
}

namespace {

// Passes the keeper's call on to storeCopterRecord and holds no state, so one instance can serve
// all bodies.
class RecordKeeper final : public CopterBodyKeeper {
public:
    void bodyGoes(_Vehicle& body) override { storeCopterRecord(body); }
};

}  // namespace

CopterBodyKeeper& copterBodyKeeper() {
    // Built at the first call and kept until the program ends. Bodies hold its plain address and
    // must not delete it.
    static RecordKeeper keeper;
    return keeper;
}
