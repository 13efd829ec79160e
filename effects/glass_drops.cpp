// The front glass's drop layer, its nodes and the refracted copy of the
// picture behind it.
#include "effects/glass_drops.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "effects/node_shown.h"
#include "effects/weather_view.h"
#include "engine/matrix.h"
#include "engine/warning_log.h"
#include "render/mask.h"
#include "render/material.h"
#include "render/node.h"
#include "render/surface.h"
#include "render/texture.h"

// A fixed ripple across the glass. It begins 2, 6, −4, 2, 5, −9, 4, 6, 2, 6,
// −4, 2, 8, −9, 4, 6; the rest are fixed values drawn once in −9 … 9.
const int8_t glassOffsets[kGlassOffsets] = {
    2,  6,  -4, 2,  5,  -9, 4,  6,  2,  6,  -4, 2,  8,  -9, 4,  6,  8,  4,  -8, -7, 8,  0,  -9, -9, 3,  -3,
    6,  7,  2,  7,  7,  2,  4,  3,  1,  5,  -7, 9,  -3, -4, -1, -5, 4,  -9, 9,  -8, 3,  -8, -3, 5,  4,  1,
    -1, 8,  -9, 5,  8,  -1, -5, 5,  3,  -1, -6, 9,  -9, -9, -1, -1, 2,  7,  4,  9,  -5, -1, -1, -8, -1, 7,
    3,  -3, -7, -6, 7,  -3, 9,  -9, -3, 1,  -1, 6,  9,  -7, -2, -7, -5, 8,  -6, 9,  -9, 4,  4,  -8, 0,  1,
    2,  -6, 9,  2,  -2, -1, -3, 7,  7,  -6, -1, 6,  5,  -2, 6,  2,  -9, -6, 5,  4,  1,  -4, -9, 1,  -1, 4,
    0,  -8, -6, -5, -4, -7, -5, -7, 1,  -7, -2, 5,  -4, -8, -6, 6,  -3, -1, -6, -2, 3,  9,  -9, 8,  7,  -5,
    -2, 4,  -2, 4,  -7, -1, 3,  -5, 8,  3,  -2, 4,  9,  -7, -7, -2, 1,  9,  1,  -8, -1, 5,  -1, 0,  8,  2,
    6,  -6, -7, -7, 5,  5,  -2, -3, 4,  -4, -3, 5,  -1, 9,  6,  2,  5,  8,  6,  9,  -4, 2,  -5, -6, 6,  9,
    4,  4,  5,  -4, -9, 2,  -8, 4,  2,  4,  -6, 1,  7,  -9, 6,  2,  8,  4,  2,  8,  -9, -6, -1, 9,  -4, -8,
    1,  -4, -1, -1, -1, 6,  3,  -5, 7,  8,  1,  -2, 0,  -2, 6,  0,  1,  7,  8,  5,  -8, 7,
};

namespace {

constexpr double kHalfPi = 1.5707963;

// The top four bits of each channel of a 0x00RRGGBB pixel as a 4-4-4 texel.
uint16_t texel444(uint32_t p) {
    // 0x00ABCDEF becomes 0x0ACE; the top four bits stay 0 for the caller to fill.
    return static_cast<uint16_t>(((p >> 12) & 0xf00) | ((p >> 8) & 0xf0) | ((p >> 4) & 0xf));
}

}  // namespace

// Missing objects only cause warnings: the wipers still work without a material, masks or glass
// key, and run() checks for the textures before using them.
GlassDrops::GlassDrops(NetSystemBase* world_, WeatherView* view_, qvNode* rainNode_, qvNode* glassKey_,
                       const char* materialName, qvNode* wiper_, qvNode* wiperSpace_, qvNode* wiper1_,
                       qvNode* wiper1Space_, qvNode* wiper2_, qvNode* wiper2Space_)
    : wipers(world_, kPriority, wiper_, wiperSpace_, wiper1_, wiper1Space_, wiper2_, wiper2Space_),
      view(view_),
      rainNode(rainNode_),
      glassKey(glassKey_) {
    if (!glassKey) warning("Key for the frontal glass is absent", 0);
    // Formatting a null string below would be undefined, so a missing name becomes an empty one.
    if (!materialName) materialName = "";
    auto* material = static_cast<MaterialRecord*>(findObject(materialName));
    if (!material) {
        warning("Material for drops not found", 0);
    } else {
        if (!material->texture) warning("Material for drops is not textured", 0);
        dropTexture = material->texture;
        if (material->textureIndex >= 0 && glassKey && glassDrawDirect() && view) {
            glassTexture = view->moduleTexture(glassKey->module, material->textureIndex);
        } else {
            // This changes the found record itself, not a copy, so other users of the material see
            // the −1 as well.
            material->textureIndex = -1;
        }
    }
    char name[96];
    // A material named "drops" looks for "txr\drops_1.msk". The buffer cuts off a name that is too
    // long instead of overrunning.
    std::snprintf(name, sizeof name, "txr\\%s_1.msk", materialName);
    fixedMask = static_cast<const Mask*>(findObject(name));
    if (!fixedMask) warning("Mask for drops not found", 0);
    std::snprintf(name, sizeof name, "txr\\%s_2.msk", materialName);
    runningMask = static_cast<const Mask*>(findObject(name));
    if (!runningMask) warning("Mask for drops1 not found", 0);
    dropRate = kDropRate;
    restAngle = kRestAngle;
    pivotX = 64;
    pivotY = 234;
    innerRadius = 61;
    outerRadius = 190;
    if (dropTexture) {
        dropLayer = Surface::fromTexture(*dropTexture);
        dropLayer->clear(0, true);
    }
}

GlassDrops::~GlassDrops() {
    // The texture itself is not deleted here; it only drops its pixels, and only if a layer was
    // made for it.
    if (dropTexture && dropLayer) dropTexture->dropPixels();
    dropLayer.reset();
}

// Refreshes a quarter of the texels per call and leaves the rest from earlier frames. The caller
// must have checked that glassTexture is set.
void GlassDrops::copyFrame(const FramePixels& picture, int frame) {
    Texture& glass = *glassTexture;
    // The loop writes 16-bit 4-4-4 texels, so any other pixel size is refused.
    if (glass.bytesPerPixel() != 2 || !glass.pixels()) return;
    const int width = picture.width - kGlassCopyWidthMargin;
    const int height = picture.height - kGlassCopyHeightMargin;
    // A view too small for the copy's margins is left alone.
    if (width <= 0 || height <= 0 || !picture.pixels) return;
    // The picture is square; a texture that is not uses its smaller side.
    const int n = std::min(glass.width(), glass.height());
    if (n <= 0 || glass.pixelBytes() < glass.dataSize()) return;
    auto* texels = reinterpret_cast<uint16_t*>(glass.pixels());
    for (int r = 0; r < n; ++r) {
        if ((frame + r) % 2 != 0) continue;
        // The product is taken in 64 bits so it cannot overflow. With n 256 and a height of 512,
        // row 100 reads 200 rows below the top margin.
        const int sourceRow = std::min(kGlassCopyTop + static_cast<int>(static_cast<int64_t>(r) * height / n),
                                       picture.height - 1);
        const uint32_t* row = picture.pixels + static_cast<size_t>(sourceRow) * picture.width;
        uint16_t* out = texels + static_cast<size_t>(r) * glass.width();
        for (int c = 0; c < n; ++c) {
            // Columns go in pairs: on frame 0 the even rows take columns 0, 1, 4, 5 and on frame 2
            // they take 2, 3, 6, 7. The odd rows do the same on frames 1 and 3, so four successive
            // frames cover everything.
            if (((frame + c) / 2) % 2 != 0) continue;
            // The two table entries, each −9 … 9, shift the source by up to 36 pixels either way;
            // at row 0, column 2 it is 2 × (2 − 4) = −4. The shift depends only on the texel, so
            // the ripple stands still on the glass.
            const int sourceColumn = kGlassCopyLeft + static_cast<int>(static_cast<int64_t>(c) * width / n) +
                                     2 * (glassOffsets[r % kGlassOffsets] + glassOffsets[c % kGlassOffsets]);
            // The ripple can push the column past either edge of the picture, hence the clamp.
            const uint32_t p = row[std::clamp(sourceColumn, 0, picture.width - 1)];
            // The texel's top four bits are kept and only the colour is replaced: 0x7123 with
            // colour 0xACE becomes 0x7ACE.
            out[c] = static_cast<uint16_t>((out[c] & 0xf000) | texel444(p));
        }
    }
}

void GlassDrops::run() {
    setNodeShown(rainNode, (glassFlags & kGlassRainNode) && (glassFlags & kGlassRaining));
    wipers::run();
    // Read after the base class's step, so a change of angle there shows in the same frame. An
    // angle of π/2 leaves the blades unturned.
    const qvMatrix blade = rotationY(static_cast<float>(wiperAngle - kHalfPi));
    setNodeMatrix(wiperSpace, 0, blade);
    setNodeMatrix(wiper1Space, 0, blade);
    setNodeMatrix(wiper2Space, 0, blade);
    // Dry glass skips the copy and the texture loads but still re-arms, so the task notices when
    // the glass gets wet.
    if (!(glassFlags & kGlassWet)) {
        setSwitchIndex(glassKey, 0);
        activate(1);
        return;
    }
    setSwitchIndex(glassKey, 1);
    if (dropTexture) {
        FramePixels picture;
        // If no frame can be read, the glass keeps the last copied picture.
        if (glassDrawDirect() && glassTexture && view && view->readLastFrame(picture)) {
            // Without a world the frame number stays 0, and the same quarter of the texels is
            // refreshed each time.
            copyFrame(picture, world ? world->taskManager().frameCounter() : 0);
        }
        // Loaded on every wet frame, even when the picture was not copied.
        dropTexture->load(1.0f);
        if (glassTexture) glassTexture->load(1.0f);
    }
    activate(1);
}
