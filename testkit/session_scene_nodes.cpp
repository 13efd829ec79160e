// The nodes and clusters a game session finds by name in the common module
// and the start-up resources.
#include "testkit/session_scene_nodes.h"

#include <algorithm>
#include <cmath>

#include "testkit/overlay_writer.h"
#include "testkit/session_world.h"
#include "testkit/vehicle_looks.h"

namespace testkit {

namespace {

// A switch's first child is its "off" state.
constexpr int kOffOn = 2;
// The sample world's scenery is drawn in flat colours: the lamps light only
// their own (empty) subtrees, so they change no picture.
constexpr int32_t kLocalLamp = 0;
constexpr int32_t kDirectional = 1;

B3dNode lampOf(const std::string& name, int32_t kind, float r, float g, float b,
               Vec3 direction = {0, 0, -1}) {
    LampSpec spec;
    spec.global = kLocalLamp;
    spec.kind = kind;
    spec.direction = direction;
    spec.colour[0] = r;
    spec.colour[1] = g;
    spec.colour[2] = b;
    return b3d::lamp(name, spec);
}

}  // namespace

std::vector<B3dNode> skyNodes() {
    std::vector<B3dNode> nodes;
    // The weather sets the lamps' colours and switches the sun and the moon
    // by them; these are the colours of a clear noon.
    nodes.push_back(lampOf("sun_lamp", kDirectional, 1.0f, 0.95f, 0.85f, {0.3f, 0.2f, -1}));
    nodes.push_back(lampOf("moon_lamp", kDirectional, 0.35f, 0.4f, 0.55f, {-0.3f, 0.2f, -1}));
    nodes.push_back(lampOf("sky_lamp", kDirectional, 0.5f, 0.6f, 0.8f));
    nodes.push_back(lampOf("sky_lamp1", kDirectional, 0.6f, 0.6f, 0.6f));
    // Ambient light and fog the weather overwrites every frame.
    constexpr float kAmbient = 0.5f, kFogStart = 500, kFogEnd = 1000;
    nodes.push_back(b3d::env("sky_env", kAmbient, kFogStart, kFogEnd, 0));
    nodes.push_back(b3d::space("sky_space"));
    nodes.push_back(b3d::space("SkyDomeSpace"));
    return nodes;
}

B3dNode skyDome(int32_t panoramaMaterial) {
    // Child 0 without a backdrop, child b + 1 with backdrop b.
    constexpr int kSkyDomeStates = 3;
    B3dNode key = b3d::caseNode("SkyDomeKey", kSkyDomeStates, 0);
    // The band: a ring of upright faces round the dome space's middle (the
    // camera's place), from the eye's level to some 13 degrees above it,
    // the picture four times round: about the size the software
    // rasteriser draws the backdrop at, a picture pixel to a screen pixel.
    // Well within the far plane; its material neither tests nor writes
    // depth, so the scene drawn after it stands in front of it.
    constexpr int kSides = 96, kRepeats = 4;
    constexpr float kRadius = 400, kBottom = -3, kTop = 90;
    constexpr float kTurn = 6.2831853f;
    std::vector<PoolVertex> corners;
    std::vector<FaceSpec> faces;
    for (int k = 0; k <= kSides; ++k) {
        // Counter-clockwise seen from above; the picture's columns run with
        // the yaw.
        const float a = kTurn * static_cast<float>(k) / kSides;
        const float u = static_cast<float>(k * kRepeats) / kSides;
        const float x = kRadius * std::cos(a), y = kRadius * std::sin(a);
        PoolVertex low, high;
        low.position = {x, y, kBottom};
        low.u = u;
        low.v = 1;
        high.position = {x, y, kTop};
        high.u = u;
        high.v = 0;
        corners.push_back(low);
        corners.push_back(high);
    }
    for (int k = 0; k < kSides; ++k) {
        FaceSpec face;
        face.material = panoramaMaterial;
        // Seen from inside the ring.
        face.indices = {2 * k + 2, 2 * k, 2 * k + 1, 2 * k + 3};
        faces.push_back(std::move(face));
    }
    const Sphere bounds{{0, 0, 0}, kRadius + kTop};
    B3dNode pool = b3d::spaceVertexPoolWithFormat("sky_panorama_pool", "SkyDomeSpace", 0, corners);
    pool.add(b3d::mesh("sky_panorama", faces, bounds));
    key.add(std::move(pool), 1);
    return key;
}

std::vector<B3dNode> sessionSwitchNodes(B3dNode dome) {
    std::vector<B3dNode> nodes;
    B3dNode foreground = b3d::group("Foreground_object");
    foreground.add(b3d::caseNode("rain_key", kOffOn, 0));
    // The sea's node goes in right after this one, drawn over the world
    // with the foreground.
    foreground.add(b3d::group("rain_node"));
    nodes.push_back(std::move(foreground));
    B3dNode background = b3d::group("Background_object");
    background.add(std::move(dome));
    nodes.push_back(std::move(background));
    nodes.push_back(b3d::group("Viewer_object"));
    nodes.push_back(b3d::group("RainNode"));
    constexpr int kAnimationPhases = 8, kDetailLevels = 3, kRadarLampStates = 4, kTrafficLightStates = 6;
    nodes.push_back(b3d::caseNode("Faza8Key", kAnimationPhases, 0));
    nodes.push_back(b3d::caseNode("english", kOffOn, 0));
    nodes.push_back(b3d::caseNode("GeometryKey", kDetailLevels, 0));
    nodes.push_back(b3d::caseNode("TextureSizeKey", kDetailLevels, 0));
    nodes.push_back(b3d::caseNode("RD_Key", kOffOn, 0));
    nodes.push_back(b3d::caseNode("RD_LampKey", kRadarLampStates, 0));
    nodes.push_back(b3d::caseNode("RedSvetKey", kOffOn, 0));
    nodes.push_back(b3d::caseNode("GreenSvetKey", kOffOn, 0));
    nodes.push_back(b3d::caseNode("TrafficLightKey0", kTrafficLightStates, 0));
    nodes.push_back(b3d::caseNode("TrafficLightKey1", kTrafficLightStates, 0));
    nodes.push_back(b3d::group("hit_flags_object"));
    return nodes;
}

B3dNode roadsideHitNode(const std::string& node) {
    constexpr int kCollisionStates = 3;
    B3dNode hit = b3d::group("hit_" + node);
    hit.add(b3d::caseNode("CollisionKey", kCollisionStates, 0));
    return hit;
}

B3dNode roadsideModelNode(const std::string& node, int lookMaterials) {
    // A sphere standing on the ground: what the roadside object collides
    // with.
    const float kRadius = roadsideBodyRadius(node);
    const Vec3 centre{0, 0, kRadius};
    B3dNode proxy = b3d::group(node + "_proxy");
    proxy.add(b3d::sphereShape(node + "_shape", centre, kRadius));
    const float drawn = lookMaterials >= 0 ? std::max(kRadius, roadsideLookRadius(node)) : kRadius;
    B3dNode model = b3d::group(node, {centre, drawn}, node + "_proxy");
    model.add(std::move(proxy));
    if (lookMaterials >= 0) model.add(roadsideLook(node, lookMaterials));
    return model;
}

std::vector<std::string> commonClusterNames() {
    return {"fon_main_cl", "fon_mount_cl", "sky_max_cl", "sky_min_cl"};
}

bool writeMenuOverlay(const std::string& folder) {
    OverlayWriter overlays;
    overlays.cluster("2Dmenu_cl", {});
    return overlays.write(folder + "/load.ovl");
}

bool writeModuleClusters(const std::string& folder, const std::string& module,
                         const std::vector<std::string>& names) {
    OverlayWriter overlays;
    for (const std::string& name : names) overlays.cluster(name, {});
    // "<name>.res" beside "<name>.ovl".
    for (const std::string& file : moduleResourceFiles(module))
        if (!overlays.write(folder + "/" + file.substr(0, file.size() - 3) + "ovl")) return false;
    return true;
}

}  // namespace testkit
