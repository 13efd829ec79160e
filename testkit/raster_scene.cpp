// Software polygon fixtures made in code.
#include "testkit/raster_scene.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/pixel_formats.h"
#include "render/palette.h"
#include "render/pixel_colour.h"
#include "render/render_flags.h"
#include "render/surface.h"
#include "render/texture.h"

namespace testkit {

// Builds the vertices, palette and textures that polygon drawing needs, draws a fixed scene with
// them and reads the result back as plain RGB. RasterScene makes its palette first, takes texel
// values from it for two checkers and points its materials at those textures. Its draw prepares
// the surface, then passes each polygon through screenVertex and drawPolygon to rasterTriangle.
// The shared globalRenderFlags is changed while draw works and put back at the end.
ScreenVertex screenVertex(double x, double y, double depth, double u, double v, double shade) {
    ScreenVertex s;
    // Rounding to 1/256 pixel and then scaling by 4096 gives 20 fraction bits: x = 3.5 becomes 896
    // * 4096 = 3670016. Coordinates must stay within about 2048 pixels of zero to fit in 32 bits.
    s.x = static_cast<int32_t>(std::lround(x * 256.0)) * 4096;
    s.y = static_cast<int32_t>(std::lround(y * 256.0)) * 4096;
    // Nearer points get larger values: depth 10 gives 1677721 and depth 2 gives 8388607. Depths
    // between 0 and 1 count as 1, which caps the value at 0xFFFFFF, and zero or negative depths
    // give 0.
    s.z = depth > 0 ? static_cast<int32_t>(0xFFFFFF / std::max(depth, 1.0)) : 0;
    s.u = static_cast<int32_t>(std::lround(u * 65536.0));
    s.v = static_cast<int32_t>(std::lround(v * 65536.0));
    s.shade = static_cast<int32_t>(std::lround(shade * 1048576.0));
    return s;
}

void drawPolygon(Surface& surface, uint32_t flags, const MaterialRecord* material,
                 const std::vector<ScreenVertex>& vertices, int light, int mipLevel) {
    RasterPolygon p;
    p.flags = flags;
    p.surface = &surface;
    p.count = static_cast<int>(vertices.size());
    // The polygon only borrows the vertex storage, so the vector must last at least until
    // rasterTriangle returns.
    p.vertices = vertices.data();
    p.material = material;
    p.light = light;
    p.mipLevel = mipLevel;
    rasterTriangle(p);
}

std::unique_ptr<Palette> rasterPalette(int bytesPerPixel, bool is555) {
    auto p = std::make_unique<Palette>();
    p->setEntryWidth(bytesPerPixel);
    p->setTables555(is555);
    // Red equals the index, which alone keeps these entries distinct, while green and blue wrap at
    // 256: entry 2 is (2, 114, 36).
    for (int i = 0; i < Palette::kEntries; ++i) p->setEntry(i, i, (i * 37 + 40) & 255, (i * 101 + 90) & 255);
    p->setEntry(1, 200, 200, 210);  // the fog colour
    p->buildIntensityTables(16);
    p->buildFogTables(8, 1);
    p->buildOpacityTables(4, 16);
    return p;
}

std::unique_ptr<Texture> checkerTexture(int log2Size, int bytesPerPixel, uint32_t a, uint32_t b, int square,
                                        bool holes) {
    const int size = 1 << log2Size;
    auto t = std::make_unique<Texture>(size, size, bytesPerPixel);
    uint8_t* p = t->pixels();
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            uint32_t texel = ((x / square) + (y / square)) % 2 ? b : a;
            // Two texels a row are cleared, x = y and x = y - 1, except in row 0, which has only
            // the first.
            if (holes && (x == y || x + 1 == y)) texel = 0;
            std::memcpy(p + (static_cast<size_t>(y) * size + x) * bytesPerPixel, &texel,
                        static_cast<size_t>(bytesPerPixel));
        }
    }
    return t;
}

Picture surfacePicture(Surface& surface) {
    Picture out{surface.width(), surface.height(), {}};
    const Palette* palette = surface.palette();
    for (int y = 0; y < surface.height(); ++y) {
        for (int x = 0; x < surface.width(); ++x) {
            const uint8_t* p = surface.at(x, y);
            uint32_t c = 0;
            if (surface.bytesPerPixel() == 1) {
                const uint8_t* e = palette ? palette->rgb() + p[0] * 3 : nullptr;
                // Without a palette the index itself becomes a grey, so 16 reads as 0x101010.
                c = e ? (uint32_t{e[0]} << 16) | (uint32_t{e[1]} << 8) | e[2] : uint32_t{p[0]} * 0x010101u;
            } else if (surface.bytesPerPixel() == 2) {
                const uint32_t v = p[0] | (p[1] << 8);
                const int format = surface.is555() ? kPixelFormat555 : kPixelFormat565;
                c = (static_cast<uint32_t>(pixelRed(format, v)) << 16) |
                    (static_cast<uint32_t>(pixelGreen(format, v)) << 8) |
                    static_cast<uint32_t>(pixelBlue(format, v));
            } else {
                // Only three bytes are read, so a fourth byte in 32-bit pixels cannot make two
                // pictures differ.
                c = (p[0] | (p[1] << 8) | (p[2] << 16)) & 0xffffffu;
            }
            out.pixels.push_back(c);
        }
    }
    return out;
}

RasterScene::RasterScene(int bytesPerPixel, bool is555)
    : bytesPerPixel_(bytesPerPixel), is555_(is555), palette_(rasterPalette(bytesPerPixel, is555)) {
    auto texel = [&](int index) {
        return bytesPerPixel == 1 ? static_cast<uint32_t>(index) : palette_->colourOf(index);
    };
    checker_ = checkerTexture(4, bytesPerPixel, texel(180), texel(90), 4, false);
    keyed_ = checkerTexture(3, bytesPerPixel, texel(220), texel(30), 2, true);
    materials_[0].colourIndex = 40;
    materials_[1].colourIndex = 200;
    materials_[2].flags = kMaterialTextured;
    materials_[2].texture = checker_.get();
    materials_[3].colourIndex = 5;
    materials_[3].flags = kMaterialTransparent;
    materials_[3].transparency = 0.5f;
    materials_[4].flags = kMaterialTextured | kMaterialTextureAlpha;
    materials_[4].texture = keyed_.get();
    materials_[5].colourIndex = 120;
}

// Defined here, where Palette and Texture are complete types, because unique_ptr needs that to
// delete them.
RasterScene::~RasterScene() = default;

void RasterScene::draw(Surface& surface) {
    const uint32_t savedFlags = globalRenderFlags;
    globalRenderFlags = kRenderZBuffer;
    // The surface is handed a plain pointer to the scene's palette, and surfacePicture asks the
    // surface for it, so take the picture while the scene is alive.
    surface.setPalette(palette_.get());
    surface.set555(is555_);
    surface.clear(2, false);
    surface.clearZ();
    setFogRange(4.0f, 16.0f, 1);
    const auto V = [](double x, double y, double d, double u = 0, double v = 0, double s = 0) {
        return screenVertex(x, y, d, u, v, s);
    };
    // Flat and smooth, near the back.
    drawPolygon(surface, 0, &materials_[0],
                {V(2, 2, 10), V(3.5, 20.25, 10), V(20, 18.5, 10), V(18, 1.5, 10)});
    drawPolygon(surface, kRasterSmooth, &materials_[1],
                {V(22, 2, 9, 0, 0, 1), V(24, 22, 9, 0, 0, 14.5), V(40, 12, 9, 0, 0, 7)});
    // Perspective-textured, sloping away, and its fogged copy further off.
    drawPolygon(surface, kRasterTextured, &materials_[2],
                {V(2, 24, 2, 0, 0), V(2, 46, 2, 0, 16), V(44, 46, 8, 16, 16), V(44, 24, 8, 16, 0)});
    drawPolygon(surface, kRasterTextured | kRasterFogged, &materials_[2],
                {V(44, 2, 6, 0, 0), V(44, 20, 6, 0, 16), V(62, 20, 14, 16, 16), V(62, 2, 14, 16, 0)});
    // A fogged flat polygon: the fog depth of its nearest point.
    drawPolygon(surface, kRasterFogged, &materials_[5], {V(42, 24, 12), V(46, 34, 12), V(60, 30, 12)},
                static_cast<int>(0xFFFFFF / 12));
    // Depth: two quads crossing each other, the second tilted through the first.
    drawPolygon(surface, 0, &materials_[5], {V(32, 26, 5), V(32, 44, 5), V(48, 44, 5), V(48, 26, 5)});
    // Tilts from depth 3 at the top to 7 at the bottom, so it starts in front of the flat quad at
    // depth 5 and ends behind it.
    drawPolygon(surface, 0, &materials_[0], {V(36, 30, 3), V(38, 46, 7), V(56, 42, 7), V(54, 28, 3)});
    // Colour-keyed in front, translucent over everything.
    drawPolygon(surface, kRasterTextured, &materials_[4],
                {V(8, 28, 1.5, 0, 0), V(8, 40, 1.5, 0, 8), V(20, 40, 1.5, 8, 8), V(20, 28, 1.5, 8, 0)});
    // Comes last because blending needs the colours already on the surface; its depth of 1 puts it
    // in front of everything else.
    drawPolygon(surface, 0, &materials_[3], {V(12, 10, 1), V(16, 36, 1), V(50, 30, 1)});
    globalRenderFlags = savedFlags;
}

}  // namespace testkit
