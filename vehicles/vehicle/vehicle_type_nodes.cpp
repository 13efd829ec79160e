// Binding the vehicle types to their model nodes.
#include "vehicles/vehicle/vehicle_type_nodes.h"

#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "physics/fatal_report.h"
#include "physics/tech_cache.h"
#include "physics/tech_rebuild.h"
#include "physics/vehicle_world.h"
#include "platform/fs.h"
#include "platform/profile.h"
#include "render/node.h"
#include "render/overlay.h"
#include "render/texture_variants.h"

// Fills one entry of node pointers and matrices for each vehicle type, from the tech record in
// vehicleTech and the loaded scene. InitVehicleNodes runs bindType over the types; it scans the
// wheels first, because the wheel counts, body frame, collision points and balance test all build
// on that scan, then looks up lamps, damage nodes, cab and clusters. Some results go back into the
// tech record, so the record is complete only after binding. Vehicles read these entries by tech
// index and keep the cluster user counts in them. A required node that is missing ends in a fatal
// report, while an optional one stays null.
VehicleTypeNodes vehicleTypeNodes[kMaxVehicleTech];
VehicleGlobalNodes vehicleGlobalNodes;
// Decides only how a missing substitute cab is treated in findCab: nonzero makes it fatal, zero
// leaves the type without a cab node.
int vehicleCabDetail = 1;

namespace {

constexpr int kMaxAddedKeys = 8;  // "AddColPnts0".."AddColPnts7" are ours to rewrite
constexpr float kWheelSearchStart = 100;
constexpr float kBalanceMargin = 0.1f;
constexpr float kSupportBelowWheel = 0.4f;

// A node name made from a format.
class Name {
public:
    // Text beyond 127 characters is cut, since vsnprintf never writes past the buffer and ends it
    // with a zero.
    Name(const char* format, ...) {
        va_list args;
        va_start(args, format);
        std::vsnprintf(text_, sizeof text_, format, args);
        va_end(args);
    }
    const char* c_str() const { return text_; }

private:
    char text_[128];
};

qvNode* find(const Name& name) {
    return findNodeIn(nullptr, name.c_str());
}

// The null test matters because findNodeIn with a null parent is the unrestricted search used by
// find(). Without it, a type lacking its rear lamp node could pick up the equally named lamp key
// of another type.
qvNode* findBelow(qvNode* parent, const char* name) {
    return parent ? findNodeIn(parent, name) : nullptr;
}

// Callers go on to use the tested value without an else branch, so they depend on this never
// returning.
[[noreturn]] void fatalf(const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    fatalDynamicError(text);
}

qvNode* require(const Name& name) {
    qvNode* node = find(name);
    if (!node) fatalf("There is NO any node with name \"%s\" in the B3D ", name.c_str());
    return node;
}

// A null node gives a default-constructed matrix, so optional nodes can be passed without a test.
qvMatrix matrixOf(qvNode* node) {
    qvMatrix m;
    if (node) getNodeMatrix(node, m);
    return m;
}

bool hasBooth(int cls) {
    return cls != kClassSemiTrailers && cls != kClassTrailers;
}

// Wheel spaces: the physical wheels "%sWheel%dSpace" first, then the shown
// extra wheels "%sAddWheel%dSpace"; lengthwise bounds of the physical ones.
struct WheelScan {
    int physical = 0;
    int total = 0;
    // The bounds start inverted, 100 and -100, so that the first physical wheel replaces both.
    // They mean nothing while physical is 0, which is why checkBalance leaves early in that case.
    float lowest = kWheelSearchStart;
    float highest = -kWheelSearchStart;
};

WheelScan scanWheels(const _Car_V_STR& rec, VehicleTypeNodes& n) {
    WheelScan s;
    bool extraFound = false;
    for (int k = 0; k < kTechWheelSlots; ++k) {
        const Name wheel("%sWheel%dSpace", rec.prefix, k);
        // Once an extra wheel has been found, physical names are no longer tried, so the physical
        // wheels always fill the slots before the extra ones.
        qvNode* node = extraFound ? nullptr : find(wheel);
        n.wheelSpace[k] = node;
        if (node) {
            n.wheelMatrix[k] = matrixOf(node);
            // The fraction is dropped towards zero: 3.7 counts as 3 and -3.7 as -3. The balance
            // limits therefore rest on whole units, not on the exact axle positions.
            const float y = std::trunc(n.wheelMatrix[k].row[3].y);
            if (y < s.lowest) s.lowest = y;
            if (y > s.highest) s.highest = y;
            ++s.physical;
        } else {
            const int cls = rec.vehicleClass;
            // Semitrailers must have physical wheels 0 and 1, and cars, lorries, tractors and
            // trailers 0 to 3. An extra wheel cannot stand in for one of these, because this test
            // comes before the extra name is tried.
            const bool needed = (cls == kClassSemiTrailers && k < 2) ||
                                (k < 4 && (cls == kClassCars || cls == kClassLorries ||
                                           cls == kClassTractors || cls == kClassTrailers));
            if (needed) fatalf("There was NOT found the wheel space with name \"%s\"", wheel.c_str());
            // Extra wheels continue the numbering of the physical ones. With Wheel0 to Wheel3
            // present, the first extra is AddWheel4, and one more after it gives physical 4 and
            // total 6. The first number with neither name ends the scan.
            node = find(Name("%sAddWheel%dSpace", rec.prefix, k));
            if (!node) break;
            n.wheelSpace[k] = node;
            n.wheelMatrix[k] = matrixOf(node);
            extraFound = true;
        }
        ++s.total;
    }
    return s;
}

// Wheel points from the wheel spaces, for a record whose tech file gives
// none: each moved outwards by its wheel's thickness.
void wheelPointsFromSpaces(_Car_V_STR& rec, const VehicleTypeNodes& n, const WheelScan& s) {
    for (int k = 0; k < s.total; ++k) {
        const float thickness = k < 2 ? rec.frontWheelThickness : rec.rearWheelThickness;
        qvVector p = n.wheelMatrix[k].row[3];
        // Even wheels move towards negative x and odd ones towards positive x. With a thickness of
        // 0.3, wheel 0 at x = -1.0 gives a point at -1.3, and wheel 1 at 1.0 gives 1.3.
        p.x += (k % 2 == 0) ? -thickness : thickness;
        if (k < s.physical)
            rec.wheelPoints[k] = p;
        else
            rec.extraWheelPoints[k] = p;
    }
    // One more support point goes into the slot after the last physical wheel, at the saddle's x
    // and y and 0.4 below the point of wheel 0. It is not counted in physical, so loops over the
    // wheels pass it by; with all slots taken it is left out.
    if (s.physical < kTechWheelSlots && s.physical > 0) {
        rec.wheelPoints[s.physical] =
            qvVector(rec.topSaddle.x, rec.topSaddle.y, rec.wheelPoints[0].z - kSupportBelowWheel);
    }
}

void modelMatrices(_Car_V_STR& rec, VehicleTypeNodes& n, const WheelScan& s) {
    if (rec.centerMassFound) {
        n.modelMatrix = rec.bodyFrame;
        if (!rec.rsPresent) wheelPointsFromSpaces(rec, n, s);
    } else {
        const qvVector wheel0 = n.wheelMatrix[0].row[3];
        // Without a given centre of mass, the frame is a pure shift that brings the record's wheel
        // point 0 onto the wheel space, less half the thickness in x. For a space at x = -1.0,
        // thickness 0.3 and point at -1.1, the shift is -0.05, which puts the point at -1.15.
        n.modelMatrix =
            translationMatrix(wheel0 - qvVector(0.5f * rec.frontWheelThickness, 0, 0) - rec.wheelPoints[0]);
    }
    n.modelOffsetMatrix = inverse(n.modelMatrix);
}

// The points under the first two and the last two physical wheels become
// the type's added collision points; they and the hull of all collision
// points are written into the type's tech file.
void writeAddedCollisionPoints(_Car_V_STR& rec, const WheelScan& s) {
    platform::setReadOnly(rec.techFile, false);
    std::vector<qvVector> added;
    for (int i = 0; i < s.physical; ++i) {
        // Six wheels give points for 0, 1, 4 and 5; with four or fewer, every wheel gives one. So
        // there are never more than four added points.
        if (i >= 2 && i < s.physical - 2) continue;
        added.push_back(rec.wheelPoints[i] - qvVector(0, 0, rec.rwheel));
    }
    const int count = static_cast<int>(added.size());
    rec.addColPointCount = count;
    for (int k = 0; k < count; ++k) rec.addColPoints[k] = added[static_cast<size_t>(k)];
    std::vector<qvVector> hull(rec.cornerMarks, rec.cornerMarks + rec.cornerMarkCount);
    hull.insert(hull.end(), added.begin(), added.end());
    // Keys left from an earlier, longer list are removed, so that the file holds no points beyond
    // count. With four points, AddColPnts4 to AddColPnts7 are deleted.
    for (int k = count; k < kMaxAddedKeys; ++k) {
        if (!platform::profileDeleteKey(rec.techFile, rec.sectionName, Name("AddColPnts%d", k).c_str()))
            fatalf("InitVehicleNodes: Error while writing #2\n%s : [%s] \n%s", rec.sectionName, rec.techFile,
                   std::strerror(errno));
    }
    if (writeVehicleCollisionKeys(rec, added.data(), count, hull.data(), static_cast<int>(hull.size())) < 0)
        fatalf("InitVehicleNodes: Error#1 while writing \n%s  [%s] \n%s", rec.techFile, rec.sectionName,
               std::strerror(errno));
}

// The centre of mass must lie well between the axles; the cargo of lorries,
// trailers and semitrailers between them (a semitrailer's front end is its
// kingpin). A type without wheels has nothing to stand on and is not tested.
void checkBalance(const _Car_V_STR& rec, const WheelScan& s) {
    if (s.physical == 0) return;
    const float L = s.lowest;
    const float H = s.highest;
    const float margin = (H - L) * kBalanceMargin;
    const float cm = rec.bodyFrame.row[3].y;
    const float cargo = rec.centerOfCargoBottom.y;
    const bool semi = rec.vehicleClass == kClassSemiTrailers;
    // With axles at -4 and 4 the margin is 0.8, so the centre of mass must lie from -3.2 to 3.2. A
    // semitrailer's front limit is the saddle itself, without a margin. The cargo point is held to
    // the bare limits, here -4 to 4.
    const float top = semi ? rec.topSaddle.y : H - margin;
    const float cargoTop = semi ? rec.topSaddle.y : H;
    if (cm < L + margin || cm > top)
        fatalf("Center Mass of %s is out of chassis -10%% \n(cm=%f forw=%f rear=%f)", rec.prefix, cm, H, L);
    const bool cargoTested = semi || rec.vehicleClass == kClassLorries || rec.vehicleClass == kClassTrailers;
    if (cargoTested && (cargo < L || cargo > cargoTop))
        fatalf(semi ? "Cargo Load Point of %s is out of chassis \n(clp=%f forw=%f rear=%f)"
                    : "Cargo Load Point of %s is out of chassis\n(clp=%f forw=%f rear=%f)",
               rec.prefix, cargo, cargoTop, L);
}

void findLampsAndReflections(const _Car_V_STR& rec, VehicleTypeNodes& n) {
    if (hasBooth(rec.vehicleClass)) {
        qvNode* booth = require(Name("%sBoothSpace", rec.prefix));
        n.booth = booth;
        n.boothMatrix = matrixOf(booth);
        qvNode* front = require(Name("%sFFaraL", rec.prefix));
        n.frontLamp[0] = findBelow(front, "lamp");
        n.frontLamp[1] = findBelow(front, "lamp1");
    }
    qvNode* left = find(Name("%sBFaraL", rec.prefix));
    qvNode* right = find(Name("%sBFaraR", rec.prefix));
    n.stopLamp[0] = findBelow(left, "StopFaraKeyL");
    n.stopLamp[1] = findBelow(right, "StopFaraKeyR");
    n.backLamp[0] = findBelow(left, "BackFaraKeyL");
    n.backLamp[1] = findBelow(right, "BackFaraKeyR");
    n.rearReflection[0] = findBelow(left, "ReflFaraKeyB");
    n.rearReflection[1] = findBelow(right, "ReflFaraKeyB");
    n.leftReflection[0] = findBelow(left, "ReflFaraKey");
    n.leftReflection[1] = findBelow(left, "ReflFaraKeyBG");
    n.rightReflection[0] = findBelow(right, "ReflFaraKey");
    n.rightReflection[1] = findBelow(right, "ReflFaraKeyBG");
    n.reflectionTexture[0] = findBelow(left, "ReflFaraBW");
    n.reflectionTexture[1] = findBelow(right, "ReflFaraBW");
    n.reflectionTexture[2] = findBelow(left, "ReflFaraB");
    n.reflectionTexture[3] = findBelow(left, "ReflFaraBG");
    n.reflectionTexture[4] = findBelow(right, "ReflFaraB");
    n.reflectionTexture[5] = findBelow(right, "ReflFaraBG");
}

void findHitAndDamageNodes(const _Car_V_STR& rec, VehicleTypeNodes& n, int wheels) {
    n.hit = require(Name("hit_%s", rec.prefix));
    n.collisionSwitch = findBelow(n.hit, "CollisionKey");
    if (!n.collisionSwitch) fatalf("There is NO any node with name \"%s\" in the B3D ", "CollisionKey");
    for (int k = 0; k < wheels; ++k) {
        const Name name("DamageWheel%dKey", k);
        // These names carry no type prefix, so the type's own subtree is searched first and the
        // whole scene only afterwards. The wheel count passed in includes the extra wheels, and
        // each of them needs a damage node too.
        qvNode* node = findBelow(n.root, name.c_str());
        n.wheelDamage[k] = node ? node : require(name);
    }
    const char* glows[4] = {"FGLKey", "FGRKey", "BGLKey", "BGRKey"};
    for (int k = 0; k < 4; ++k) n.glowKey[k] = find(Name("%s", glows[k]));
    n.testKey = findBelow(n.root, "TestKey");
    n.frontGlow[0] = findBelow(n.root, "GlowFLKey");
    n.frontGlow[1] = findBelow(n.root, "GlowFRKey");
}

void findCab(int t, _Car_V_STR& rec, VehicleTypeNodes& n) {
    if (!hasBooth(rec.vehicleClass)) return;
    const char* cabPrefix = rec.prefixCab;
    n.cab = find(Name("%sCab", cabPrefix));
    if (!n.cab) {
        // The substitute is the second tractor type: if tractors start at index 10, it is 11. A
        // type that is itself the substitute has nothing to borrow and keeps a null cab.
        const int fallback = vehicleClassStart[1 + kClassTractors] + 1;
        if (fallback >= 0 && fallback < vehicleCount && fallback != t) {
            const _Car_V_STR& other = vehicleTech[fallback];
            const Name name("%sCab", other.prefixCab);
            n.cab = find(name);
            if (!n.cab && vehicleCabDetail) fatalf("In b3d there is no Cab node \"%s\"", name.c_str());
            // The windows and neck angles must come from the same type as the cab, so this type's
            // own values are overwritten. Switching cabPrefix then makes the dashboard spaces
            // below come from the borrowed cab as well.
            rec.cabRWindow = other.cabRWindow;
            rec.cabLWindow = other.cabLWindow;
            std::memcpy(rec.cabFrontWindow, other.cabFrontWindow, sizeof rec.cabFrontWindow);
            std::memcpy(rec.driversNeckAngles, other.driversNeckAngles, sizeof rec.driversNeckAngles);
            cabPrefix = other.prefixCab;
        }
    }
    // The cab's inside is drawn by the cab view alone, from the driver's
    // seat: in the world it would hang round every truck of the model.
    if (n.cab) n.cab->setShown(false);
    const char* spaces[kDashboardSpaces] = {"%sTachoSpace", "%sSpeedSpace", "%sFuelArrowSpace"};
    for (int k = 0; k < kDashboardSpaces; ++k) {
        n.dashboard[k] = find(Name(spaces[k], cabPrefix));
        n.dashboardMatrix[k] = matrixOf(n.dashboard[k]);
        n.dashboardFound[k] = n.dashboard[k] ? 1 : 0;
    }
}

OverlayItem* findCluster(const Name& name) {
    // The cast is unchecked, so the name passed must belong to an OverlayItem.
    return static_cast<OverlayItem*>(findObject(name.c_str()));
}

void findClustersAndPolice(const _Car_V_STR& rec, VehicleTypeNodes& n) {
    if (OverlayItem* single = findCluster(Name("%s_car_cl", rec.prefix))) {
        // A single cluster leaves the other variants null. setVariant then refuses them, and
        // textureVariantsOf finds nothing to build.
        n.cluster[0] = single;
    } else {
        for (int v = 0; v < kVehicleVariants; ++v)
            n.cluster[v] = findCluster(Name("%s%d_car_cl", rec.prefix, v + 1));
    }
    n.sirenKey = findBelow(n.root, "CopSirenKey");
    n.copLightKey = findBelow(n.root, "CopLightKey");
    n.supportKey = findBelow(n.root, "SupportKey");
    for (int k = 0; k < kPoliceLights; ++k) {
        n.policeRed[k] = find(Name("%scgRedSpace%d", rec.prefix, k + 1));
        n.policeBlue[k] = find(Name("%scgBlueSpace%d", rec.prefix, k + 1));
        n.policeRedPoint[k] = n.policeRed[k] ? matrixOf(n.policeRed[k]).row[3] : qvVector();
        n.policeBluePoint[k] = n.policeBlue[k] ? matrixOf(n.policeBlue[k]).row[3] : qvVector();
    }
    n.policeSpace[0] = find(Name("%sclRedSpace", rec.prefix));
    n.policeSpace[1] = find(Name("%sclBlueSpace", rec.prefix));
    for (int k = 0; k < 2; ++k)
        n.policeSpacePoint[k] = n.policeSpace[k] ? matrixOf(n.policeSpace[k]).row[3] : qvVector();
    n.icon = find(Name("IconKey"));
    const char* reflections[kReflectionSpaces] = {"%sHLRSpaceL", "%sHLRSpaceR", "%sBLRSpaceL",
                                                  "%sBLRSpaceR", "%sSLRSpaceL", "%sSLRSpaceR"};
    for (int k = 0; k < kReflectionSpaces; ++k) {
        n.reflectionSpace[k] = find(Name(reflections[k], rec.prefix));
        n.reflectionMatrix[k] = matrixOf(n.reflectionSpace[k]);
    }
    n.mirrorTexture = findBelow(n.root, "TextureMirrorKey");
}

// Order matters here: modelMatrices may fill the wheel points that writeAddedCollisionPoints
// lowers to the ground, and the searches below n.root need the root found first.
void bindType(int t, bool writeCollisionKeys) {
    _Car_V_STR& rec = vehicleTech[t];
    VehicleTypeNodes& n = vehicleTypeNodes[t];
    n = VehicleTypeNodes();
    n.root = find(Name("%s", rec.prefix));
    if (!n.root)
        fatalf("There is No the node of Vehicle #%d with name \"%s\" in B3D file", t + 1, rec.prefix);

    rec.wheelCount = 0;
    rec.nodeLoaderValue = 0;
    const WheelScan s = scanWheels(rec, n);
    rec.wheelCount = s.physical;
    // Despite its name, this field carries the number of wheels shown, physical and extra
    // together; initFromType takes its visual wheel count from it.
    rec.nodeLoaderValue = s.total;

    if (rec.bodyMass == 0)
        fatalf("There is NO body MASS of the Vehicle with name \"%s\" in vehicles.tech file", rec.prefix);
    modelMatrices(rec, n, s);
    vehicleBodyNodeFrame[t] = n.modelMatrix;
    if (writeCollisionKeys) writeAddedCollisionPoints(rec, s);
    checkBalance(rec, s);
    n.collisionCentre = rec.collisionCenter;
    findLampsAndReflections(rec, n);
    findHitAndDamageNodes(rec, n, s.total);
    findCab(t, rec, n);
    findClustersAndPolice(rec, n);
}

void findGlobalNodes() {
    VehicleGlobalNodes& g = vehicleGlobalNodes;
    g.copterRoot = find(Name("k50"));
    g.copterCluster = findCluster(Name("k50_car_cl"));
    // initFromType loads the helicopter cluster when this count leaves 0, so it has to start from
    // 0 with the newly found cluster.
    g.copterBodies = 0;
    g.copGlowRed = find(Name("CopGlowRed"));
    g.copGlowBlue = find(Name("CopGlowBlue"));
    g.shieldSound = findObject("shieldSound");
    g.carhornSound = findObject("carhornSound");
    g.hornSound = findObject("hornSound");
    g.hornupgrSound = findObject("hornupgrSound");
    g.headLightKey = find(Name("HeadLightKey"));
    g.hornKey = find(Name("HornKey"));
}

}  // namespace

int vehicleClassOf(int techIndex) {
    if (techIndex < 0 || techIndex >= vehicleClassStart[7]) return kClassCars;
    // Walking down from the highest class finds the last start not above the index, which needs
    // the starts in ascending order. If two classes both start at 10, the lower one is empty and
    // index 10 goes to the higher.
    for (int c = kClassHelicopters; c > kClassCars; --c)
        if (techIndex >= vehicleClassStart[1 + c]) return c;
    return kClassCars;
}

void clearVehicleTypeNodes() {
    // The cluster user counts are reset along with the pointers and no cluster is unloaded here,
    // so no vehicle should still be counting on these entries.
    for (VehicleTypeNodes& n : vehicleTypeNodes) n = VehicleTypeNodes();
    vehicleGlobalNodes = VehicleGlobalNodes();
}

void InitVehicleNodes(const std::string& listFile) {
    // Freshly parsed tech data gets its added points and hull planes
    // written, and the program asks to be started again on the new cache.
    const bool parsed = !techCacheValid;
    for (int t = 0; t < vehicleCount && t < kMaxVehicleTech; ++t) bindType(t, parsed);
    if (parsed) {
        // The global nodes are left unsearched on this path, since the run does not continue with
        // the rebuilt data.
        finishTechRebuild(listFile);
        return;
    }
    findGlobalNodes();
}

// Built on first request and then kept in the type's entry, which owns it: the returned pointer is
// good until the entry is reset. A null result is not remembered, so the conditions are tested
// again on the next call.
const TextureVariants* textureVariantsOf(VehicleTypeNodes& type) {
    if (!type.textureVariants) {
        bool dressed = false;
        // Variant 0 is the basic dress, so only a cluster from 1 upwards makes texture variants
        // worthwhile.
        for (int v = 1; v < kVehicleVariants; ++v) dressed = dressed || type.cluster[v];
        if (!dressed || !type.root || !type.root->module) return nullptr;
        type.textureVariants = std::make_shared<TextureVariants>(
            *type.root->module, TextureVariants::clusterImages(type.cluster, kVehicleVariants));
    }
    return type.textureVariants.get();
}
