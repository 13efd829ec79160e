// _MovingItem: the rigid body of the world. A scene object with mass,
// inertia, linear and angular velocity, a body matrix and a room, that moves
// under gravity, collides with the world and with the other moving items,
// comes to rest, and is replicated to the other stations of a network game.
// Every vehicle and every roadside object that can be knocked over derives
// from it (the box-shaped body, _MovingBox, adds box collision).
//
// A frame of a body, driven by its derived class's run:
//     savePrevState();      // prevM, prevV, ... := the current state
//     make_new_Pos();       // gravity and the forces of the frame
//     Move(dt, flags);      // the move step: tries, contacts, commit
//     _MovingItem::run();   // neighbours, the next activation, resting
// The move step (move_step.cpp) tries the whole motion; a try that collides
// moves to the time of impact, answers the contact with an impulse
// (item_collision.h) and tries the rest again, within a budget of tries,
// then commits the new matrix and room or falls back to where it started.
//
// Conventions: SI units; world Z up; matrices map body to world for row
// vectors (rows: the axes, then the position). `V` and `wMP` are in world
// axes, `iW` in body axes, and wMP = M.rot · (inertia ⊙ iW) holds after
// every setter.
//
// The virtual operations below keep the order of the body's interface
// (slot 12 `fillQuery` to slot 55 `findGroundPoint`; slots 0 to 11 are the
// destructor, the engine object's persistence, the task's run, activations
// and release, and the touch body's and motion object's operations).
// Derived classes replace single operations of the move step.
#pragma once

#include <cstdint>

#include "moving/body_trail.h"
#include "moving/moving_item_list.h"
#include "moving/moving_world.h"
#include "moving/neighbour_grid.h"
#include "moving/net_object.h"
#include "render/node_query.h"

class qvNetWorld;
class ReplicaEntry;
struct ColNodeArr;
struct Event;

// The body as the collision code sees it: the state of the last completed
// step, and the radii and inertia the collisions use.
struct ItemOut {
    // Body frame; the neighbour search measures from it. (First, beside the
    // body's matrix: the search reads both of every body.)
    qvVector collisionCentre;
    float mass = 0;
    float collisionRadius = 0;  // outer bounding sphere: reach, sharp contacts
    float clearance1 = 0;       // roads
    float innerRadius = 0;      // a sphere surely inside the body: items
    float clearance3 = 0;       // scene objects; the sphere against sharp points
    // The inertia the collision responses use; the derived classes set it
    // (zero for a plain item, which then answers hits as a point mass).
    qvVector inertia;
    qvVector V, iW, wMP;
    qvMatrix M, invM;
    qvNode* room = nullptr;
    qvVector refPoint;  // body frame; the start point of each try
    float speed = 0;
    int stepContacts = 0;  // contacts of the current step (kStep... bits)
};

// The move iteration record MI: one move step's tries.
struct MoveIteration {
    int locked = 0;            // a move with flag 1 runs; cleared at the end
    int count = 0;             // tries that ended in a collision
    int flags = 0;             // the move flags
    float rotAngle = 0;        // |stepRotation|
    float dt = 0;              // the step
    float dtLeft = 0;          // the step left after the contacts so far
    float ts = 1;              // the free fraction of the tried motion
    float colValue = 0;        // pointCollision's second result
    NodeQuery col;             // the contact of the current try
    int restry = 0;            // pointCollision's answer; 0 free
    int useDtLeft = 0;         // 1: try from goodM over dtLeft; 0: from prevM over dt
    int budget = 0;            // tries that may collide and still be answered
    int budgetExtra = 0;       // one more try of a locked move
    int withinBudget = 0;      // count <= budget when the try began
    qvMatrix newM, newInvM;    // the tried matrix
    qvMatrix goodM, goodInvM;  // the last free matrix (at the time of impact)
    qvMatrix tryM, tryInvM;    // goodM when the try began
    qvVector impulse;          // momentum change of the last contact
    qvVector startRefPoint;    // out.refPoint under newM when the try began
    qvVector startPos;         // newM's position when the try began
    qvVector startV;           // V before the contact response
    qvNode* goodRoom = nullptr;
    qvNode* tryRoom = nullptr;
    // A move step is in progress: getM answers goodM. (Last, beside the
    // body's matrix: the neighbour search reads both of every body.)
    int moving = 0;
};

class _MovingItem : public qvNetObject {
public:
    // Shapes.
    static constexpr int kShapeNone = 0;
    static constexpr int kShapeSphere = 1;
    static constexpr int kShapeBox = 2;

    // Task priorities of moving bodies: one flag per priority.
    static constexpr int kFirstPriority = 100;
    static constexpr int kPriorityCount = 300;
    static constexpr int kEndPriority = kFirstPriority + kPriorityCount;
    // The priorities copies of other stations' bodies take a flag of; the
    // rest stay free for this station's own bodies.
    static constexpr int kCopyPriorityCount = 200;
    // The task activations a copy of another station's body never takes:
    // every running body holds one, the pool's last one ends the game, and
    // other stations may announce more bodies than the pool holds.
    static constexpr int kActivationsKeptFromCopies = 100;

    // Velocity limits (the horizontal components are checked).
    static constexpr float kMaxSpeed = 150;
    static constexpr float kSpinCut = 10;          // set_iW cuts longer spins to this
    static constexpr float kMaxSpin = 10000;       // set_iW stops the program beyond
    static constexpr float kMaxMomentumSpin = 50;  // set_wMP stops the program beyond
    static constexpr float kMaxPosition = 15000;
    static constexpr float kMaxContactPosition = 10000;
    static constexpr float kLowestHeight = -2000;  // below it a body is put back
    static constexpr float kPutBackHeight = -1000;

    static constexpr float kDefaultRestitution = 0.5f;
    static constexpr float kDefaultFriction = 0.5f;
    static constexpr int kMoveBudget = 4;
    static constexpr int kNeighbourCount = 6;
    static constexpr int kMaxNetEntries = 9;
    static constexpr int kRoomNameSize = 68;
    static constexpr int kEventDataSize = 200;

    // The replicated channels: the message id (V and iW), then the flags.
    static constexpr int kVelocityChannelSize = 24;  // V and iW, six floats
    static constexpr int kFlagsChannelSize = 4;      // replicatedFlags

    // collisionFlags.
    static constexpr int kContact = 1;       // a contact in this step
    static constexpr int kHitByItem = 2;     // hit by another body
    static constexpr int kSharpContact = 4;  // a sharp object with an event
    // out.stepContacts.
    static constexpr int kStepAny = 1;
    static constexpr int kStepSharp = 4;
    static constexpr int kStepItem = 8;
    static constexpr int kStepWall = 16;
    // Move flags.
    static constexpr int kMoveLocked = 1;
    static constexpr int kMoveWallOnly = 4;    // every contact a point-mass bounce, no impulse reported
    static constexpr int kMoveNoRough = 8;     // never the sticking wall answer
    static constexpr int kMoveNoSharp = 0x40;  // the sharp objects are left out
    static constexpr int kMoveSlide = 128;     // slide along the last contact plane
    // MI.restry bits besides its meaning as a whole.
    static constexpr int kRestryWeakImpulse = 0x2000000;
    static constexpr int kRestryNoRough = 0x4000000;
    static constexpr int kRestryPartnerFrame = 0x8000000;
    // modeWord.
    static constexpr int kModeMayStop = 2;
    static constexpr int kModeGuestCollides = 4;
    static constexpr int kModeResting = 8;

    // The owner's form: a body made on this station. `room` is where the
    // search for its room starts, `node` the scene object it moves (placed
    // by `nodeMatrix`), `bodyMatrix` its body frame (origin at the centre of
    // mass), `mode` how the node is taken (_MotionObject::AO_BY_...).
    _MovingItem(qvNetWorld* world, qvNode* room, qvNode* node, const qvMatrix& nodeMatrix,
                const qvMatrix& bodyMatrix, float radius, int mode);
    // A guest copy of another station's body with that net id.
    _MovingItem(qvNetWorld* world, qvNode* room, qvNode* node, const qvMatrix& nodeMatrix,
                const qvMatrix& bodyMatrix, float radius, int netId, int mode);
    // Frees the priority, drops the replicated channels, leaves every
    // neighbour list and the global list.
    ~_MovingItem() override;

    // ---- slot 5: the frame's end (derived classes move first, then call it)
    void run() override;

    // ---- slots 12 to 55
    virtual int fillQuery(NodeQuery& query);
    virtual void savePrevState();
    virtual void make_new_Pos();
    virtual void updateRoom();
    virtual void set_place(const qvMatrix& nodeMatrix, qvNode* room);
    virtual int pointCollision(const qvMatrix& tried, float* ts, float* depth, NodeQuery* query, int flags);
    virtual qvMatrix fitToPlane(const qvMatrix& tried, const qvMatrix& triedInverse, const qvVector& normal,
                                const qvVector& point);
    virtual void findNeighbours();
    virtual int Move(float dt, int flags);
    virtual int Move_1(float dt, int* flags);
    virtual void Move_3(int unused);
    virtual int Move_2(int flags);
    virtual int MoveItem_1(int flags, int* result);
    virtual void MoveItem_2_1(int* result);
    virtual void MoveItem_2_1_set_newM(float ts);
    virtual int MoveItem_2_1_3(int flags);
    virtual int MoveItem_2_2(int* result);
    virtual void MoveItem_2_set_ts();
    virtual void MoveItem_2_3(int flags, float ts);
    virtual void MoveItem_2_4(int flags);
    virtual int MoveItem_2_check();
    virtual void MoveItem_2_end(int* result);
    virtual void setM(qvNode* room, const qvMatrix& matrix);
    virtual void set_Pos(qvNode* room, const qvMatrix& matrix);
    virtual void set_V(const qvVector& v, const char* text);
    virtual void set_iW(const qvVector& w, const char* text);
    virtual void set_wMP(const qvVector& L, const char* text);
    virtual void setActiveFlag(int flag) { activeFlag = flag; }
    virtual void emptyHandler(const NodeQuery*) {}
    virtual void hitNotice(const qvVector& /*point*/, const qvVector& /*impulse*/) {}
    virtual void receiveHit(const NodeQuery& query, _MovingItem* hitter, float dt, const qvMatrix& matrix,
                            const qvVector& v, const qvVector& w);
    virtual void receiveHit(const NodeQuery& query, _MovingItem* hitter, float dt);
    virtual void receiveHitMessage(const uint8_t* body, int length);
    // A body runs through these; a copy's run is not queued (and the copy
    // stays at rest until it is woken again) while the pool has no more
    // than kActivationsKeptFromCopies activations free.
    void activate(int frames);
    void activateDirect(int frames) override;
    // Whether the copy `item` is hosted by the station `peer` (the station
    // that announced it, or whose range its id lies in).
    static bool hostedBy(const _MovingItem& item, int peer);
    // Why a hit the station now applying a message reports, by `hitter` at
    // `point`, is refused (null when it is taken): the hitter must be the
    // sender's, and the point and the hitter within reach of where this
    // body went over the last few seconds (`trail`); a replay's hits are
    // taken.
    const char* hitFault(const _MovingItem& hitter, const qvVector& point) const;
    virtual void notifyTouch(_MovingItem* other, int value);
    virtual void sendEvent(int subtype, int value);
    virtual void findByNetId(const uint8_t* message, int length);
    virtual void onTouch(_MovingItem*, int) {}
    virtual int receiveNetMessage(const uint8_t* message, int length);
    virtual void sendType1(_MovingItem* hit, const NodeQuery& query, float dt);
    // The hit message of this body's push on `hit`, to `hit`'s host.
    void sendHitReport(_MovingItem* hit, const NodeQuery& query, float dt);
    virtual void sendType4();
    virtual void sendType3();
    virtual void wake();
    // The ground normal below the body from the cached ground point, asked
    // again only when the body has moved away from it.
    virtual qvVector findGroundPoint();

    // The render operation of the body's node: the node as before, then the
    // dynamics trace and the road-trace mark (moving_trace.cpp).
    int renderNode(int flags, RenderContext* context) override;

    // ---- seams the box-shaped body fills
    // The collision detail of a box (2 moves as a ball, 3 as a box); 0 here.
    virtual int collisionDetail() const { return 0; }
    // The active collision points (body frame), at most kMaxCollisionPoints.
    static constexpr int kMaxCollisionPoints = 20;
    virtual int activeCollisionPoints(qvVector* out) const {
        (void)out;
        return 0;
    }
    // A box that another body hits switches its ball points on.
    virtual void enableBallPoints() {}

    // ---- messages (item_messages.cpp)
    // Type 12: a node this body knocked over has a new local matrix.
    void sendSignFall(const char* nodeName, const qvMatrix& matrix);
    void receiveSignFall(const uint8_t* body, int length);
    // Sends one message alone in a packet to every station (and records it).
    void sendMessage(const uint8_t* bytes, int length);

    // ---- guest copies (guest_copy.cpp)
    // Notes a new pose from the host once per frame, after the frame's
    // network events; nothing on a host.
    void run_after_ZephEvents();
    // The guest copy's frame, run instead of the body's own step: onto the
    // received pose, or smoothly toward it and with collisions near an
    // active body; slowing down when the host has sent nothing for a second.
    void slave_run();
    // The room that holds the body's node (the first room above it), or
    // the body's room when none does.
    qvNode* holdingRoom() const;

    // ---- contact events of sharp objects (contact_events.cpp)
    int receiveEvent(const Event& event);
    int processContactEvent();

    // ---- non-virtual operations
    void init0(float radius, const qvMatrix& nodeMatrix, const qvMatrix& bodyMatrix, qvNode* room);
    void setMassInertia(float mass, const qvVector& inertia);
    void setOutShape();
    void make_out();
    // The current matrix, inverse and room; while a move step is in
    // progress the tentative ones, so other bodies see it where it got to.
    const qvMatrix& getM() const { return MI.moving ? MI.goodM : M; }
    const qvMatrix& getInvM() const { return MI.moving ? MI.goodInvM : invM; }
    qvNode* getRoom() const { return MI.moving ? MI.goodRoom : room; }
    qvMatrix getPrevM() const { return prevM; }
    qvMatrix getPrevInvM() const { return prevInvM; }
    qvMatrix getNodeMatrix() const;
    qvVector getPrevIW() const;
    void setCollisionFlag(int bits);
    // The matrix check of the body: unit axes and a sane position, or the
    // program stops with a report.
    void testAM(const qvMatrix& matrix, const char* text, int number = 0);
    // The other body of a contact as a moving item, or null.
    _MovingItem* contactPartner(const NodeQuery& contact) const;
    // This body as the owner a scene query ignores and reports.
    void* queryOwner() { return static_cast<touch*>(this); }

    // The neighbour slots (neighbours.cpp).
    void forgetNeighbour(_MovingItem* item);
    // The six nearest moving items other than this one and `leftOut`.
    void collectNeighbours(const _MovingItem* leftOut);
    // Refiles the body in the neighbour grid: called after every change of
    // M, MI.goodM, MI.moving or out.collisionCentre made other than through
    // the setters and the move step, which call it themselves.
    void noteMoved() { neighbourGrid().refile(*this); }

    // ---- the body
    MovingListLink listItem;
    int shape = kShapeNone;
    float mass = 1;
    float radius = 0;
    qvVector inertia;
    qvVector V;
    qvVector iW;
    qvVector wMP;
    qvVector prevV;
    qvVector prevWMP;
    qvVector ts_dV;
    qvVector ts_diW;
    qvMatrix prevM;
    qvMatrix invM;
    qvMatrix prevInvM;
    qvMatrix nodeFromBody;
    qvMatrix bodyFromNode;
    qvVector gravity;
    qvNode* room = nullptr;
    qvNode* prevRoom = nullptr;
    // Guest copies: the last update noticed.
    float lastUpdateTime = 0;
    int16_t seenUpdateCounter = 0;
    int16_t updateCounter = 0;
    qvMatrix receivedNodeMatrix;
    qvVector receivedV;
    qvVector receivedIW;
    float speed = 0;
    int collisionFlags = 0;
    int oldCollisionFlags = 0;
    int replicatedFlags = 0;
    float collisionTime = 0;
    NodeQuery contactRecord;
    qvVector lastNormal;
    char roomName[kRoomNameSize] = {};
    qvVector groundPoint;
    qvVector groundNormal;
    int netId = 0;
    int restFlag = 0;
    int modeWord = kModeGuestCollides;
    int scheduled = 0;
    int activeFlag = 0;
    // A player drives the body (its owner sets it; bodies near it stay awake).
    int playerControl = 0;
    // The pending contact event of a sharp object (contact_events.cpp).
    int eventSubtype = 0;
    qvNode* eventParam = nullptr;  // the sharp object, or a tree node
    qvNode* eventNode = nullptr;   // the node that falls
    qvVector eventPoint;
    char eventData[kEventDataSize] = {};
    float wallRestitution = kDefaultRestitution;
    float wallFriction = kDefaultFriction;
    // The iteration record, the matrix and the record of the last step lie
    // together: every body's neighbour search reads MI.moving, M and
    // out.collisionCentre of all the others.
    MoveIteration MI;
    qvMatrix M;
    ItemOut out;
    float lastHitTime = 0;
    qvVector stepDisplacement;
    qvVector stepRotation;
    qvMatrix outM;
    qvMatrix contactFrame;
    ReplicaEntry* netEntries[kMaxNetEntries] = {};
    int nNetEntries = 0;
    // A copy that shares the last priority (allocCopyPriority) frees none.
    bool sharedPriority = false;
    _MovingItem* neighbours[kNeighbourCount] = {};
    float neighbourDist2[kNeighbourCount] = {};
    NeighbourGridPlace gridPlace;
    // A body hosted here: where it went (noted by its run), the places the
    // other stations' views of it and their hit reports come from.
    BodyTrail trail;

private:
    // Whether a run of this body may be queued now (see activate); a copy
    // refused is reported and left unscheduled.
    bool mayQueueRun();
    // Guest copies (guest_copy.cpp).
    bool activeNeighbourNear() const;
    bool activeNeighbourInReach(const qvMatrix& target, float dt) const;
    qvMatrix smoothedTarget(float dt) const;

    void construct(qvNode* room, float radius, const qvMatrix& nodeMatrix, const qvMatrix& bodyMatrix);
    void registerChannels();
    void clearEvent();
    // Replicated channels: V and iW as six little-endian floats, and the
    // contact flags as one int.
    static void packVelocities(void* item, void* buffer, int size);
    static void takeVelocities(void* item, void* data, int size);
    static void packFlags(void* item, void* buffer, int size);
    static void takeFlags(void* item, void* data, int size);
};

// ---- the list and the globals of the moving bodies

extern qvVector defaultGravity;
extern uint8_t movingPriorities[_MovingItem::kPriorityCount];
extern int lastMovingPriority;
extern uint16_t movingItemChannelId;

// p when it is a moving item of the list, else null (null for null).
_MovingItem* validMovingItem(const void* p);
// The first free priority from 100 on, or the last one plus one when all
// are taken (init0 stops the program once that reaches 400).
int allocMovingPriority();
// A copy's priority: a free one while fewer than kCopyPriorityCount are
// taken, else the last one, shared. However many bodies other stations
// announce, their copies never take the priorities this station's own
// bodies need (the last of which ends the game).
int allocCopyPriority();
void releaseMovingPriority(int priority);
// Forgets every body and priority (the vehicle module is unloaded).
void resetMovingItemList();
void initMovingConstants();
// The channel of the moving items' messages (980), and the landscape's
// tree-hit callback (the roadside objects' falling trees, when installed).
void setNetMessageRouter(int channelId);
void setTreeBoxFactory(TreeHitCallback factory);
// Runs run_after_ZephEvents on every guest copy; the world calls it once per
// frame after the frame's network events.
void runGuestCopyUpdates();
