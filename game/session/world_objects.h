// The session's world objects: everything that the world's object registry
// loads and unloads as the player moves, saves with a game and copies to
// other stations. Ids: id / 1000 is the registry class, id % 1000 the object
// number (below 500):
//   1000 + n mines, 2000 + n pins, 3000 + n radars, 4000 + n petrol
//   stations (the props); 100000 + p the players' trucks; 101000 + n
//   semitrailers; 200000 + 1000 k + n roadside objects of kind k; 300000 + n
//   police helicopters.
//
// A loaded module registers its nodes named "anmobj" + seven digits; the
// session's load and unload hooks build and delete the live props, and
// chain to the hooks installed before them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/session/prop_records.h"

class AnmObject;
class AnmRegistry;
class PropBody;
class qvModule;
class qvNode;

constexpr int kClassMine = 1;
constexpr int kClassPin = 2;
constexpr int kClassRadar = 3;
constexpr int kClassPetrol = 4;
constexpr int kClassPlayerTruck = 100;
constexpr int kClassSemitrailer = 101;
constexpr int kClassRoadsideBase = 200;
constexpr int kClassCopter = 300;
constexpr int kMaxPropKind = 4;

// Messages of the props' state changes (one record: id, value).
constexpr int kMessageMineState = 956;
constexpr int kMessagePinState = 961;
constexpr int kMessageRadarState = 962;
constexpr int kMessagePetrolState = 963;

constexpr const char* kNoFreeAnmIndex = "Not found free anm index";
constexpr const char* kBadAnmName = "incorrect anmobject name";
constexpr const char* kBadAnmType = "incorrect anmobject type";

// The first id from `id` on that the registry does not hold: each taken id
// moves on by one, and an object number of 500 wraps to the block's start.
// More than 500 tries end the program ("Not found free anm index").
int findFreeAnmIndex(const AnmRegistry& registry, int id);
// The same, -1 when the block is full.
int freeAnmIndexOrNone(const AnmRegistry& registry, int id);

// A node name "anmobj" + seven digits: kNotAnm for other names, kBadName
// when a non-digit stands among the seven.
struct AnmNodeName {
    enum Kind { kNotAnm, kBadName, kAnm } kind = kNotAnm;
    int id = 0;
};
AnmNodeName parseAnmObjectName(const char* name);

// Whether a station registers a module's roadside object: in a network game
// only the object numbers n with n mod players = the station's player.
bool stationRegisters(int objectNumber, int players, int player);

// What the registration of a module's objects needs of the session.
struct ModuleRegistration {
    AnmRegistry* registry = nullptr;
    std::string module;  // the two-letter registry module
    bool replaying = false;
    int players = 1;  // stations of a network game (1: single game)
    int player = 0;   // this station's player number
};

// Registers one node of a loaded module (see above); the number of objects
// registered (0 or 1). A bad name, a node that is no object reference or a
// prop kind above 4 end the program with their texts; an object number of
// 500 or more is refused with a warning.
int createAnmObject(qvNode* node, const ModuleRegistration& registration);
// Every node of the module.
int registerModuleObjects(qvModule& module, const ModuleRegistration& registration);
// Makes the roadside objects that their modules loaded before the roadside
// hooks were installed (a world's first modules load before them): each
// such object counts as loaded but holds nothing. Returns how many were made.
int loadWaitingRoadsideObjects(AnmRegistry& registry);

// ---- the live props

// How the props reach the rest of the session: the world's time in seconds,
// whether hits are allowed (mines and pins draw and collide only then) and
// the state messages, sent to the other stations and into the recording
// while the session records or plays over the network.
struct WorldObjectLink {
    double (*worldTime)() = nullptr;
    bool (*hitsAllowed)() = nullptr;
    bool (*sendsStates)() = nullptr;
    void (*sendObjectState)(int message, const std::vector<uint8_t>& record) = nullptr;
};
void installWorldObjectLink(const WorldObjectLink& link);
// The installed entries (the wiring check reads them).
const WorldObjectLink& installedWorldObjectLink();

// A loaded prop: its record and the per-frame behaviour of its kind.
class SessionProp {
public:
    SessionProp(int kind, const PropRecord& record);
    // Deletes the drawn body with the prop.
    ~SessionProp();
    SessionProp(const SessionProp&) = delete;
    SessionProp& operator=(const SessionProp&) = delete;

    int kind() const { return kind_; }
    int id() const { return record_.id; }
    int state() const { return record_.state; }
    const PropRecord& record() const { return record_; }
    // The state word itself, for the moving bodies that mark a radar hit
    // (its next run sends the state).
    int* stateWord() { return &record_.state; }
    // Sets the state; a pin sends the change as the opposite value, then
    // the new one, a petrol station as the old value, then the new one. A
    // state another station or the recording sent is taken with `tell`
    // false: sending it again would echo it back.
    void setState(int state, bool tell = true);
    // The prop's clock starts over at `now` (seconds of world time): a mine
    // runs to its end again, a radar shows its state three seconds more.
    void restartAt(double now);
    bool stopped() const { return stopped_; }
    // Whether the prop draws and collides this frame.
    bool shown() const;
    // One frame: a mine becomes 3 once a second has passed since its first
    // run (sending 2 and its state on every run), a radar becomes 0 after
    // three seconds (sending 1, then 0). False once the prop has stopped.
    bool run();
    // A petrol pump's event: event 0 sets bit 2 i, event 1 bit 2 i + 1; the
    // change is sent (old, then new value). 1 when one of the pump's two bits
    // was set before.
    int pumpEvent(int pump, int event);
    // The four switches of a petrol station: any bit, bits 0-1, 2-3, 4-5.
    void petrolSwitches(bool out[4]) const;
    // The record to store when the prop is unloaded.
    std::vector<uint8_t> storedRecord(bool replaying) const;

    // The body that draws the prop in its room (prop_body.h), owned; null
    // while there is none (no world, no node).
    PropBody* body() const { return body_; }
    void setBody(PropBody* body);
    // The body went first (its world released its tasks).
    void bodyGone(const PropBody* body) {
        if (body_ == body) body_ = nullptr;
    }

private:
    void send(int message, int value) const;

    int kind_;
    PropRecord record_;
    double startTime_ = -1;
    bool stopped_ = false;
    PropBody* body_ = nullptr;
};

// ---- the hooks

// Installs the session's load and unload hooks in the registry, keeping the
// hooks installed before for chaining; `uninstallWorldObjectHooks` puts them
// back.
void installWorldObjectHooks(AnmRegistry* registry, bool replaying);
void uninstallWorldObjectHooks();
int anmObjectLoadHook(AnmObject* object, int flag);
int anmObjectUnloadHook(AnmObject* object, int flag);

// The live prop of an object, or null.
SessionProp* propOf(const AnmObject* object);

// State setters of the simulation's ambushes and services: the record of
// mine 1000 + n, pin 2000 + n, petrol station 4000 + n (state 0) and the
// live prop when loaded (which sends the change as `setState` says). False
// when there is no such object.
bool setMineObjectState(int n, int state);
bool setPinObjectState(int n, int state);
bool resetBenzoObject(int n);
// The stored record of a registered object, or null.
const std::vector<uint8_t>* getObjectSwitch(int id);

// ---- objects of the simulation and of other stations

struct qvMatrix;

// A roadside object for a present of the simulation: id 200000 + 1000 k +
// the first free number (k the tech record's object number), its record
// placed at the matrix in the room with the tech record's model, loaded at
// once. The id, or 0 for a tech index outside the table or with the
// warning "<model> not found" for a model missing from the name table.
int createVehicleAnmObject(AnmRegistry& registry, const char* module, const char* room,
                           const qvMatrix& placement, int techIndex);

// A semitrailer for a present of the simulation (model = 1000 × variant +
// tech index): id 101000 + the first free number, its record without a
// player placed at the matrix in the room, sized by the model's cluster.
// The id, or 0 with the warning "Not found cluster for semitrailer" when
// the model has no cluster.
int createSemitrailerAnmObject(AnmRegistry& registry, const char* module, const char* room,
                               const qvMatrix& placement, int model);
constexpr const char* kNoSemitrailerCluster = "Not found cluster for semitrailer";

// Another station's roadside object (class 2xx: a guest copy with its
// parameter) or helicopter (class 3xx: model "k50"), registered under the
// id in the module. Ids `acceptNetworkObjectId` refuses register nothing.
// Returns 0.
int addVehicleOrCopterObject(AnmRegistry& registry, int id, const char* module, const char* room,
                             const char* node, const qvMatrix& placement, int guestParameter);
// The same; the id the object took (a helicopter's copy may take another
// number of its block), -1 when it was refused.
int registerNetworkObject(AnmRegistry& registry, int id, const char* module, const char* room,
                          const char* node, const qvMatrix& placement, int guestParameter);
constexpr const char* kNetworkCopterModel = "k50";

// Whether a network object id may be registered: classes 200 to 290 of a
// roadside kind in the tech table, or 300 to 399, with an object number
// below 500.
// Others are refused with a warning.
bool acceptNetworkObjectId(int id);

// The ids of the mines loaded in the world, kept by the world objects'
// hooks (the mines' contacts trigger them).
std::vector<int>& loadedMineIds();
