// Palettes and their translucency, fog and shading tables.
#include "render/palette.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "render/display_format.h"

namespace {

// The software fog range: inverse distances as 1/z in 16.8 fixed point.
struct FogRange {
    float end = 1.0f;
    // Both inverses start at 0, so until a range is set each depth of 0 or more counts as nearer
    // than the fog.
    int startInv = 0;
    int endInv = 0;
    // A palette index, read by `fogPixel32` alone; the fog tables mix with the palette's own
    // `fogColour_`.
    int colour = 0;
};
// One range for all palettes: a change moves the fog at the next lookup, with no table to rebuild.
FogRange fogRange;

// Gives 65536 / distance, the scale on which `depth >> 8` is compared. Distance 100: 16777216 /
// 100 = 167772, shifted right by 8 = 655.
int inverseDepth(float distance) {
    // The negated test also catches NaN; such distances count as endlessly near.
    if (!(distance > 0.0f)) return 0x7fffffff;
    const double v = 16777216.0 / distance;
    // The limit is tested before the cast, as converting a double beyond int range is undefined.
    return v >= 2147483647.0 ? 0x7fffffff : static_cast<int>(v) >> 8;
}

// Rounds halves away from zero, then clamps: 127.5 gives 128, 255.6 gives 255 and -3 gives 0.
int clampByte(float v) {
    const long r = std::lround(v);
    return static_cast<int>(std::clamp<long>(r, 0, 255));
}

}  // namespace

// Nearer means a greater inverse, so a normal range has `startInv` above `endInv`: distances 100
// and 400 give 655 and 163.
void setFogRange(float start, float end, int fogColour) {
    fogRange.startInv = inverseDepth(start);
    fogRange.end = end;
    fogRange.endInv = inverseDepth(end);
    fogRange.colour = fogColour;
}

// An end at or before the start leaves `startInv` <= `endInv`, which the lookups treat as a hard
// edge from no fog to full fog.
void setFogEnd(float end) {
    fogRange.end = end;
    fogRange.endInv = inverseDepth(end);
}

Palette::Palette() {
    // Taken once, at construction. Tables must be built and looked up under the same setting, so
    // change it only before building.
    tables555_ = displayFormat().texture555();
}

Palette::~Palette() = default;

// Components keep their low 8 bits (256 becomes 0), so callers pass 0 to 255. Tables already built
// keep the old colours.
void Palette::setEntry(int index, int r, int g, int b) {
    if (index < 0 || index >= kEntries) return;
    rgb_[index * 3] = static_cast<uint8_t>(r);
    rgb_[index * 3 + 1] = static_cast<uint8_t>(g);
    rgb_[index * 3 + 2] = static_cast<uint8_t>(b);
}

int Palette::nearestColor(int r, int g, int b) const {
    int best = 0;
    int bestDistance = 0x7fffffff;
    for (int i = 0; i < kEntries; ++i) {
        const uint8_t* e = rgb_ + i * 3;
        const int d = std::abs(e[0] - r) + std::abs(e[1] - g) + std::abs(e[2] - b);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
            // Nothing beats an exact match, and stopping here still returns the lowest index.
            if (d == 0) break;
        }
    }
    return best;
}

uint32_t Palette::colourOf(int index) const {
    // Indices wrap: 256 reads entry 0.
    index &= 0xff;
    const uint8_t* e = rgb_ + index * 3;
    switch (entryWidth_) {
        case 1:
            return static_cast<uint32_t>(index);
        case 2:
            return tables555_ ? pack555(e[0], e[1], e[2]) : pack565(e[0], e[1], e[2]);
        default:
            return (static_cast<uint32_t>(e[0]) << 16) | (static_cast<uint32_t>(e[1]) << 8) | e[2];
    }
}

// Depends on the kind's stored width and, for opacity, on `opacityLevels_`, so both must be set
// first. Five opacity levels at width 2 take 5 x 32768 x 2 = 327680 bytes.
size_t Palette::tableBytes(TableKind kind) const {
    const int k = static_cast<int>(kind);
    const size_t entries = width_[k] == 2 ? kEntries16 : kEntries;
    const size_t levels = kind == TableKind::Opacity ? static_cast<size_t>(opacityLevels_) : 1;
    return levels * entries * static_cast<size_t>(width_[k]);
}

// The tables of a kind lie back to back in one block, so table t starts t x `tableBytes` into it.
const uint8_t* Palette::table(TableKind kind, int t) const {
    const int k = static_cast<int>(kind);
    if (!tables_[k] || t < 0 || t >= count_[k]) return nullptr;
    return tables_[k].get() + static_cast<size_t>(t) * tableBytes(kind);
}

uint8_t* Palette::tableData(TableKind kind, int t) {
    return const_cast<uint8_t*>(table(kind, t));
}

// The old tables go first, so a failure leaves the kind empty rather than with its former tables.
// The new bytes are uninitialised until the caller fills them.
bool Palette::allocateTables(TableKind kind, int count, int levels, int width) {
    releaseTables(kind);
    const int k = static_cast<int>(kind);
    if (count <= 0 || levels <= 0 || (width != 1 && width != 2)) return false;
    // Width and levels are stored before `tableBytes` is asked, because it computes from them.
    width_[k] = width;
    if (kind == TableKind::Opacity) opacityLevels_ = levels;
    const size_t bytes = tableBytes(kind) * static_cast<size_t>(count);
    tables_[k].reset(new (std::nothrow) uint8_t[bytes]);
    if (!tables_[k]) {
        if (kind == TableKind::Opacity) opacityLevels_ = 0;
        return false;
    }
    count_[k] = count;
    return true;
}

// With the count at 0, `table` answers null and lookups hand colours back unchanged.
void Palette::releaseTables(TableKind kind) {
    const int k = static_cast<int>(kind);
    tables_[k].reset();
    count_[k] = 0;
    if (kind == TableKind::Opacity) opacityLevels_ = 0;
}

void Palette::releaseTables() {
    releaseTables(TableKind::Opacity);
    releaseTables(TableKind::Fog);
    releaseTables(TableKind::Intensity);
}

// The reverse of `index16`, widened to 8 bits by repeating the top bits below: 5-bit 31 becomes
// 248 | 7 = 255, and 16 becomes 128 | 4 = 132.
void Palette::decode16(int index, int& r, int& g, int& b) const {
    if (tables555_) {
        const int r5 = (index >> 10) & 31, g5 = (index >> 5) & 31, b5 = index & 31;
        r = (r5 << 3) | (r5 >> 2);
        g = (g5 << 3) | (g5 >> 2);
        b = (b5 << 3) | (b5 >> 2);
    } else {
        // The index has lost the lowest blue bit, which comes back as 0: white 0xFFFF has index
        // 0x7FFF, decoded as 0xFFFE with blue 247.
        const int p = index << 1;
        const int r5 = (p >> 11) & 31, g6 = (p >> 5) & 63, b5 = p & 31;
        r = (r5 << 3) | (r5 >> 2);
        g = (g6 << 2) | (g6 >> 4);
        b = (b5 << 3) | (b5 >> 2);
    }
}

uint32_t Palette::packMix(float r, float g, float b) const {
    const int ri = clampByte(r), gi = clampByte(g), bi = clampByte(b);
    return tables555_ ? pack555(ri, gi, bi) : pack565(ri, gi, bi);
}

// Row k of a table blends palette entry k over each possible destination colour j, so `levels` is
// how many leading palette entries can be drawn translucently.
bool Palette::buildOpacityTables(int count, int levels) {
    if (entryWidth_ != 1 && entryWidth_ != 2) return true;
    // Rows are taken from palette entries, and there are only 256.
    levels = std::min(levels, kEntries);
    if (!allocateTables(TableKind::Opacity, count, levels, entryWidth_)) return false;
    for (int t = 0; t < count; ++t) {
        // The share of the drawn colour, never 0 or 1: one table gives 1/2, three give 1/4, 1/2
        // and 3/4.
        const float e = static_cast<float>(t + 1) / static_cast<float>(count + 1);
        uint8_t* out = tableData(TableKind::Opacity, t);
        for (int k = 0; k < levels; ++k) {
            const uint8_t* c = rgb_ + k * 3;
            if (entryWidth_ == 1) {
                for (int j = 0; j < kEntries; ++j) {
                    const uint8_t* d = rgb_ + j * 3;
                    out[k * kEntries + j] = static_cast<uint8_t>(nearestColor(
                        clampByte(d[0] * (1 - e) + c[0] * e), clampByte(d[1] * (1 - e) + c[1] * e),
                        clampByte(d[2] * (1 - e) + c[2] * e)));
                }
            } else {
                // The row offset counts 16-bit entries, not bytes, hence the cast before the
                // addition.
                uint16_t* out16 = reinterpret_cast<uint16_t*>(out) + static_cast<size_t>(k) * kEntries16;
                for (int j = 0; j < kEntries16; ++j) {
                    int r, g, b;
                    decode16(j, r, g, b);
                    out16[j] = static_cast<uint16_t>(
                        packMix(r * (1 - e) + c[0] * e, g * (1 - e) + c[1] * e, b * (1 - e) + c[2] * e));
                }
            }
        }
    }
    return true;
}

// Mixes each colour towards one palette entry. The entry's colour is read now, so later palette
// edits need a rebuild.
bool Palette::buildFogTables(int count, int fogColour) {
    if (entryWidth_ != 1 && entryWidth_ != 2) return true;
    fogColour_ = fogColour & 0xff;
    if (!allocateTables(TableKind::Fog, count, 1, entryWidth_)) return false;
    const uint8_t* c = rgb_ + fogColour_ * 3;
    for (int t = 0; t < count; ++t) {
        // Table 0 adds no fog and the last stops short of full: with 32 tables it mixes in 31/32.
        const float f = static_cast<float>(t) / static_cast<float>(count);
        uint8_t* out = tableData(TableKind::Fog, t);
        if (entryWidth_ == 1) {
            for (int j = 0; j < kEntries; ++j) {
                const uint8_t* d = rgb_ + j * 3;
                out[j] = static_cast<uint8_t>(nearestColor(clampByte(d[0] * (1 - f) + c[0] * f),
                                                           clampByte(d[1] * (1 - f) + c[1] * f),
                                                           clampByte(d[2] * (1 - f) + c[2] * f)));
            }
        } else {
            uint16_t* out16 = reinterpret_cast<uint16_t*>(out);
            for (int j = 0; j < kEntries16; ++j) {
                int r, g, b;
                decode16(j, r, g, b);
                out16[j] = static_cast<uint16_t>(
                    packMix(r * (1 - f) + c[0] * f, g * (1 - f) + c[1] * f, b * (1 - f) + c[2] * f));
            }
        }
    }
    return true;
}

bool Palette::buildIntensityTables(int count) {
    if (entryWidth_ != 1 && entryWidth_ != 2) return true;
    if (!allocateTables(TableKind::Intensity, count, 1, entryWidth_)) return false;
    for (int t = 0; t < count; ++t) {
        // Table 0 keeps full brightness and later ones darken: table 16 of 32 halves each
        // component.
        const float s = 1.0f - static_cast<float>(t) / static_cast<float>(count);
        uint8_t* out = tableData(TableKind::Intensity, t);
        if (entryWidth_ == 1) {
            for (int j = 0; j < kEntries; ++j) {
                const uint8_t* d = rgb_ + j * 3;
                out[j] = static_cast<uint8_t>(
                    nearestColor(clampByte(d[0] * s), clampByte(d[1] * s), clampByte(d[2] * s)));
            }
        } else {
            uint16_t* out16 = reinterpret_cast<uint16_t*>(out);
            for (int j = 0; j < kEntries16; ++j) {
                int r, g, b;
                decode16(j, r, g, b);
                out16[j] = static_cast<uint16_t>(packMix(r * s, g * s, b * s));
            }
        }
    }
    return true;
}

// The width used is the one the kind was allocated with, not the current entry width. Without a
// table the colour passes through unchanged.
uint32_t Palette::lookup(TableKind kind, int t, uint32_t colour) const {
    const uint8_t* tab = table(kind, t);
    if (!tab) return colour;
    if (tableWidth(kind) == 1) return tab[colour & 0xff];
    return reinterpret_cast<const uint16_t*>(tab)[index16(colour)];
}

// Higher intensity means darker: 128 with 32 tables picks table 16, half brightness. The masked
// value keeps the index below the count.
uint32_t Palette::shade(uint32_t colour, int intensity) const {
    return lookup(TableKind::Intensity, count_[2] * (intensity & 0xff) / 256, colour);
}

// Here `i` is not masked, so 256 gives an index equal to the count and a null result.
const uint8_t* Palette::intensityTable(int i) const {
    return table(TableKind::Intensity, i * count_[2] / 256);
}

// Fog grows linearly in 1/z, not in distance. For a range of 100 to 400 and 32 tables, distance
// 200 has d = 327 and (655 - 327) x 32 / 492 = 21.
int Palette::fogTableIndex(int depth) const {
    const int count = count_[1];
    if (count <= 0) return 0;
    const int d = depth >> 8;
    if (d >= fogRange.startInv) return 0;
    // The second test also keeps the divisor below positive.
    if (d <= fogRange.endInv || fogRange.startInv <= fogRange.endInv) return count - 1;
    // 64-bit, since the difference times the count can exceed an int.
    const int64_t t =
        static_cast<int64_t>(fogRange.startInv - d) * count / (fogRange.startInv - fogRange.endInv);
    return static_cast<int>(std::min<int64_t>(t, count - 1));
}

uint32_t Palette::fogColour(uint32_t colour, int depth) const {
    return lookup(TableKind::Fog, fogTableIndex(depth), colour);
}

// The same range test as `fogTableIndex` on a scale of 255. Distance 200 in a range of 100 to 400
// gives 328 x 255 / 492 = 170, stored as alpha 85; alpha 255 means no fog.
uint32_t Palette::fogPixel32(int depth) const {
    const int d = depth >> 8;
    int amount;
    if (d >= fogRange.startInv) {
        amount = 0;
    } else if (d <= fogRange.endInv || fogRange.startInv <= fogRange.endInv) {
        amount = 255;
    } else {
        amount = static_cast<int>(static_cast<int64_t>(fogRange.startInv - d) * 255 /
                                  (fogRange.startInv - fogRange.endInv));
    }
    const uint8_t* c = rgb_ + (fogRange.colour & 0xff) * 3;
    return (static_cast<uint32_t>(255 - amount) << 24) | (static_cast<uint32_t>(c[0]) << 16) |
           (static_cast<uint32_t>(c[1]) << 8) | c[2];
}

void Palette::setGreyRamp() {
    for (int i = 0; i < kEntries; ++i) setEntry(i, i, i, i);
}

// Entries from 8 on keep their colours.
void Palette::setBasicColours() {
    static const uint8_t basic[8][3] = {{0, 0, 0},       {64, 64, 64}, {128, 128, 128}, {172, 172, 172},
                                        {255, 255, 255}, {255, 0, 0},  {0, 255, 0},     {0, 0, 255}};
    for (int i = 0; i < 8; ++i) setEntry(i, basic[i][0], basic[i][1], basic[i][2]);
}

// Colours only: entry width, fog colour index and built tables stay as they were.
void Palette::copyColours(const Palette& other) {
    std::memcpy(rgb_, other.rgb_, sizeof rgb_);
}

// Weights outside 1 to 255 change nothing.
void Palette::blendRange(int first, int last, int r, int g, int b, int weight) {
    if (first > 255 || last < 0 || weight < 1 || weight > 255) return;
    first = std::max(first, 0);
    last = std::min(last, 255);
    const int colour[3] = {std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(b, 0, 255)};
    for (int i = first; i <= last; ++i) {
        for (int c = 0; c < 3; ++c) {
            uint8_t& e = rgb_[i * 3 + c];
            // The two weights sum to 255 but the shift divides by 256, so results round down:
            // weight 128 of 255 over 0 gives 32640 >> 8 = 127.
            e = static_cast<uint8_t>((weight * colour[c] + (255 - weight) * e) >> 8);
        }
    }
}

void Palette::apply() const {
    showDisplayPalette(rgb_, 0, kEntries);
}
