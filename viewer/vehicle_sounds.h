// The sound and the force feedback of the vehicle the player's viewer is
// attached to, once per frame (`_Viewer::make_sounds`, make_sounds.cpp):
// the radar detector, the engine's start, idle, full and stop voices, gear
// changes, creaks and air, the engines of two nearby vehicles and a
// helicopter, skidding, gravel, the horn, hits, air brakes; and the six
// driving effects on the wheel (centring spring, damper, drift, steering
// damage, off-road rumble, bounce).
//
// What it reads of the vehicle is gathered into one `VehicleSoundInput`
// each frame by the installed reader (vehicle_sound_input.cpp fills it from
// the vehicle and its physical model; a vehicle part that keeps more, or a
// test, installs its own). The reader's `consumed` hands back what the
// frame used up: the radar level and the hit flags.
#pragma once

#include <cstdint>

#include "engine/math.h"

class SoundSource;
class _Vehicle;
class cFFBEF_ToCenter;
class cFFBEF_ResistOnMove;
class cFFBEF_Constant;
class cFFBEF_offRoad;
class cFFBEF_bounce;

// ---- the sound set, looked up by name when the world is set up

enum class VehicleSound {
    Break,
    Hit,
    Crash2,
    Crash4a,
    Crash9,
    Hitme,
    Start,
    Start0,
    StopEng,
    Idle,
    Full,
    Jidle,
    Jfull,
    Gear,
    Extcar,
    Helicopter,
    Stones,
    Pss,
    Pss2,
    Antiradar,
    Startgloch,
    Kriak,
    Air,  // pss2Sound when pssSound exists, else none
    Count
};
constexpr int kVehicleSoundSlots = static_cast<int>(VehicleSound::Count);

struct ViewerSoundSet {
    SoundSource* slot[kVehicleSoundSlots] = {};
    SoundSource* operator[](VehicleSound s) const { return slot[static_cast<int>(s)]; }
};

// Empty until bound.
ViewerSoundSet& viewerSounds();
// The name of a slot ("breakSound"...); "" for the air slot, which has none.
const char* viewerSoundName(VehicleSound s);
// Fills every slot through `lookup` (a name to its sound source or null).
using ViewerSoundLookup = void* (*)(const char* name);
void bindViewerSounds(ViewerSoundLookup lookup);
void clearViewerSounds();

// ---- the driving effects, made by the game on the wheel (any may be null)

struct DrivingForces {
    cFFBEF_ToCenter* centre = nullptr;
    cFFBEF_ResistOnMove* resist = nullptr;
    cFFBEF_Constant* drift = nullptr;
    cFFBEF_Constant* steerDamage = nullptr;
    cFFBEF_offRoad* offRoad = nullptr;
    cFFBEF_bounce* bounce = nullptr;
};

// ---- what the frame reads of the vehicle

// Words of the vehicle's sound event record.
constexpr int kSoundEventWords = 20;
constexpr int kSoundEngineSpeed = 2;
constexpr int kSoundEngineRange = 4;
constexpr int kSoundThrottle = 6;
constexpr int kSoundStartState = 7;  // 0: the start fails
constexpr int kSoundGearChange = 10;
constexpr int kSoundCreak = 11;
constexpr int kSoundAir = 12;
constexpr int kSoundEngineState = 13;  // 1 starting, 2 running, 3 stopping
constexpr int kSoundQuietGear = 16;
constexpr int kSoundSkid = 19;

constexpr int kEngineSoundStarting = 1;
constexpr int kEngineSoundRunning = 2;
constexpr int kEngineSoundStopping = 3;

constexpr int kSoundNeighbours = 6;
constexpr int kNeighbourHelicopter = 5;

// Hit records, by what hit.
constexpr int kHitRecords = 11;
constexpr int kHitLight = 0;
constexpr int kHitMedium = 1;
constexpr int kHitStrong = 2;
constexpr int kHitDamage = 3;
constexpr int kHitBullet = 4;

// Ground contact kinds and surfaces the sounds and forces tell apart.
constexpr int kContactRoad = 1;
constexpr int kSurfaceBumpy = 1;
constexpr int kSurfaceGravel = 6;
constexpr int kSurfaceDirt = 2;

struct SoundNeighbour {
    int state[2] = {};  // counted when both are 2
    int kind = 0;       // 5 helicopter; 3 and 4 make no engine sound
    float mass = 0;
    qvVector origin;  // world
};

struct SoundHit {
    int flag = 0;
    qvVector point;  // vehicle axes; the bullet's in world coordinates
    float magnitude = 0;
    float stamp = 0;  // physics time
};

struct SoundWheel {
    int onGround = 0;
    int contactKind = 0;
    int surface = 0;
};

// A front wheel's share of the aligning force.
struct SoundFrontWheel {
    qvVector position;         // vehicle axes
    qvVector normal{0, 0, 1};  // ground normal, world
    float steerAngle = 0;
    float load = 0;
    float referenceLoad = 0;  // the type's load for the wheel
};

struct VehicleSoundInput {
    int hasRadarDetector = 0;
    float radarLevel = 0;  // cleared every frame
    float events[kSoundEventWords] = {};
    float mass = 0;
    qvMatrix worldM;     // this frame's world matrix
    qvMatrix previousM;  // last frame's (the aligning force's motion)
    qvMatrix secondM;    // the body's second matrix (hit points into vehicle axes)
    int neighbourCount = 0;
    SoundNeighbour neighbours[kSoundNeighbours];
    SoundHit hits[kHitRecords];
    int typeWord = 0;
    SoundSource* horn = nullptr;

    // The physical vehicle; the rest is read only with one.
    bool hasModel = false;
    float speed = 0;         // m/s
    float forwardSpeed = 0;  // m/s along the vehicle's axis, signed
    float bodySpeed = 0;
    int frontFlag[2] = {};  // a front wheel's flag: set while it is lifted
    SoundWheel wheels[4];
    SoundFrontWheel front[2];
    float frontLoad[2] = {};
    int steerDamage = 0;
    int steerDamageMax = 0;
    int steerKick = 0;
    int auxFlag = 0;
    int exploded = 0;
    float brakePressure = 0;
    int brakeHeld = 0;
    int ffbEnabled = 0;  // 1 when this vehicle drives the force feedback
};

// What a reader does: fills the input of a frame; hands back what the frame
// used up (the radar level, now 0, and the hit flags it cleared).
struct VehicleSoundReader {
    void (*read)(_Vehicle* vehicle, VehicleSoundInput& in) = nullptr;
    void (*consumed)(_Vehicle* vehicle, const VehicleSoundInput& in) = nullptr;
};
// The reader of vehicle_sound_input.cpp unless another is installed.
VehicleSoundReader& vehicleSoundReader();
void installVehicleSoundReader(const VehicleSoundReader& reader);
// The reader over the vehicle and its physical model, and what it hands
// back (the radar warning the frame used up).
void readVehicleSoundInput(_Vehicle* vehicle, VehicleSoundInput& in);
void consumeVehicleSoundInput(_Vehicle* vehicle, const VehicleSoundInput& in);

// ---- the frame's clock and controls, as make_sounds sees them

struct SoundFrame {
    double dt = 0;          // the room's frame length
    double roomTime = 0;    // the room's clock, seconds
    int frameCount = 0;     // the world's frame count
    float physicsStep = 0;  // the radar's beep period is counted in it
    float physicsTime = 0;
    int viewerRuns = 0;  // the viewer's run count
    bool outside = false;
    bool joystick = false;  // a joystick is active
    bool prnJoy = false;
    bool horn = false;  // the horn action is held
    qvMatrix camInv;    // world to listener
    DrivingForces forces;
};

// Program-wide state of the sounds (kept across attaches).
struct VehicleSoundGlobals {
    int gearLatch = 0;
    double lastStartSound = -1e9;
    int stopCounter = 0;  // frames of the current stop
    float offRoadFrequency = 1.0f;
    double lastStandingAir = -1e9;
};
VehicleSoundGlobals& vehicleSoundGlobals();

// The pure parts, tested on their own.

// The radar detector's beep period in frames for a level, and its lamp index
// (1..3).
int radarBeepFrames(float level, float physicsStep);
int radarLampIndex(float level);

// The engine's voices for one frame.
struct EngineVoices {
    float stopVolume = 0;
    bool stopPlays = false;
    bool enginePlays = false;
    float idleVolume = 0, idlePitch = 0;
    float fullVolume = 0, fullPitch = 0;
};
// Engine state 2 or 3 (`stopFrames` frames into the stop, dt the frame
// length), engine speed and range, throttle.
EngineVoices engineVoices(int state, int stopFrames, double dt, float engineSpeed, float engineRange,
                          float throttle);

// The aligning term of the drift force; dt 0 gives 0.
float aligningForce(const VehicleSoundInput& in, double dt, float a);
