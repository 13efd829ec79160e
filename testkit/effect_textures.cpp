// The effects' pictures: generated, small, and kept in memory ("memfix")
// since the pool's sprites use them every frame. Each is cut out of the
// world table's black, the materials' key.
#include "testkit/effect_textures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "testkit/picture_writer.h"
#include "testkit/sample_canvas.h"

namespace testkit {

namespace {

// The textures in the order of effectTextureEntries.
enum EffectTexture { kFlame, kSmoke, kPanelPart, kWheelPart, kShardPart };
constexpr int kCarPartPictures = 3;

constexpr int kEffectPuffSide = 32;
constexpr int kEffectPartSide = 16;

std::vector<uint8_t> effectPicture565(const SampleCanvas& c) {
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

// A flame: a tongue narrowing upward (the picture's top row first), white
// yellow at its root, orange and then red toward its edge.
SampleCanvas flamePicture() {
    SampleCanvas c(kEffectPuffSide, kEffectPuffSide);
    for (int y = 0; y < kEffectPuffSide; ++y)
        for (int x = 0; x < kEffectPuffSide; ++x) {
            const double up = 1.0 - (y + 0.5) / kEffectPuffSide;  // 0 at the foot, 1 at the tip
            const double halfWidth = 0.45 * (1.0 - up * up) + 0.04;
            const double across = std::fabs((x + 0.5) / kEffectPuffSide - 0.5) / halfWidth;
            if (across >= 1.0) continue;
            const double heat = (1.0 - across) * (1.0 - 0.6 * up);
            c.fill(x, y, 1, 1,
                   rgb565(255, static_cast<int>(std::clamp(70 + 220 * heat, 0.0, 255.0)),
                          static_cast<int>(std::clamp(160 * heat * heat, 8.0, 255.0))));
        }
    return c;
}

// A puff of smoke: grey, lighter in its middle, its rim uneven.
SampleCanvas smokePicture() {
    SampleCanvas c(kEffectPuffSide, kEffectPuffSide);
    for (int y = 0; y < kEffectPuffSide; ++y)
        for (int x = 0; x < kEffectPuffSide; ++x) {
            const double dx = (x + 0.5) / kEffectPuffSide - 0.5, dy = (y + 0.5) / kEffectPuffSide - 0.5;
            const double d = 2 * std::hypot(dx, dy) * (1.0 + 0.12 * std::sin(7 * std::atan2(dy, dx)));
            if (d >= 1.0) continue;
            const int grey = static_cast<int>(110 + 70 * (1.0 - d));
            c.fill(x, y, 1, 1, rgb565(grey, grey, grey));
        }
    return c;
}

// The crash's pieces.
SampleCanvas panelPart() {
    SampleCanvas c(kEffectPartSide, kEffectPartSide);
    // A torn, bent sheet of the paint with its bare edge.
    for (int y = 2; y < 14; ++y) {
        const int from = 2 + (y * 3) % 4, to = 13 - (y * 5) % 3;
        c.fill(from, y, to - from, 1, rgb565(180, 25, 30));
        c.fill(to - 1, y, 1, 1, rgb565(170, 170, 175));
    }
    return c;
}

SampleCanvas wheelPart() {
    SampleCanvas c(kEffectPartSide, kEffectPartSide);
    c.disc(8, 8, 7, rgb565(25, 25, 25));
    c.disc(8, 8, 3, rgb565(170, 170, 175));
    return c;
}

SampleCanvas shardPart() {
    SampleCanvas c(kEffectPartSide, kEffectPartSide);
    // A lamp's shard: a wedge of red glass with a chrome rim.
    for (int y = 3; y < 13; ++y) c.fill(3, y, 2 + y - 3, 1, rgb565(220, 20, 20));
    c.fill(3, 3, 1, 10, rgb565(170, 170, 175));
    return c;
}

}  // namespace

std::vector<MapEntry> effectTextureEntries() {
    return {
        fileEntry("fx_flame.txr memfix", effectPicture565(flamePicture())),
        fileEntry("fx_smoke.txr memfix", effectPicture565(smokePicture())),
        fileEntry("fx_part_panel.txr memfix", effectPicture565(panelPart())),
        fileEntry("fx_part_wheel.txr memfix", effectPicture565(wheelPart())),
        fileEntry("fx_part_shard.txr memfix", effectPicture565(shardPart())),
    };
}

std::string effectTextureMaterialLine(const std::string& material, int firstTexture) {
    auto tex = [&](int texture) { return std::to_string(firstTexture + texture); };
    const std::string key = " col " + std::to_string(kWorldBlackEntry + 1);
    if (material.rfind("burn", 0) == 0) return "ttx " + tex(kFlame) + key;
    if (material.rfind("msmoke", 0) == 0) return "ttx " + tex(kSmoke) + key;
    if (material.rfind("crPart", 0) == 0) {
        // crPart1, crPart2, ...: the pictures in turn.
        const int number = std::max(1, std::atoi(material.c_str() + 6));
        return "ttx " + tex(kPanelPart + (number - 1) % kCarPartPictures) + key;
    }
    return "";
}

}  // namespace testkit
