// The terrain's mesh buffers, view wedges, texture window and ground queries.
#include "terrain/terrain_mesh.h"

#include <cmath>

#include "engine/dx_errors.h"
#include "marine/landscape_report.h"

namespace {

// Texture repeats: the first coordinate set every 8 grid steps, the second
// every 3.
constexpr float kFirstRepeat = 0.125f;
// The factor is the nearest float to one third, so a distance of 3 grid steps gives one repeat.
constexpr float kSecondRepeat = 0.33333334f;
// The finest triangulation's cells are 4 grid steps wide.
constexpr int kFinestCell = 4;

}  // namespace

void TerrainWedge::set(float dx, float dy, float halfAngle) {
    const float c = std::cos(halfAngle);
    const float s = std::sin(halfAngle);
    l1x = c * dx + s * dy;
    l1y = c * dy - s * dx;
    l2x = s * dy - c * dx;
    l2y = -(s * dx + c * dy);
}

// An extent that is not positive leaves its step at 0, which makes setView skip that axis of the
// texture window. The heights are zero until load() fills them.
TerrainMesh::TerrainMesh(const qvVector& origin, float sizeX, float sizeY, int extentX, int extentY)
    : extentX_(extentX),
      extentY_(extentY),
      minX_(origin.x - sizeX / 2),
      maxX_(origin.x + sizeX / 2),
      minY_(origin.y - sizeY / 2),
      maxY_(origin.y + sizeY / 2),
      stepX_(extentX > 0 ? sizeX / static_cast<float>(extentX) : 0),
      stepY_(extentY > 0 ? sizeY / static_cast<float>(extentY) : 0),
      heights_(std::make_unique<float[]>(kGridSide * kGridSide)) {}

int TerrainMesh::load(const TerrainFile* files, int count) {
    // Puts the window far away again, so the next setView jumps to the camera instead of stepping.
    windowX_ = windowY_ = 30000.0f;
    tiles_.load(files, count);
    for (int i = 0; i < kGridSide; ++i)
        for (int j = 0; j < kGridSide; ++j) heights_[i * kGridSide + j] = tiles_.height(i, j);
    return 1;
}

// With the vertex count at 0, addTriangle rejects every index until setVertexBuffer has been
// called.
void TerrainMesh::beginMesh() {
    vertexCount_ = 0;
    lowerCount_ = upperCount_ = 0;
}

// Only the pointer is kept: the vertices must stay in place until draw() has used them, and
// addTriangle already reads their heights.
void TerrainMesh::setVertexBuffer(const TerrainMeshVertex* vertices, int count) {
    vertices_ = vertices;
    vertexCount_ = count;
}

void TerrainMesh::addTriangle(uint16_t a, uint16_t b, uint16_t c) {
    if (a >= vertexCount_ || b >= vertexCount_ || c >= vertexCount_)
        landscapeFault(kAppErrInvalidParams, {"terrain_mesh.cpp", __LINE__});
    // One vertex at exactly 459.4 is enough to send the whole triangle to the upper list.
    const bool low = vertices_[a].z < kTerrainUpperHeight && vertices_[b].z < kTerrainUpperHeight &&
                     vertices_[c].z < kTerrainUpperHeight;
    uint16_t* list = low ? lowerList_ : upperList_;
    int& count = low ? lowerCount_ : upperCount_;
    // The capacity divides by three, so the last triangle accepted starts at entry 9996 and fills
    // the list exactly.
    if (count > kTerrainIndexCapacity - 3) landscapeFault(kAppErrGeneric, {"terrain_mesh.cpp", __LINE__});
    list[count++] = a;
    list[count++] = c;
    list[count++] = b;
}

void TerrainMesh::draw(TerrainDrawTarget& target) const {
    target.setClipping(true);
    // An empty list still sets its material; only the draw call is skipped.
    if (lower_) {
        target.setMaterial(lower_);
        if (lowerCount_) target.drawIndexedTriangles(vertices_, vertexCount_, lowerList_, lowerCount_);
    }
    if (upper_) {
        target.setMaterial(upper_);
        if (upperCount_) target.drawIndexedTriangles(vertices_, vertexCount_, upperList_, upperCount_);
    }
}

void TerrainMesh::setView(const qvVector& position, const qvVector& direction, const qvVector& up) {
    position_ = position;
    const float len = length(direction);
    // A direction too short to normalise keeps the previous one, which the wedges below then use.
    if (len >= kTinyLength) direction_ = direction / len;
    up_ = up;

    // Moves one axis of the window and tells whether it moved. With the centre at 100, a camera at
    // 120 changes nothing, one at 130 moves it to 124, and one at 150 is two steps off and becomes
    // the centre itself. A single step of 24 is 3 whole repeats of the first coordinates and 8 of
    // the second, so the pattern stays in place on the ground.
    auto follow = [](float g, float& centre) {
        const float off = g - centre;
        if (std::fabs(off) < kTerrainWindowStep) return false;
        if (std::fabs(off) >= 2 * kTerrainWindowStep)
            centre = g;
        else
            centre += off > 0 ? kTerrainWindowStep : -kTerrainWindowStep;
        return true;
    };
    if (stepX_ > 0 && follow((position.x - minX_) / stepX_, windowX_)) textureWindowMoved = true;
    if (stepY_ > 0 && follow((position.y - minY_) / stepY_, windowY_)) textureWindowMoved = true;

    const float planar = std::hypot(direction_.x, direction_.y);
    if (planar < kTinyLength) return;
    const float dx = direction_.x / planar;
    const float dy = direction_.y / planar;
    outer_.set(dx, dy, kTerrainLod.outerWedge);
    inner_.set(dx, dy, kTerrainLod.innerWedge);
}

// Measuring from the window centre keeps the coordinates small near the camera. With the centre at
// 100, grid index 108 gives 1 in the first set and about 2.67 in the second.
void TerrainMesh::setTextureCoordinates(TerrainMeshVertex& v, uint32_t i, uint32_t j) const {
    const float du = static_cast<float>(i) - windowX_;
    const float dv = static_cast<float>(j) - windowY_;
    v.ua = du * kFirstRepeat;
    v.va = dv * kFirstRepeat;
    v.ub = du * kSecondRepeat;
    v.vb = dv * kSecondRepeat;
}

TerrainMeshVertex TerrainMesh::makeVertex(uint32_t i, uint32_t j) const {
    const TerrainSample& s = tiles_.at(static_cast<int>(i), static_cast<int>(j));
    TerrainMeshVertex v;
    v.x = worldX(i);
    v.y = worldY(j);
    v.z = s.height;
    v.nx = s.nx;
    v.ny = s.ny;
    v.nz = s.nz;
    setTextureCoordinates(v, i, j);
    return v;
}

bool TerrainMesh::cellAt(float x, float y, Cell& cell) const {
    // Written so that a NaN coordinate counts as outside.
    if (!(x > minX_ && x < maxX_ && y > minY_ && y < maxY_)) return false;
    const float u = (x - minX_) / stepX_;
    const float v = (y - minY_) / stepY_;
    // u and v are positive here, so truncation is the floor.
    const float cu = u / kFinestCell, cv = v / kFinestCell;
    const int fu = static_cast<int>(cu), fv = static_cast<int>(cv);
    cell.i0 = kFinestCell * fu;
    cell.j0 = kFinestCell * fv;
    // The far corner is 4 steps on, unless the point lies exactly on a cell line, where both
    // corners coincide. For u = 10 the corners are 8 and 12 with fraction 0.5; for u = 8 both are
    // 8 with fraction 0.
    cell.i1 = kFinestCell * (fu + (static_cast<float>(fu) < cu ? 1 : 0));
    cell.j1 = kFinestCell * (fv + (static_cast<float>(fv) < cv ? 1 : 0));
    cell.fu = (u - static_cast<float>(cell.i0)) / kFinestCell;
    cell.fv = (v - static_cast<float>(cell.j0)) / kFinestCell;
    return true;
}

float TerrainMesh::heightAt(float x, float y) const {
    Cell c;
    if (!cellAt(x, y, c)) return kTerrainOutsideHeight;
    const float h00 = heightAtIndex(c.i0, c.j0);
    const float h10 = heightAtIndex(c.i1, c.j0);
    const float h01 = heightAtIndex(c.i0, c.j1);
    const float h11 = heightAtIndex(c.i1, c.j1);
    const float fu = c.fu, fv = c.fv;
    if (fv == 0) return h00 + fu * (h10 - h00);
    if (fv == 1) return h01 + fu * (h11 - h01);
    // Each triangle's plane written from its corners, so a cell that has
    // collapsed onto a grid line interpolates along the line.
    if ((c.i0 & 4) == (c.j0 & 4)) {
        // Diagonal from (i0, j0) to (i1, j1).
        if (fu >= fv) return h00 + fu * (h10 - h00) + fv * (h11 - h10);
        // At fu = 0.25 and fv = 0.75 this weighs h00 by 0.25, h01 by 0.5 and h11 by 0.25.
        return h00 + fv * (h01 - h00) + fu * (h11 - h01);
    }
    // Diagonal from (i1, j0) to (i0, j1).
    if (fu < 1 - fv) return h00 + fu * (h10 - h00) + fv * (h01 - h00);
    // Measured back from (i1, j1). On the diagonal, where fu = 1 - fv, both formulas give the same
    // mix of h10 and h01, so the surface has no step there.
    return h11 + (1 - fu) * (h01 - h11) + (1 - fv) * (h10 - h11);
}

qvVector TerrainMesh::normalAt(float x, float y) const {
    Cell c;
    if (!cellAt(x, y, c)) return unitZ;
    auto normal = [&](int i, int j) {
        const TerrainSample& s = tiles_.at(i, j);
        return qvVector(s.nx, s.ny, s.nz);
    };
    const qvVector n00 = normal(c.i0, c.j0), n10 = normal(c.i1, c.j0);
    const qvVector n01 = normal(c.i0, c.j1), n11 = normal(c.i1, c.j1);
    // Blends along i on both cell edges, then along j. The diagonal that heightAt follows plays no
    // part, so the normal varies smoothly across it.
    const qvVector n0 = n00 + c.fu * (n10 - n00);
    const qvVector n1 = n01 + c.fu * (n11 - n01);
    return n0 + c.fv * (n1 - n0);
}
