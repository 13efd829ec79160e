// _Vehicle: the vehicle as an object of the world. It joins a rigid body
// that moves and collides (its _MovingBox base, which is also its task and
// its networked object), the physical model `_Car_V` that computes wheels,
// engine and forces, and the nodes of its type's model (VehicleTypeNodes).
// Every vehicle is in the program-wide vehicle list from construction to
// destruction.
//
// This file holds the object, its list and lookups, its set-up from the
// type (mass, inertia, wheels, collision points, cluster variant), its
// damage state and network messages, its fire, and the vehicle interface
// the game, the viewer and the tractor reach it through: the damage model
// with its repair, the cargo, and the impact, task run and condition.
#pragma once

#include <memory>

#include "ai/world/ai_ids.h"
#include "engine/intrusive_list.h"
#include "moving/moving_box.h"
#include "physics/car_tech.h"
#include "physics/tech_system.h"
#include "render/node_query.h"
#include "vehicles/vehicle/cargo_container.h"
#include "vehicles/vehicle/glow_pool.h"
#include "vehicles/vehicle/net_veh_in.h"
#include "vehicles/vehicle/vehicle_damage.h"
#include "vehicles/vehicle/vehicle_effect_view.h"
#include "vehicles/vehicle/vehicle_fire.h"
#include "vehicles/vehicle/vehicle_frame.h"
#include "vehicles/vehicle/vehicle_history.h"
#include "vehicles/vehicle/vehicle_messages.h"
#include "vehicles/vehicle/vehicle_motion.h"
#include "vehicles/vehicle/vehicle_physics_step.h"
#include "vehicles/vehicle/vehicle_readouts.h"
#include "vehicles/vehicle/vehicle_zone_events.h"

class CopterBodyKeeper;
class _Car_V;
class RenderContext;
struct NodeEventRecord;
struct TagRecord;
class TraceSystem;
class qvNetWorld;

constexpr int kVehicleHistorySize = 50;
constexpr int kDamageStatesMirror = MAX_VEHDEFORMATION + kWheelDamageStates;  // 17

// Vehicle flag word bits.
constexpr int kVehicleFlagVip = 1 << 0;
constexpr int kVehicleFlagHeavy = 1 << 1;        // heavier than 4000 and not a "daf"
constexpr int kVehicleFlagShadow = 1 << 3;       // casts a ground shadow
constexpr int kVehicleFlagDamageTable = 1 << 7;  // the body's zones take damage
constexpr int kVehicleFlagLamps = 1 << 8;        // its lamps' and wheels' effects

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

    // ---- the vehicle interface, in its slot order (the destructor first).
    // The damage model: nine body zones of the damage table and the
    // physical model's 27 damage channels, each moved by an amount at the
    // rate of its damage weight. An amount passed by address is a budget:
    // a positive one repairs, a negative one damages, and what is left is
    // written back; a move answers 1 when the budget ran out on the way and
    // 0 when its zone or channel reached its end first. Zone operations
    // need the damage table, channel operations the physical model; without
    // them they do nothing and readouts give 0.
    virtual int kind() const { return 0; }  // 0 plain, 1 tractor, 2 semitrailer
    // Zones 1, 0, 3, 2; the last move's result.
    virtual int hitFrontZones(float* amount);
    // The rim channel of each steering wheel, then the steering channel.
    virtual void hitSteering(float* amount);
    // Every wheel's rim channel; the tyres' system renewed.
    virtual void hitWheelGroupA(float* amount);
    // Wheel by wheel the signed and the tyre channel; both brake systems
    // renewed.
    virtual void hitWheelGroupsBC(float* amount);
    virtual int hitChannel1(float* amount);
    // The engine channel and its wear rule; a fire is put out.
    virtual void hitChannel0(float* amount);
    // At most 1 of the amount over zones 0 to 8; the last move's result.
    virtual int hitAllZones(float* amount);
    // Σ |value| × weight over a group (zonesDamage keeps the signs).
    virtual float frontZonesDamage() const;
    virtual float steeringDamage() const;
    virtual float wheelGroupADamage() const;
    virtual float wheelGroupsBCDamage() const;
    virtual float channel1Damage() const;
    virtual float channel0Damage() const;
    virtual float zonesDamage() const;
    // Σ |position| over the zones.
    virtual int zoneSteps() const;
    // 1 when a front zone (1, 2, 3) shows damage.
    virtual int frontDamaged() const;
    // An event node's record at the vehicle's position: 1 for the kinds
    // taken (4, 9, 12, 31), 0 otherwise (vehicle_events.cpp).
    virtual int checkEvent(const TagRecord* tag);
    // Without a physical model at the matrix; with one stood on the road
    // and the gear box in neutral. The mode is the tractor's.
    virtual void place(qvNode* room, const qvMatrix& matrix, int mode);
    // 1.0 mends everything, a negative amount damages: one budget spent in
    // a fixed order. 1 when some of it is left.
    virtual int repairBy(float amount);
    // The weighted damage of the whole vehicle, 0 (intact) to 1; 0 without
    // a physical model.
    virtual float damageLevel() const;
    // Lifts the channels that stand at their end by one step.
    virtual int repairFullChannels(float* amount);
    virtual void V_set_V(const qvVector& v);
    virtual void V_set_iW(const qvVector& w);
    virtual void allowFlares() { flareSuppression = 0; }
    virtual void suppressFlares() { flareSuppression = 1; }
    virtual void setPlayerControl(int flag);
    virtual void setSpecialMode(int mode);
    virtual void renewTechSystem2();
    virtual void renewTechSystem3();
    // The cargo (the container's own rules are in cargo_container.h); after
    // each change the carried mass and its centre go to the physics.
    virtual void resetLoad();
    virtual void setLoadParameters(float mass, float height, float square);
    virtual void clearLoad();
    // -1 for the limits and 0 for the load while the body is not set up.
    virtual float payloadLimit() const { return cargo.configured ? cargo.payloadLimit : -1.0f; }
    virtual float volumeLimit() const { return cargo.configured ? cargo.volumeLimit : -1.0f; }
    virtual float loadMass() const { return cargo.configured ? cargo.loadMass : 0.0f; }
    virtual float loadVolume() const { return cargo.configured ? cargo.loadVolume : 0.0f; }
    // 0 all taken, 1 the volume limited, 2 the payload limited, -2 the
    // body is not set up; what was not taken stays in volume and mass.
    virtual int loadCargo(float* volume, float* mass);
    virtual int addCargo(float* volume, float* mass);
    virtual void unloadCargo(float fraction, float* volumeOut, float* massOut);
    virtual float cargoMass() const { return loadMass(); }
    // As the plain ones here; a tractor scales them for its semitrailer.
    virtual int loadCargoScaled(float* volume, float* mass) { return loadCargo(volume, mass); }
    virtual int addCargoScaled(float* volume, float* mass) { return addCargo(volume, mass); }
    virtual void unloadCargoScaled(float fraction, float* volumeOut, float* massOut) {
        unloadCargo(fraction, volumeOut, massOut);
    }
    // Charges the vehicle's player for a hit of this impulse (world).
    virtual void hit(const qvVector& point, const qvVector& impulse);
    virtual float getSpareValue() const { return cargo.spareValue; }
    virtual void setSpareValue(float v) { cargo.spareValue = v; }

    // ---- further damage and cargo operations (vehicle_interface.cpp)
    // At most 1 of the amount over channels 0, 1, each wheel's three, 2;
    // 1 when some is left.
    int hitAllChannels(float* amount);
    // Lorries and tractors carry a minimum load (one seventh of the
    // payload) as filler; on = 0 takes it away.
    void setMinimumLoad(int on);
    // The extra mass and its centre (model frame) to the physics.
    void setLoadMassCentre(float mass, const qvVector& centre) { setCargoLoad(mass, centre); }
    float dashValue() const { return dashboardEnabled ? dashboardValue : 0.0f; }
    // Wheels whose channels take part in the damage model (at most 8).
    int damageWheelCount() const;
    bool hasDamageTable() const;

    // ---- impact, run and condition (vehicle_impact.cpp)
    // An impulse J at a world point: the player charged, the physical model
    // and the body zones damaged by direction, pieces thrown.
    void impact(const qvVector& point, const qvVector& J);
    void hitNotice(const qvVector& point, const qvVector& impulse) override { impact(point, impulse); }
    // The task run of a vehicle that runs alone: a vehicle at rest skips
    // its physics; otherwise its move step and the rest snapshot.
    void run() override;
    int isAtRest() const;
    // What the rest test compares with from now on.
    void takeRestSnapshot();
    // Locate, move and the tail of the frame.
    void moveStep();
    // Zone 0 shows the front's look; changes go to the other stations.
    void updateDamageLook();
    // 0..1: what is left of the lamps and equipment after a heavy hit,
    // a fall on the side or roof, a fire and the body's damage.
    float equipmentCondition() const;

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
    // The swept sphere of the step, in the room the step started in
    // (vehicle_query.cpp).
    int fillQuery(NodeQuery& query) override;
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
    // Spray from the touching wheels of a fully stepped, upright model;
    // dust puffs from the wheels whose dust side is set, each driven wheel's
    // side taken from the model's motion first (vehicle_wheel_puffs.cpp).
    void sprayFromWheels();
    void dustFromWheels();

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
    // A burning vehicle close by for five seconds sets this one smouldering;
    // a fire of its own wears the engine and the fuel, and after five
    // seconds the extinguisher goes off.
    void catchFireFromNeighbours();
    // The road under a simulation player's vehicle into its road report;
    // none found clears `reportRoadPosition` for the frame.
    void reportRoad();
    // The road verdict (kinds 1 to 5, 0 none) on this player's collision
    // with `other`, both found on roads at their start places.
    int roadVerdictWith(const _Vehicle& other) const;
    // The charge the extinguisher used off the player's truck record.
    void chargeExtinguisher();

    // ---- events met (vehicle_events.cpp)
    // The flag probe along the step: a flag node it hits falls over in the
    // direction it was pushed.
    void updateFlags();
    // A petrol station's event node placed by `frame`: a pump that can set
    // things alight within reach of the flame point sets the vehicle
    // smouldering (unless it burns already).
    void checkPumps(const NodeEventRecord& e, const qvMatrix& frame);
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
    // The light bar of a police car with its siren on, for this frame.
    void updatePoliceLights();

    // ---- drawing (vehicle_visuals.cpp)
    // The body node's render operation: updateVisuals.
    int renderNode(int flags, RenderContext* context) override;
    // Poses the model for this frame's drawing (wheels, cab, switches) and
    // draws the body; 0, and nothing drawn, while the lamp flares are asked
    // for. Marks the vehicle as in view when its node is.
    int updateVisuals(RenderContext* context, int flags);
    // The switches of the body a kind of vehicle sets itself (a
    // semitrailer's logo and support legs).
    virtual void updateDrawSwitches() {}
    // A replica's wheel frames from its record: spin, the front wheels'
    // steering, the springs' compression.
    void poseWheelsFromRecord();
    // The lamp flares' request word: set, then served once (the flares
    // shown, the word cleared).
    void requestFlares() { flareSuppression = 1; }
    void serveFlares();
    int flaresRequested() const { return flareSuppression; }

    // ---- lamps, horn and the body's switches (vehicle_lamps.cpp)
    // The stop, reversing, glow and head lamp switches, each time the
    // vehicle is drawn.
    void updateRearLamps();
    // The horn's sound object: the upgraded horn, a lorry's or a car's.
    void* hornSound() const;
    // The draw at an explicit transform: siren, damage, front lamps.
    int renderNodeAt(int flags, const qvMatrix& matrix, const qvMatrix& reference,
                     RenderContext* context) override;
    // The collision query: the body's detail variant by the record's detail.
    int collideNode(int flags, NodeQuery& query) override;

    // ---- the frame's effects (vehicle_effects.cpp): exhaust smoke, wheel
    // dust, flames and mine steam, from what the record carries.
    void updateEffects();

    // ---- shadow and lamp lights (vehicle_lamp_lights.cpp), for a vehicle
    // that was in view when it was last drawn.
    void showNic();

    // ---- the physics transfer (vehicle_physics_step.cpp)
    // Clamps the body's position and velocities into sane ranges; 0.
    int limit();
    // How finely the model steps and how finely the body collides, by the
    // vehicle's closeness to its first observer (none: as they are).
    void choosePhysicsDetail();
    // The model's step results into the vehicle, its record's corner data
    // and, when given, the step record of the body's move.
    void takePhysicsStep(VehicleStepRecord* record);
    // The model's tyre marks of the step, handed to the room's traces.
    void handTraces(TraceSystem& traces);
    // The ground contact a wheel's tyre mark is laid on: the model's probe,
    // owned by the vehicle's node unless the debug display is on.
    NodeQuery traceContact(int wheel) const;
    // A blow on the body at a world point: its velocities take the impulse,
    // then the impact handler its damage.
    void takeHit(const qvVector& point, const qvVector& impulse);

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
    // What each model step hands the body's move: it asks for the tyre
    // marks and reports mines.
    VehicleStepRecord stepRecord{VehicleStepRecord::kMakeTraces | VehicleStepRecord::kReportMines};
    HelicopterController* helicopter = nullptr;  // not owned
    int freeMoving = 1;
    // The first body that watches this vehicle: the vehicle the viewer
    // follows, taken afresh before each step (`locate`); the physics detail
    // follows the distance to it.
    _MovingItem* firstObserver = nullptr;
    qvVector couplingOffset;  // body frame
    float wheelSpin[kTechWheelSlots] = {};
    float steeringNormalised = 0;
    float surfaceNoise = 0;
    float surfaceNoisePitch = 1;
    int motionFlags = 0;
    float speedReadout = 0;
    int engineFlagReadout = 0;
    // The model's readouts of the last step (a replica's from its record).
    VehicleReadouts readouts;
    qvVector acceleration;
    qvVector lastSetV, lastSetIW, lastSetWMP;
    int dustSide[kTechWheelSlots] = {};
    // The wheels' spray (vehicle_wheel_puffs.cpp): the puffs' size, and the level
    // of the splash sound the player's vehicle feeds.
    float sprayScale = 1.0f;
    float splashLevel = 0;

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
    int visualWheelCount = 0;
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
    qvVector frontProbe, rearProbe;            // model frame
    qvVector frontProbePoint, rearProbePoint;  // body frame
    int probeSide = 1;
    int variant = 0;
    int cornerWheel[4] = {0, 1, 2, 3};
    double randomPhase[4] = {};
    float lampPhase = 0;
    int simLink = 0;
    qvMatrix createMatrix;
    qvNode* createRoom = nullptr;
    int flags = 0;
    // The police pursuit level: written by the simulation and the police
    // cars, read and raised by the helicopters.
    int pursuitLevel = 0;
    int copterNumber = 0;   // the helicopter's object number within its block
    int copterReplica = 0;  // a copy of another station's helicopter
    // The room that made this helicopter body, told as it goes (not owned).
    CopterBodyKeeper* copterKeeper = nullptr;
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
    CollisionReport collisionReport;
    int leadingCorner[4] = {1, 1, 1, 1};
    float fireNearSince = 0;
    int reportRoadPosition = 0;
    // The road report of a simulation player's vehicle (the body's move
    // reads it): the road's half width, centre point, unit tangent, side
    // (Z × tangent) and whether the place is off the road's lanes.
    struct RoadReport {
        float halfWidth = 0;
        qvVector point, tangent, side;
        int offRoad = 0;
    } roadReport;
    int noReducedCollision = 0;
    int zoneFlag = 0;
    int secondMoveFlag = 0;
    float zoneValue = 0;
    // After the move.
    float cabTiltX = 0, cabTiltY = 0;
    // The first contact with a fixed obstacle since the last step after
    // the move, which throws sparks from it when the body scrapes along.
    int sparkRequest = 0;
    qvVector sparkPoint;
    int headlampMode = 0;
    int nightFlag = 0;
    int brakeFlag = 0;
    int reversingFlag = 0;
    int sirenFlag = 0;
    // The police light bar (police_light_bar.cpp): 1 while it shows, and
    // its phase.
    int policeLightsFlag = 0;
    float policeLightAngle = 0, policeBeamAngle = 0;
    // The bar's lights, handed to the game frame after frame.
    GlowPool glowPool;
    int exhaustFlag = 0;
    int bit18Flag = 0;  // stays 0 here; a replica takes it from the record
    // The heavy-hit flag: 0 after a heavy hit (at lampFailureTime) until
    // lampFailureSpan has passed; lamps and equipment are off meanwhile.
    int lampsWorking = 1;
    float lampFailureTime = 0;
    float lampFailureSpan = 60.0f;
    float historyHold = 60.0f;
    // The damage model and the cargo.
    PlayerId player = noPlayer();
    CargoContainer cargo;
    int runsAlone = 1;         // 0 while a tractor runs the coupled pair
    int flareSuppression = 0;  // no lamp flares while set; the flares' request word
    int drawingFlag = 0;       // set while the vehicle's node is drawn
    float dashboardValue = 0;
    int dashboardEnabled = 0;
    // What the rest test compares with: the controls, the target and the
    // body as the last moving frame left them.
    struct RestSnapshot {
        float throttle = 0, steering = 0, brake = 0;
        int throttleKey = 0, brakeKey = 0;
        qvVector target, position, V, iW;
    } rest;
    int warnedMassless = 0;
    // The light and zone events met while synchronised with the player
    // (vehicle_zone_events.h), and the police car's alarm word (1 while it
    // chases: it then ignores the lights).
    VehicleEventSlots zoneEvents;
    int policeAlarm = 0;
    // A radar police car's warning to the player's truck it sees: its
    // distance × 0.01 (the viewer shows it).
    float radarWarning = 0;
    // Kept by the synchronisation with the simulation's player
    // (player_sync.h): the pursuit state (offences.h), the lamps at night,
    // and the speed the vehicle starts with when it turns physical without
    // a player.
    int pursuitState = 0;
    int lampSwitch = 0;
    float switchSpeed = 0;
    // What the effects see of this vehicle.
    VehicleEffectView effectView{*this};

protected:
    std::unique_ptr<_Car_V> model;
    // A pending push of a joint becomes a contact of the model's coming
    // step (not while the player drives or the model steps fully).
    void takeJointPush(float dt);

private:
    void takeSpikeStrip(const NodeEventRecord& e);
    void setEventSlot(int slot, float level, const qvVector& point);
    void drawTraceMarks(int traceLevel);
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

// The splash sound's level after a wheel of the player's vehicle sprayed
// (flags: 2 the player's, 1 a wet road kind) at `speed`.
float splashSoundLevel(float level, uint32_t flags, float speed);
// The size of a wheel's dust puff `sinceStart` seconds after the wheel met
// the ground it raises dust from: growing to 2.2 over 0.8 s.
float wheelDustSize(float sinceStart);
// Which way a wheel throws its dust: 0 none (a wheel that is not driven,
// or the vehicle slower than walking pace over the ground), 1 backwards
// while it rolls forwards, -1 forwards while it backs.
int wheelDustSide(bool driven, float groundSpeed, float forwardSpeed);

// ---- the vehicle list

extern ListHead vehicleList;

// p when it is the address of a vehicle in the list, else null.
_Vehicle* findVehicle(const void* p);
// The vehicle whose moving body is the item, when it is in the list.
_Vehicle* findVehicleOfItem(_MovingItem* item);
// The vehicle whose moving body is the item when the body is a vehicle's
// (box kind and object class 2), else null.
_Vehicle* vehicleFromMovingItem(_MovingItem* item);
// The farthest a vehicle's reference point (either probe point) has lain
// from its collision centre, and the longest vehicle type, over every
// vehicle placed so far: the neighbour grid files bodies by their centre,
// and a search by reference point widens its reach by this much.
float largestReferenceReach();
float longestVehicle();
// Widens both to at least these (as a vehicle is placed).
void noteVehicleExtent(float reach, float length);
_Vehicle* firstVehicle(ListHead* list = &vehicleList);
_Vehicle* vehicleFromEntry(ListItem* entry);
_Vehicle* nextVehicle(const _Vehicle* vehicle);

// The vehicles' runs since the world's last reset: their time (seconds)
// and number, for the viewer's statistics.
extern double vehicleRunTime;
extern int vehicleRunCount;
void resetVehicleGlobals2();
