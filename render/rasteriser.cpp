// The software rasteriser: set-up of a polygon, its edges and its rows.
#include "render/rasteriser.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/pixel_formats.h"
#include "render/material.h"
#include "render/palette.h"
#include "render/pixel_colour.h"
#include "render/raster_edges.h"
#include "render/render_flags.h"
#include "render/span.h"
#include "render/span_loops.h"
#include "render/surface.h"
#include "render/texture.h"

namespace {

// Main thread only: the rasteriser's state is rebuilt for every polygon.
EdgeTables edges;
bool mirrorParity = false;
int span555 = 1;
RasterCounters counters;
uint32_t texelColours32[256];

constexpr int32_t kFogSlot = 8;

// Rows of a transposed polygon are columns of the surface: they are
// gathered into a contiguous row, drawn there and put back.
std::vector<uint8_t> columnPixels;
std::vector<uint16_t> columnDepth;

// The surface rows and columns a polygon may touch: rows y and pixels
// left..right of the polygon's own space.
struct Target {
    Surface* surface = nullptr;
    int bytesPerPixel = 1;
    int left = 0, right = -1;
    bool depth = false;
    // Polygon row y is surface column (surface width − 1) − y, and polygon
    // pixel x surface row x.
    bool transposed = false;
    int surfaceWidth = 0;
};

// The pixels (and depths) of one filled row, contiguous.
class RowPixels {
public:
    RowPixels(const Target& t, int y, int left, int count) : t_(t), y_(y), left_(left), count_(count) {
        if (!t.transposed) {
            pixels = t.surface->at(left, y);
            depth = t.depth ? t.surface->zAt(left, y) : nullptr;
            return;
        }
        const int column = t.surfaceWidth - 1 - y;
        const size_t bytes = static_cast<size_t>(count) * t.bytesPerPixel;
        if (columnPixels.size() < bytes) columnPixels.resize(bytes);
        pixels = columnPixels.data();
        for (int i = 0; i < count; ++i)
            std::memcpy(pixels + static_cast<size_t>(i) * t.bytesPerPixel, t.surface->at(column, left + i),
                        static_cast<size_t>(t.bytesPerPixel));
        if (t.depth) {
            if (columnDepth.size() < static_cast<size_t>(count))
                columnDepth.resize(static_cast<size_t>(count));
            depth = columnDepth.data();
            for (int i = 0; i < count; ++i) depth[i] = *t.surface->zAt(column, left + i);
        }
    }
    ~RowPixels() {
        if (!t_.transposed) return;
        const int column = t_.surfaceWidth - 1 - y_;
        for (int i = 0; i < count_; ++i) {
            std::memcpy(t_.surface->at(column, left_ + i), pixels + static_cast<size_t>(i) * t_.bytesPerPixel,
                        static_cast<size_t>(t_.bytesPerPixel));
            if (depth) *t_.surface->zAt(column, left_ + i) = depth[i];
        }
    }
    RowPixels(const RowPixels&) = delete;
    RowPixels& operator=(const RowPixels&) = delete;

    uint8_t* pixels = nullptr;
    uint16_t* depth = nullptr;

private:
    const Target& t_;
    int y_, left_, count_;
};

// One filled row: its pixels left..right (count of them) and the
// sub-pixel prestep of the left edge in sixteenths.
struct RowSpan {
    int left, count;
    int64_t prestep16, width16;
    // The change per pixel of a value from the left to the right edge:
    // over the row's width in 1/16 pixel; 0 for rows narrower than a pixel.
    int64_t across(int64_t l, int64_t r) const { return width16 >= 16 ? (r - l) * 16 / width16 : 0; }
    int64_t start(int64_t l, int64_t step) const { return l + step * prestep16 / 16; }
};

bool rowSpan(const Target& t, const EdgeRow& l, const EdgeRow& r, RowSpan& s) {
    const int64_t xl = l.x, xr = r.x;
    int left = static_cast<int>((xl + 0xFFFFF) >> 20);
    int right = static_cast<int>(xr >> 20);
    left = std::max(left, t.left);
    right = std::min(right, t.right);
    if (right < left) return false;
    s.left = left;
    s.count = right - left + 1;
    s.width16 = (xr - xl) >> 16;
    s.prestep16 = ((static_cast<int64_t>(left) << 20) - xl) >> 16;
    return true;
}

bool tablesOf(const Palette& p, Palette::TableKind kind, int bytesPerPixel) {
    const int count = kind == Palette::TableKind::Opacity ? p.opacityCount()
                      : kind == Palette::TableKind::Fog   ? p.fogCount()
                                                          : p.intensityCount();
    return count > 0 && p.tableWidth(kind) == bytesPerPixel;
}

// The texture drawn at the polygon's level, when it can be addressed by
// shifts: square, a power of two a side, of 1- or 2-byte texels that the
// surface can show.
struct TextureLevel {
    const uint8_t* texels = nullptr;
    int log2Size = 0;
    int bytes = 0;
};

bool textureLevel(const Texture* texture, int level, int surfaceBytes, TextureLevel& out) {
    if (!texture) return false;
    out.bytes = texture->bytesPerPixel();
    if (out.bytes != 1 && out.bytes != 2) return false;
    if (surfaceBytes != 4 && surfaceBytes != out.bytes) return false;
    level = std::max(level, 0);
    out.texels = texture->levelData(level);
    if (!out.texels) {
        level = 0;
        out.texels = texture->levelData(0);
    }
    out.log2Size = texture->levelSizeExponent() - level;
    if (!out.texels || texture->width() != texture->height() || out.log2Size < 1 || out.log2Size > 16)
        return false;
    return texture->levelWidth(level) == (1 << out.log2Size) &&
           texture->levelHeight(level) == (1 << out.log2Size);
}

// The colour of a texture that cannot be drawn textured: its first texel.
bool firstTexelColour(const Texture* texture, const Target& t, uint32_t& colour) {
    if (!texture) return false;
    const uint8_t* p = texture->levelData(0);
    if (!p) return false;
    if (texture->bytesPerPixel() == 1) {
        return t.surface->pixelValue(p[0], false, colour);
    }
    if (texture->bytesPerPixel() == 2 && t.bytesPerPixel != 1) {
        colour = static_cast<uint32_t>(p[0] | (p[1] << 8));
        if (t.bytesPerPixel == 4) {
            const int format = t.surface->is555() ? kPixelFormat555 : kPixelFormat565;
            colour = (static_cast<uint32_t>(pixelRed(format, colour)) << 16) |
                     (static_cast<uint32_t>(pixelGreen(format, colour)) << 8) |
                     static_cast<uint32_t>(pixelBlue(format, colour));
        }
        return true;
    }
    return false;
}

// Everything a polygon's rows need besides its edges.
struct Polygon {
    Target target;
    const Palette* palette = nullptr;
    uint32_t flags = 0;
    int light = 0;
    bool fogAllowed = false;
    bool smooth = false;
    bool transposed = false;
};

// ---- untextured polygons ----

void fillShaded(const Polygon& p, uint32_t colour) {
    const Target& t = p.target;
    for (int y = edges.firstRow(); y <= edges.lastRow(); ++y) {
        const EdgeRow *l, *r;
        RowSpan s;
        if (!edges.row(y, l, r) || !rowSpan(t, *l, *r, s)) continue;
        int64_t shadeStep = 0, shade = 0, zStep = 0, z = 0;
        if (p.smooth) {
            shadeStep = s.across(l->shade, r->shade);
            shade = s.start(l->shade, shadeStep);
        }
        if (t.depth) {
            zStep = s.across(l->z, r->z);
            z = s.start(l->z, zStep);
        }
        RowPixels row(t, y, s.left, s.count);
        drawShadedSpan(row.pixels, s.count, colour, static_cast<int32_t>(shade),
                       static_cast<int32_t>(shadeStep), static_cast<int32_t>(z >> 6),
                       static_cast<int32_t>(zStep >> 6), row.depth);
        ++counters.spans;
    }
}

void drawUntextured(const Polygon& p, const MaterialRecord* m, bool haveColour, uint32_t colour) {
    const Target& t = p.target;
    const Palette& palette = *p.palette;
    const int index = m ? m->colourIndex & 0xff : 0;
    const bool raw = (p.flags & kRasterTexelColour) != 0;
    if (!haveColour && !t.surface->pixelValue(m ? m->colourIndex : 0, raw, colour)) return;
    const bool fogged = (p.flags & kRasterFogged) != 0;
    const int bytes = t.bytesPerPixel;
    SpanTables tables;
    tables.bytesPerPixel = bytes;
    tables.is555 = span555 != 0;
    if (bytes != 4 && tablesOf(palette, Palette::TableKind::Intensity, bytes)) {
        tables.shadeTables = palette.table(Palette::TableKind::Intensity, 0);
        tables.shadeTableBytes = palette.tableBytes(Palette::TableKind::Intensity);
        tables.shadeCount = palette.intensityCount();
    }
    // A flat colour is lit by the polygon's light value, or fogged by its
    // fog depth.
    if (!p.smooth && !fogged && (globalRenderFlags & kRenderIntensity) && p.light >= 11 && bytes != 4 &&
        tablesOf(palette, Palette::TableKind::Intensity, bytes))
        colour = palette.shade(colour, p.light);
    bool fogRow = false;
    if (p.fogAllowed) {
        if (bytes == 4) {
            const uint32_t fog = palette.fogPixel32(rasterFogDepth());
            colour = blendPixel32(colour, fog & 0xffffff, 255 - (fog >> 24)) & 0xffffff;
        } else if (!p.smooth) {
            colour = palette.fogColour(colour, rasterFogDepth());
        } else {
            fogRow = true;
        }
    }
    int mode = p.smooth ? kSpanShaded : 0;
    if (fogRow) {
        // Smooth and fogged: every shade through the fog row of the
        // polygon's fog depth.
        mode |= kSpanTable;
        tables.colourTable = palette.fogTableFor(rasterFogDepth());
    }
    if (m && (m->flags & kMaterialTransparent)) {
        // The colour's weight is its opacity, 1 − transparency.
        const float opacity = std::clamp(1.0f - m->transparency, 0.0f, 1.0f);
        // A face wholly see-through (a lamp's cone of light while the lamp
        // is out) shows nothing, as on the 3-D device.
        if (opacity <= 0) return;
        mode = kSpanTranslucent;
        tables.weight32 = static_cast<int>(opacity * 255.0f);
        if (bytes != 4 && tablesOf(palette, Palette::TableKind::Opacity, bytes)) {
            const int level = std::min(static_cast<int>(static_cast<float>(palette.opacityCount()) * opacity),
                                       palette.opacityCount() - 1);
            const uint8_t* table = palette.opacityTable(level);
            if (bytes == 1 && static_cast<int>(colour & 0xff) < palette.opacityLevels()) {
                tables.blendRow = table + (colour & 0xff) * 256;
            } else if (bytes == 2 && index < palette.opacityLevels()) {
                tables.blendRow = table + static_cast<size_t>(index) * Palette::kEntries16 * 2;
            }
        }
        if (bytes != 4 && !tables.blendRow) {
            // No blend table for the colour: a face more see-through than
            // not is left out rather than drawn solid.
            if (opacity < 0.5f) return;
            mode = 0;
        }
    }
    setSpanTables(tables);
    if (!selectShadedSpan(mode, t.depth) && !selectShadedSpan(0, t.depth)) return;
    fillShaded(p, colour);
}

// ---- textured polygons ----

enum class TexturedRows { Affine, AffineConstant, AffineConstantPrestep, Perspective };

// A perspective numerator: a 16.16 texel coordinate times a 0.30 depth,
// without the product's 8 lowest bits (at most 2^53 in size).
constexpr int kNumeratorShift = 8;
int64_t perspectiveNumerator(int32_t texel, int32_t depth) {
    return (int64_t{texel} * depth) >> kNumeratorShift;
}

// The 16.16 texel coordinate of a numerator at a positive 0.30 depth: the
// numerator times 2^8 over the depth, truncated toward zero and held within
// 32 bits. Quotient and remainder are scaled apart, so that a numerator
// taken a little past the row's end never overflows.
int32_t perspectiveTexel(int64_t numerator, int64_t depth) {
    const int64_t quotient = numerator / depth, remainder = numerator % depth;
    constexpr int64_t kBeyond = int64_t{1} << (32 - kNumeratorShift);
    if (quotient >= kBeyond) return INT32_MAX;
    if (quotient <= -kBeyond) return INT32_MIN;
    const int64_t texel =
        quotient * (int64_t{1} << kNumeratorShift) + remainder * (int64_t{1} << kNumeratorShift) / depth;
    return static_cast<int32_t>(std::clamp<int64_t>(texel, INT32_MIN, INT32_MAX));
}

struct TexturedSetup {
    TexturedRows rows = TexturedRows::Perspective;
    int runExponent = 5;
    bool fogRow = false;
};

void fillTextured(const Polygon& p, const TexturedSetup& setup) {
    const Target& t = p.target;
    // Constant steps across the rows come from the middle row.
    int64_t constU = 0, constV = 0;
    const bool constant = setup.rows != TexturedRows::Affine && setup.rows != TexturedRows::Perspective;
    if (constant) {
        const EdgeRow *l, *r;
        const int middle = (edges.firstRow() + edges.lastRow()) / 2;
        RowSpan s{0, 0, 0, (0)};
        if (edges.row(middle, l, r)) {
            s.width16 = (static_cast<int64_t>(r->x) - l->x) >> 16;
            constU = s.across(l->u, r->u);
            constV = s.across(l->v, r->v);
        }
    }
    for (int y = edges.firstRow(); y <= edges.lastRow(); ++y) {
        const EdgeRow *l, *r;
        RowSpan s;
        if (!edges.row(y, l, r) || !rowSpan(t, *l, *r, s)) continue;
        const int64_t zStep = s.across(l->z, r->z),
                      shadeStep = p.smooth || p.transposed ? s.across(l->shade, r->shade) : 0;
        const int64_t z = s.start(l->z, zStep), shade = s.start(l->shade, shadeStep);
        if (setup.fogRow && t.bytesPerPixel == 4) {
            const uint32_t fog = p.palette->fogPixel32(l->z >> 6);
            setSpanFog32(fog & 0xffffff, 255 - static_cast<int>(fog >> 24));
        } else if (setup.fogRow) {
            setSpanColourTable(p.palette->fogTableFor(l->z >> 6));
        }
        RowPixels row(t, y, s.left, s.count);
        uint8_t* pixels = row.pixels;
        uint16_t* depth = row.depth;
        ++counters.spans;
        counters.texturedPixels += s.count;
        if (setup.rows != TexturedRows::Perspective) {
            int64_t uStep = constU, vStep = constV;
            if (!constant) {
                uStep = s.across(l->u, r->u);
                vStep = s.across(l->v, r->v);
            }
            const bool prestep = setup.rows != TexturedRows::AffineConstant;
            const int64_t u = prestep ? s.start(l->u, uStep) : l->u;
            const int64_t v = prestep ? s.start(l->v, vStep) : l->v;
            drawTexturedSpan(pixels, s.count, static_cast<int32_t>(u), static_cast<int32_t>(v),
                             static_cast<int32_t>(uStep), static_cast<int32_t>(vStep),
                             static_cast<int32_t>(z >> 6), static_cast<int32_t>(zStep >> 6), depth,
                             static_cast<int32_t>(shade), static_cast<int32_t>(shadeStep));
            continue;
        }
        // Perspective: u·(1/z) and v·(1/z) across the row, divided out at
        // the ends of each run of 2^k pixels, all in integers. The
        // numerators drop the 8 lowest bits of the product (16.16 texels
        // by a 0.30 depth), so that they, their steps across the row and
        // their return to texels (times 2^8 over the depth) stay within 64
        // bits for any texel and depth the edges hold.
        const int64_t nl = perspectiveNumerator(l->u, l->z), nr = perspectiveNumerator(r->u, r->z);
        const int64_t ml = perspectiveNumerator(l->v, l->z), mr = perspectiveNumerator(r->v, r->z);
        const int64_t nuStep = s.across(nl, nr), nvStep = s.across(ml, mr);
        const int64_t nu0 = s.start(nl, nuStep), nv0 = s.start(ml, nvStep);
        // u and v at pixel i.
        auto exact = [&](int i, int32_t& u, int32_t& v, int32_t uFallback, int32_t vFallback) {
            const int64_t zi = z + zStep * i;
            if (zi <= 0) {
                u = uFallback;
                v = vFallback;
                return;
            }
            u = perspectiveTexel(nu0 + nuStep * i, zi);
            v = perspectiveTexel(nv0 + nvStep * i, zi);
        };
        const int run = 1 << setup.runExponent;
        int32_t u0, v0;
        exact(0, u0, v0, l->u, l->v);
        for (int i = 0; i < s.count; i += run) {
            const int n = std::min(run, s.count - i);
            int32_t u1, v1;
            exact(i + n, u1, v1, r->u, r->v);
            drawTexturedSpan(pixels + static_cast<size_t>(i) * t.bytesPerPixel, n, u0, v0,
                             static_cast<int32_t>((int64_t{u1} - u0) / n),
                             static_cast<int32_t>((int64_t{v1} - v0) / n),
                             static_cast<int32_t>((z + zStep * i) >> 6), static_cast<int32_t>(zStep >> 6),
                             depth ? depth + i : nullptr, static_cast<int32_t>(shade + shadeStep * i),
                             static_cast<int32_t>(shadeStep));
            u0 = u1;
            v0 = v1;
        }
    }
}

// Chooses the textured loop; false when none fits (then the polygon is
// drawn untextured).
bool selectTextured(const Polygon& p, const MaterialRecord& m, const TextureLevel& level,
                    TexturedSetup& setup) {
    const Target& t = p.target;
    const Palette& palette = *p.palette;
    const int bytes = t.bytesPerPixel;
    SpanTables tables;
    tables.bytesPerPixel = bytes;
    tables.is555 = span555 != 0;
    tables.texels = level.texels;
    tables.texelBytes = level.bytes;
    tables.log2Size = level.log2Size;
    if (bytes == 4 && level.bytes == 1) {
        // Texel indices name colours of the surface's palette, as they do
        // when drawn on 8-bit surfaces.
        for (int i = 0; i < 256; ++i) {
            const uint8_t* e = palette.rgb() + i * 3;
            texelColours32[i] =
                (static_cast<uint32_t>(e[0]) << 16) | (static_cast<uint32_t>(e[1]) << 8) | e[2];
        }
        tables.texelColours32 = texelColours32;
    }
    int mode = (m.flags & kMaterialTextureAlpha) ? kSpanKey : 0;
    if (bytes == 4 && p.fogAllowed) {
        mode |= kSpanTable;
        setup.fogRow = true;
    }
    if (bytes != 4) {
        if (tablesOf(palette, Palette::TableKind::Intensity, bytes)) {
            tables.shadeTables = palette.table(Palette::TableKind::Intensity, 0);
            tables.shadeTableBytes = palette.tableBytes(Palette::TableKind::Intensity);
            tables.shadeCount = palette.intensityCount();
            if (p.smooth || p.transposed) mode |= kSpanShaded;
        }
        if (p.fogAllowed && tablesOf(palette, Palette::TableKind::Fog, bytes)) {
            mode |= kSpanTable;
            setup.fogRow = true;
            tables.colourTable = palette.fogTable(0);
        } else if (!(p.flags & kRasterFogged) && (globalRenderFlags & kRenderIntensity) && p.light > 50 &&
                   tablesOf(palette, Palette::TableKind::Intensity, bytes)) {
            mode |= kSpanTable;
            tables.colourTable = palette.intensityTable(p.light & 0xff);
        }
    }
    setSpanTables(tables);
    return selectTexturedSpan(mode, t.depth) || selectTexturedSpan(mode & kSpanKey, t.depth);
}

}  // namespace

void rasterisePolygon(const RasterPolygon& polygon) {
    Surface* surface = polygon.surface;
    if (!surface || !surface->hasPixels() || polygon.count < 3 || !polygon.vertices) return;
    const Palette* palette = surface->palette();
    if (!palette) return;
    const uint32_t flags = polygon.flags;
    const MaterialRecord* m = polygon.material;
    const uint32_t materialFlags = m ? m->flags : 0;

    Polygon p;
    p.flags = flags;
    p.light = polygon.light;
    p.palette = palette;
    p.smooth = (flags & kRasterSmooth) != 0;
    Target& t = p.target;
    t.surface = surface;
    t.bytesPerPixel = surface->bytesPerPixel();
    if (t.bytesPerPixel != 1 && t.bytesPerPixel != 2 && t.bytesPerPixel != 4) return;
    t.transposed = (flags & kRasterTransposed) && !(flags & kRasterConstantDepth);
    t.surfaceWidth = surface->width();
    t.left = t.transposed ? surface->clipTop() : surface->clipLeft();
    t.right = t.transposed ? surface->height() - 1 : surface->width() - 1;
    p.transposed = t.transposed;
    t.depth =
        (globalRenderFlags & kRenderZBuffer) && !(materialFlags & kMaterialNoZ) && surface->hasZBuffer();
    setSpan555(surface->is555() ? 1 : 0);
    p.fogAllowed = (flags & kRasterFogged) && !(materialFlags & kMaterialNoFog) &&
                   (palette->fogCount() > 0 || t.bytesPerPixel == 4);

    // The polygon names its texture when drawing overrides the material's.
    const Texture* texture = polygon.texture ? polygon.texture : m ? m->texture : nullptr;
    TextureLevel level;
    bool textured = (flags & kRasterTextured) && m;
    if (textured && !textureLevel(texture, polygon.mipLevel, t.bytesPerPixel, level)) textured = false;
    TexturedSetup setup;
    if (textured && !selectTextured(p, *m, level, setup)) textured = false;
    if (!textured && (flags & kRasterFogged)) rasterDitherTable[kFogSlot] = polygon.light;

    EdgeWalk walk;
    walk.depth = t.depth || textured;
    walk.shade = p.smooth || (textured && t.transposed);
    walk.texture = textured;
    if (textured) {
        setup.runExponent = rasterRunExponent(surface->width());
        const bool sprite = (flags & kRasterConstantDepth) != 0;
        if ((flags & kRasterNarrow) && !(flags & kRasterFogged))
            setup.rows = TexturedRows::AffineConstant;
        else if (sprite && (flags & kRasterTransposed))
            setup.rows = TexturedRows::AffineConstantPrestep;
        else if (sprite)
            setup.rows = TexturedRows::Affine;
        else
            setup.rows = TexturedRows::Perspective;
        walk.perspective = setup.rows == TexturedRows::Affine || setup.rows == TexturedRows::Perspective;
    }

    const ScreenVertex* vertices = polygon.vertices;
    if (t.transposed) {
        // (x, y) → (y, (width − 1) − x): a quarter turn, which keeps the
        // polygon's winding.
        static std::vector<ScreenVertex> turned;
        turned.assign(polygon.vertices, polygon.vertices + polygon.count);
        for (ScreenVertex& v : turned) {
            const int32_t x = v.x;
            v.x = v.y;
            v.y = static_cast<int32_t>((static_cast<int64_t>(surface->width() - 1) << 20) - x);
        }
        vertices = turned.data();
        edges.begin(0, surface->width() - 1 - surface->clipLeft(), mirrorParity);
    } else {
        edges.begin(surface->clipTop(), surface->height() - 1, mirrorParity);
    }
    for (int i = 0; i < polygon.count; ++i) edges.walk(vertices[i], vertices[(i + 1) % polygon.count], walk);
    if (edges.firstRow() > edges.lastRow()) return;

    if (textured) {
        fillTextured(p, setup);
        return;
    }
    uint32_t colour = 0;
    const bool haveColour = (flags & kRasterTextured) && m && firstTexelColour(texture, t, colour);
    drawUntextured(p, m, haveColour, colour);
}

int setSpan555(int value) {
    span555 = value;
    return value;
}

int rasterGlobal() {
    return 0;
}

void setRasterMirrorParity(bool parity) {
    mirrorParity = parity;
}

bool rasterMirrorParity() {
    return mirrorParity;
}

int rasterRunExponent(int surfaceWidth) {
    return surfaceWidth == 320 ? 4 : 5;
}

int32_t rasterDither(int row) {
    return rasterDitherTable[row & 7];
}

int32_t rasterFogDepth() {
    return rasterDitherTable[kFogSlot];
}

RasterCounters rasterCounters() {
    return counters;
}

void resetRasterCounters() {
    counters = RasterCounters{};
}

void resetRasterSpanCount() {
    counters.spans = 0;
}
