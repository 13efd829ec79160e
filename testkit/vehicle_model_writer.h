// Vehicle models for the vehicles' node loader: a type's named nodes as the
// common module holds them (the root named by the type's prefix, its wheel
// spaces, booth, lamps, hit node with its collision switch, wheel damage
// switches, cab and dashboard spaces), the body's damage switches, and the
// texture clusters that dress the type.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "testkit/b3d_writer.h"
#include "testkit/tech_file_writer.h"
#include "testkit/vehicle_looks.h"

class qvModule;
class Cluster;

namespace testkit {

struct WheelSpaceSpec {
    int number = 0;
    bool extra = false;  // "%sAddWheel%dSpace" rather than "%sWheel%dSpace"
    Vec3 at;
};

struct VehicleModelSpec {
    std::string prefix;     // the root's name and the prefix of its nodes
    std::string cabPrefix;  // empty: no cab
    std::vector<WheelSpaceSpec> wheels;
    bool booth = true;         // "%sBoothSpace" and the front lamps "%sFFaraL"
    bool backLamps = true;     // "%sBFaraL"/"%sBFaraR" with their lamp keys
    int wheelDamageKeys = -1;  // "DamageWheel%dKey" switches; -1: one per wheel
    // Polygons of a shape "%sBody" that the body answers queries with (none:
    // the model answers no query).
    std::vector<std::vector<Vec3>> hull;
    // The lamps' reflection spaces, the police light bar's spaces and the
    // cab's fuel gauge arrow, placed about the wheels (lightSpaces()).
    bool lightSpaces = false;
    // What the model shows (vehicle_looks.h): nothing but its nodes by
    // default.
    VehicleLook look = VehicleLook::None;
    VehiclePaint paint = VehiclePaint::Orange;
    // A lorry's load under a white tilt with a band of its paint, its ribs
    // showing, instead of the violet box.
    bool tilt = false;
};

// Four wheels at the corners of a box `halfWidth` across and from `rear` to
// `front` along the length, at height `z`.
std::vector<WheelSpaceSpec> fourWheels(float halfWidth, float rear, float front, float z);

// A space of a model tree (a wheel's, the booth's, a lamp's): relative, so
// that it places what hangs on it on the vehicle wherever the vehicle's
// object reference draws the model.
B3dNode modelSpace(const std::string& name, const Matrix43& m = {});

// The type's model tree; with a look, its meshes drawn with the look
// materials from `lookMaterials` of the file's material table on.
B3dNode vehicleModel(const VehicleModelSpec& spec, int lookMaterials = -1);
// The body's damage switches "Damage%sKey" of the nine zones.
B3dNode vehicleDamageKeys();
// The spaces a type's lamps and light bar are placed by: the reflections of
// the head lamps "%sHLRSpaceL/R" at the front corners, of the back and the
// stop lamps "%sBLRSpaceL/R" and "%sSLRSpaceL/R" at the rear ones, and on
// the roof the bar's lights "%scgRedSpace1..3" (left), "%scgBlueSpace1..3"
// (right) and its two beams "%sclRedSpace", "%sclBlueSpace".
std::vector<B3dNode> lightSpaces(const VehicleModelSpec& spec);
// The switches and glows every vehicle shares by name, kept once beside
// the models: the glow keys "FGLKey", "FGRKey", "BGLKey", "BGRKey", the
// head lamps "HeadLightKey" and the upgraded horn "HornKey" (off, on), the
// company logo "IconKey" (none, then the eight logos) and the police glow
// objects "CopGlowRed" and "CopGlowBlue".
B3dNode vehicleSharedNodes();

// Scene bytes holding the models and the damage switches, with `materials`
// after the models' own and the look materials after them, and `more`
// top-level nodes after the models.
std::vector<uint8_t> vehicleModelFile(const std::vector<VehicleModelSpec>& models,
                                      const std::vector<std::string>& materials = {},
                                      std::vector<B3dNode> more = {});

// Reads the file into a module of its own; its names join the name table.
std::unique_ptr<qvModule> loadVehicleModels(const std::vector<VehicleModelSpec>& models);

// Empty texture clusters of the given names, known by name as the module's
// overlay file would make them; the caller keeps them.
std::vector<std::unique_ptr<Cluster>> defineClusters(qvModule* module, const std::vector<std::string>& names);

// A tech list "cars.tch" in the current folder with `count` cars
// ("car00".., prefix "car00_"..) of four wheels, a front-driven five-speed drive line and a 1.8 x 4.2 x 1.5
// body, read into the tech table (wheel points where the model's wheel spaces are), and their models loaded.
// For tests and benchmarks of many types.
std::unique_ptr<qvModule> loadCarTypes(int count);

}  // namespace testkit
