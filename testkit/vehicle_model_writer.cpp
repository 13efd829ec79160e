// Vehicle models for the vehicles' node loader.
#include "testkit/vehicle_model_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "engine/name_table.h"
#include "physics/car_tech.h"
#include "physics/tech_file.h"
#include "platform/hull.h"
#include "platform/profile.h"
#include "render/b3d_reader.h"
#include "render/overlay.h"
#include "render/world_module.h"

namespace testkit {

namespace {

// A placement without a turn: only row 3, the position, is set, and the other rows keep what a new
// Matrix43 holds.
Matrix43 modelAt(Vec3 p) {
    Matrix43 m;
    m.row[3] = p;
    return m;
}

// The format must take a string first and an integer second, since the arguments are passed in
// that order. A result longer than 127 characters is cut.
std::string numbered(const std::string& format, const std::string& prefix, int number) {
    char text[128];
    std::snprintf(text, sizeof text, format.c_str(), prefix.c_str(), number);
    return text;
}

}  // namespace

B3dNode modelSpace(const std::string& name, const Matrix43& m) {
    constexpr int32_t kRelative = 1;
    return b3d::space(name, m, kRelative);
}

// The numbering runs left before right and front before rear, with −x as left and +y as forward.
// The drive line's "1 1 0 0" counts on this order to drive the front pair.
std::vector<WheelSpaceSpec> fourWheels(float halfWidth, float rear, float front, float z) {
    return {{0, false, {-halfWidth, front, z}},
            {1, false, {halfWidth, front, z}},
            {2, false, {-halfWidth, rear, z}},
            {3, false, {halfWidth, rear, z}}};
}

// Builds one type's node tree, with the nodes named from the spec's prefixes. `lookMaterials` is
// the index of the first look material; when it is negative, or the spec has no look, the tree
// gets bare spaces and empty groups in place of meshes, and the booth sits at a fixed point.
B3dNode vehicleModel(const VehicleModelSpec& s, int lookMaterials) {
    const std::string& p = s.prefix;
    const bool looks = lookMaterials >= 0 && s.look != VehicleLook::None;
    // A hull answers the model's solid queries as its proxy.
    B3dNode root = s.hull.empty() ? b3d::group(p) : b3d::group(p, {}, p + "Body");
    // Extra wheels get names of their own kind, so an extra wheel 0 and an ordinary wheel 0 do not
    // clash.
    for (const WheelSpaceSpec& w : s.wheels)
        root.add(
            modelSpace(numbered(w.extra ? "%sAddWheel%dSpace" : "%sWheel%dSpace", p, w.number), modelAt(w.at)));
    if (s.booth) {
        root.add(modelSpace(p + "BoothSpace", modelAt(looks ? vehicleLookBooth(s) : Vec3{0, 1, 1})));
        B3dNode front = b3d::group(p + "FFaraL");
        front.add(b3d::group("lamp"));
        front.add(b3d::group("lamp1"));
        root.add(std::move(front));
    }
    if (s.backLamps) {
        for (const char* side : {"L", "R"}) {
            B3dNode back = b3d::group(p + "BFara" + side);
            back.add(b3d::caseNode(std::string("StopFaraKey") + side, 2, 0));
            back.add(b3d::caseNode(std::string("BackFaraKey") + side, 2, 0));
            back.add(b3d::caseNode("ReflFaraKeyB", 2, 0));
            root.add(std::move(back));
        }
    }
    B3dNode hit = b3d::group("hit_" + p);
    hit.add(b3d::caseNode("CollisionKey", 3, 0));
    root.add(std::move(hit));
    // A negative setting means one key for each wheel, extra ones included: four wheels give
    // DamageWheel0Key to DamageWheel3Key. Zero gives none. The keys carry no prefix, unlike the
    // wheel spaces.
    const int damageKeys = s.wheelDamageKeys < 0 ? static_cast<int>(s.wheels.size()) : s.wheelDamageKeys;
    for (int k = 0; k < damageKeys; ++k) root.add(b3d::caseNode(numbered("%sDamageWheel%dKey", "", k), 2, 0));
    root.add(b3d::caseNode("TestKey", 2, 0));
    // The shape must bear the very name the root group was given above as its proxy, or the root
    // would refer to a node that is not there.
    if (!s.hull.empty()) root.add(b3d::polygonShape(p + "Body", s.hull));
    // A look brings a whole cab of its own. Without one the cab is only the spaces that the
    // needles hang on, and the fuel arrow's space comes only along with the light spaces.
    if (!s.cabPrefix.empty() && looks) {
        root.add(vehicleLookCab(s, lookMaterials));
    } else if (!s.cabPrefix.empty()) {
        B3dNode cab = b3d::group(s.cabPrefix + "Cab");
        cab.add(modelSpace(s.cabPrefix + "TachoSpace", modelAt({0.2f, 0.5f, 1})));
        cab.add(modelSpace(s.cabPrefix + "SpeedSpace", modelAt({0.4f, 0.5f, 1})));
        if (s.lightSpaces) cab.add(modelSpace(s.cabPrefix + "FuelArrowSpace", modelAt({0.6f, 0.5f, 1})));
        root.add(std::move(cab));
    }
    if (s.lightSpaces)
        for (B3dNode& space : lightSpaces(s)) root.add(std::move(space));
    // Comes last because the look hangs its meshes under nodes of this tree, such as the wheel and
    // booth spaces, which have to be there by then.
    if (looks) addVehicleLook(root, s, lookMaterials);
    return root;
}

// Places the spaces for the vehicle's lights round the box its wheels span. With the wheels of
// fourWheels(0.75, -1.3, 1.3, 0.3) the front lamps come to y 2.1, the rear ones to y -2.1, both at
// z 0.8, and the roof lights to z 2.5.
std::vector<B3dNode> lightSpaces(const VehicleModelSpec& s) {
    // The wheels' box, or a car's size without wheels.
    float halfWidth = 0.8f, rear = -2, front = 2, z = 0.3f;
    if (!s.wheels.empty()) {
        // The search starts from the first wheel and not from the defaults, which would otherwise
        // keep the box at least 4 m long. The height is the first wheel's alone.
        halfWidth = 0, rear = s.wheels[0].at.y, front = rear, z = s.wheels[0].at.z;
        for (const WheelSpaceSpec& w : s.wheels) {
            halfWidth = std::max(halfWidth, std::fabs(w.at.x));
            rear = std::min(rear, w.at.y);
            front = std::max(front, w.at.y);
        }
    }
    // Lamps stand out beyond the axles at bumper height; the bar is on the
    // roof above the front axle.
    constexpr float kOverhang = 0.8f, kLampHeight = 0.5f, kRoofHeight = 2.2f, kLightSpacing = 0.2f;
    const float lampZ = z + kLampHeight, roofZ = z + kRoofHeight;
    const std::string& p = s.prefix;
    std::vector<B3dNode> spaces;
    for (const char* side : {"L", "R"}) {
        const float x = side[0] == 'L' ? -halfWidth : halfWidth;
        spaces.push_back(modelSpace(p + "HLRSpace" + side, modelAt({x, front + kOverhang, lampZ})));
        spaces.push_back(modelSpace(p + "BLRSpace" + side, modelAt({x, rear - kOverhang, lampZ})));
        // These sit a fifth further in than the lamps beside them: for a half width of 0.75 at x
        // 0.6.
        spaces.push_back(modelSpace(p + "SLRSpace" + side, modelAt({x * 0.8f, rear - kOverhang, lampZ})));
    }
    // Red goes to the left and blue to the right, at 0.2, 0.4 and 0.6 m from the middle.
    for (int k = 1; k <= 3; ++k) {
        const float x = kLightSpacing * static_cast<float>(k);
        spaces.push_back(modelSpace(numbered("%scgRedSpace%d", p, k), modelAt({-x, front, roofZ})));
        spaces.push_back(modelSpace(numbered("%scgBlueSpace%d", p, k), modelAt({x, front, roofZ})));
    }
    // The single pair lies at the same points as the innermost pair of the row above.
    spaces.push_back(modelSpace(p + "clRedSpace", modelAt({-kLightSpacing, front, roofZ})));
    spaces.push_back(modelSpace(p + "clBlueSpace", modelAt({kLightSpacing, front, roofZ})));
    return spaces;
}

B3dNode vehicleSharedNodes() {
    // A switch's first child is its "off" state.
    constexpr int kOffOn = 2, kLogos = 8;
    B3dNode shared = b3d::group("vehicle_shared_nodes");
    for (const char* key : {"FGLKey", "FGRKey", "BGLKey", "BGRKey", "HeadLightKey", "HornKey"})
        shared.add(b3d::caseNode(key, kOffOn, 0));
    // One state for "off" and one for each logo, nine in all.
    shared.add(b3d::caseNode("IconKey", 1 + kLogos, 0));
    shared.add(b3d::group("CopGlowRed"));
    shared.add(b3d::group("CopGlowBlue"));
    return shared;
}

B3dNode vehicleDamageKeys() {
    B3dNode keys = b3d::group("vehicle_damage_keys");
    const char* zones[9] = {"1", "FC", "FR", "FL", "R", "L", "BR", "BL", "BC"};
    // The highest damage state of each zone, matched by index with the names above. State 0 counts
    // too, so a key gets one child more: Damage1Key has five, for states 0 to 4.
    const int maxima[9] = {4, 3, 3, 3, 1, 1, 3, 3, 1};
    for (int i = 0; i < 9; ++i)
        keys.add(b3d::caseNode(std::string("Damage") + zones[i] + "Key", maxima[i] + 1, 0));
    return keys;
}

std::vector<uint8_t> vehicleModelFile(const std::vector<VehicleModelSpec>& models,
                                      const std::vector<std::string>& materials, std::vector<B3dNode> more) {
    B3dWriter w;
    w.material("vehicle");
    for (const std::string& name : materials) w.material(name);
    // Counted after the caller's materials and before the looks' own, so it is the index of the
    // first look material. The looks' materials must follow in one run and in the order of
    // vehicleLookMaterials.
    const int lookMaterials = static_cast<int>(w.materials.size());
    for (const LookMaterial& m : vehicleLookMaterials()) w.material(m.name);
    for (const VehicleModelSpec& m : models) w.add(vehicleModel(m, lookMaterials));
    // Added once for the file and not once for each model, as these names carry no prefix.
    w.add(vehicleDamageKeys());
    for (B3dNode& node : more) w.add(std::move(node));
    return w.bytes();
}

std::unique_ptr<qvModule> loadVehicleModels(const std::vector<VehicleModelSpec>& models) {
    auto module = std::make_unique<qvModule>("vehicles");
    const std::vector<uint8_t> bytes = vehicleModelFile(models);
    // Bytes that cannot be read give a null module, which loadCarTypes passes on to its caller.
    if (!readB3d(bytes.data(), bytes.size(), *module)) return nullptr;
    // Links go by name, so they are resolved only after the whole file has been read and its nodes
    // exist.
    NameTable::resolveLinks();
    return module;
}

std::vector<std::unique_ptr<Cluster>> defineClusters(qvModule* module,
                                                     const std::vector<std::string>& names) {
    std::vector<std::unique_ptr<Cluster>> clusters;
    for (const std::string& name : names) {
        clusters.push_back(std::make_unique<Cluster>(module, name.c_str(), std::vector<Texture*>{},
                                                     std::vector<Mask*>{}, std::vector<SoundFile*>{}, 0));
        // The name table gets a bare pointer while the returned vector owns the cluster, so the
        // caller must keep the vector for as long as the names may be looked up.
        NameTable::define(name.c_str(), static_cast<OverlayItem*>(clusters.back().get()));
    }
    return clusters;
}

namespace {

// A front-driven car's engine and five-speed box: without gear ratios the
// tech reader gives the type no forward gear and its cars only roll.
void addCarDriveLine(IniWriter& ini, const std::string& section) {
    ini.setVec(section, "I", 2000, 550, 2200)
        .setFloat(section, "rwheel", 0.32)
        .setFloat(section, "rwheel1", 0.32)
        .setFloat(section, "maxrotmomentum", 250)
        .setFloat(section, "tach_with_max_power", 5500)
        .setFloat(section, "rear_axle_coeff", 4.1)
        .setFloat(section, "reverse_trans_coeff", -3.5)
        .setFloat(section, "gear_trans_coeff1", 3.6)
        .setFloat(section, "gear_trans_coeff2", 2.1)
        .setFloat(section, "gear_trans_coeff3", 1.4)
        .setFloat(section, "gear_trans_coeff4", 1.0)
        .setFloat(section, "gear_trans_coeff5", 0.8)
        .set(section, "suspension", "0.2 0.2 0.2 0.2")
        .set(section, "driving_wheels", "1 1 0 0")
        .setFloat(section, "tank", 60);
}

}  // namespace

// Makes `count` car types named car00, car01 and so on. Their tech records are gathered in a list,
// written to cars.tch in the working directory and read back by the game's own reader; then the
// models are loaded under the same prefixes, which tie a record to its nodes.
std::unique_ptr<qvModule> loadCarTypes(int count) {
    TechListWriter list;
    std::vector<VehicleModelSpec> models;
    const std::vector<WheelSpaceSpec> wheels = fourWheels(0.75f, -1.3f, 1.3f, 0.3f);
    for (int t = 0; t < count; ++t) {
        char name[16];
        std::snprintf(name, sizeof name, "car%02d", t);
        const std::string prefix = std::string(name) + "_";
        list.addVehicle(TechClass::Cars, name);
        addMinimalVehicle(list.ini(), name, prefix);
        // Each type weighs 10 more than the one before, so they can be told apart: car03 has 1230.
        list.ini().setFloat(name, "mass", 1200 + 10 * t);
        addCarDriveLine(list.ini(), name);
        // The marks count from 1 with z changing fastest: mark 1 is (-0.9, -2.1, -0.5), mark 2 the
        // same at z 1.0 and mark 8 (0.9, 2.1, 1.0). The same points are kept in `corners` for the
        // hull.
        int k = 1;
        std::vector<float> corners;
        for (double x : {-0.9, 0.9})
            for (double y : {-2.1, 2.1})
                for (double z : {-0.5, 1.0}) {
                    list.ini().setVec(name, "Corner_Mark_" + std::to_string(k++), x, y, z);
                    corners.insert(corners.end(),
                                   {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)});
                }
        // The hull of the corner marks as the body's collision planes, as the
        // game's first start writes them: without them two cars that meet
        // have no inside to be met in.
        const std::vector<platform::HullPlane> hull = platform::convexHullPlanes(corners.data(), 8);
        // Unlike the corner marks, the planes are numbered from 0. Each is written as its normal
        // and then its distance term.
        for (size_t i = 0; i < hull.size(); ++i) {
            char plane[96];
            std::snprintf(plane, sizeof plane, "%f %f %f %f", static_cast<double>(hull[i].nx),
                          static_cast<double>(hull[i].ny), static_cast<double>(hull[i].nz),
                          static_cast<double>(hull[i].d));
            list.ini().set(name, "CollisionPlane" + std::to_string(i), plane);
        }
        VehicleModelSpec m;
        m.prefix = prefix;
        m.wheels = wheels;
        models.push_back(m);
    }
    {
        // The inner block closes the stream, so that the text is fully on disk before the reader
        // opens the file.
        std::ofstream out("cars.tch", std::ios::binary);
        out << list.text();
    }
    // The file was written through a stream and not through the profile functions, so their cache
    // is flushed before the read; a second call writes the same file name again.
    platform::profileFlushCache();
    readTechFile(".\\cars.tch");
    // Sets the wheel points straight in the tech table, equal to the model's wheel spaces. This
    // counts on type t of the list standing at index t of the table, and the second bound keeps a
    // large `count` from running past its end.
    for (int t = 0; t < count && t < kMaxVehicleTech; ++t)
        for (const WheelSpaceSpec& w : wheels)
            vehicleTech[t].wheelPoints[w.number] = qvVector(w.at.x, w.at.y, w.at.z);
    return loadVehicleModels(models);
}

}  // namespace testkit
