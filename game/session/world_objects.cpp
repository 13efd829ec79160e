// The session's world objects: registration, free ids, props and hooks.
#include "game/session/world_objects.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/anm_registry.h"
#include "engine/matrix.h"
#include "engine/warning_log.h"
#include "game/app/game_options.h"
#include "game/app/world_room_face.h"
#include "game/session/game_session.h"
#include "game/session/network_truck_ids.h"
#include "game/session/prop_body.h"
#include "game/session/session_tables.h"
#include "game/session/vehicle_objects.h"
#include "moving/roadside_kinds.h"
#include "moving/roadside_record.h"
#include "net/net_world.h"
#include "physics/car_tech.h"
#include "physics/trash_tech.h"
#include "render/group_nodes.h"
#include "render/leaf_nodes.h"
#include "render/node.h"
#include "render/overlay.h"
#include "render/world_module.h"
#include "vehicles/helicopters/copter_record.h"
#include "vehicles/placement/anm_obj_record.h"
#include "vehicles/vehicle/vehicle_type_nodes.h"

namespace {

void noteMineLoaded(int objectId) {
    // The load hook can run again for a mine that is already loaded, so an id is added only when
    // it is not yet in the list.
    std::vector<int>& ids = loadedMineIds();
    if (std::find(ids.begin(), ids.end(), objectId) == ids.end()) ids.push_back(objectId);
}

void noteMineUnloaded(int objectId) {
    std::erase(loadedMineIds(), objectId);
}

constexpr int kIdsPerClass = AnmRegistry::kIdsPerClass;
constexpr int kNumbersPerClass = AnmRegistry::kClassSize;
constexpr const char* kAnmPrefix = "anmobj";
constexpr size_t kAnmPrefixLength = 6;
constexpr int kAnmDigits = 7;
// A module node the registry took over: the module does not draw it.
constexpr uint8_t kNodeHandled = 0x1;

WorldObjectLink theObjectLink;
AnmRegistry* hookRegistry = nullptr;
bool hookReplaying = false;
// The callbacks found in the registry at installation. The session's hooks call them first, and
// uninstalling puts them back.
AnmRegistry::Callback previousLoad = nullptr;
AnmRegistry::Callback previousUnload = nullptr;

// A roadside kind (AO number) whose tech record the tech table holds.
bool roadsideKindKnown(int kind) {
    // The kind is bounded before the lookup and the tech number after it, so a kind accepted here
    // gives a valid index into the tech table.
    if (kind < 1 || kind > kMaxAONumber) return false;
    const int tech = numberTechFromAO(kind);
    return tech >= 0 && tech < trashCount;
}

bool isPropClass(int cls) {
    return cls >= kClassMine && cls <= kClassPetrol;
}

// The trucks and semitrailers are built in the game's world room.
VehicleObjectContext vehicleObjectContext() {
    VehicleObjectContext context;
    WorldRoomFace* room = worldRoom();
    context.world = room ? room->netWorld() : nullptr;
    context.replaying = hookReplaying;
    context.networkGame = networkGame();
    context.keepsPlayerFlags = context.networkGame && networkWorldKind() == kWorldMtb;
    return context;
}

// The world matrix of a module node (identity without a space).
qvMatrix nodeWorldMatrix(qvNode* node) {
    qvMatrix m = identityMatrix;
    if (node->getType() == ntObjectRef) {
        auto* ref = static_cast<qvObjectRef*>(node);
        getNodeWorldMatrix(ref->space, m);
    }
    return m;
}

const char* rootName(qvNode* node) {
    const char* name = node->root()->getName();
    return name ? name : "";
}

int registerRoadside(qvNode* node, int id, const ModuleRegistration& reg) {
    // Id 205012 gives 205012 / 1000 = 205, so kind 5, and object number 12.
    const int kind = id / kIdsPerClass % 100;
    const int number = id % kIdsPerClass;
    // This return and the next come before the node is flagged as handled, so in a replay, or when
    // the number belongs to another station, the node is left to its module.
    if (reg.replaying) return 0;
    if (reg.players > 1 && !stationRegisters(number, reg.players, reg.player)) return 0;
    if (number >= kNumbersPerClass || !roadsideKindKnown(kind)) {
        warning("roadside object outside the tech table or its block", id);
        return 0;
    }
    AnmRegistry& registry = *reg.registry;
    const int created = registry.createObject(id, reg.module.c_str());
    // The node is taken over even when no new object comes of it below.
    node->flags |= kNodeHandled;
    if (created != 0) {
        if (created == -1) warning("roadside object of an unregistered class", id);
        return 0;
    }
    RoadsideRecord record;
    record.aoNumber = kind;
    record.subtype = number;
    record.M = nodeWorldMatrix(node);
    setRoadsideName(record.roomName, rootName(node));
    setRoadsideName(record.nodeName, node->getName());
    const std::vector<uint8_t> bytes = writeRoadsideRecord(record);
    // The record has to be stored before `load`, because the load hooks build the live object from
    // the data the registry holds.
    registry.setObjectData(id, reg.module.c_str(), static_cast<int32_t>(bytes.size()), bytes.data());
    if (AnmObject* object = registry.getObject(id)) object->load(registry);
    return 1;
}

int registerProp(qvNode* node, int id, const ModuleRegistration& reg) {
    const int kind = id / kIdsPerClass % 100;
    if (kind < kClassMine || kind > kMaxPropKind) {
        char text[160];
        std::snprintf(text, sizeof text, "SubType(=%d) of anmobj(s=%s) is incorrect. (max=%d)", kind,
                      node->getName(), kMaxPropKind);
        fatalError(text);
    }
    AnmRegistry& registry = *reg.registry;
    const int created = registry.createObject(id, reg.module.c_str());
    node->flags |= kNodeHandled;
    if (created == -1) {
        warning("prop of an unregistered class", id);
        return 0;
    }
    // Only a newly created object gets a fresh record. One the registry already holds keeps its
    // stored record, and with it a state changed earlier; it is still loaded below but not counted
    // as registered.
    if (created == 0) {
        PropRecord record;
        record.id = id;
        record.moduleName = rootName(node);
        record.nodeName = node->getName();
        const std::vector<uint8_t> bytes =
            kind == kClassRadar ? writeRadarRecord(record) : writePropRecord(record);
        registry.setObjectData(id, reg.module.c_str(), static_cast<int32_t>(bytes.size()), bytes.data());
    }
    if (AnmObject* object = registry.getObject(id)) object->load(registry);
    return created == 0 ? 1 : 0;
}

struct Traversal {
    const ModuleRegistration* registration;
    int registered = 0;
};

int visitNode(qvNode* node, void* data) {
    auto* t = static_cast<Traversal*>(data);
    // The count travels in the `Traversal`, as the return value belongs to the module's traversal
    // and is 0 for every node.
    t->registered += createAnmObject(node, *t->registration);
    return 0;
}

bool readRecordOf(int kind, const std::vector<uint8_t>& data, PropRecord& out) {
    return kind == kClassRadar ? readRadarRecord(data.data(), data.size(), out)
                               : readPropRecord(data.data(), data.size(), out);
}

AnmObject* objectOf(int id) {
    return hookRegistry ? hookRegistry->getObject(id) : nullptr;
}

// Sets the state of a prop: live when loaded, else in its stored record.
bool setPropState(int id, int state) {
    // A live prop takes the state through `setState`, which may send messages. An unloaded one has
    // only its stored record rewritten and nothing is sent; the next load picks the state up from
    // there.
    AnmObject* object = objectOf(id);
    if (!object) return false;
    if (SessionProp* prop = propOf(object)) {
        prop->setState(state);
        return true;
    }
    PropRecord record;
    if (!readRecordOf(id / kIdsPerClass, object->data, record)) return false;
    record.state = state;
    // The record is written back in the common prop layout. That holds because the callers pass
    // only mine, pin and petrol ids; a radar's record has a layout of its own.
    object->data = writePropRecord(record);
    return true;
}

}  // namespace

int freeAnmIndexOrNone(const AnmRegistry& registry, int id) {
    const int base = id / kIdsPerClass * kIdsPerClass;
    // With 2499 taken, the next id 2500 has number 500 and wraps to 2000. The 501 tries cover all
    // 500 numbers from any start within the block.
    for (int tries = 0; tries <= kNumbersPerClass; ++tries) {
        if (!registry.getObject(id)) return id;
        ++id;
        if (id % kIdsPerClass >= kNumbersPerClass) id = base;
    }
    return -1;
}

int findFreeAnmIndex(const AnmRegistry& registry, int id) {
    const int free = freeAnmIndexOrNone(registry, id);
    // Ends the program when the block is full, so it suits ids this station picks itself.
    // `registerNetworkObject` searches on its own and refuses instead.
    if (free < 0) fatalError(kNoFreeAnmIndex);
    return free;
}

AnmNodeName parseAnmObjectName(const char* name) {
    AnmNodeName out;
    if (!name || std::strncmp(name, kAnmPrefix, kAnmPrefixLength) != 0) return out;
    int id = 0;
    // A name that ends early stops here, since the terminator is no digit, and nothing beyond it
    // is read. Characters after the seventh digit are ignored: "anmobj0001012" and
    // "anmobj0001012a" both give id 1012.
    for (int i = 0; i < kAnmDigits; ++i) {
        const char c = name[kAnmPrefixLength + i];
        if (!std::isdigit(static_cast<unsigned char>(c))) {
            out.kind = AnmNodeName::kBadName;
            return out;
        }
        id = id * 10 + (c - '0');
    }
    out.kind = AnmNodeName::kAnm;
    out.id = id;
    return out;
}

bool stationRegisters(int objectNumber, int players, int player) {
    // With 3 players, number 7 belongs to player 1, as 7 % 3 = 1. Every number thus has exactly
    // one station, and two stations do not register the same object.
    return players <= 1 || objectNumber % players == player;
}

int createAnmObject(qvNode* node, const ModuleRegistration& registration) {
    if (!node || !registration.registry) return 0;
    const AnmNodeName parsed = parseAnmObjectName(node->getName());
    if (parsed.kind == AnmNodeName::kNotAnm) return 0;
    if (parsed.kind == AnmNodeName::kBadName) fatalError(kBadAnmName);
    // Props such as 1012 fall in group 0 and roadside objects such as 205012 in group 2. Nodes of
    // other groups are passed over before the type check, so their type does not matter.
    const int group = parsed.id / 100000;
    if (group != 0 && group != 2) return 0;
    if (node->getType() != ntObjectRef) fatalError(kBadAnmType);
    return group == 2 ? registerRoadside(node, parsed.id, registration)
                      : registerProp(node, parsed.id, registration);
}

int registerModuleObjects(qvModule& module, const ModuleRegistration& registration) {
    Traversal t{&registration};
    module.traverse(visitNode, &t);
    return t.registered;
}

int loadWaitingRoadsideObjects(AnmRegistry& registry) {
    // The callback is called directly, as these objects already stand in the loaded state and only
    // lack what the hook makes. Flag 1 has bit 0 set, which asks for a load.
    const AnmRegistry::Callback load = registry.loadCallback();
    if (!load) return 0;
    int made = 0;
    for (int kind = 1; kind <= kMaxAONumber; ++kind)
        for (int n = 0; n < kNumbersPerClass; ++n) {
            AnmObject* object = registry.getObject((kClassRoadsideBase + kind) * kIdsPerClass + n);
            // Skips numbers without an object, objects whose module is not loaded, and those
            // already made, so a second call does not build them twice.
            if (!object || object->state != AnmObject::kLoaded || object->loaded) continue;
            made += load(object, 1) ? 1 : 0;
        }
    return made;
}

// ---- props

const WorldObjectLink& installedWorldObjectLink() {
    return theObjectLink;
}

void installWorldObjectLink(const WorldObjectLink& link) {
    theObjectLink = link;
}

SessionProp::SessionProp(int kind, const PropRecord& record) : kind_(kind), record_(record) {}

SessionProp::~SessionProp() {
    setBody(nullptr);
}

void SessionProp::setBody(PropBody* body) {
    // Setting the same body again must stop here, or the code below would delete it and then keep
    // the dangling pointer.
    if (body_ == body) return;
    if (body_) {
        // The body lets go of the prop before it is deleted. `bodyGone` serves the opposite order:
        // a body that goes first clears the pointer, so that it is not deleted again here.
        body_->forgetProp();
        delete body_;
    }
    body_ = body;
}

void SessionProp::send(int message, int value) const {
    // Both entries are needed: without `sendsStates` nothing is sent, even when a sender is
    // installed.
    if (theObjectLink.sendObjectState && theObjectLink.sendsStates && theObjectLink.sendsStates())
        theObjectLink.sendObjectState(message, encodeObjectState(record_.id, value));
}

void SessionProp::setState(int state, bool tell) {
    const int old = record_.state;
    record_.state = state;
    if (!tell) return;
    // Mines and radars change silently here; their messages come from `run`. A pin going from 0 to
    // 1 sends 0, then 1, and setting the state it already has sends nothing.
    if (kind_ == kClassPin && state != old) {
        send(kMessagePinState, state ? 0 : 1);
        send(kMessagePinState, state);
    } else if (kind_ == kClassPetrol && state != old) {
        send(kMessagePetrolState, old);
        send(kMessagePetrolState, state);
    }
}

void SessionProp::restartAt(double now) {
    startTime_ = now;
    // `run` returns at once while this is set, so a finished mine would not run again without
    // clearing it.
    stopped_ = false;
}

bool SessionProp::shown() const {
    if (kind_ == kClassMine || kind_ == kClassPin) return theObjectLink.hitsAllowed ? theObjectLink.hitsAllowed() : true;
    return true;
}

bool SessionProp::run() {
    if (stopped_) return false;
    // Without a world clock the time reads 0 on every frame.
    const double now = theObjectLink.worldTime ? theObjectLink.worldTime() : 0.0;
    // A negative start means the clock has not begun: it starts on the first run, not when the
    // prop is built, so time spent loaded but not run does not count.
    if (startTime_ < 0) startTime_ = now;
    switch (kind_) {
        case kClassMine:
            // A mine first run at 12.0 is still live at 12.9. At 13.0 it takes state 3, sends 2
            // and 3, and returns false; later calls end at the top without sending.
            if (now - startTime_ >= 1.0) {
                record_.state = 3;
                stopped_ = true;
            }
            send(kMessageMineState, 2);
            send(kMessageMineState, record_.state);
            return !stopped_;
        case kClassRadar:
            // Once the state is 0 this sends no more. The start time stays as it was, so a state
            // set after the three seconds is cleared on the next run unless `restartAt` is called
            // first.
            if (now - startTime_ > 3.0 && record_.state != 0) {
                record_.state = 0;
                send(kMessageRadarState, 1);
                send(kMessageRadarState, 0);
            }
            return true;
        default:
            return true;
    }
}

int SessionProp::pumpEvent(int pump, int event) {
    if (pump < 0 || pump > 2 || (event != 0 && event != 1)) return 0;
    const int old = record_.state;
    // Each pump owns two bits. For pump 1 the mask is 0x0C, and event 1 sets bit 3: an old state
    // of 4 becomes 12 and the answer is 1, because bit 2 was set before.
    const int before = old & (3 << (2 * pump));
    record_.state = old | (1 << (2 * pump + event));
    // Both values are sent even when the bit was already set and nothing changed, unlike in
    // `setState`.
    send(kMessagePetrolState, old);
    send(kMessagePetrolState, record_.state);
    return before ? 1 : 0;
}

void SessionProp::petrolSwitches(bool out[4]) const {
    const int s = record_.state;
    // 0x3F covers the six bits of the three pumps. A state of 4 turns on switches 0 and 2 only.
    out[0] = (s & 0x3F) != 0;
    out[1] = (s & 0x03) != 0;
    out[2] = (s & 0x0C) != 0;
    out[3] = (s & 0x30) != 0;
}

std::vector<uint8_t> SessionProp::storedRecord(bool replaying) const {
    // The live word is set on a copy, so the prop's own record stays as it is.
    PropRecord r = record_;
    r.live = replaying ? 0 : 1;
    return kind_ == kClassRadar ? writeRadarRecord(r) : writePropRecord(r);
}

// ---- hooks

void installWorldObjectHooks(AnmRegistry* registry, bool replaying) {
    if (!registry) return;
    // A restart installs them again: when they are still on top they are
    // taken off first, so the chain never holds them twice in a row.
    if (registry->loadCallback() == anmObjectLoadHook) uninstallWorldObjectHooks();
    hookRegistry = registry;
    hookReplaying = replaying;
    // Read before the session's hooks are set; afterwards the registry would return those, and
    // they would chain to themselves.
    previousLoad = registry->loadCallback();
    previousUnload = registry->unloadCallback();
    registry->setLoadCallback(anmObjectLoadHook);
    registry->setUnloadCallback(anmObjectUnloadHook);
}

void uninstallWorldObjectHooks() {
    // The former callbacks go back only while the session's load hook is still the registry's
    // current one; otherwise a hook installed later would be thrown out.
    if (hookRegistry && hookRegistry->loadCallback() == anmObjectLoadHook) {
        hookRegistry->setLoadCallback(previousLoad);
        hookRegistry->setUnloadCallback(previousUnload);
    }
    hookRegistry = nullptr;
    previousLoad = previousUnload = nullptr;
}

SessionProp* propOf(const AnmObject* object) {
    // The class test is what makes the cast valid: objects of other classes keep something else in
    // `loaded`.
    if (!object || !isPropClass(object->id / kIdsPerClass)) return nullptr;
    return static_cast<SessionProp*>(object->loaded);
}

int anmObjectLoadHook(AnmObject* object, int flag) {
    // The earlier hook has first claim: when it answers non-zero, nothing is built here. It is
    // also called for a null object, which is tested only afterwards.
    if (previousLoad && previousLoad(object, flag)) return 1;
    if (!object) return 0;
    // Vehicles go on before bit 0 is tested, because a truck that cannot be loaded needs handling
    // too. A prop in that case simply stays as data.
    if (isVehicleObjectId(object->id)) return loadVehicleObject(*object, flag, vehicleObjectContext());
    const int cls = object->id / kIdsPerClass;
    if (!isPropClass(cls) || !(flag & 1)) return 0;
    PropRecord record;
    if (!readRecordOf(cls, object->data, record)) {
        warning("unusable prop record", object->id);
        return 0;
    }
    // A repeated load replaces the live prop, which would otherwise leak together with its body.
    // An unreadable record has already returned above, so the old prop survives that case.
    delete propOf(object);
    auto* prop = new SessionProp(cls, record);
    object->loaded = prop;
    // Bound to its node in the room, the prop is drawn there through its
    // kind's switch nodes (a session without a world room draws nothing).
    qvNode* node = record.nodeName.empty() ? nullptr : findNodeIn(nullptr, record.nodeName.c_str());
    // Without a world room or a matching object reference the prop still lives, keeps its state
    // and can run; it only has no body.
    if (WorldRoomFace* room = worldRoom(); room && node && node->getType() == ntObjectRef)
        prop->setBody(new PropBody(room->netWorld(), static_cast<qvObjectRef*>(node), *prop));
    if (cls == kClassMine) noteMineLoaded(object->id);
    return 1;
}

int anmObjectUnloadHook(AnmObject* object, int flag) {
    if (previousUnload && previousUnload(object, flag)) return 1;
    if (object && isVehicleObjectId(object->id)) return unloadVehicleObject(*object, vehicleObjectContext());
    SessionProp* prop = propOf(object);
    if (!prop) return 0;
    // The live state exists only in the prop, so it is stored before the prop is deleted. The next
    // load reads it from here.
    object->data = prop->storedRecord(hookReplaying);
    if (prop->kind() == kClassMine) noteMineUnloaded(object->id);
    delete prop;
    // Without this `propOf` would go on returning the deleted prop.
    object->loaded = nullptr;
    return 1;
}

bool setMineObjectState(int n, int state) {
    return setPropState(kClassMine * kIdsPerClass + n, state);
}

bool setPinObjectState(int n, int state) {
    return setPropState(kClassPin * kIdsPerClass + n, state);
}

bool resetBenzoObject(int n) {
    const int id = kClassPetrol * kIdsPerClass + n;
    return setPropState(id, 0);
}

// While a prop is loaded this is the record it was loaded from; its later changes arrive only at
// unload. The pointer leads into the object, so it must not be kept beyond the object's life.
const std::vector<uint8_t>* getObjectSwitch(int id) {
    AnmObject* object = objectOf(id);
    return object ? &object->data : nullptr;
}

bool acceptNetworkObjectId(int id) {
    // A negative id is refused too: -1 gives number -1, and -1000 gives class -1, which lies below
    // the accepted ranges.
    const int cls = id / kIdsPerClass, number = id % kIdsPerClass;
    bool ok = number >= 0 && number < kNumbersPerClass;
    if (cls >= kClassRoadsideBase && cls < kClassCopter)
        ok = ok && roadsideKindKnown(cls - kClassRoadsideBase);
    else if (cls < kClassCopter || cls >= AnmRegistry::kClassCount)
        ok = false;
    if (!ok) warning("network object refused", id);
    return ok;
}

int createVehicleAnmObject(AnmRegistry& registry, const char* module, const char* room,
                           const qvMatrix& placement, int techIndex) {
    // Both ends of the index are settled here, before `trashTech` is read with it.
    const int kind = AOnumberTechFromTech(techIndex);
    if (kind <= 0 || techIndex >= trashCount) {
        warning("present of an unknown roadside tech", techIndex);
        return 0;
    }
    const char* model = trashTech[techIndex].node;
    if (!findObject(model)) {
        // The simulation placed the present from the world's data: it stays
        // without an object rather than ending the game.
        warning((std::string(model) + " not found").c_str(), techIndex);
        return 0;
    }
    // The search starts at number 0 of the kind's block, 205000 for kind 5, and a full block ends
    // the program.
    const int id = findFreeAnmIndex(registry, kClassRoadsideBase * kIdsPerClass + kind * kIdsPerClass);
    if (registry.createObject(id, module) != 0) {
        warning("present's roadside object not registered", id);
        return 0;
    }
    RoadsideRecord record;
    record.aoNumber = kind;
    record.subtype = id % kIdsPerClass;
    record.M = placement;
    setRoadsideName(record.roomName, room ? room : "");
    setRoadsideName(record.nodeName, model);
    const std::vector<uint8_t> bytes = writeRoadsideRecord(record);
    registry.setObjectData(id, module, static_cast<int32_t>(bytes.size()), bytes.data());
    if (AnmObject* object = registry.getObject(id)) object->load(registry);
    return id;
}

int createSemitrailerAnmObject(AnmRegistry& registry, const char* module, const char* room,
                               const qvMatrix& placement, int model) {
    // Model 2017 is variant 2 of tech 17.
    const int tech = model % kAnmModelVariantStep, variant = model / kAnmModelVariantStep;
    // A negative model or one beyond the tables must not reach the index below, so it is treated
    // like a model without a cluster.
    const bool known = model >= 0 && tech < vehicleCount && variant < kVehicleVariants;
    const OverlayItem* cluster = known ? vehicleTypeNodes[tech].cluster[variant] : nullptr;
    if (!cluster) {
        // A present the simulation placed from the world's data: it stays
        // without an object rather than ending the game.
        warning(kNoSemitrailerCluster, model);
        return 0;
    }
    // In a network game each station numbers its semitrailers in a range of
    // its own, as its trucks: the copies of another station's take its ids.
    const int id = stationTruckAnmIndex(registry, kAnmBlockSemitrailers * kAnmIdsPerBlock);
    if (registry.createObject(id, module) != 0) {
        warning("present's semitrailer not registered", id);
        return 0;
    }
    const AnmObjRecord record(model, id % kAnmIdsPerBlock, room ? room : "", placement, noPlayer(), nullptr,
                              0, 0, 0);
    const std::vector<uint8_t> bytes = serialiseAnmObjRecord(record);
    registry.setObjectData(id, module, kAnmObjRecordSize, bytes.data());
    // The object gets its size but is not loaded here, unlike a roadside present, which is loaded
    // at once.
    if (AnmObject* object = registry.getObject(id)) object->size = static_cast<uint32_t>(cluster->size());
    return id;
}

// The helicopter copy that follows the owner's net id `owner`, -1 none.
static int copyOfOwner(AnmRegistry& registry, int owner) {
    // Owner 0 matches no copy, so a helicopter announced with it takes a new number each time.
    if (owner == 0) return -1;
    for (int n = 0; n < kNumbersPerClass; ++n) {
        const int id = kClassCopter * kIdsPerClass + n;
        const AnmObject* object = registry.getObject(id);
        CopterRecord record;
        // Unreadable records and this station's own helicopters, which are not replicas, are
        // passed over.
        if (object && parseCopterRecord(object->data.data(), object->data.size(), &record) &&
            record.replica && record.bodyWord == owner)
            return id;
    }
    return -1;
}

int addVehicleOrCopterObject(AnmRegistry& registry, int id, const char* module, const char* room,
                             const char* node, const qvMatrix& placement, int guestParameter) {
    // The result is dropped, so a caller that needs the id taken or has to notice a refusal must
    // call `registerNetworkObject` itself.
    registerNetworkObject(registry, id, module, room, node, placement, guestParameter);
    return 0;
}

int registerNetworkObject(AnmRegistry& registry, int id, const char* module, const char* room,
                          const char* node, const qvMatrix& placement, int guestParameter) {
    if (!acceptNetworkObjectId(id)) return -1;
    const int cls = id / kIdsPerClass;
    std::vector<uint8_t> bytes;
    int registered = id;
    if (cls == kClassCopter) {
        // Every station numbers its helicopters alike: a copy of another
        // station's takes a free number of the block beside this station's
        // own. The owner's helicopter announced again (a replay passing its
        // creation once more) replaces its copy.
        // A block full of copies is a peer's doing: refused, never fatal.
        registered = copyOfOwner(registry, guestParameter);
        if (registered != -1) {
            AnmObject* old = registry.getObject(registered);
            // The old copy is unloaded while the registry still holds it, and deleted last.
            // `registered` keeps its number, so the search below is skipped and the new copy takes
            // the same id.
            if (old->state == AnmObject::kLoaded) old->unload(registry);
            registry.bindObject(nullptr, old, 0);
            registry.deleteObject(registered);
        }
        for (int n = 0; n < kNumbersPerClass && registered == -1; ++n) {
            // For id 300499, n = 1 gives 500 and wraps to 300000. As the number is below 500, the
            // 500 steps try each number of the block once.
            const int candidate = kClassCopter * kIdsPerClass + (id + n) % kIdsPerClass % kNumbersPerClass;
            if (!registry.getObject(candidate)) registered = candidate;
        }
        if (registered == -1) {
            warning("network helicopter beyond the block, refused", id);
            return -1;
        }
        CopterRecord record;
        // These two fields are what `copyOfOwner` looks for when the same owner is announced
        // again.
        record.replica = 1;
        // The copy follows its owner by the owner's net id.
        record.bodyWord = guestParameter;
        record.M = placement;
        record.roomName = room ? room : "";
        record.modelName = kNetworkCopterModel;
        bytes = serialiseCopterRecord(record);
    } else {
        RoadsideRecord record;
        record.aoNumber = cls - kClassRoadsideBase;
        record.subtype = id % kIdsPerClass;
        record.guest = 1;
        record.extra = guestParameter;
        // The owner announces its node's matrix, which stands the kind's
        // body frame off its body; the copy is placed by its body, as the
        // owner's record would place it.
        record.M = multiplyMatrix(roadsideTech(numberTechFromAO(record.aoNumber)).bodyFrame, placement);
        setRoadsideName(record.roomName, room ? room : "");
        setRoadsideName(record.nodeName, node ? node : "");
        bytes = writeRoadsideRecord(record);
    }
    // Only -1 is refused. Any other result goes on to store the record, so a roadside id announced
    // again has its data replaced. Nothing is loaded here.
    if (registry.createObject(registered, module) == -1) {
        warning("network object of an unregistered class", registered);
        return -1;
    }
    registry.setObjectData(registered, module, static_cast<int32_t>(bytes.size()), bytes.data());
    return registered;
}

std::vector<int>& loadedMineIds() {
    // Callers share this one list, and loading or unloading a mine changes it. Code that may cause
    // either while walking the list has to walk a copy, since adding and erasing invalidate
    // iterators.
    static std::vector<int> ids;
    return ids;
}
