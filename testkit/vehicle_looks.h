// What the sample world's vehicles look like: procedural meshes hung on a
// type's model nodes (vehicle_model_writer.h). The body and the chassis
// under the root, the cab under the booth space (so that it leans), a wheel
// under each wheel space (so that it turns and steers), lamps, mirrors,
// a police car's light bar, and in the cab group the driver's inside view:
// the dashboard with its speedometer, rev counter, fuel gauge and gear
// lamps, whose needles hang on the dashboard spaces.
//
// The meshes are drawn in colours of their own, kept at the top of the
// world colour table (vehicleLookColours), so that a picture of the world
// can tell a vehicle from the road under it.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "testkit/b3d_writer.h"
#include "testkit/tech_file_writer.h"

namespace testkit {

struct VehicleModelSpec;

enum class VehicleLook { None, Car, PoliceCar, Lorry, Tractor, Semitrailer };

// The paints a body can wear.
enum class VehiclePaint { Orange, Blue, Red, Green, White, Yellow };

// An entry of the world colour table and its colour.
struct PaletteColour {
    int entry;
    uint8_t r, g, b;
};

// The looks' materials in the order the scene file lists them, each with
// its colour table entry.
struct LookMaterial {
    std::string name;
    int entry;
};
const std::vector<LookMaterial>& vehicleLookMaterials();
// The colours the looks add to the world colour table.
std::vector<PaletteColour> vehicleLookColours();
// The colour of a look material by name (for the picture checks).
PaletteColour vehicleLookColour(const std::string& material);

// The look of a tech class's types.
VehicleLook vehicleLookOfClass(TechClass techClass);
// The driver's eye in the model frame (the tech record's "OV"): in the
// cab's seat on the left.
Vec3 vehicleLookEye(const VehicleModelSpec& spec);

// Adds the look's meshes to a type's model tree; the look materials start
// at `firstMaterial` of the scene file's material table.
void addVehicleLook(B3dNode& root, const VehicleModelSpec& spec, int firstMaterial);

// The cab group "%sCab" of a look: the inside the driver sees from the cab
// camera at its origin (dashboard, gauges, pillars), the cab space, the
// dashboard spaces with their needles and the steering wheel's space
// "%sRuleSpace" with the wheel.
B3dNode vehicleLookCab(const VehicleModelSpec& spec, int firstMaterial);
// Where a look puts the booth space (the cab's pivot) in the model frame.
Vec3 vehicleLookBooth(const VehicleModelSpec& spec);

// The drawn look of a roadside kind by its node name ("fuel_can",
// "cargo_box", "barrel", "parked_car"; others have none), standing on the
// ground at the model's origin, and the radius of a sphere round it.
B3dNode roadsideLook(const std::string& node, int firstMaterial);
float roadsideLookRadius(const std::string& node);
// The drawn look `name` of an ambush post, standing on the ground at the
// model's origin, its road on the −y side: a booth with its roof and a
// barrier's arm in red bands beside it; a police post's booth is white
// under a blue roof with a light bar, the racketeers' black under red.
B3dNode ambushPostLook(bool police, int firstMaterial, const std::string& name);
// The drawn look `name` of a racketeers' mine lying on the road at the
// model's origin, a flat drum about 0.7 m across; `spent`, the scorch its
// blast left.
B3dNode mineLook(bool spent, int firstMaterial, const std::string& name);
// A petrol pump standing at (x, y) of its station's frame (x along the row
// of pumps, y away from the road): a red column with a white head and a
// display on each face; `blown`, what is left of it: a charred stump with
// its torn casing and a scorch on the ground round it.
B3dNode petrolPumpLook(float x, float y, bool blown, int firstMaterial, const std::string& name);
// The scorch over a station's forecourt once any of its pumps has blown:
// the ground under the pumps' row (x -11 to 10, y -1 to 3) darkened.
B3dNode petrolScorchLook(int firstMaterial, const std::string& name);
// A speed camera on its post, standing on the ground at the model's origin
// with its lens toward −x (its road): the post and housing in every state
// (radarBodyLook), and the flash lamp above the lens (radarLook), lit while
// `flashing`.
B3dNode radarBodyLook(int firstMaterial, const std::string& name);
B3dNode radarLook(bool flashing, int firstMaterial, const std::string& name);
// A petrol station's price sign, standing in its frame behind the pumps'
// row and the canopy (x -1.5 to 1.5, y 22, up to 5.5 m): drawn whatever its
// pumps' state.
B3dNode petrolStationBodyLook(int firstMaterial, const std::string& name);
// The radius of a roadside kind's body: the ball game's ball is a big one,
// the others half a metre round.
constexpr float kSampleBallRadius = 1.0f;
float roadsideBodyRadius(const std::string& node);

}  // namespace testkit
