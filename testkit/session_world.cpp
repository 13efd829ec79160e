// The session world's files.
#include "testkit/session_world.h"

#include <filesystem>

#include "testkit/b3d_writer.h"
#include "testkit/copter_bases.h"
#include "testkit/picture_writer.h"
#include "testkit/resource_map_writer.h"
#include "testkit/sample_towns.h"
#include "testkit/session_scene_nodes.h"
#include "testkit/sim_world.h"
#include "testkit/terrain_file_writer.h"
#include "testkit/vehicle_looks.h"

namespace testkit {

namespace {

// A room named `room` whose floor is the square of half side `half` around
// (x, y) at height 0.
B3dNode floorRoom(const std::string& room, const std::string& stem, float half, float x = 0, float y = 0) {
    B3dNode pool = b3d::vertexPool(
        "pool_" + stem,
        {{x - half, y - half, 0}, {x + half, y - half, 0}, {x + half, y + half, 0}, {x - half, y + half, 0}});
    pool.add(b3d::mesh("floor_mesh_" + stem, {{{0, 1, 2, 3}, 0, 1}}));
    B3dNode node = b3d::room(room);
    node.add(std::move(pool));
    return node;
}

bool writeModuleResources(const std::string& folder, const std::string& name,
                          const std::vector<std::string>& resourceFiles,
                          const std::vector<std::string>& plainMaterials = {}) {
    ResourceMapWriter map;
    map.section("PALETTEFILES", {fileEntry(name + ".plm", worldPlmFile())});
    std::vector<std::pair<std::string, std::string>> materials = {{"floor_" + name, "col 2"}};
    for (const std::string& material : plainMaterials) materials.push_back({material, "col 2"});
    map.materials(materials);
    for (const std::string& file : resourceFiles)
        if (!map.writeBinary(folder + "/" + file)) return false;
    return true;
}

// A module of one room with a floor: its scene file and a resource map of
// a palette and one material, under every name in `resourceFiles`.
bool writeModule(const std::string& folder, const std::string& name,
                 const std::vector<std::string>& resourceFiles, const std::vector<B3dNode>& extra = {}) {
    B3dWriter scene;
    scene.material("floor_" + name);
    B3dNode room = floorRoom("room_" + name, name, 5);
    for (const B3dNode& node : extra) room.add(node);
    scene.add(std::move(room));
    if (!scene.write(folder + "/" + name + ".b3d")) return false;
    return writeModuleResources(folder, name, resourceFiles);
}

// A collision shape's tag as the wheels' ground contact reads it: a road
// surface of a kind.
constexpr int32_t kSurfaceTagCode = 1;
constexpr int32_t kAsphaltSurface = 1;

// The simulation's roads lie within this distance of the origin.
constexpr float kSimWorldHalfSide = 4000;

}  // namespace

std::vector<B3dNode> propObjects(int lookMaterials) {
    const std::vector<std::vector<std::string>> keys = {
        {"MineKey"}, {"PinKey"}, {"RadarKey"}, {"BenzoKey", "Benzo0Key", "Benzo1Key", "Benzo2Key"}};
    std::vector<B3dNode> objects;
    for (size_t k = 0; k < keys.size(); ++k) {
        B3dNode object = b3d::group("AnmObj000" + std::to_string(k + 1));
        // The speed camera's post and the station's price sign are the
        // props' bodies, drawn in every state beside their switches.
        if (keys[k][0] == "RadarKey" && lookMaterials >= 0)
            object.add(radarBodyLook(lookMaterials, kRadarBodyName));
        if (keys[k][0] == "BenzoKey" && lookMaterials >= 0)
            object.add(petrolStationBodyLook(lookMaterials, kPetrolBodyName));
        for (const std::string& key : keys[k]) {
            B3dNode state = b3d::caseNode(key, 4, 0);
            // The police post's switch: the post stands while its ambush
            // is on (0) and after its car has left (1).
            if (key == "PinKey" && lookMaterials >= 0)
                for (size_t child = 0; child < 2; ++child)
                    state.add(ambushPostLook(true, lookMaterials, key + "_post" + std::to_string(child)),
                              child);
            // A racketeers' mine: nothing before its ambush lays it (0), the
            // mine on the road once laid (1) and while it blows (2), the
            // scorch after (3).
            if (key == "MineKey" && lookMaterials >= 0)
                for (size_t child = 1; child < 4; ++child)
                    state.add(mineLook(child == 3, lookMaterials, key + "_mine" + std::to_string(child)),
                              child);
            // The speed camera: idle (0), and flashing for a while after it
            // caught a truck (1).
            if (key == "RadarKey" && lookMaterials >= 0)
                for (size_t child = 0; child < 2; ++child)
                    state.add(radarLook(child == 1, lookMaterials, key + "_camera" + std::to_string(child)),
                              child);
            // A petrol station's pumps, each standing (0) or blown (1), and
            // the scorch over its forecourt once any has blown.
            if (key == "BenzoKey" && lookMaterials >= 0)
                state.add(petrolScorchLook(lookMaterials, "BenzoScorch"), 1);
            if (key.size() == 9 && key.compare(0, 5, "Benzo") == 0 && lookMaterials >= 0) {
                const int pump = key[5] - '0';
                const Vec3 at = samplePumpLocal(pump);
                for (size_t child = 0; child < 2; ++child)
                    state.add(petrolPumpLook(at.x, at.y, child == 1, lookMaterials,
                                             key + "_pump" + std::to_string(child)),
                              child);
            }
            object.add(std::move(state));
        }
        objects.push_back(std::move(object));
    }
    return objects;
}

bool writeFloorModule(const std::string& folder, const std::string& name,
                      const std::vector<std::string>& resourceFiles) {
    return writeModule(folder, name, resourceFiles);
}

B3dNode roadRoom(const std::string& name, float half, float x, float y) {
    B3dNode room = floorRoom(name, name, half, x, y);
    // The ground the wheels stand on: the floor's square as the collision
    // proxy of the room's road geometry, an asphalt surface. The physics
    // finds the road geometry by the room's name: "road" and the name from
    // its fifth character.
    const std::string road = "road" + name.substr(4);
    B3dNode proxy = b3d::group(road + "_proxy");
    proxy.add(b3d::polygonShape("ground_" + name,
                                {{{x - half, y - half, 0},
                                  {x + half, y - half, 0},
                                  {x + half, y + half, 0},
                                  {x - half, y + half, 0}}},
                                TagSpec{kSurfaceTagCode, kAsphaltSurface, {}}));
    B3dNode geometry = b3d::group(road, {}, road + "_proxy");
    geometry.add(std::move(proxy));
    room.add(std::move(geometry));
    return room;
}

bool writeRoadModule(const std::string& folder, const std::string& name, std::vector<B3dNode> rooms,
                     const std::vector<std::string>& plainMaterials) {
    B3dWriter scene;
    scene.material("floor_" + name);
    for (const std::string& material : plainMaterials) scene.material(material);
    for (B3dNode& room : rooms) scene.add(std::move(room));
    if (!scene.write(folder + "/" + name + ".b3d")) return false;
    return writeModuleResources(folder, name, moduleResourceFiles(name), plainMaterials);
}

bool writeSimWorldModule(const std::string& folder) {
    const std::vector<SimEventNode> events = simWorldEventNodes();
    std::vector<B3dNode> rooms;
    for (const char* name : kSimWorldRooms) {
        B3dNode room = roadRoom(name, kSimWorldHalfSide);
        for (const SimEventNode& e : events) {
            if (e.room != name) continue;
            const Vec3 centre{static_cast<float>(e.x), static_cast<float>(e.y), 0};
            room.add(b3d::sphereShape(e.name, centre, e.radius, false, TagSpec{e.code, e.value, e.words}));
        }
        // The police helicopters' bases load as the camera nears a town.
        for (B3dNode& trigger : copterBaseTriggerNodes(name)) room.add(std::move(trigger));
        rooms.push_back(std::move(room));
    }
    // The height-file terrain takes its three levels' materials from this
    // module when it loads; its rooms draw no terrain, so plain ones do.
    return writeRoadModule(folder, kSimWorldModule, std::move(rooms), {"ter000", "ter050", "ter100"});
}

std::vector<std::string> vehicleClusterNames(const std::vector<std::string>& prefixes) {
    std::vector<std::string> clusters;
    for (const std::string& prefix : prefixes)
        for (int variant = 1; variant <= kVehicleClusterVariants; ++variant)
            clusters.push_back(prefix + std::to_string(variant) + "_car_cl");
    return clusters;
}

bool writeVehicleClusters(const std::string& folder, const std::string& module,
                          const std::vector<std::string>& prefixes) {
    return writeModuleClusters(folder, module, vehicleClusterNames(prefixes));
}

bool writeResourceSet(const std::string& folder, const std::string& name) {
    ResourceMapWriter map;
    map.section("PALETTEFILES", {fileEntry(name + ".plm", greyPlmFile())});
    return map.writeBinary(folder + "/" + name + "15.res") && map.writeBinary(folder + "/" + name + "16.res");
}

std::vector<std::string> moduleResourceFiles(const std::string& name) {
    std::vector<std::string> files;
    for (const char* suffix : {".res", "1.res", "2.res", "3.res"}) files.push_back(name + suffix);
    return files;
}

bool writeSessionWorldModule(const std::string& folder) {
    std::vector<B3dNode> objects;
    for (const std::string& name : sessionWorldObjectNames()) {
        objects.push_back(b3d::space("place_" + name));
        objects.push_back(b3d::objectRef(name, "place_" + name, "AnmObj000" + name.substr(9, 1)));
    }
    const std::string module = kSessionWorldModule;
    return writeModule(folder, module, {module + ".res", module + "1.res", module + "2.res"}, objects);
}

std::vector<std::string> sessionWorldObjectNames() {
    return {"anmobj0001001", "anmobj0001002", "anmobj0002001", "anmobj0003001", "anmobj0004001"};
}

bool writeSessionWorld(const std::string& folder) {
    std::error_code ec;
    const std::filesystem::path root(folder);
    const std::string common = (root / "COMMON").string();
    const std::string env = (root / "ENV").string();
    std::filesystem::create_directories(common, ec);
    std::filesystem::create_directories(env, ec);
    bool ok = true;
    for (const char* name : {"common", "cabines", "trucks"}) {
        ok = writeModule(common, name, moduleResourceFiles(name),
                         name == std::string("common") ? propObjects() : std::vector<B3dNode>{}) &&
             ok;
    }
    ok = writeResourceSet(common, "esc") && ok;
    ok = writeResourceSet(common, "IND") && ok;

    ok = writeSessionWorldModule(env) && ok;
    ok = writeSimWorldModule(env) && ok;
    ok = writeCopterBases(env) && ok;
    ok = writeSimWorld(root.string(), env) && ok;
    ok = writeTerrainFiles(env, terrainHills) && ok;
    return ok;
}

}  // namespace testkit
