// VehicleTypeNodes: the scene-graph side of each vehicle type. The tech
// record describes a type in numbers; its look lives in the common module:
// a root node, wheel spaces, lamps, reflections, dashboard spaces, police
// lights and texture clusters. InitVehicleNodes finds them once per load of
// the vehicles' module and checks that model and tech record fit together,
// so that a vehicle reads its type's record instead of searching the graph.
//
// When the tech data was just parsed from the text files (not taken from
// the binary cache), the loader also adds collision points under the first
// and last axles, writes them with the hull planes of all collision points
// into the tech files, rebuilds the cache and ends the program with a
// request to start again: the next start runs on the rebuilt cache.
#pragma once

#include <memory>
#include <string>

#include "engine/math.h"
#include "physics/car_tech.h"

class qvNode;
class OverlayItem;
class TextureVariants;

constexpr int kVehicleVariants = 6;
constexpr int kDashboardSpaces = 3;
constexpr int kPoliceLights = 3;
constexpr int kReflectionSpaces = 6;

struct VehicleTypeNodes {
    qvNode* root = nullptr;
    qvNode* wheelSpace[kTechWheelSlots] = {};
    qvNode* booth = nullptr;
    qvNode* stopLamp[2] = {};  // left, right
    qvNode* backLamp[2] = {};
    qvNode* hit = nullptr;
    qvNode* collisionSwitch = nullptr;  // "CollisionKey": the body's detail variants
    qvNode* wheelDamage[kTechWheelSlots] = {};
    qvNode* frontLamp[2] = {};  // "lamp", "lamp1"
    qvNode* glowKey[4] = {};    // FGL, FGR, BGL, BGR
    qvNode* rearReflection[2] = {};
    qvNode* leftReflection[2] = {};
    qvNode* rightReflection[2] = {};
    qvNode* reflectionTexture[6] = {};
    qvNode* frontGlow[2] = {};
    qvNode* testKey = nullptr;
    qvNode* supportKey = nullptr;
    qvMatrix wheelMatrix[kTechWheelSlots];
    qvMatrix boothMatrix;
    qvMatrix modelMatrix;        // centre of mass in the model
    qvMatrix modelOffsetMatrix;  // its inverse
    qvVector collisionCentre;
    qvNode* cab = nullptr;
    qvNode* dashboard[kDashboardSpaces] = {};  // tacho, speed, fuel arrow
    qvMatrix dashboardMatrix[kDashboardSpaces];
    int dashboardFound[kDashboardSpaces] = {};
    OverlayItem* cluster[kVehicleVariants] = {};
    int clusterUsers[kVehicleVariants] = {};
    // The model's materials dressed in each variant's cluster (variant 0
    // the model's own), made when first drawn (textureVariantsOf).
    std::shared_ptr<const TextureVariants> textureVariants;
    qvNode* policeRed[kPoliceLights] = {};
    qvNode* policeBlue[kPoliceLights] = {};
    qvNode* policeSpace[2] = {};  // red, blue
    qvNode* sirenKey = nullptr;
    qvNode* copLightKey = nullptr;
    qvNode* icon = nullptr;
    qvVector policeRedPoint[kPoliceLights];
    qvVector policeBluePoint[kPoliceLights];
    qvVector policeSpacePoint[2];
    qvNode* reflectionSpace[kReflectionSpaces] = {};
    qvMatrix reflectionMatrix[kReflectionSpaces];
    qvNode* mirrorTexture = nullptr;
};

extern VehicleTypeNodes vehicleTypeNodes[kMaxVehicleTech];

// The program-wide nodes and objects the loader looks up once per run.
struct VehicleGlobalNodes {
    qvNode* copterRoot = nullptr;          // "k50"
    OverlayItem* copterCluster = nullptr;  // "k50_car_cl"
    int copterBodies = 0;                  // helicopter bodies alive
    qvNode* copGlowRed = nullptr;
    qvNode* copGlowBlue = nullptr;
    void* shieldSound = nullptr;
    void* carhornSound = nullptr;
    void* hornSound = nullptr;
    void* hornupgrSound = nullptr;
    qvNode* headLightKey = nullptr;  // "HeadLightKey"
    qvNode* hornKey = nullptr;       // "HornKey": the upgraded horn shown
};
extern VehicleGlobalNodes vehicleGlobalNodes;

// The game's cab-detail switch: on when the texture memory allows cabs; a
// type without a cab of its own then needs the fallback cab.
extern int vehicleCabDetail;

// The class of a tech index by the tech list's sections (CARS 0 ..
// HELICOPTERS 5); an index outside the table counts as a car.
int vehicleClassOf(int techIndex);

// Fills every record and the program-wide nodes. `listFile` is the tech
// list the tables came from (the rebuild reads it again). Ends the program
// on a model that does not fit its tech record.
void InitVehicleNodes(const std::string& listFile = ".\\trucks.tch");

// The records back to their empty state (all nodes null, matrices identity).
void clearVehicleTypeNodes();

// The type's texture sets, made at the first call: none for a type without
// clusters beyond the first (it draws as its model is).
const TextureVariants* textureVariantsOf(VehicleTypeNodes& type);
