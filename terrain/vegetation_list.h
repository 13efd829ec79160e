// One of the terrain's five vegetation lists: a fixed buffer of camera-
// facing plant cards (bushes or trees of one material), refilled by the
// placer in every drawn view and drawn after the terrain's mesh in large
// triangle lists. Its material is looked up by name in the room view's
// module the first time the list draws.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/math.h"

class TerrainDrawTarget;
class qvModule;
struct MaterialRecord;

// The room view's loaded module of that name, or null.
using VegetationModuleFinder = qvModule* (*)(const char* name);

// Position, diffuse colour and one texture pair (XYZ | DIFFUSE | TEX1).
struct VegetationVertex {
    float x = 0, y = 0, z = 0;
    uint32_t colour = 0;
    float u = 0, v = 0;
};
static_assert(sizeof(VegetationVertex) == 24, "the vegetation's vertex format is 24 bytes");
inline constexpr uint32_t kVegetationVertexFormat = 0x142;
// Vertices a draw call takes at most (341 triangles).
inline constexpr int kVegetationBatch = 1023;
// Item types 0 and 1 are single triangles, 2 … 8 quads.
inline constexpr int kVegetationItemTypes = 9;
// Room for one quad (two triangles) per item, so that a list whose items
// are all trees holds every tree of its grid.
inline constexpr int kVegetationItemVertices = 6;

class VegetationList {
public:
    // Room for a quad per item; rebuilds the lattice tables.
    VegetationList(VegetationModuleFinder owner, int itemCount, const char* materialName,
                   const char* moduleName);
    ~VegetationList();
    VegetationList(const VegetationList&) = delete;
    VegetationList& operator=(const VegetationList&) = delete;

    void clear() { count_ = 0; }
    // The material is looked up again at the next draw.
    void forgetMaterial() { material_ = nullptr; }
    // Frees the vertices; the list holds nothing afterwards.
    void release();

    // Appends one vertex; a full list drops it.
    void addVertex(const qvVector& position, uint32_t colour, float u, float v);
    // One plant facing along `side`: size `size`, alpha from `brightness`,
    // its colour the effect light level. Types 0 and 1 are a triangle
    // standing on its point, 2 … 8 a quad (5, 7 and 8 twice as tall as
    // wide, each type its part of the texture); cards whose p.x + p.y has
    // bit 3 set are mirrored. A type outside 0 … 8 is a fatal report.
    void addItem(const qvVector& position, const qvVector& side, float size, float brightness, int type);
    // The vertices in batches of kVegetationBatch with the list's material;
    // nothing for an empty list. A material missing from the module is a
    // fatal report.
    void draw(TerrainDrawTarget& target);

    int count() const { return count_; }
    int capacity() const { return capacity_; }
    const VegetationVertex* vertices() const { return vertices_.get(); }
    const MaterialRecord* material() const { return material_; }
    const std::string& materialName() const { return materialName_; }
    const std::string& moduleName() const { return moduleName_; }

private:
    void addQuad(const qvVector& p, const qvVector& side, float size, float height, float uLeft, float uRight,
                 uint32_t colour, bool mirrored);
    void addTriangle(const qvVector& p, const qvVector& side, float size, int type, uint32_t colour,
                     bool mirrored);

    VegetationModuleFinder owner_;
    std::unique_ptr<VegetationVertex[]> vertices_;
    int count_ = 0;
    int capacity_ = 0;
    const MaterialRecord* material_ = nullptr;
    std::string materialName_;
    std::string moduleName_;
};

// Whether a card at (x, y) is mirrored: bit 3 of the whole part of x + y
// (towards zero, so -8.5 counts as -8).
bool vegetationMirrored(float x, float y);
