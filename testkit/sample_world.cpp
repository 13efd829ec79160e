// The sample world: the simulation's small world (the roads between three
// towns and its data files, sim_world.h), the vehicles and roadside objects
// with their tech files, the settings file, the message table, the menu
// font and the in-game fonts, the start-up resources, the joystick models,
// the weather presets, a music folder and the front end's intro and demo
// movies, the terrain's height files, the common modules with the effects'
// materials and the vehicles' models, the nodes and clusters the session
// finds by name (session_scene_nodes.h), and the police helicopters' bases
// (copter_bases.h).
#include "testkit/sample_world.h"
#include "testkit/streaming_world.h"
#include "testkit/walled_yard.h"

#include <filesystem>
#include <fstream>
#include <vector>

#include "physics/tech_file.h"
#include "physics/trash_tech.h"
#include "platform/fs.h"
#include "platform/hull.h"
#include "platform/profile.h"
#include "testkit/b3d_writer.h"
#include "testkit/cab_module.h"
#include "testkit/copter_bases.h"
#include "testkit/effect_textures.h"
#include "testkit/effect_world.h"
#include "testkit/fixture_vehicle_models.h"
#include "testkit/front_end_pictures.h"
#include "testkit/game_folder.h"
#include "testkit/kmjin_writer.h"
#include "testkit/network_trucks.h"
#include "testkit/network_worlds.h"
#include "testkit/picture_writer.h"
#include "testkit/resource_map_writer.h"
#include "testkit/roadside_clusters.h"
#include "testkit/sample_coast.h"
#include "testkit/sample_font.h"
#include "testkit/sample_init_file.h"
#include "testkit/sample_land.h"
#include "testkit/sample_land_textures.h"
#include "testkit/sample_media.h"
#include "testkit/sample_messages.h"
#include "testkit/sample_movies.h"
#include "testkit/sample_terrain.h"
#include "testkit/session_scene_nodes.h"
#include "testkit/session_sets.h"
#include "testkit/session_world.h"
#include "testkit/sim_run_world.h"
#include "testkit/sim_world.h"
#include "testkit/tech_file_writer.h"
#include "testkit/terrain_file_writer.h"
#include "testkit/vehicle_looks.h"
#include "testkit/weather_ini_writer.h"
#include "testkit/world_cache.h"
#include "testkit/world_camera.h"

namespace testkit {

namespace {

// The common module's material of the panorama band (session_scene_nodes.h).
constexpr const char* kPanoramaBandMaterial = "sky_panorama";

bool writeBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

bool writeWorldText(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out);
}

std::string settingsText() {
    IniWriter ini;
    ini.set("ENV", "xres", "800")
        .set("ENV", "yres", "600")
        .set("ENV", "cres", "2")
        .set("ENV", "fullscreen", "off")
        .set("ENV", "d3d", "on")
        .set("ENV", "sound", "on")
        .set("ENV", "midi", "off")
        .set("ENV", "langv", "eng")
        .set("ENV", "net", "off")
        .set("RENDER", "zbuf", "on")
        // The fog fades the far land into the weather's fog colour (colour
        // table entry 8, which the weather sets every frame), and the
        // frame is cleared with it: the sky follows the hour and the
        // weather.
        .set("RENDER", "fog", "on 900 1500 8")
        .set("RENDER", "clear", "8")
        // No frame statistics over the game: a line of figures at the foot
        // of the screen, over whatever the world shows there.
        .set("RENDER", "statistic", "off")
        // A first game starts in the full light of the morning (at dawn the
        // gauges and the road are dim), and its day runs at the single game
        // page's slowest pace (a game day in about half an hour of play):
        // the sun is up for the first nineteen minutes, long enough to take
        // the first load, deliver it and find the pumps.
        .set("EFFECTS", "timestart", "7")
        .set("EFFECTS", "days", "100")
        .set("CAR", "tch_file", ".\\trucks.tch")
        // F5 to F7 are the game's own keys (F6 the next camera car, as the
        // help panel says), not the engine's screenshot and statistics.
        .set("CAR", "f5f6f7", "off")
        .set("INSTALL", "music", ".\\music")
        .set("INSTALL", "movie", ".\\movie");
    return ini.text();
}

// Every joystick or wheel with two or more axes steers with its first axis,
// drives and brakes with its second, and gets gears, horn and cameras on its
// buttons and hat.
std::string joystickModelsText() {
    const std::string any = "Any joystick";
    KmjinWriter models;
    models.device(any, "0", 2, 0, 0, 0)
        .button(any, "VVK_CARV_GEARUP", 1)
        .button(any, "VVK_CARV_GEARDOWN", 2)
        .button(any, "VVK_HORN", 3)
        .button(any, "VVK_CARV_HANDBRAKE", 4)
        .button(any, "VVK_START_ENGINE", 5)
        .button(any, "VVK_VIEWER_OUTSIDEVIEWMODE", 6)
        .hat(any, "VVK_CAM_NEAR", 1)
        .hat(any, "VVK_CAM_LEFT", 2)
        .hat(any, "VVK_CAM_FAR", 3)
        .hat(any, "VVK_CAM_RIGHT", 4);
    return models.text();
}

bool isShadowMaterial(const std::string& name) {
    return name == "effect_Shadow";
}

// A module's resource map: every material drawn in the vehicles' colour,
// and with `palette` the world colour table (the module that has the first
// one is the world view's base module, whose camera the world takes and
// whose table the world is drawn with: its sky, its ground).
bool writeMaterialMap(const std::filesystem::path& path, const std::vector<std::string>& materials,
                      bool palette = false, const std::vector<LookMaterial>& looks = {},
                      const std::vector<MapEntry>& masks = {}) {
    ResourceMapWriter map;
    std::vector<std::pair<std::string, std::string>> lines;
    if (palette) {
        map.section("PALETTEFILES", {fileEntry("common.plm", worldPlmFile())});
        // The panorama behind the world at its horizon, and the band the
        // 3-D device draws it on.
        map.section("BACKFILES", {landPanoramaEntry()});
        // Texture 2: the dust's soft puff; from 3 on the fire's, the smoke's
        // and the crash pieces' pictures (effect_textures.h).
        std::vector<MapEntry> textures = {landPanoramaBandEntry(), dustPuffEntry()};
        for (MapEntry& entry : effectTextureEntries()) textures.push_back(std::move(entry));
        map.section("TEXTUREFILES", std::move(textures));
        lines.push_back({kPanoramaBandMaterial, panoramaBandMaterialLine()});
    }
    // In the common module the fire, the smoke and the crash's pieces are
    // drawn with their pictures, and the dust is a soft puff the effects
    // tint and see through (as a plain colour it would stand as a solid
    // box, some 15 m across for the wind's ground dust). The vehicles'
    // shadows darken the ground they lie on by half, in black seen through:
    // as a plain colour they would lie round every lorry as a solid slab.
    // Elsewhere the fire's pieces burn in the indicators' orange; every
    // other effect (vapour, ...) is grey.
    constexpr int kFirstEffectTexture = 3;
    const int fire = vehicleLookColour("look_indicator").entry;
    auto effectLine = [&](const std::string& name) -> std::string {
        if (palette) {
            std::string pictured = effectTextureMaterialLine(name, kFirstEffectTexture);
            if (!pictured.empty()) return pictured;
            if (name.rfind("dust", 0) == 0) return dustPuffMaterialLine(2);
        }
        if (name.rfind("burn", 0) == 0) return "col " + std::to_string(fire + 1);
        if (isShadowMaterial(name)) return shadowMaterialLine();
        return "col 6";
    };
    for (const std::string& name : materials) lines.push_back({name, effectLine(name)});
    // "col" counts the table's entries from 1.
    for (const LookMaterial& look : looks)
        lines.push_back({look.name, "col " + std::to_string(look.entry + 1)});
    map.materials(lines);
    if (!masks.empty()) map.section("MASKFILES", masks);
    return map.writeBinary(path.string());
}

// A vehicle type's look by its class (the sample types' prefixes name
// it); the tractor and the network games' lorries wear the paints in turn,
// by their place in the list.
void dress(VehicleModelSpec& model, int place) {
    constexpr int kPaints = 6;
    model.lightSpaces = true;
    const std::string& p = model.prefix;
    if (p == "car_") {
        model.look = vehicleLookOfClass(TechClass::Cars);
        model.paint = VehiclePaint::Blue;
    } else if (p == "lorry_") {
        model.look = vehicleLookOfClass(TechClass::Lorries);
        // The player's lorry meets the roadside's sharp objects (a tree, a
        // post) with its body: its collision node is the body's box.
        model = withHull(std::move(model), kFixtureLorryBox);
    } else if (p == "tilt_") {
        // The computer players' lorry: the same body under a blue cab and
        // a white tilt.
        model.look = vehicleLookOfClass(TechClass::Lorries);
        model.paint = VehiclePaint::Blue;
        model.tilt = true;
        model = withHull(std::move(model), kFixtureLorryBox);
    } else if (p == "trailer_") {
        model.look = vehicleLookOfClass(TechClass::SemiTrailers);
    } else if (p == "tractor_") {
        // A tractor meets the sharp objects and the ball game's balls with
        // its body, as the lorry does.
        model = withHull(std::move(model), kFixtureTractorBox);
        model.look = vehicleLookOfClass(TechClass::Tractors);
        model.paint = static_cast<VehiclePaint>(place % kPaints);
    } else {
        // A network game's make: the lorry's shape, body and look.
        model = withHull(std::move(model), kFixtureLorryBox);
        model.look = vehicleLookOfClass(TechClass::Lorries);
        model.paint = static_cast<VehiclePaint>(place % kPaints);
    }
}

// The common modules of "COMMON\": "common" with the effects' materials,
// "trucks" with every vehicle type of the tech list, the nodes the
// vehicles bind to when the world room is entered, and the lamp and shadow
// materials, "cabines", and the picture sets "esc" and "IND".
bool writeCommonModules(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const std::vector<std::string> effects = EffectWorld::commonMaterialNames({});
    B3dWriter common;
    // The panorama band's material first, then the effects'.
    common.material(kPanoramaBandMaterial);
    for (const std::string& name : effects) common.material(name);
    // The sky's sun glare: its spaces "sun_s0" to "sun_s8" and its two
    // glow groups, which the weather of a session needs.
    B3dNode root = b3d::group("common_root");
    for (int k = 0; k <= 8; ++k) root.add(b3d::space("sun_s" + std::to_string(k)));
    root.add(b3d::group("sun_g0"));
    root.add(b3d::group("sun_g1"));
    // (The objects of the props the world module places are drawn with the
    // vehicles' looks: they are in "trucks".)
    // The sky, the weather's lamps, the views' scene roots and the
    // switches the session and the viewer find by name.
    for (B3dNode& node : skyNodes()) root.add(std::move(node));
    for (B3dNode& node : sessionSwitchNodes(skyDome(0))) root.add(std::move(node));
    common.add(std::move(root));
    // The world's camera, which starts where a new game does.
    addWorldCamera(common, kSimWorldModule, kSimWorldRooms[0]);
    bool ok = common.write((folder / "common.b3d").string());
    // A session looks each module's resources up under the name its texture
    // state asks for.
    for (const std::string& file : moduleResourceFiles("common"))
        ok = writeMaterialMap(folder / file, effects, true) && ok;
    ok = writeModuleClusters(folder.string(), "common", commonClusterNames()) && ok;

    const std::vector<std::string> lamps = EffectWorld::trucksMaterialNames({});
    std::vector<VehicleModelSpec> models = simWorldVehicleModels();
    for (VehicleModelSpec& model : networkTruckVehicleModels()) models.push_back(std::move(model));
    int place = 0;
    for (VehicleModelSpec& model : models) dress(model, place++);
    // Beside the models: the switches every vehicle shares and the roadside
    // objects' models and hit nodes.
    std::vector<B3dNode> shared = {vehicleSharedNodes()};
    // The look materials follow "vehicle" and the lamps' (vehicleModelFile).
    const int lookMaterials = 1 + static_cast<int>(lamps.size());
    for (const std::string& node : simWorldRoadsideNodes()) {
        shared.push_back(roadsideModelNode(node, lookMaterials));
        shared.push_back(roadsideHitNode(node));
    }
    // The props' objects the world modules place (the ambush posts drawn).
    for (B3dNode& object : propObjects(lookMaterials)) shared.push_back(std::move(object));
    ok = writeBytes(folder / "trucks.b3d", vehicleModelFile(models, lamps, std::move(shared))) && ok;
    // Each type's clusters, which size a vehicle in the world's budget, and
    // the roadside objects' one model each.
    std::vector<std::string> prefixes;
    for (const VehicleModelSpec& model : models) prefixes.push_back(model.prefix);
    std::vector<std::string> clusters = vehicleClusterNames(prefixes);
    // The cab view loads its type's cab cluster when it opens.
    for (const std::string& prefix : prefixes) clusters.push_back(prefix + "_cab_cl");
    // The roadside kinds' clusters hold a picture each (roadside_clusters.h).
    const std::vector<std::string> roadside = simWorldRoadsideNodes();
    ok = writeClustersWithRoadside(folder.string(), "trucks", clusters, roadside) && ok;
    std::vector<std::string> materials = {"vehicle"};
    materials.insert(materials.end(), lamps.begin(), lamps.end());
    const std::vector<MapEntry> roadsideMasks = roadsideClusterMasks(roadside);
    for (const std::string& file : moduleResourceFiles("trucks"))
        ok = writeMaterialMap(folder / file, materials, false, vehicleLookMaterials(), roadsideMasks) && ok;

    // The drivers' cabs and the session's picture sets, which a game
    // started from the menu loads with the common modules.
    ok = writeCabModule(folder.string(), moduleResourceFiles("cabines")) && ok;
    ok = writeSessionSets(folder.string()) && ok;
    return ok;
}

}  // namespace

bool writeSampleWorldFiles(const std::string& folder, const SimWorldLiveTruck& liveTruck) {
    std::error_code ec;
    std::filesystem::path root(folder);
    std::filesystem::create_directories(root, ec);
    std::filesystem::create_directories(root / "music", ec);
    std::filesystem::create_directories(root / "movie", ec);
    // The world folder the game loads for single play.
    std::filesystem::create_directories(root / "ENV", ec);
    bool ok = writeWorldText(root / "truck.ini", settingsText());
    ok = writeWorldText(root / "mess.txt", sampleMessagesText()) && ok;
    // The tech list, the roads of three towns and the simulation's data
    // files: all a run of the simulation reads.
    ok = writeSimRunWorld(root.string(), liveTruck, addNetworkTruckTech) && ok;
    // The interpreter's start-up file, which reads those data files once.
    ok = writeSampleInitFile(root.string()) && ok;
    ok = writeWorldText(root / "kmjin.ini", joystickModelsText()) && ok;
    ok = writeWorldText(root / "weather.ini", sampleWeatherText()) && ok;
    // The trucks the multiplayer page offers, and the network games' worlds.
    ok = writeNetworkTruckModels(root.string()) && ok;
    ok = writeNetworkWorlds(root.string(), liveTruck) && ok;
    ok = writeBytes(root / "menu.fon", sampleMenuFont()) && ok;
    // The popups' messages, the pages' headings and the adapter and device
    // names are written in the large font.
    ok = writeBytes(root / "large.fon", sampleLargeFont()) && ok;
    // The dashboard board's labels and the pager's lines, and its numbers
    // and gauges.
    ok = writeBytes(root / "matrix.fon", sampleMenuFont()) && ok;
    ok = writeBytes(root / "icon.fon", sampleIconFont()) && ok;
    // The in-game screens' fonts.
    for (const char* font : {"matrix1.fon", "matrix2.fon", "menublk.fon"})
        ok = writeBytes(root / font, sampleMenuFont()) && ok;
    ok = writeStartupFiles(root.string(), frontEndTextureEntries(), frontEndMaskEntries()) && ok;
    ok = writeMenuOverlay(root.string()) && ok;
    // The intro and the demo; no new game's movie, so a new game loads at
    // once.
    ok = writeSampleMovies((root / "movie").string()) && ok;
    for (const SampleFile& track : sampleMusicTracks())
        ok = writeBytes(root / "music" / track.name, track.bytes) && ok;
    // The height-file terrain beside the road to Town BB (sample_terrain.h).
    ok = writeTerrainFiles((root / "ENV").string(), sampleTerrainSample) && ok;
    // A world module of the session with its props ("anmobj" nodes).
    ok = writeSessionWorldModule((root / "ENV").string()) && ok;
    // The rooms the simulation's roads lie in, with the land, the roads and
    // the towns drawn.
    ok = writeSampleLandModule((root / "ENV").string()) && ok;
    // The coast north of Town CC, where the sea shows.
    ok = writeSampleCoastModule((root / "ENV").string(), kSimWorldModule) && ok;
    // The police helicopters' bases (their model is in the cab module).
    ok = writeCopterBases((root / "ENV").string()) && ok;
    // Two small modules joined by a portal, "aa" streaming in "ab", where
    // the module views look for them (the working folder).
    ok = writeStreamingPair(root.string()) && ok;
    // The walled yard the game's system view starts in.
    ok = writeWalledYard(root.string()) && ok;
    ok = writeCommonModules(root / "COMMON") && ok;
    return ok;
}

bool writeSampleWorld(const std::string& folder, const SimWorldLiveTruck& liveTruck) {
    // One copy per live truck, written once per test run (world_cache.h).
    const std::string key = "sample-world-" + liveTruck.techName + "-" + std::to_string(liveTruck.kind);
    return writeCachedFolder(key, folder,
                             [&](const std::string& to) { return writeSampleWorldFiles(to, liveTruck); });
}

bool writeSampleTechCache() {
    if (readTechFile(".\\trucks.tch") != 0) return false;
    // The game's first start writes each vehicle type's hull planes into its
    // section and parses the list again; a cache made without them leaves
    // the bodies no inside to be met in ("has no collision planes").
    // The list keeps its date (a day back, as installed data is), so that
    // the cache stays newer than it by the game's margin and is trusted.
    const std::filesystem::path list = platform::resolvePath(".\\trucks.tch");
    std::error_code ec;
    const auto dated = std::filesystem::last_write_time(list, ec);
    bool added = false;
    for (int k = 0; k < vehicleCount && k < kMaxVehicleTech; ++k) {
        const _Car_V_STR& rec = vehicleTech[k];
        if (rec.collisionPlaneCount > 0 || rec.cornerMarkCount < 4) continue;
        std::vector<float> xyz;
        for (int i = 0; i < rec.cornerMarkCount && i < kMaxCornerMarks; ++i)
            xyz.insert(xyz.end(), {rec.cornerMarks[i].x, rec.cornerMarks[i].y, rec.cornerMarks[i].z});
        if (platform::writeHullPlanes(xyz.data(), xyz.size() / 3, rec.techFile, rec.sectionName) < 0)
            return false;
        added = true;
    }
    platform::profileFlushCache();
    if (added && !ec) std::filesystem::last_write_time(list, dated, ec);
    platform::noteFileSystemChange();
    if (added && readTechFile(".\\trucks.tch") != 0) return false;
    readTrashTech(".\\trucks.tch", false);
    return platform::fileExists(platform::resolvePath(".\\vehicle.tech"));
}

}  // namespace testkit
