// _Vehicle: the vehicle as an object of the world. It joins a rigid body
// that moves and collides (its _MovingBox base, which is also its task and
// its networked object), the physical model `_Car_V` that computes wheels,
// engine and forces, and the nodes of its type's model (VehicleTypeNodes).
// Every vehicle is in the program-wide vehicle list from construction to
// destruction.
//
// This file holds the object, its list and lookups, its set-up from the
// type (mass, inertia, wheels, collision points, cluster variant), its
// damage state and network messages and its fire. The vehicle's interface,
// cargo and impact join the same class; operations that they give meaning
// are virtual here with a plain answer.
#pragma once

#include <memory>

#include "engine/intrusive_list.h"
#include "moving/moving_box.h"
#include "physics/car_tech.h"
#include "physics/tech_system.h"
#include "vehicles/net_veh_in.h"
#include "vehicles/vehicle_damage.h"
#include "vehicles/vehicle_fire.h"
#include "vehicles/vehicle_frame.h"
#include "vehicles/vehicle_history.h"
#include "vehicles/vehicle_messages.h"
#include "vehicles/vehicle_motion.h"

class _Car_V;
struct NodeEventRecord;
struct TagRecord;
struct VehicleStepRecord;
class qvNetWorld;

constexpr int kVehicleHistorySize = 50;
constexpr int kInstrumentWords = 20;
constexpr int kInstrumentTachWord = 4;  // the type's engine speed at maximum power
constexpr int kDamageStatesMirror = MAX_VEHDEFORMATION + kWheelDamageStates;  // 17

// Vehicle flag word bits.
constexpr int kVehicleFlagVip = 1 << 0;
constexpr int kVehicleFlagHeavy = 1 << 1;  // heavier than 4000 and not a "daf"
constexpr int kVehicleFlagShown = 1 << 7;
constexpr int kVehicleFlagLamps = 1 << 8;

class _Vehicle : public SelfListItem, public _MovingBox {
public:
    // A world vehicle on its physical model (owned from now on). Fatal for a
    // null model.
    _Vehicle(qvNetWorld* world, _Car_V* model, int simLink, int word);
    // A vehicle placed from a data record without a physical model, its
    // model node at `nodeMatrix`: a parked vehicle of this station, or
    // (with a net id) a replica of another station's vehicle. A helicopter
    // root node makes it a helicopter body.
    _Vehicle(qvNetWorld* world, int techIndex, qvNode* room, const qvMatrix& nodeMatrix,
             qvNode* copterRoot = nullptr);
    struct ReplicaOf {
        int netId;
    };
    _Vehicle(qvNetWorld* world, int techIndex, qvNode* room, const qvMatrix& nodeMatrix, ReplicaOf replica,
             qvNode* copterRoot = nullptr);
    ~_Vehicle() override;

    // ---- the vehicle interface (named operations)
    virtual int vehicleKind() const { return 0; }  // 0 plain, 1 tractor, 2 semitrailer
    // The weighted damage of the whole vehicle.
    virtual float totalDamage() const;
    virtual float extraState() const { return extraStateValue; }
    virtual void setExtraState(float v) { extraStateValue = v; }
    // The condition changes by `amount` (the interface gives it meaning).
    virtual void changeCondition(float amount) { (void)amount; }
    // The cargo body's readouts; a payload limit of -1 means no cargo body.
    virtual float cargoLoadMass() const { return 0; }
    virtual float cargoPayloadLimit() const { return -1; }
    virtual float cargoLoadVolume() const { return 0; }
    virtual float cargoVolumeLimit() const { return 0; }

    // ---- the moving body's operations the vehicle replaces
    int receiveNetMessage(const uint8_t* message, int length) override;
    int applyDamageTable() override;

    // ---- the motion step (vehicle_motion.cpp)
    // Where the body wants to be at the end of the frame, by the motion
    // mode: the target matrix, V, iW, wMP, and from them the step's
    // displacement and rotation; then the wheel visuals.
    using _MovingBox::make_new_Pos;
    void make_new_Pos() override;
    void set_vehin_mode(int mode);
    // The setters first do the body's own work, then pass the new state to
    // the helicopter and to the model.
    void set_Pos(qvNode* room, const qvMatrix& matrix) override;
    void set_V(const qvVector& v, const char* text) override;
    void set_iW(const qvVector& w, const char* text) override;
    void set_wMP(const qvVector& L, const char* text) override;
    // The owner setter: the player's viewer attaches (non-zero) or leaves.
    void setOwner(int owner);
    // Placed there, and the model stood on the ground: kind 2 tilted onto
    // the road (placeAt), kind 1 as given (placeAtOnGround).
    void placeAt(qvNode* room, const qvMatrix& matrix);
    void placeAtOnGround(qvNode* room, const qvMatrix& matrix);
    // The wheel frames from the record's quantised steering, compression
    // and the spins, so that every station shows the same wheels.
    void updateWheelVisuals();

    // ---- the frame step (vehicle_frame.cpp)
    // Before the move: the frame's events, the fire between vehicles, the
    // motion step, the probe point, the leading corners and the move
    // flags. 1 when the move is to follow; 0 when vehicles stand still or
    // for a copy of another station's vehicle (which runs remoteStep).
    int locate(int* moveFlags);
    // The contact event slots cleared, then the body's whole move.
    void runMove(int flags);
    // The frame of a copy of another station's vehicle.
    void remoteStep();
    // The verdict on the player's collision with another vehicle in the
    // last move: the other vehicle's body, or null.
    _MovingItem* judgeCollision();
    // The report as it stands.
    _MovingItem* getCollisionReport(int* kind, float* severity) const;
    // The report of this frame's judgement, once: kind and severity 0 and
    // null when there was none.
    _MovingItem* takeCollisionReport(int* kind, float* severity) const;
    // The probe point's side follows the travel sense once the way between
    // the two probe points is clear; the leading corners of the reduced
    // collision set.
    void updateProbeSide();
    void updateLeadingCorners();
    // A burning vehicle close by for five seconds sets this one smouldering.
    void catchFireFromNeighbours();

    // ---- events met (vehicle_events.cpp)
    // An event node's record at the vehicle's position: 1 for the kinds
    // taken (4, 9, 12, 31), 0 otherwise.
    int checkEvent(const TagRecord* tag);
    // The flag probe along the step: a flag node it hits falls over in the
    // direction it was pushed.
    void updateFlags();
    // The player's vehicle: its light and hard hits, scrapes and wheel
    // impacts into the event slots, sent to the other stations.
    void contactEvents();

    // ---- after the move (vehicle_after_move.cpp)
    // The tail of the frame: cab tilt, lamp and signal words, contact
    // events, night flag, the body's run, wheel dust, the collision
    // verdict, the lamps' recovery and the packed record.
    void updateLamps();
    // The body (and its helicopter or model) back to the step's start.
    void returnToLast();

    // ---- the physics transfer (vehicle_physics_step.cpp)
    // Clamps the body's position and velocities into sane ranges; 0.
    int limit();
    // The model's step results into the vehicle, its record's corner data
    // and, when given, the step record of the body's move.
    void takePhysicsStep(VehicleStepRecord* record);

    // ---- set-up from the type
    void initInstance();
    void initFromType();
    // The cargo: `mass` at `point` (model frame); every mass-dependent
    // quantity follows.
    void setCargoLoad(float mass, const qvVector& point);
    void makeVehI();
    void computeGroundPoint();
    void setNumber(int number);
    void setVariant(int variant);

    // ---- damage state
    int get_state(float block[kVehicleStateWords]) const;
    int set_state(const float block[kVehicleStateWords]);

    // ---- messages to the replicas
    void sendNetMember(int kind);
    void sendLoad();
    // The damage states mirror and the vehicle value (kept in the record too).
    void sendDamageStates(float value);
    void sendEffectSlots();

    // ---- fire
    void extinguish(int forced);

    // ---- history (vehicle_history.cpp)
    // Once per frame after the step: a sample every 0.2 s of physics time,
    // and the last good place kept by the motion mode.
    void recordHistory();
    // Copies the sample k steps back (0 the newest, 49 the oldest) into
    // `out`; false, and `out` untouched, outside that range.
    bool historySample(int k, VehicleHistorySample& out) const;

    bool isHelicopter() const { return vehicleClass == kClassHelicopters; }
    bool isVip() const { return (flags & kVehicleFlagVip) != 0; }
    // A VIP vehicle (the player's) sends its instruments and effect slots.
    void setVip(bool vip);
    const _Car_V_STR& tech() const { return vehicleTech[techIndex]; }
    _Car_V* physicalModel() const { return model.get(); }

    // ---- members of the motion step
    int vehinMode = kVehinFromData;
    VehicleModelOutput modelOutput;
    HelicopterController* helicopter = nullptr;  // not owned
    int freeMoving = 1;
    qvVector couplingOffset;  // body frame
    float wheelSpin[kTechWheelSlots] = {};
    float steeringNormalised = 0;
    float surfaceNoise = 0;
    float surfaceNoisePitch = 1;
    int motionFlags = 0;
    float speedReadout = 0;
    int engineFlagReadout = 0;
    qvVector acceleration;
    qvVector lastSetV, lastSetIW, lastSetWMP;
    int dustSide[kTechWheelSlots] = {};

    // ---- members
    int objectNumber = 0;
    int vehicleClass = 0;
    float baseMass = 0;
    int showNicRequest = 0;
    qvNode* wheelNode[kTechWheelSlots] = {};
    qvMatrix wheelMatrix[kTechWheelSlots];
    qvMatrix ninthFrame;  // the viewer's frame in the cab
    _NetVehIn netVehIn;
    int techIndex = 0;
    int wheelCount = 0;
    int physicalWheelCount = 0;
    float damageWeights[kDamageWeightCount] = {};
    float suspensionTravel[kTechWheelSlots] = {};
    qvVector extraWheelRest[kTechWheelSlots];
    qvVector extraWheelPoint[kTechWheelSlots];
    float dustStart[kTechWheelSlots] = {};
    int dustSurface[kTechWheelSlots] = {-1, -1, -1, -1, -1, -1, -1, -1};
    int contactIndex[kTechWheelSlots] = {-1, -1, -1, -1, -1, -1, -1, -1};
    float restHalfTravel[kTechWheelSlots] = {};  // the mean half travel, the ground point's
    qvNode* hitFlagsNode = nullptr;
    float creationTime = 0;
    // The ring of past places and the last good place (vehicle_history.cpp).
    VehicleHistory history;
    qvVector frontProbe, rearProbe;          // model frame
    qvVector frontProbeBody, rearProbeBody;  // body frame
    int probeSide = 1;
    int variant = 0;
    int cornerWheel[4] = {0, 1, 2, 3};
    double randomPhase[4] = {};
    float lampPhase = 0;
    int simLink = 0;
    qvMatrix createMatrix;
    qvNode* createRoom = nullptr;
    int flags = 0;
    int copterNumber = 0;    // the helicopter's object number within its block
    int copterReplica = 0;   // a copy of another station's helicopter
    int copterBodyWord = 0;  // handed back unchanged when the body is rebuilt
    // Called with 0 when the vehicle is destroyed (the viewer sets it).
    void (*detachCallback)(int) = nullptr;
    float instruments[kInstrumentWords] = {};
    qvVector groundReference;
    int damageStates[kDamageStatesMirror] = {};
    int wheelDamageState[kTechWheelSlots] = {};
    TechSystem ownTech[kVehicleOwnTechSystems];
    VehicleFire fire;
    EventSlot eventSlots[kEventSlotCount];
    float extraStateValue = 1.0f;
    CollisionReport collisionReport;
    int leadingCorner[4] = {1, 1, 1, 1};
    float fireNearSince = 0;
    int reportRoadPosition = 0;
    int noReducedCollision = 0;
    int zoneFlag = 0;
    int secondMoveFlag = 0;
    float zoneValue = 0;
    // After the move.
    float cabTiltX = 0, cabTiltY = 0;
    int sparkRequest = 0;
    qvVector sparkPoint;
    int headlampMode = 0;
    int nightFlag = 0;
    int brakeFlag = 0;
    int reversingFlag = 0;
    int sirenFlag = 0;
    int exhaustFlag = 0;
    int bit18Flag = 0;  // stays 0 here; a replica takes it from the record
    int lampsWorking = 1;
    float lampFailureTime = 0;
    float lampFailureSpan = 60.0f;
    float historyHold = 60.0f;

protected:
    std::unique_ptr<_Car_V> model;

private:
    void takeSpikeStrip(const NodeEventRecord& e);
    void setEventSlot(int slot, float level, const qvVector& point);
    bool drivenStep(const qvMatrix& start, float dt, qvMatrix& Mt);
    void rigidBoxStep(const qvMatrix& start, float dt, qvMatrix& Mt);
    int modelStep(float dt, qvMatrix& Mt);
    void takeModelOutput();
    void takeModelPreviousPose();

    void commonInit();
    void initFromData(int techIndex, qvNode* room, const qvMatrix& nodeMatrix, qvNode* copterRoot);
    void placeCollisionPoints();
    void updateNinthFrame();
    void openDataChannel();
    static void packRecord(void* vehicle, void* buffer, int size);
    static void takeRecord(void* vehicle, void* data, int size);
    void sendToReplicas(const VehicleMessage& m);
    void receiveLoad(const VehicleLoad& load);
    void receiveDamageStates(const VehicleDamageStates& states);
    void refuse(const char* text, long number);
    void takeBodyFrame(const qvMatrix& centreOfMass);

    ReplicaEntry* dataChannel_ = nullptr;
    int warnedRawMember_ = 0;
    int warnedShortStrip_ = 0;
};

// ---- the vehicle list

extern ListHead vehicleList;

// p when it is the address of a vehicle in the list, else null.
_Vehicle* findVehicle(const void* p);
// The vehicle whose moving body is the item, when it is in the list.
_Vehicle* findVehicleOfItem(_MovingItem* item);
// The vehicle whose moving body is the item when the body is a vehicle's
// (box kind and object class 2), else null.
_Vehicle* vehicleFromMovingItem(_MovingItem* item);
_Vehicle* firstVehicle(ListHead* list = &vehicleList);
_Vehicle* vehicleFromEntry(ListItem* entry);
_Vehicle* nextVehicle(const _Vehicle* vehicle);
