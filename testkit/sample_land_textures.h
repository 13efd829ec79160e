// The sample world's landscape materials: small pictures drawn in code
// (grass, rock, sand, asphalt with its lane and edge lines, walls, roofs,
// the signs of the loading points and services) and the material table of
// the world module that uses them.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "testkit/resource_map_writer.h"

namespace testkit {

// The module's materials, in the order of its material table.
enum LandMaterial : int32_t {
    kLandFloor,  // the rooms' ground square
    kLandGrass,
    kLandRock,
    kLandSand,
    kLandRoad,     // a lane's asphalt with the centre and edge lines
    kLandAsphalt,  // plain asphalt: junctions, yards, the race ground's pads
    kLandVerge,    // gravel beside the asphalt
    kLandWall,
    kLandWallBrick,
    kLandRoof,
    kLandConcrete,
    kLandSignLoading,
    kLandSignUnloading,
    kLandSignPetrol,
    kLandSignRepair,
    kLandSignDealer,
    kLandSignParking,
    kLandPump,
    kLandCrown,
    kLandCrownDark,
    kLandBush,
    kLandMountain,
    kLandMountainDark,
    kLandMetal,
    kLandLampGlass,
    kLandSignalLights,
    kLandStripes,  // road works' red and white barriers
    kLandSignTownAA,
    kLandSignTownBB,
    kLandSignTownCC,
    // The height-file terrain's lower, middle and upper ground.
    kLandTerrainLow,
    kLandTerrainMiddle,
    kLandTerrainHigh,
    // The terrain's vegetation: bushes and four kinds of tree, each a
    // picture in both halves of its square (the halves the plants'
    // triangles show).
    kLandVegetationBush,
    kLandVegetationTree23,
    kLandVegetationTree45,
    kLandVegetationAa2,
    kLandVegetationAa3,
    // A street lamp's head while it burns, and its pool of light on the
    // road: drawn without fog, so that they shine through the night.
    kLandLampLit,
    kLandLampPool,
    // The speed cameras' signs: the words and the limit in km/h, before the
    // camera on the main road east of Town AA and on the road south of it.
    kLandSignSpeedCameraMain,
    kLandSignSpeedCameraSouth,
    // The warning board before a crossing (sample_road_signs.h).
    kLandSignCrossing,
    kLandMaterialCount
};

// The material names of the module's table ("sm_grass", ...), indexed by
// LandMaterial.
std::vector<std::string> landMaterialNames();
// The MATERIALS lines and the TEXTUREFILES entries of its resource map.
std::vector<std::pair<std::string, std::string>> landMaterialLines();
std::vector<MapEntry> landTextureEntries();

// The panorama drawn behind the world at the horizon (the base module's
// backdrop): ranges of mountains over the sky's colour, wrapping round.
MapEntry landPanoramaEntry();
// The same mountains for the band the 3-D device draws round the camera
// (the sky dome's backdrop child), their sky black, and the band's
// material line: that picture as texture 1 of its module, black keyed out,
// without fog and depth (the scene drawn after it stands in front).
MapEntry landPanoramaBandEntry();
std::string panoramaBandMaterialLine();
// The dust the wheels and the wind raise: a white puff, round and thinning
// toward its rim by its texels' own alpha, which the effects tint and draw
// at their own transparency; its material line as texture `number` of its
// module.
MapEntry dustPuffEntry();
std::string dustPuffMaterialLine(int number);
// The shadows' material: the world table's black, drawn half seen through,
// so that a shadow darkens what it lies on (on either back end).
std::string shadowMaterialLine();
// The panorama's two ranges, the near, darker one and the far one, in the
// mauve of mountains at dusk: no other thing of the world has its hue, so a
// picture check tells the panorama from the sky, the land and the houses.
constexpr uint8_t kPanoramaNearRed = 150, kPanoramaNearGreen = 100, kPanoramaNearBlue = 140;
constexpr uint8_t kPanoramaFarRed = 190, kPanoramaFarGreen = 150, kPanoramaFarBlue = 185;

// The sign colours a picture check looks for: every sign board of a
// loading or unloading point is this orange over most of its face.
constexpr uint8_t kDockSignRed = 255, kDockSignGreen = 128, kDockSignBlue = 0;
// A burning street lamp's head; the middle of its pool of light on the
// road is this colour too, fading to the night's dark at the pool's rim.
constexpr uint8_t kLampLitRed = 255, kLampLitGreen = 226, kLampLitBlue = 150;
// The grass of the fields and the verges, under its speckles and tufts.
constexpr uint8_t kGrassRed = 86, kGrassGreen = 124, kGrassBlue = 60;
// The asphalt of the roads, junctions and yards, under its speckles.
constexpr uint8_t kAsphaltRed = 70, kAsphaltGreen = 70, kAsphaltBlue = 74;
// The trees' crowns, in their light and dark sides.
constexpr uint8_t kCrownRed = 40, kCrownGreen = 120, kCrownBlue = 40;
constexpr uint8_t kCrownDarkRed = 24, kCrownDarkGreen = 80, kCrownDarkBlue = 32;
// The bushes.
constexpr uint8_t kBushRed = 70, kBushGreen = 110, kBushBlue = 40;

// The sea's water (the coast module's "mat_sea0"), under its lighter wave
// crests: a deep blue-green no other thing of the world has.
constexpr uint8_t kSeaRed = 24, kSeaGreen = 84, kSeaBlue = 122;
constexpr uint8_t kSeaCrestRed = 50, kSeaCrestGreen = 114, kSeaCrestBlue = 152;
// The coast module's pictures (the water, the horizon band) and their
// MATERIALS lines, in that order: "mat_sea0" then "mat_horizon", the
// water's picture numbered `firstTexture` in the module's texture list.
std::vector<MapEntry> seaTextureEntries();
std::vector<std::pair<std::string, std::string>> seaMaterialLines(int firstTexture);

}  // namespace testkit
