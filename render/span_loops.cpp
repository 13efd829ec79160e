// Row loops of polygon filling, one instance per pixel size, mode and depth
// test, chosen through tables of function pointers.
#include "render/span_loops.h"

#include <algorithm>

#include "render/span.h"

namespace {

// State of one textured run, filled by drawTexturedSpan and stepped in local copies by the loop. u
// and v are unsigned so that overflow wraps, which repeats the texture.
struct TexturedRun {
    uint32_t u, v, uStep, vStep;  // fractions of the texture: the top log2Size bits are the texel
    uint32_t depth, depthStep;    // 16.16, the top 16 bits the stored depth
    // Dereferenced only by the loops with a depth test.
    uint16_t* z;
    int32_t shade, shadeStep;
};

struct ShadedRun {
    uint32_t colour;
    uint32_t depth, depthStep;
    uint16_t* z;
    int32_t shade, shadeStep;
};

using TexturedLoop = void (*)(uint8_t* start, int count, const TexturedRun& run);
using ShadedLoop = void (*)(uint8_t* start, int count, const ShadedRun& run);

// Main thread only, as all software drawing.
SpanTables tables;

// The 15-bit table index of a 16-bit pixel.
inline uint32_t index16(uint32_t pixel, int shift) {
    // Shift is 0 for 5-5-5 and 1 for 5-6-5, so both share tables of 32768 entries.
    return (pixel >> shift) & 0x7fff;
}

inline const uint8_t* shadeRow(const SpanTables& t, int32_t shade) {
    // Shade has 20 fraction bits: 0x00380000 is 3.5 and picks level 3. The clamp catches steps
    // that overshoot the ends and needs shadeCount to be at least 1, which the select functions
    // check for the modes that come here.
    const int level = std::clamp(shade >> 20, 0, t.shadeCount - 1);
    return t.shadeTables + static_cast<size_t>(level) * t.shadeTableBytes;
}

// A table lookup of an 8-bit index or a 16-bit pixel.
template <typename Pixel>
inline Pixel lookup(const uint8_t* table, uint32_t value, int shift) {
    // 8-bit pixels ignore shift. For 16-bit pixels the byte pointer is read as 16-bit entries, so
    // the table must be aligned for them.
    if constexpr (sizeof(Pixel) == 1)
        return table[value & 0xff];
    else
        return reinterpret_cast<const uint16_t*>(table)[index16(value, shift)];
}

// Widens channels to 8 bits by repeating their top bits below, so that full stays full: 31 becomes
// 248 | 7 = 255, and 16 becomes 132. The top byte of the result is 0.
inline uint32_t expand16(uint32_t p, bool is555) {
    uint32_t r, g, b;
    if (is555) {
        r = (p >> 10) & 31;
        g = (p >> 5) & 31;
        g = (g << 3) | (g >> 2);
    } else {
        r = (p >> 11) & 31;
        g = (p >> 5) & 63;
        g = (g << 2) | (g >> 4);
    }
    b = p & 31;
    return (((r << 3) | (r >> 2)) << 16) | (g << 8) | ((b << 3) | (b >> 2));
}

template <typename Pixel, typename Texel, int Mode>
inline Pixel texelPixel(Texel texel, int32_t shade, const SpanTables& t, int shift) {
    if constexpr (sizeof(Pixel) == 4) {
        uint32_t colour;
        if constexpr (sizeof(Texel) == 1)
            colour = t.texelColours32[texel];
        else
            colour = expand16(texel, t.is555);
        if constexpr ((Mode & kSpanTable) != 0)
            return blendPixel32(colour, t.fogColour32, static_cast<uint32_t>(t.fogWeight32));
        else
            return colour;
    } else if constexpr (Mode & kSpanTable) {
        // Tested before shading, so a mode with both bits set uses the table alone. The step of
        // shade in texturedLoop and the checks in selectTexturedSpan follow the same precedence.
        return lookup<Pixel>(t.colourTable, texel, shift);
    } else if constexpr (Mode & kSpanShaded) {
        return lookup<Pixel>(shadeRow(t, shade), texel, shift);
    } else {
        return static_cast<Pixel>(texel);
    }
}

template <typename Pixel, typename Texel, int Mode, bool Depth>
void texturedLoop(uint8_t* start, int count, const TexturedRun& run) {
    const SpanTables& t = tables;
    Pixel* p = reinterpret_cast<Pixel*>(start);
    Pixel* const end = p + count;
    const Texel* texels = reinterpret_cast<const Texel*>(t.texels);
    // A log2Size of 0 would make down a shift by 32, which is undefined; selectTexturedSpan
    // refuses it.
    const int size = t.log2Size, down = 32 - t.log2Size, shift = t.is555 ? 0 : 1;
    uint32_t u = run.u, v = run.v, depth = run.depth;
    int32_t shade = run.shade;
    uint16_t* z = run.z;
    for (; p < end; ++p) {
        // The texture is square with rows of 1 << size texels. For log2Size 8 the top byte of v is
        // the row and the top byte of u the column, so no bounds check is needed.
        const Texel texel = texels[((v >> down) << size) | (u >> down)];
        u += run.uStep;
        v += run.vStep;
        if constexpr (Depth) {
            const uint16_t d = static_cast<uint16_t>(depth >> 16);
            depth += run.depthStep;
            // A key texel leaves the depth untouched as well as the pixel, so what lies behind can
            // still be drawn there later.
            if (d >= *z && (!(Mode & kSpanKey) || texel != 0)) {
                *p = texelPixel<Pixel, Texel, Mode>(texel, shade, t, shift);
                *z = d;
            }
            // z and depth move on for rejected pixels too, to stay in step with p.
            ++z;
        } else {
            if (!(Mode & kSpanKey) || texel != 0) *p = texelPixel<Pixel, Texel, Mode>(texel, shade, t, shift);
        }
        if constexpr ((Mode & (kSpanShaded | kSpanTable)) == kSpanShaded) shade += run.shadeStep;
    }
}

// Works out one untextured pixel. In 32 bits shade has no effect; below is read only by the
// translucent mode.
template <typename Pixel, int Mode>
inline Pixel shadedPixel(Pixel below, uint32_t colour, int32_t shade, const SpanTables& t, int shift) {
    if constexpr (sizeof(Pixel) == 4) {
        if constexpr (Mode == kSpanTranslucent)
            return blendPixel32(below, colour, static_cast<uint32_t>(t.weight32));
        else
            return colour;
    } else if constexpr (Mode == 0) {
        return static_cast<Pixel>(colour);
    } else if constexpr (Mode == kSpanTranslucent) {
        return lookup<Pixel>(t.blendRow, below, shift);
    } else if constexpr (Mode >= 6) {
        // The order matters: the colour is shaded first, and the shaded result is then looked up
        // in the colour table.
        return lookup<Pixel>(t.colourTable, lookup<Pixel>(shadeRow(t, shade), colour, shift), shift);
    } else {
        return lookup<Pixel>(shadeRow(t, shade), colour, shift);
    }
}

template <typename Pixel, int Mode, bool Depth>
void shadedLoop(uint8_t* start, int count, const ShadedRun& run) {
    const SpanTables& t = tables;
    Pixel* p = reinterpret_cast<Pixel*>(start);
    Pixel* const end = p + count;
    const int shift = t.is555 ? 0 : 1;
    uint32_t depth = run.depth;
    int32_t shade = run.shade;
    uint16_t* z = run.z;
    for (; p < end; ++p) {
        if constexpr (Depth) {
            const uint16_t d = static_cast<uint16_t>(depth >> 16);
            depth += run.depthStep;
            // Equal depth passes, as in texturedLoop, and the translucent mode stores its depth
            // too.
            if (d >= *z) {
                *p = shadedPixel<Pixel, Mode>(*p, run.colour, shade, t, shift);
                *z = d;
            }
            ++z;
        } else {
            *p = shadedPixel<Pixel, Mode>(*p, run.colour, shade, t, shift);
        }
        // Lower modes do not read shade, so their loops leave the step out.
        if constexpr (Mode >= 2) shade += run.shadeStep;
    }
}

// Flat rows without depth are plain fills.
void fill8(uint8_t* start, int count, const ShadedRun& run) {
    fillSpan8(start, static_cast<uint8_t>(run.colour), count);
}
void fill16(uint8_t* start, int count, const ShadedRun& run) {
    fillSpan16(reinterpret_cast<uint16_t*>(start), static_cast<uint16_t>(run.colour), count);
}
void fill32(uint8_t* start, int count, const ShadedRun& run) {
    fillSpan32(reinterpret_cast<uint32_t*>(start), run.colour, count);
}
void noTexturedLoop(uint8_t*, int, const TexturedRun&) {}
void noShadedLoop(uint8_t*, int, const ShadedRun&) {}

template <typename Pixel, typename Texel, bool Depth>
struct TexturedModes {
    // Indexed directly by the mode bits, so the order must match the mode numbers. Mode and depth
    // test are settled once per selection instead of per pixel.
    static constexpr TexturedLoop loops[8] = {
        texturedLoop<Pixel, Texel, 0, Depth>, texturedLoop<Pixel, Texel, 1, Depth>,
        texturedLoop<Pixel, Texel, 2, Depth>, texturedLoop<Pixel, Texel, 3, Depth>,
        texturedLoop<Pixel, Texel, 4, Depth>, texturedLoop<Pixel, Texel, 5, Depth>,
        texturedLoop<Pixel, Texel, 6, Depth>, texturedLoop<Pixel, Texel, 7, Depth>};
};

// Entries share an instance where shadedPixel would do the same work.
template <typename Pixel, bool Depth>
struct ShadedModes {
    // Modes 2..5 are one smooth loop, 6 and 7 one through the table.
    static constexpr ShadedLoop loops[8] = {shadedLoop<Pixel, 0, Depth>, shadedLoop<Pixel, 1, Depth>,
                                            shadedLoop<Pixel, 2, Depth>, shadedLoop<Pixel, 2, Depth>,
                                            shadedLoop<Pixel, 2, Depth>, shadedLoop<Pixel, 2, Depth>,
                                            shadedLoop<Pixel, 6, Depth>, shadedLoop<Pixel, 6, Depth>};
};

// The loops in force until the next selection. They start as loops that draw nothing, so a draw
// before any successful selection leaves the pixels alone.
TexturedLoop texturedChoice = noTexturedLoop;
ShadedLoop shadedChoice = noShadedLoop;

// The mode must already be within 0..7, as the table is indexed unchecked.
template <typename Pixel, typename Texel>
TexturedLoop texturedFor(int mode, bool depth) {
    return depth ? TexturedModes<Pixel, Texel, true>::loops[mode]
                 : TexturedModes<Pixel, Texel, false>::loops[mode];
}

template <typename Pixel>
ShadedLoop shadedFor(int mode, bool depth) {
    return depth ? ShadedModes<Pixel, true>::loops[mode] : ShadedModes<Pixel, false>::loops[mode];
}

}  // namespace

void setSpanTables(const SpanTables& t) {
    // Leaves the chosen loops as they were. These are fixed to a pixel and texel size, so select
    // again after changing the formats or adding or removing tables.
    tables = t;
}

void setSpanColourTable(const uint8_t* table) {
    // Takes effect on the next span without a new selection, since the loops read tables at the
    // start of a run. Null is only checked for when selecting, so the table must stay valid while
    // a mode that uses it is chosen.
    tables.colourTable = table;
}

void setSpanFog32(uint32_t colour, int weight) {
    tables.fogColour32 = colour;
    // Kept within 0..255 because blendPixel32 subtracts it from 255 unsigned.
    tables.fogWeight32 = std::clamp(weight, 0, 255);
}

bool selectTexturedSpan(int mode, bool depth) {
    // Reset first, so that a refused selection draws nothing instead of continuing with the
    // previous loop.
    texturedChoice = noTexturedLoop;
    mode &= 7;
    const SpanTables& t = tables;
    if (!t.texels || t.log2Size < 1 || t.log2Size > 16) return false;
    if (t.bytesPerPixel == 4) {
        // 32-bit pixels take the texel's own colour: keyed or not, fogged
        // or not.
        mode &= kSpanKey | kSpanTable;
        // 8-bit texels need the colour list to become 32-bit pixels, while 16-bit ones are
        // expanded by calculation. If neither case applies, the choice stays empty and the result
        // is false.
        if (t.texelBytes == 1 && t.texelColours32)
            texturedChoice = texturedFor<uint32_t, uint8_t>(mode, depth);
        else if (t.texelBytes == 2)
            texturedChoice = texturedFor<uint32_t, uint16_t>(mode, depth);
        return texturedChoice != noTexturedLoop;
    }
    // At 8 and 16 bits texels are not converted, so their size must equal the pixel's.
    if (t.texelBytes != t.bytesPerPixel) return false;
    if ((mode & kSpanTable) && !t.colourTable) return false;
    // Shade tables are required only where shading is really used, which is when the table bit is
    // clear.
    if ((mode & (kSpanShaded | kSpanTable)) == kSpanShaded && (!t.shadeTables || t.shadeCount <= 0))
        return false;
    if (t.bytesPerPixel == 1)
        texturedChoice = texturedFor<uint8_t, uint8_t>(mode, depth);
    else if (t.bytesPerPixel == 2)
        texturedChoice = texturedFor<uint16_t, uint16_t>(mode, depth);
    return texturedChoice != noTexturedLoop;
}

bool selectShadedSpan(int mode, bool depth) {
    shadedChoice = noShadedLoop;
    mode &= 7;
    const SpanTables& t = tables;
    // The other modes work through lookup tables for 8-bit and 16-bit pixels; clearing their bits
    // also passes the table checks below.
    if (t.bytesPerPixel == 4) mode &= kSpanTranslucent;
    if (mode == kSpanTranslucent && t.bytesPerPixel != 4 && !t.blendRow) return false;
    if (mode >= 2 && (!t.shadeTables || t.shadeCount <= 0)) return false;
    if (mode >= 6 && !t.colourTable) return false;
    // With neither blending nor depth there is nothing to work out per pixel, so the span fills
    // replace the general loop.
    const bool fill = mode == 0 && !depth;
    switch (t.bytesPerPixel) {
        case 1:
            shadedChoice = fill ? fill8 : shadedFor<uint8_t>(mode, depth);
            break;
        case 2:
            shadedChoice = fill ? fill16 : shadedFor<uint16_t>(mode, depth);
            break;
        case 4:
            shadedChoice = fill ? fill32 : shadedFor<uint32_t>(mode, depth);
            break;
        default:
            return false;
    }
    return true;
}

void drawTexturedSpan(uint8_t* start, int count, int32_t u, int32_t v, int32_t uStep, int32_t vStep,
                      int32_t depth, int32_t depthStep, uint16_t* depthBuffer, int32_t shade,
                      int32_t shadeStep) {
    if (count <= 0) return;
    // Moves 16.16 texel coordinates up until the whole part's low log2Size bits are on top. For
    // log2Size 8, u = 3.0 (0x00030000) becomes 0x03000000, texel 3, and 256.0 wraps to texel 0.
    const int up = 16 - tables.log2Size;
    TexturedRun run;
    // Cast before shifting so that negative coordinates wrap too: -1.0 at log2Size 8 becomes
    // 0xFF000000, texel 255.
    run.u = static_cast<uint32_t>(u) << up;
    run.v = static_cast<uint32_t>(v) << up;
    run.uStep = static_cast<uint32_t>(uStep) << up;
    run.vStep = static_cast<uint32_t>(vStep) << up;
    run.depth = spanDepth(depth);
    run.depthStep = spanDepth(depthStep);
    // May be null when the selected loop has no depth test.
    run.z = depthBuffer;
    run.shade = shade;
    run.shadeStep = shadeStep;
    texturedChoice(start, count, run);
}

// Draws with the loop last set by selectShadedSpan. The colour is in the destination's pixel
// format, and 8-bit and 16-bit loops use only its low bits.
void drawShadedSpan(uint8_t* start, int count, uint32_t colour, int32_t shade, int32_t shadeStep,
                    int32_t depth, int32_t depthStep, uint16_t* depthBuffer) {
    if (count <= 0) return;
    ShadedRun run;
    run.colour = colour;
    run.depth = spanDepth(depth);
    run.depthStep = spanDepth(depthStep);
    run.z = depthBuffer;
    run.shade = shade;
    run.shadeStep = shadeStep;
    shadedChoice(start, count, run);
}
