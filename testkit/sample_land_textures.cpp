// The landscape's pictures, drawn on the sample canvas.
#include "testkit/sample_land_textures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>

#include "testkit/picture_writer.h"
#include "testkit/sample_canvas.h"
#include "testkit/sim_world.h"
#include "testkit/sample_road_signs.h"

namespace testkit {

namespace {

// A repeatable pseudo-random value 0..255 of a pixel.
unsigned grain(int x, int y, unsigned seed) {
    uint32_t h =
        static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u ^ seed * 83492791u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return h & 255u;
}

struct Rgb {
    int r, g, b;
};

// A canvas of `base` speckled by up to `spread` in brightness.
SampleCanvas speckled(int side, Rgb base, int spread, unsigned seed) {
    SampleCanvas c(side, side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            // Four shades keep the colour map small.
            const int d = (static_cast<int>(grain(x, y, seed) % 4) - 2) * spread / 2;
            c.fill(x, y, 1, 1,
                   rgb565(std::clamp(base.r + d, 0, 255), std::clamp(base.g + d, 0, 255),
                          std::clamp(base.b + d, 0, 255)));
        }
    return c;
}

SampleCanvas grass() {
    SampleCanvas c = speckled(64, {kGrassRed, kGrassGreen, kGrassBlue}, 14, 1);
    for (int k = 0; k < 40; ++k) c.fill(grain(k, 0, 9) % 64, grain(0, k, 9) % 64, 2, 1, rgb565(110, 140, 70));
    return c;
}

// A lane's asphalt across its width (u) and 8 m along it (v): solid white
// edge lines, a dashed centre line.
SampleCanvas roadLanes() {
    SampleCanvas c = speckled(32, {kAsphaltRed, kAsphaltGreen, kAsphaltBlue}, 10, 2);
    const uint16_t white = rgb565(236, 236, 236);
    c.fill(1, 0, 2, 32, white);
    c.fill(29, 0, 2, 32, white);
    c.fill(15, 0, 2, 16, white);
    return c;
}

// A wall with rows of windows, `base` its colour.
SampleCanvas wall(Rgb base, unsigned seed) {
    SampleCanvas c = speckled(32, base, 10, seed);
    const uint16_t glass = rgb565(60, 80, 110), frame = rgb565(230, 230, 220);
    for (int y = 4; y < 32; y += 16)
        for (int x = 4; x < 32; x += 16) {
            c.fill(x, y, 9, 9, frame);
            c.fill(x + 1, y + 1, 7, 7, glass);
        }
    return c;
}

SampleCanvas roof() {
    SampleCanvas c = speckled(32, {150, 70, 50}, 12, 4);
    for (int y = 0; y < 32; y += 4) c.fill(0, y, 32, 1, rgb565(110, 50, 40));
    return c;
}

// A sign board: a frame, a field of `field` and its words in two lines.
// The device takes square pictures only: a board twice as wide as high
// shows the picture stretched, so the letters are drawn twice as high.
SampleCanvas sign(Rgb field, Rgb ink, const std::string& first, const std::string& second = "") {
    SampleCanvas c(64, 64, rgb565(field.r, field.g, field.b));
    const uint16_t letters = rgb565(ink.r, ink.g, ink.b);
    c.frame(0, 0, 64, 64, letters);
    c.frame(1, 1, 62, 62, letters);
    // Each letter 2 wide and 4 high.
    SampleCanvas line(64, 16, 0);
    auto put = [&](int top, const std::string& words) {
        const int left = (64 - SampleCanvas::textWidth(words, 2)) / 2;
        SampleCanvas word(64, 10, 1);
        word.text(left, 0, words, 2, 2);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 64; ++x)
                if (word.pixels()[static_cast<size_t>(y) * 64 + x] == 2)
                    c.fill(x, top + 2 * y, 1, 2, letters);
    };
    if (second.empty()) {
        put(22, first);
    } else {
        put(8, first);
        put(36, second);
    }
    return c;
}

// A speed camera's sign: white, its red border inside the black frame,
// "CAMERA" over the limit.
SampleCanvas speedCameraSign(float limitKmh) {
    SampleCanvas c =
        sign({250, 250, 250}, {16, 16, 16}, "CAMERA", std::to_string(static_cast<int>(limitKmh)) + " KMH");
    const uint16_t red = rgb565(210, 30, 30);
    c.frame(2, 2, 60, 60, red);
    c.frame(3, 3, 58, 58, red);
    return c;
}

SampleCanvas signalLights() {
    SampleCanvas c(32, 32, rgb565(30, 30, 30));
    c.disc(16, 6, 5, rgb565(255, 40, 30));
    c.disc(16, 16, 5, rgb565(90, 70, 20));
    c.disc(16, 26, 5, rgb565(20, 80, 30));
    return c;
}

SampleCanvas stripes() {
    SampleCanvas c(32, 32, rgb565(240, 240, 240));
    for (int x = 0; x < 32; x += 16) c.fill(x, 0, 8, 32, rgb565(220, 30, 30));
    return c;
}

// A 16-bit true-colour picture of the canvas, its pixels said to be 5-6-5.
std::vector<uint8_t> texture565(const SampleCanvas& c) {
    TgaPicture p;
    p.width = c.width();
    p.height = c.height();
    p.pixelFormat = std::array<uint32_t, 4>{0xF800, 0x07E0, 0x001F, 0};
    for (uint16_t v : c.pixels()) {
        p.pixels.push_back(static_cast<uint8_t>(v));
        p.pixels.push_back(static_cast<uint8_t>(v >> 8));
    }
    return tgaFile(p);
}

SampleCanvas plain(Rgb colour) {
    SampleCanvas c(8, 8, rgb565(colour.r, colour.g, colour.b));
    return c;
}

// A lamp's pool of light: the lamp's colour at the middle, fading to the
// night's dark at the rim.
SampleCanvas lampPool() {
    constexpr int kSide = 32;
    SampleCanvas c(kSide, kSide);
    const Rgb rim{6, 9, 12};
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const double d = std::hypot(x + 0.5 - kSide / 2.0, y + 0.5 - kSide / 2.0) / (kSide / 2.0);
            const double w = std::clamp(1.3 - 1.3 * d, 0.0, 1.0);
            c.fill(x, y, 1, 1,
                   rgb565(static_cast<int>(rim.r + w * (kLampLitRed - rim.r)),
                          static_cast<int>(rim.g + w * (kLampLitGreen - rim.g)),
                          static_cast<int>(rim.b + w * (kLampLitBlue - rim.b))));
        }
    return c;
}

// A plant cut out of black (the key its material names): in each half of
// the square the triangle that shows it has, from the triangle's foot at
// the corner (0, 0) or (1, 1) up to the diagonal between the other two, a
// trunk and a crown of `width` (a share of the triangle's breadth) in the
// light and dark colours, speckled.
SampleCanvas plantCutOut(Rgb light, Rgb dark, double width, unsigned seed) {
    constexpr int kSide = 64;
    SampleCanvas c(kSide, kSide, rgb565(0, 0, 0));
    const uint16_t trunk = rgb565(90, 64, 40);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            // The picture's rows run from v = 1 at the top to v = 0.
            const double u = (x + 0.5) / kSide, v = 1 - (y + 0.5) / kSide;
            // Up the plant from its foot (0) to the top (1), and across it
            // (−1 … 1).
            const bool first = u + v <= 1;
            const double up = first ? u + v : 2 - u - v;
            if (up <= 0.02) continue;
            const double across = (first ? u - v : v - u) / up;
            const double crown = (up - 0.62) / 0.38;
            const double half = width * std::sqrt(std::max(0.0, 1 - crown * crown));
            if (up > 0.24 && std::fabs(across) < half) {
                const bool shade = across > 0.35 * half || grain(x, y, seed) % 5 == 0;
                const Rgb k = shade ? dark : light;
                c.fill(x, y, 1, 1, rgb565(k.r, k.g, k.b));
            } else if (up <= 0.3 && std::fabs(across) < 0.07) {
                c.fill(x, y, 1, 1, trunk);
            }
        }
    return c;
}

struct LandPicture {
    const char* material;
    SampleCanvas picture;
    // The material's kind ("ttx" a cut-out: the texels of its colour, the
    // key, are not drawn) and the words after the texture's number.
    const char* kind = "tex";
    std::string more = "";
};

// The words of a cut-out picture keyed by black.
std::string blackKey() {
    return " col " + std::to_string(kWorldBlackEntry + 1);
}

std::vector<LandPicture> pictures() {
    const Rgb orange{kDockSignRed, kDockSignGreen, kDockSignBlue}, black{16, 16, 16}, white{250, 250, 250};
    const Rgb blue{30, 70, 170}, green{30, 120, 60};
    const Rgb crown{kCrownRed, kCrownGreen, kCrownBlue},
        crownDark{kCrownDarkRed, kCrownDarkGreen, kCrownDarkBlue}, bush{kBushRed, kBushGreen, kBushBlue};
    return {
        {"sm_floor", grass()},
        {"sm_grass", grass()},
        {"sm_rock", speckled(32, {128, 118, 108}, 22, 5)},
        {"sm_sand", speckled(32, {214, 196, 140}, 12, 6)},
        {"sm_road", roadLanes()},
        {"sm_asphalt", speckled(32, {kAsphaltRed, kAsphaltGreen, kAsphaltBlue}, 10, 7)},
        {"sm_verge", speckled(32, {150, 140, 120}, 24, 8)},
        {"sm_wall", wall({214, 200, 170}, 10)},
        {"sm_wall_brick", wall({170, 90, 70}, 11)},
        {"sm_roof", roof()},
        {"sm_concrete", speckled(32, {170, 170, 165}, 10, 12)},
        {"sm_sign_loading", sign(orange, black, "LOADING")},
        {"sm_sign_unloading", sign(orange, black, "UNLOAD")},
        {"sm_sign_petrol", sign({230, 40, 40}, white, "PETROL")},
        {"sm_sign_repair", sign(blue, white, "REPAIR")},
        {"sm_sign_dealer", sign(green, white, "TRUCK", "DEALER")},
        {"sm_sign_parking", sign(blue, white, "P", "PARKING")},
        {"sm_pump", plain({200, 30, 30})},
        {"sm_crown", plain({kCrownRed, kCrownGreen, kCrownBlue})},
        {"sm_crown_dark", plain({kCrownDarkRed, kCrownDarkGreen, kCrownDarkBlue})},
        {"sm_bush", plain({kBushRed, kBushGreen, kBushBlue})},
        {"sm_mountain", speckled(32, {112, 124, 146}, 8, 13)},
        {"sm_mountain_dark", speckled(32, {88, 98, 120}, 8, 14)},
        {"sm_metal", plain({120, 124, 128})},
        {"sm_lamp_glass", plain({255, 240, 180})},
        {"sm_signal", signalLights()},
        {"sm_stripes", stripes()},
        {"sm_sign_town_aa", sign(white, black, "TOWN", "AA")},
        {"sm_sign_town_bb", sign(white, black, "TOWN", "BB")},
        {"sm_sign_town_cc", sign(white, black, "TOWN", "CC")},
        // The terrain's ground below the roads' level (the lower material),
        // and its grass (the upper one, from the roads' level up).
        {"ter000", speckled(32, {196, 180, 130}, 12, 15)},
        {"ter050", speckled(32, {96, 128, 64}, 16, 16)},
        {"ter100", grass()},
        // The terrain's plants, cut out of black.
        {"kust", plantCutOut(bush, crownDark, 0.95, 17), "ttx", blackKey()},
        {"tree23", plantCutOut(crown, crownDark, 0.7, 18), "ttx", blackKey()},
        {"tree45", plantCutOut(crownDark, crown, 0.6, 19), "ttx", blackKey()},
        {"aa2", plantCutOut(crown, crownDark, 0.8, 20), "ttx", blackKey()},
        {"aa3", plantCutOut(crownDark, crown, 0.5, 21), "ttx", blackKey()},
        {"sm_lamp_lit", plain({kLampLitRed, kLampLitGreen, kLampLitBlue}), "tex", " nof"},
        {"sm_lamp_pool", lampPool(), "tex", " nof"},
        {"sm_sign_camera_main", speedCameraSign(kSimMainCameraLimitKmh)},
        {"sm_sign_camera_south", speedCameraSign(kSimSpeedLimitKmh)},
        {"sm_sign_crossing", crossingSignPicture()},
    };
}

}  // namespace

namespace {

// The panorama's ranges of mountains over `sky`, whole periods across the
// width, so the picture wraps without a seam; laid out for 1024 × 128 and
// drawn at `width` × `height`.
SampleCanvas panoramaPicture(uint16_t sky, int width, int height) {
    SampleCanvas c(width, height, sky);
    const double turn = 6.283185307 / width, scale = height / 128.0;
    auto rows = [&](double layoutRows) { return static_cast<int>(layoutRows * scale); };
    for (int x = 0; x < width; ++x) {
        // Two ranges, the farther lighter.
        const double far = 70 + 22 * std::sin(3 * x * turn) + 12 * std::sin(11 * x * turn + 1) +
                           6 * std::sin(29 * x * turn + 2);
        const double near = 38 + 16 * std::sin(5 * x * turn + 2) + 9 * std::sin(17 * x * turn) +
                            4 * std::sin(41 * x * turn + 1);
        const int farTop = height - rows(far), nearTop = height - rows(near);
        c.fill(x, farTop, 1, height - farTop, rgb565(kPanoramaFarRed, kPanoramaFarGreen, kPanoramaFarBlue));
        if (far > 88) c.fill(x, farTop, 1, rows(far - 86), rgb565(236, 240, 246));
        c.fill(x, nearTop, 1, height - nearTop,
               rgb565(kPanoramaNearRed, kPanoramaNearGreen, kPanoramaNearBlue));
        c.fill(x, height - rows(6), 1, rows(6), rgb565(96, 116, 100));
    }
    return c;
}

}  // namespace

MapEntry landPanoramaEntry() {
    return fileEntry("panorama.txr", texture565(panoramaPicture(rgb565(135, 175, 215), 1024, 128)));
}

MapEntry landPanoramaBandEntry() {
    // Black is the material's colour key: the sky of the weather shows
    // above the mountains. A 3-D device takes square textures whose side
    // is a power of two.
    constexpr int kSide = 256;
    return fileEntry("panorama_band.txr memfix", texture565(panoramaPicture(rgb565(0, 0, 0), kSide, kSide)));
}

std::string panoramaBandMaterialLine() {
    return "ttx 1" + blackKey() + " nof noz";
}

MapEntry dustPuffEntry() {
    // White, thinning from the middle to nothing at the rim: 4-4-4-4 texels
    // with their own alpha, which the effects' tint and transparency then
    // multiply.
    constexpr int kSide = 32;
    constexpr double kMiddle = 15.5, kRim = 15.5;
    TgaPicture p;
    p.width = p.height = kSide;
    p.pixelFormat = std::array<uint32_t, 4>{0x0F00, 0x00F0, 0x000F, 0xF000};
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const double d = std::hypot(x - kMiddle, y - kMiddle) / kRim;
            const int alpha = static_cast<int>(std::clamp(15.0 * (1 - d * d), 0.0, 15.0));
            const uint16_t texel = static_cast<uint16_t>(alpha << 12 | 0x0FFF);
            p.pixels.push_back(static_cast<uint8_t>(texel));
            p.pixels.push_back(static_cast<uint8_t>(texel >> 8));
        }
    return fileEntry("dust_puff.txr memfix", tgaFile(p));
}

std::string dustPuffMaterialLine(int number) {
    return "tex " + std::to_string(number);
}

std::string shadowMaterialLine() {
    // "col" counts the table's entries from 1.
    return "col " + std::to_string(kWorldBlackEntry + 1) + " transp 0.5";
}

namespace {

// The water: its colour speckled, with crests of foam-lit blue across it.
SampleCanvas seaWater() {
    SampleCanvas c = speckled(64, {kSeaRed, kSeaGreen, kSeaBlue}, 10, 31);
    const uint16_t crest = rgb565(kSeaCrestRed, kSeaCrestGreen, kSeaCrestBlue);
    for (int k = 0; k < 24; ++k) c.fill(grain(k, 1, 32) % 56, grain(1, k, 32) % 64, 8, 1, crest);
    return c;
}

// The band at the horizon: the water's colour below, paling upward into
// the haze.
SampleCanvas seaHorizon() {
    constexpr int kSide = 32;
    SampleCanvas c(kSide, kSide);
    for (int y = 0; y < kSide; ++y) {
        const int t = y * 255 / (kSide - 1);  // 0 at the top
        c.fill(0, y, kSide, 1,
               rgb565((150 * (255 - t) + kSeaRed * t) / 255, (180 * (255 - t) + kSeaGreen * t) / 255,
                      (205 * (255 - t) + kSeaBlue * t) / 255));
    }
    return c;
}

}  // namespace

std::vector<MapEntry> seaTextureEntries() {
    return {fileEntry("txr\\sea_water.txr memfix", texture565(seaWater())),
            fileEntry("txr\\sea_horizon.txr memfix", texture565(seaHorizon()))};
}

std::vector<std::pair<std::string, std::string>> seaMaterialLines(int firstTexture) {
    return {{"mat_sea0", "tex " + std::to_string(firstTexture)},
            {"mat_horizon", "tex " + std::to_string(firstTexture + 1)}};
}

std::vector<std::string> landMaterialNames() {
    std::vector<std::string> names;
    for (const LandPicture& p : pictures()) names.push_back(p.material);
    return names;
}

std::vector<std::pair<std::string, std::string>> landMaterialLines() {
    std::vector<std::pair<std::string, std::string>> lines;
    int n = 1;
    for (const LandPicture& p : pictures())
        lines.push_back({p.material, std::string(p.kind) + " " + std::to_string(n++) + p.more});
    return lines;
}

std::vector<MapEntry> landTextureEntries() {
    std::vector<MapEntry> entries;
    for (const LandPicture& p : pictures())
        entries.push_back(
            fileEntry(std::string("txr\\") + p.material + ".txr memfix", texture565(p.picture)));
    return entries;
}

}  // namespace testkit
