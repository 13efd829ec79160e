// Everything that follows from a vehicle's tech index: the set-up the
// constructors run, the cargo load with its mass-dependent quantities, the
// inertia, the ground reference point, the object number and the cluster
// variant.
#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/warning_log.h"
#include "net/net_world.h"
#include "physics/car_v.h"
#include "physics/collision_query.h"
#include "physics/fatal_report.h"
#include "physics/physics_clock.h"
#include "platform/crt.h"
#include "render/node.h"
#include "render/overlay.h"
#include "vehicles/vehicle/vehicle.h"
#include "vehicles/vehicle/vehicle_type_nodes.h"

namespace {

constexpr float kInertiaFactor = 0.0833333f;
constexpr float kHalfLengthFrom = 3.0f;  // shorter bodies turn about their whole length
constexpr float kLightVehicleMass = 2000.0f;
constexpr float kHeavyVehicleMass = 4000.0f;
constexpr float kEventSlotsLongAgo = 1000.0f;
constexpr float kRandomMax = 32767.0f;
constexpr float kPhaseRange = 5.0f;
constexpr float kLampPhaseScale = 0.0003f;
constexpr float kNoBound = 10000.0f;
constexpr float kBoxSizeBefore = 0.5f;
constexpr int kCollisionSwitchShown = 1;

// a ÷ b, counting 0 for a divisor that is not above 0 (an empty body).
float ratio(float a, float b) {
    return b > 0 ? a / b : 0.0f;
}

bool beginsWithDaf(const char* name) {
    if (!name) return false;
    const char* daf = "daf";
    for (int i = 0; i < 3; ++i)
        if (std::tolower(static_cast<unsigned char>(name[i])) != daf[i]) return false;
    return true;
}

}  // namespace

void _Vehicle::initInstance() {
    initFromType();
    openDataChannel();
    creationTime = physicsTime();
    history.lastSampleTime = creationTime;
    hitFlagsNode = findNodeIn(nullptr, "hit_flags_object");
}

// The body's collision points from the tech record, in the current body
// frame: the support points as ball points, the corner marks and the added
// points as box points.
void _Vehicle::placeCollisionPoints() {
    const _Car_V_STR& rec = tech();
    nBoxPoints = nBallPoints = 0;
    for (int i = 0; i < rec.wheelCornerMarkCount && i < kMaxBallPoints; ++i)
        add_col_point(1, nodeFromBody.transformPoint(rec.wheelCornerMarks[i]), 0);
    for (int i = 0; i < rec.cornerMarkCount && nBoxPoints < kMaxBoxPoints; ++i)
        add_col_point(0, nodeFromBody.transformPoint(rec.cornerMarks[i]), 0);
    for (int i = 0; i < rec.addColPointCount && nBoxPoints < kMaxBoxPoints; ++i)
        add_col_point(0, nodeFromBody.transformPoint(rec.addColPoints[i]), 3);
    float low = kNoBound, high = -kNoBound;
    for (int i = 0; i < nBoxPoints; ++i) {
        low = std::min(low, boxPoints[i].z);
        high = std::max(high, boxPoints[i].z);
    }
    const float half = nBoxPoints ? (high - low) * 0.5f : radius;
    out.collisionRadius = radius;
    out.clearance1 = kBoxSizeBefore;
    out.innerRadius = out.clearance3 = half;
    // Extra wheels are shown only: their rest points follow the body frame.
    for (int k = physicalWheelCount; k < visualWheelCount; ++k)
        extraWheelRest[k] = nodeFromBody.transformPoint(rec.extraWheelPoints[k]);
    frontProbePoint = nodeFromBody.transformPoint(frontProbe);
    rearProbePoint = nodeFromBody.transformPoint(rearProbe);
    out.refPoint = probeSide > 0 ? frontProbePoint : rearProbePoint;
    noteVehicleExtent(
        std::max(length(frontProbePoint - out.collisionCentre), length(rearProbePoint - out.collisionCentre)),
        rec.cornerExtent.y);
}

void _Vehicle::updateNinthFrame() {
    const _Car_V_STR& rec = tech();
    ninthFrame =
        multiplyMatrix(multiplyMatrix(rotationX(rec.tangViewer), translationMatrix(rec.OV)), nodeFromBody);
}

void _Vehicle::initFromType() {
    const _Car_V_STR& rec = tech();
    const VehicleTypeNodes& type = vehicleTypeNodes[techIndex];

    // 1. The body is a vehicle's.
    objectNumber = 0;
    boxKind = kVehicle;
    modeWord |= kModeViewerDetail;

    // 2, 6. Mass and the body frame: the model's centre of mass.
    mass = rec.mass;
    out.mass = mass;
    nodeFromBody = type.modelOffsetMatrix;
    bodyFromNode = type.modelMatrix;
    makeVehI();
    updateNinthFrame();

    // 3, 4. Wheels.
    physicalWheelCount = std::clamp(rec.wheelCount, 0, static_cast<int>(kTechWheelSlots));
    visualWheelCount =
        std::clamp(std::max(rec.nodeLoaderValue, rec.wheelCount), 0, static_cast<int>(kTechWheelSlots));
    for (int k = 0; k < kTechWheelSlots; ++k) {
        wheelMatrix[k] = qvMatrix();
        wheelNode[k] = k < visualWheelCount ? type.wheelSpace[k] : nullptr;
        const int travelOf = k < physicalWheelCount ? k : std::max(physicalWheelCount - 1, 0);
        suspensionTravel[k] = k < visualWheelCount ? rec.suspension[travelOf] : 0.0f;
        dustStart[k] = 0;
        dustSurface[k] = -1;
        contactIndex[k] = -1;
    }

    // 5. The body's switch shows the whole body.
    vehinMode = kVehinFromData;
    setSwitchIndex(type.collisionSwitch, kCollisionSwitchShown);

    // 8. Probe points: the ends of the corner box at mid-height.
    const float midX = 0.5f * (rec.cornerMin.x + rec.cornerMax.x);
    const float midZ = 0.5f * (rec.cornerMin.z + rec.cornerMax.z);
    frontProbe = qvVector(midX, rec.cornerMax.y, midZ);
    rearProbe = qvVector(midX, rec.cornerMin.y, midZ);
    probeSide = 1;

    // 7, 9. Collision points and planes.
    placeCollisionPoints();
    nColPlanes = std::min(rec.collisionPlaneCount, static_cast<int>(kMaxColPlanes));
    for (int i = 0; i < nColPlanes; ++i) {
        const float* p = rec.collisionPlanes[i];
        nodeColPlanes[i].set(p[0], p[1], p[2], p[3]);
    }
    updateCollisionPlanes();

    // 10. The damage table.
    if (damageTable && nDamageEntries) delete[] damageTable;
    damageTable = nullptr;
    nDamageEntries = 0;
    makeDamageTable(&damageTable, &nDamageEntries);
    for (int i = 0; i < kDamageStatesMirror; ++i)
        damageStates[i] = i < nDamageEntries ? damageTable[i].index : 0;

    // 11. The cargo: none, at the body's own centre of mass; the container
    // from the type, its body not yet set up.
    cargo.init(techIndex);
    baseMass = mass;
    setCargoLoad(0, type.modelMatrix.row[3]);

    // 12. Event slots long past; the instruments' engine speed.
    const float now = physicsTime();
    for (EventSlot& s : eventSlots) {
        s = EventSlot();
        s.time = now - kEventSlotsLongAgo;
    }
    instruments[kInstrumentTachWord] = rec.tachWithMaxPower;

    // 13. Corner wheels and their rest data in the record.
    if (isHelicopter()) {
        for (int& c : cornerWheel) c = 0;
    } else if (vehicleClass == kClassSemiTrailers) {
        const int semi[4] = {2, 2, 0, 1};
        std::copy(semi, semi + 4, cornerWheel);
    } else if (physicalWheelCount == 6) {
        const int six[4] = {0, 1, 4, 5};
        std::copy(six, six + 4, cornerWheel);
    } else {
        for (int j = 0; j < 4; ++j) cornerWheel[j] = j;
    }
    const qvVector rest0 = nodeFromBody.transformPoint(rec.wheelPoints[0]);
    netVehIn.referenceHeight = rest0.z - suspensionTravel[0];
    for (int j = 0; j < _NetVehIn::kCorners; ++j) {
        const int w = cornerWheel[j];
        netVehIn.cornerPoints[j] =
            nodeFromBody.transformPoint(rec.wheelPoints[w]) - qvVector(0, 0, suspensionTravel[w]);
        netVehIn.cornerNormals[j] = qvVector(0, 0, 1);
        netVehIn.cornerFlags[j] = 0;
    }
    for (double& phase : randomPhase) phase = platform::crtRand() * kPhaseRange / kRandomMax;

    // 14. The record sized and packed once.
    netVehIn.setWheelCount(visualWheelCount);
    netVehIn.put();

    // 15. The cluster that dresses the vehicle.
    if (isHelicopter()) {
        VehicleGlobalNodes& g = vehicleGlobalNodes;
        if (g.copterBodies++ == 0 && g.copterCluster) g.copterCluster->load();
    } else {
        variant = 0;
        VehicleTypeNodes& t = vehicleTypeNodes[techIndex];
        if (t.cluster[0] && t.clusterUsers[0] == 0) t.cluster[0]->load();
        ++t.clusterUsers[0];
    }

    // 16. Own tech systems, the lamp phase, the fire.
    setupOwnTechSystems(ownTech);
    lampPhase = platform::crtRand() * kLampPhaseScale;
    fire.bind(this);

    // 17. Damage weights; the collision report's hold times.
    setDamageWeights(damageWeights, visualWheelCount);
    collisionReport = CollisionReport();
    fireNearSince = physicsTime();
    historyHold = 60.0f;

    // 18. Flags; the last good place.
    // Every vehicle but a helicopter body casts a shadow and shows its
    // lamps' and wheels' effects.
    flags = isHelicopter() ? 0 : (kVehicleFlagDamageTable | kVehicleFlagLamps | kVehicleFlagShadow);
    if (rec.mass > kHeavyVehicleMass && !beginsWithDaf(type.root ? type.root->getName() : nullptr))
        flags |= kVehicleFlagHeavy;
    history.reset(creationTime, M, room);
}

void _Vehicle::setCargoLoad(float cargoMass, const qvVector& point) {
    const VehicleTypeNodes& type = vehicleTypeNodes[techIndex];
    const qvMatrix nodeWorld = multiplyMatrix(nodeFromBody, M);

    // 1, 2. The total mass and its centre (model frame).
    const float total = baseMass + cargoMass;
    mass = total;
    out.mass = total;
    const qvVector typeCentre = type.modelMatrix.row[3];
    const qvVector centre = total > 0 ? (typeCentre * baseMass + point * cargoMass) / total : typeCentre;

    // 3. The inertia of the loaded body.
    makeVehI();

    // 4. The body frame moves to the new centre.
    bodyFromNode = translationMatrix(centre);
    nodeFromBody = inverse(bodyFromNode);

    // 5, 6. Everything kept in the body frame follows.
    placeCollisionPoints();
    updateCollisionPlanes();
    computeGroundPoint();

    // 7. The physical model carries the same mass.
    if (model) model->setMassAndInertia(total, bodyFromNode, inertia);

    // 8. The body moves so that the model stays where it is. A body whose
    // new centre lies in no room stays where it was: releasing it here
    // would free a vehicle its owner still holds.
    const qvMatrix moved = multiplyMatrix(bodyFromNode, nodeWorld);
    if (room) {
        qvNode* reached = roomAfterMove(room, M.row[3], moved.row[3]);
        if (reached)
            setM(reached, moved);
        else
            warning("_Vehicle::setCargoLoad(): the new centre of mass lies in no room", techIndex);
    } else {
        setM(room, moved);
    }

    // 9, 10.
    updateNinthFrame();
    if (!isReplica) sendLoad();
}

void _Vehicle::makeVehI() {
    const _Car_V_STR& rec = tech();
    const float X = rec.cornerExtent.x;
    const float L = rec.cornerExtent.y;
    const float Z = rec.cornerExtent.z;
    float Y = L / 2;
    if (Y < kHalfLengthFrom || mass < kLightVehicleMass || vehicleClass == kClassSemiTrailers) Y = L;
    if (X < 1 || Y < 1 || Z < 1) fatalDynamicError("_Vehicle::makeVehI():x<1||y<1||z<1");
    float H = 1;
    const float payload = payloadLimit();
    if (payload > 0) {
        const float load = std::min(loadMass(), payload);
        H = (load / payload) * ratio(loadVolume(), volumeLimit()) * (Z - 1) + 1;
    }
    const float m = mass;
    inertia = qvVector(m * (H * H + Y * Y) * kInertiaFactor, m * (H * H + X * X) * kInertiaFactor,
                       m * (X * X + Y * Y) * kInertiaFactor);
    out.inertia = inertia;
}

void _Vehicle::computeGroundPoint() {
    const _Car_V_STR& rec = tech();
    float lowX = kNoBound, highX = -kNoBound, lowY = kNoBound, highY = -kNoBound;
    for (int i = 0; i < nBoxPoints; ++i) {
        lowX = std::min(lowX, boxPoints[i].x);
        highX = std::max(highX, boxPoints[i].x);
        lowY = std::min(lowY, boxPoints[i].y);
        highY = std::max(highY, boxPoints[i].y);
    }
    if (nBoxPoints == 0) lowX = highX = lowY = highY = 0;
    float halfTravel = 0;
    for (int k = 0; k < visualWheelCount; ++k) halfTravel += suspensionTravel[k] * 0.5f;
    if (visualWheelCount > 0) halfTravel /= static_cast<float>(visualWheelCount);
    for (int k = 0; k < visualWheelCount; ++k) restHalfTravel[k] = halfTravel;
    const float wheel0 = nodeFromBody.transformPoint(rec.wheelPoints[0]).z;
    groundReference =
        qvVector(0.5f * (lowX + highX), 0.5f * (lowY + highY), -(halfTravel + rec.rwheel - wheel0));
}

void _Vehicle::setNumber(int number) {
    objectNumber = number;
    // A replica takes its number from its owner's record and tells nobody:
    // the owner refuses members from its copies.
    if (!isReplica) sendNetMember(kMemberObjectNumber);
}

void _Vehicle::setVariant(int v) {
    if (isHelicopter() || v == variant || v < 0 || v >= kVehicleVariants) return;
    VehicleTypeNodes& type = vehicleTypeNodes[techIndex];
    if (!type.cluster[v]) return;
    if (variant >= 0 && variant < kVehicleVariants && type.clusterUsers[variant] > 0 &&
        --type.clusterUsers[variant] == 0 && type.cluster[variant])
        type.cluster[variant]->unload();
    variant = v;
    if (!isReplica) sendNetMember(kMemberVariant);
    if (type.clusterUsers[v] == 0) type.cluster[v]->load();
    ++type.clusterUsers[v];
}
