// A 256-colour palette with the lookup tables of software drawing:
// translucency (opacity), fog and shading (intensity).
//
// Tables have 8-bit entries indexed by a palette index (entry width 1) or
// 16-bit entries indexed by a 15-bit colour (entry width 2): the pixel itself
// for 5-5-5 pixels, the pixel shifted right by one for 5-6-5 pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

class Palette {
public:
    static constexpr int kEntries = 256;
    static constexpr int kEntries16 = 32768;

    enum class TableKind { Opacity = 0, Fog = 1, Intensity = 2 };

    Palette();
    ~Palette();
    Palette(const Palette&) = delete;
    Palette& operator=(const Palette&) = delete;

    // 256 red, green, blue triples.
    const uint8_t* rgb() const { return rgb_; }
    uint8_t* rgb() { return rgb_; }
    void setEntry(int index, int r, int g, int b);

    // The entry with the smallest |dr| + |dg| + |db|; the lowest index wins a tie.
    int nearestColor(int r, int g, int b) const;
    // Pixel value of an entry in the texture format: the index itself for
    // entry width 1, a packed 16-bit pixel for 2, else 0x00RRGGBB.
    uint32_t colourOf(int index) const;

    int entryWidth() const { return entryWidth_; }
    void setEntryWidth(int width) { entryWidth_ = width; }
    // True when 16-bit tables read 5-5-5 pixels (else 5-6-5).
    bool tables555() const { return tables555_; }
    void setTables555(bool is555) { tables555_ = is555; }
    // Index into a 16-bit table for a 16-bit pixel.
    int index16(uint32_t pixel) const { return tables555_ ? (pixel & 0x7fff) : ((pixel >> 1) & 0x7fff); }

    int opacityCount() const { return count_[0]; }
    int opacityLevels() const { return opacityLevels_; }
    int fogCount() const { return count_[1]; }
    int intensityCount() const { return count_[2]; }
    int fogColourIndex() const { return fogColour_; }

    // Table t of a kind, or null when t is outside the tables there are.
    // Opacity tables hold levels x (256 or 32768) entries, the others one set.
    const uint8_t* opacityTable(int t) const { return table(TableKind::Opacity, t); }
    const uint8_t* fogTable(int t) const { return table(TableKind::Fog, t); }
    const uint8_t* table(TableKind kind, int t) const;
    // Bytes of one table of a kind.
    size_t tableBytes(TableKind kind) const;

    // Builders for the current entry width (nothing for widths other than 1
    // and 2). False when memory runs out (the kind then has no tables).
    bool buildOpacityTables(int count, int levels);
    bool buildFogTables(int count, int fogColour);
    bool buildIntensityTables(int count);
    void releaseTables();
    void releaseTables(TableKind kind);

    // Makes room for `count` tables of a kind at the given entry width;
    // the caller fills them through `tableData`. False when memory runs out.
    bool allocateTables(TableKind kind, int count, int levels, int width);
    uint8_t* tableData(TableKind kind, int t);
    int tableWidth(TableKind kind) const { return width_[static_cast<int>(kind)]; }
    void setFogColourIndex(int index) { fogColour_ = index; }

    // The colour through intensity table count x (intensity & 0xff) / 256.
    uint32_t shade(uint32_t colour, int intensity) const;
    const uint8_t* intensityTable(int i) const;

    // Fog by depth (1/z in 16.8 fixed point) within the range of `setFogRange`.
    int fogTableIndex(int depth) const;
    const uint8_t* fogTableFor(int depth) const { return fogTable(fogTableIndex(depth)); }
    uint32_t fogColour(uint32_t colour, int depth) const;
    // On a 32-bit display: the fog colour's pixel with 255 - amount as alpha.
    uint32_t fogPixel32(int depth) const;

    void setGreyRamp();
    void setBasicColours();
    void copyColours(const Palette& other);
    void blendRange(int first, int last, int r, int g, int b, int weight);
    // Sets the display palette from the 256 entries.
    void apply() const;

private:
    uint32_t lookup(TableKind kind, int t, uint32_t colour) const;
    void decode16(int index, int& r, int& g, int& b) const;
    uint32_t packMix(float r, float g, float b) const;

    uint8_t rgb_[kEntries * 3] = {};
    std::unique_ptr<uint8_t[]> tables_[3];
    int count_[3] = {0, 0, 0};
    int width_[3] = {1, 1, 1};
    int opacityLevels_ = 0;
    int entryWidth_ = 1;
    bool tables555_ = true;
    int fogColour_ = 0;
};

// The software fog range shared by every palette: start and end distances
// and the fog colour index. `setFogEnd` moves the end only.
void setFogRange(float start, float end, int fogColour);
void setFogEnd(float end);
