// What the rest of the game gives the moving bodies, in one narrow
// interface: the game's sharp objects and filling stations, its animated
// objects, the trees of the landscape, the player's viewer and the debug
// view, the dynamics trace, the recording mode and the world clock, and two
// effects (car parts, object shadows). The moving bodies sit below all of
// these, so the game installs its implementation at start-up
// (setMovingWorld) and answers every question (a new one breaks its build
// until it does). Until then (tools, tests of other libraries) the bodies
// see no game: no sharp objects, no stations, no viewer, traces off, no
// recording and no effects. Tests derive from the recording world
// (testkit/recording_moving_world.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/math.h"

class qvNetWorld;
class qvNode;
class _MovingItem;
class _MovingBox;
struct DamageEntry;
struct NodeQuery;

// What the game knows of one sharp object: the small collision objects that
// roadside things carry (points or spheres, in the frame of their node) and
// the event they may raise when a body touches them.
struct SharpObjectInfo {
    static constexpr int kMaxPoints = 32;

    int pointCount = 0;
    qvVector points[kMaxPoints];
    int spheres = 0;   // the points are sphere centres
    float radius = 0;  // the spheres' radius, metres
    // The node that carries the sharp object: the points are in its frame
    // (null: in the world frame), and it is what falls when knocked over.
    qvNode* node = nullptr;
    int hasEvent = 0;
    // The event: type in the low 16 bits of the first word, subtype in the
    // high 16 bits; then the event's data (a pump number, a radar's object
    // id, two node names), as the scene stores it.
    uint32_t eventWord = 0;
    const uint8_t* eventData = nullptr;
    size_t eventDataSize = 0;
    // A tree's event names the tree node in its data; the game resolves it.
    qvNode* treeNode = nullptr;
};

// The landscape's tree-hit callback: a falling tree is made on the host
// (room, placement, tree node, two nodes of the standing tree to remove,
// a flag that asks for nothing to be made). The roadside objects supply it.
using TreeHitCallback = int (*)(qvNode* room, const qvMatrix& placement, qvNode* tree, qvNode* remove1,
                                qvNode* remove2, int flag);

class MovingWorld {
public:
    static constexpr int kMaxSharpObjects = 30;
    // Recording modes of the game.
    static constexpr int kRecordNone = 0;
    static constexpr int kRecording = 1;
    static constexpr int kReplay = 2;
    static constexpr int kDemoReplay = 3;

    virtual ~MovingWorld() = default;

    // ---- the game's sharp objects and filling stations
    // Up to `capacity` sharp objects of the room within `radius` (plus their
    // size) of the point; their count.
    virtual int collectSharpObjects(qvNode* room, const qvVector& point, float radius, qvNode** out,
                                    int capacity) = 0;
    // The object's points and event; the point count, -1 when it is not a
    // sharp object.
    virtual int getSharpObjectInfo(qvNode* sharpObject, SharpObjectInfo& info) = 0;
    // Whether a node may be moved by another station's "node fallen"
    // message: only nodes that a sharp object's knock-over event names.
    virtual bool isFallingNode(qvNode* node) = 0;
    // The state bits of a filling station (two per pump), -1 when none.
    virtual int getBenzoPumpState(int station) = 0;
    virtual void hitPetrolPump(int station, int pump, _MovingItem* hitter) = 0;
    // The state word of the game's world object with that id, or null.
    virtual int* findAnmObject(int id) = 0;

    // ---- the landscape
    virtual void treeCollision(const qvVector& impulse, qvNode* tree, _MovingItem* other) = 0;
    virtual void setTreeHitCallback(TreeHitCallback callback) = 0;

    // ---- the player's view
    virtual bool hasViewer() = 0;
    virtual qvVector viewerPosition() = 0;
    virtual const char* viewerRoomName() = 0;
    virtual qvMatrix viewerWorldToView() = 0;
    // The debug display level (0 to 3; [CAR] trace_road).
    virtual int roadTraceLevel() = 0;
    // The camera of the view being drawn (its translation is its position)
    // and the size of its drawing surface; false when nothing is drawn.
    virtual bool traceView(qvMatrix& camera, int& width, int& height) = 0;
    virtual void traceLine(int x0, int y0, int x1, int y1, int colour) = 0;

    // ---- the game
    // The dynamics trace into the warning log ([ENV] prn_dynamics "on").
    virtual bool prnDynamics() = 0;
    virtual int recordMode() = 0;
    // The networked world's clock, seconds.
    virtual double worldClock() = 0;

    // ---- effects
    virtual void spawnCarParts(const qvVector& point, const qvVector& direction, const qvVector& velocity,
                               float speed, int count, float size, int flag) = 0;
    // The shadow of a roadside object: its ground contacts, and when it
    // stands upright its footprint (four corners, world frame; null when
    // none) with the tech record's shadow value.
    virtual void addObjectShadow(const NodeQuery* contacts, int count, const qvVector* footprint,
                                 float factor, int flag) = 0;

    // ---- the roadside objects' models: the shared cluster objects of a
    // kind (its model variants), found by name ("%s_car_cl"); a variant's
    // cluster is active while an object of the kind uses it.
    virtual void* findClusterObject(const char* name) = 0;
    virtual void activateCluster(void* cluster) = 0;
    virtual void deactivateCluster(void* cluster) = 0;

    // The event of the scene node a contact touched: its first word (type
    // in the low 16 bits, subtype in the high ones), its flag and its data
    // block (null and 0 when the node has no event).
    virtual const uint8_t* contactEvent(const NodeQuery& contact, uint32_t* eventWord, int* flag,
                                        size_t* size) = 0;

    // ---- the vehicles
    // The id of the vehicle whose box the item is, -1 when it is none.
    virtual int vehicleOfItem(_MovingItem* item) = 0;
    // The box of the vehicle with that id, null when there is none.
    virtual _MovingItem* vehicleById(int id) = 0;
    // Gives a damage box its damage table (the vehicles' table of nine
    // entries bound to the model's damage switches).
    virtual void makeDamageTable(_MovingBox& box) = 0;
    // Shows a damage table on its model: each entry's switch at the entry's
    // child (the default; the vehicles show their tables their own way).
    virtual void showDamageTable(DamageEntry* table, int count);

    // ---- the roadside objects the game makes
    // A roadside object of the AO number on this station, and a guest copy
    // of the host's object with that net id (roadside_registry.h: the
    // defaults make them with makeHostRoadsideObject and
    // makeGuestRoadsideObject). The world's object registry rebuilds
    // unloaded objects through these.
    virtual _MovingItem* createHostTrash(qvNetWorld* world, qvNode* room, qvNode* anmObject,
                                         const qvMatrix& placement, int aoNumber, int subtype, int form);
    virtual _MovingItem* createGuestTrash(qvNetWorld* world, qvNode* room, qvNode* anmObject,
                                          const qvMatrix& placement, int aoNumber, int subtype, int form,
                                          int netId);

    // ---- the game and the viewer
    // The ovation item's score for a vehicle hosted here.
    virtual void scoreCallback(int vehicleId, float points) = 0;
    // The named sound once, at `position` in the listener's frame with the
    // reference distance r0, its volume scaled by the effects level
    // (scaled_sound.h); nothing when the sound is not loaded.
    virtual void playSound3DScaled(const char* sound, float r0, float volume, const qvVector& position);
};

// The installed world (the defaults when none is).
MovingWorld& movingWorld();
// Installs a world for the game's lifetime; null restores the defaults.
void setMovingWorld(MovingWorld* world);
