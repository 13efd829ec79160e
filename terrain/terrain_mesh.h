// TerrainMesh: the terrain's height data seen as a mesh. It turns grid
// points into drawable vertices, keeps the texture coordinates anchored near
// the camera, knows the two view wedges the level of detail asks about,
// answers height and normal queries over the finest triangulation, and each
// frame collects the triangles into two index lists split by height, drawn
// with the terrain's lower and upper materials.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/math.h"
#include "terrain/terrain_host.h"
#include "terrain/terrain_tiles.h"

struct TerrainMeshVertex {
    float x = 0, y = 0, z = 0;
    float nx = 0, ny = 0, nz = 0;
    float ua = 0, va = 0;  // repeats every 8 grid steps
    float ub = 0, vb = 0;  // repeats every 3 grid steps
};

// Entries of each index list: three per triangle, far more than the
// triangle budget needs.
inline constexpr int kTerrainIndexCapacity = 9999;
// A triangle with a vertex at or above this height is drawn with the upper
// material (474.9 − 15.5).
inline constexpr float kTerrainUpperHeight = 459.4f;
// The texture window follows the camera in steps of this many grid steps.
inline constexpr float kTerrainWindowStep = 24.0f;
// The ground height outside the terrain's square.
inline constexpr float kTerrainOutsideHeight = 450.0f;
// The level of detail's limits, one record fixed before the program starts.
struct TerrainLodParams {
    // The half-angles of the view wedges: outside the outer one nothing is
    // refined, outside the inner one far ground is refined less.
    float outerWedge = 1.0471976f;  // 60°
    float innerWedge = 0.7853982f;  // 45°
    uint32_t maxLevel = 12;
    uint32_t vertexCapacity = 3000;
    // The most leaf triangles the level of detail keeps.
    uint32_t triangleBudget = 3000;
};
inline constexpr TerrainLodParams kTerrainLod{};

// The lines bounding a view wedge of some half-angle around the view
// direction.
struct TerrainWedge {
    float l1x = 0, l1y = 0, l2x = 0, l2y = 0;
    void set(float dx, float dy, float halfAngle);
    // Whether a circle (centre offset tx, ty from the camera, radius r) is
    // not wholly outside either side.
    bool contains(float tx, float ty, float r) const {
        return ty * l1x - tx * l1y >= -r && ty * l2x - tx * l2y >= -r;
    }
};

class TerrainMesh {
public:
    // The square of sizeX × sizeY around origin (x and y), as extentX ×
    // extentY grid steps.
    TerrainMesh(const qvVector& origin, float sizeX, float sizeY, int extentX, int extentY);
    TerrainMesh(const TerrainMesh&) = delete;
    TerrainMesh& operator=(const TerrainMesh&) = delete;

    // Reads the height files (fatal reports on bad ones); returns 1.
    int load(const TerrainFile* files, int count);
    unsigned triangleBudget() const { return kTerrainLod.triangleBudget; }

    // A frame's mesh: no vertices and empty lists, then the core's vertex
    // buffer, then its leaf triangles.
    void beginMesh();
    void setVertexBuffer(const TerrainMeshVertex* vertices, int count);
    // Appends (a, c, b) to the lower list when all three vertices lie below
    // kTerrainUpperHeight, else to the upper list. A full list, or an index
    // past the vertex buffer, is a fatal report.
    void addTriangle(uint16_t a, uint16_t b, uint16_t c);
    // Clipping on, then each list with its material (a list without a
    // material is left out). Failed draws are ignored.
    void draw(TerrainDrawTarget& target) const;

    // The camera: view wedges and the texture window. A direction with no
    // horizontal part keeps the last wedges.
    void setView(const qvVector& position, const qvVector& direction, const qvVector& up);

    TerrainMeshVertex makeVertex(uint32_t i, uint32_t j) const;
    // The texture coordinates of grid point (i, j) in the current window.
    void setTextureCoordinates(TerrainMeshVertex& v, uint32_t i, uint32_t j) const;
    float heightAtIndex(int i, int j) const { return heights_[i * kGridSide + j]; }
    const TerrainSample& sampleAtIndex(int i, int j) const { return tiles_.at(i, j); }
    // The ground under (x, y) over the finest triangulation (cells of 4 × 4
    // grid steps cut by alternating diagonals); kTerrainOutsideHeight
    // outside the square or on its border.
    float heightAt(float x, float y) const;
    // The bilinear blend of the corner normals of that cell, not normalised
    // again; (0, 0, 1) outside.
    qvVector normalAt(float x, float y) const;

    float worldX(uint32_t i) const { return static_cast<float>(i) * stepX_ + minX_; }
    float worldY(uint32_t j) const { return static_cast<float>(j) * stepY_ + minY_; }
    bool inOuterWedge(float tx, float ty, float r) const { return outer_.contains(tx, ty, r); }
    bool inInnerWedge(float tx, float ty, float r) const { return inner_.contains(tx, ty, r); }

    void setMaterials(MaterialRecord* lower, MaterialRecord* middle, MaterialRecord* upper) {
        lower_ = lower;
        middle_ = middle;
        upper_ = upper;
    }
    MaterialRecord* lowerMaterial() const { return lower_; }
    MaterialRecord* middleMaterial() const { return middle_; }
    MaterialRecord* upperMaterial() const { return upper_; }

    // Set when the texture window moved; the core rewrites the vertices'
    // texture coordinates and clears it.
    bool textureWindowMoved = true;
    float windowCentreX() const { return windowX_; }
    float windowCentreY() const { return windowY_; }

    const qvVector& viewPosition() const { return position_; }
    const qvVector& viewDirection() const { return direction_; }
    int extentX() const { return extentX_; }
    int extentY() const { return extentY_; }
    float minX() const { return minX_; }
    float minY() const { return minY_; }
    float maxX() const { return maxX_; }
    float maxY() const { return maxY_; }
    float stepX() const { return stepX_; }
    float stepY() const { return stepY_; }
    int vertexCount() const { return vertexCount_; }
    int lowerCount() const { return lowerCount_; }
    int upperCount() const { return upperCount_; }
    const uint16_t* lowerIndices() const { return lowerList_; }
    const uint16_t* upperIndices() const { return upperList_; }

private:
    static constexpr int kGridSide = kTerrainGridLast + 1;

    // The cell of the finest triangulation holding grid coordinates (u, v).
    struct Cell {
        int i0, j0, i1, j1;
        float fu, fv;
    };
    // False outside the square.
    bool cellAt(float x, float y, Cell& cell) const;

    qvVector position_, direction_, up_;
    int extentX_, extentY_;
    TerrainWedge outer_, inner_;
    const TerrainMeshVertex* vertices_ = nullptr;
    int vertexCount_ = 0;
    int lowerCount_ = 0, upperCount_ = 0;
    uint16_t lowerList_[kTerrainIndexCapacity];
    uint16_t upperList_[kTerrainIndexCapacity];
    MaterialRecord* lower_ = nullptr;
    MaterialRecord* middle_ = nullptr;  // kept, never drawn
    MaterialRecord* upper_ = nullptr;
    float minX_, maxX_, minY_, maxY_;
    float stepX_, stepY_;
    float windowX_ = 30000.0f, windowY_ = 30000.0f;  // far away: the first view moves it
    TerrainTileSet tiles_;
    // Every grid point's height in one row-major array: the queries read one
    // float instead of going through the tile map.
    std::unique_ptr<float[]> heights_;
};
