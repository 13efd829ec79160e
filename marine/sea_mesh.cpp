// The sea's splitting and merging rules, and the vertex buffer and index
// lists each frame's mesh becomes.
#include "marine/sea_mesh.h"

#include <algorithm>
#include <cmath>

namespace {

// The share of a diamond's priority that a half outside the cone keeps, so
// that what lies behind the camera merges first.
constexpr float kBehindWeight = 0.001f;

}  // namespace

// Cells are rounded up to whole ones and the steps then fitted to the length: 1200 units give
// ceil(2.4) = 3 cells, 384 steps and a step of 3.125.
SeaGrid::SeaGrid(const qvVector& centre, float lengthX, float lengthY)
    : nx(static_cast<int>(std::ceil(lengthX * 0.002f))),
      ny(static_cast<int>(std::ceil(lengthY * 0.002f))),
      minX(centre.x - lengthX / 2),
      minY(centre.y - lengthY / 2) {
    // A length of zero gives no cells; the step then stays 0 rather than dividing by zero, and
    // setView tests for that.
    if (nx > 0) stepX = lengthX / static_cast<float>(nx * kSeaCellSteps);
    if (ny > 0) stepY = lengthY / static_cast<float>(ny * kSeaCellSteps);
}

SeaMesh::SeaMesh(const qvVector& centre, float lengthX, float lengthY)
    : grid_(centre, lengthX, lengthY), coneCosine_(std::cos(kSeaConeHalfAngle)) {}

void SeaMesh::setView(const qvVector& position, const qvVector& direction) {
    // A zero direction keeps the last one.
    const qvVector unit = normalize(direction);
    // The stored direction must have unit length, as inCone divides only by the distance to the
    // point.
    GreedMesh::setView(position, lengthSquared(unit) > 0 ? unit : viewDirection);
    // Turns a world coordinate into grid steps, held within the grid, so a camera outside the area
    // counts as standing on its edge.
    auto gridPlace = [](float world, float min, float step, uint32_t extent) {
        const float g = step > 0 ? (world - min) / step : 0;
        return std::clamp(g, 0.0f, static_cast<float>(extent));
    };
    cameraGridX_ = gridPlace(position.x, grid_.minX, grid_.stepX, extentX_);
    cameraGridY_ = gridPlace(position.y, grid_.minY, grid_.stepY, extentY_);
    // The tiling origin jumps after the camera so that texture coordinates
    // stay small, but seldom, so the jump is far from view.
    if (std::fabs(cameraGridX_ - originX_) > kSeaTextureOriginReach * grid_.stepX) originX_ = cameraGridX_;
    if (std::fabs(cameraGridY_ - originY_) > kSeaTextureOriginReach * grid_.stepY) originY_ = cameraGridY_;
}

void SeaMesh::allocate(uint32_t extentX, uint32_t extentY) {
    extentX_ = extentX;
    extentY_ = extentY;
    // For 1500 vertices this allows 4500 vertices and, in each list, 6000 indices or 2000
    // triangles. Reserving the full limits means that filling a frame never reallocates.
    vertexLimit_ = 3 * static_cast<size_t>(vertexCapacity());
    indexLimit_ = 4 * static_cast<size_t>(vertexCapacity());
    vertices_.reserve(vertexLimit_);
    coarse_.reserve(indexLimit_);
    fine_.reserve(indexLimit_);
    originX_ = originY_ = kSeaTextureOriginStart;
}

void SeaMesh::beginMesh() {
    vertices_.clear();
    coarse_.clear();
    fine_.clear();
}

// Until a triangle uses the vertex, x holds the marker and y and z carry the grid steps i and j,
// which computeWave and computeFlat read back. One vertex is added per call, so its index equals
// its slot while the limit is not reached.
void SeaMesh::addVertex(const LodVertex& v) {
    if (vertices_.size() >= vertexLimit_) return;
    SeaVertex s;
    s.x = kSeaUncomputed;
    s.y = static_cast<float>(v.i);
    s.z = static_cast<float>(v.j);
    vertices_.push_back(s);
}

void SeaMesh::addTriangle(uint16_t i0, uint16_t i1, uint16_t i2, const SeaTriangle& t) {
    const size_t n = vertices_.size();
    // A triangle over vertices the buffer could not take is left out.
    if (i0 >= n || i1 >= n || i2 >= n) return;
    // Level 8 and deeper get waves, level 7 and above it stay flat.
    const bool waves = t.level > kSeaWaveLevel;
    for (uint16_t i : {i0, i1, i2}) {
        SeaVertex& v = vertices_[i];
        // The first triangle to use a shared vertex decides whether it is waved or flat. Later
        // ones take it as it is, so neighbours meet in the same point.
        if (v.x != kSeaUncomputed) continue;
        if (waves)
            computeWave(v);
        else
            computeFlat(v);
    }
    std::vector<uint16_t>& list = waves ? fine_ : coarse_;
    if (list.size() + 3 > indexLimit_) return;
    // The device's winding is the other way round.
    list.insert(list.end(), {i0, i2, i1});
}

// Measured from the moving origin: 25 steps away gives u0 = 2.5 and u1 = 2.083. The second set is
// stretched by 1.2 so that the two patterns do not repeat together.
void SeaMesh::tiling(SeaVertex& v, float gx, float gy) const {
    v.u0 = (gx - originX_) / kSeaTextureRepeat;
    v.v0 = (gy - originY_) / kSeaTextureRepeat;
    v.u1 = v.u0 / 1.2f;
    v.v1 = v.v0 / 1.2f;
}

void SeaMesh::reflection(SeaVertex& v, float nx, float ny, float nz) const {
    // The normal is flattened towards the vertical so the reflection map
    // wobbles gently rather than following every slope.
    const qvVector n = normalize(qvVector(nx, ny, 100 * nz));
    const qvVector e = normalize(viewPosition - qvVector(v.x, v.y, v.z));
    // Mirrors the direction to the camera about the normal. From straight above a flat sea r is
    // (0, 0, 1), and both coordinates come to 0.5, the middle of the map.
    const qvVector r = n * (2 * dot(n, e)) - e;
    // The divisor is made positive and kept off zero, so a reflection along the horizon cannot
    // divide by zero.
    float rz = r.z;
    if (std::fabs(rz) < 0.00001f)
        rz = 0.00001f;
    else
        rz = std::fabs(std::clamp(rz, -1.0f, 1.0f));
    const float rx = std::clamp(r.x, -1.0f, 1.0f);
    v.u2 = rx * 0.03f / rz + 0.5f;
    v.v2 = r.y * 0.03f / rz + 0.5f;
}

void SeaMesh::computeWave(SeaVertex& v) {
    // The grid steps must be read out before y and z are overwritten with the world position.
    const float gx = v.y, gy = v.z;
    const float x = grid_.worldX(static_cast<uint32_t>(gx));
    const float y = grid_.worldY(static_cast<uint32_t>(gy));
    const float p1 = waves_.phase1(x, y, time_);
    const float p2 = waves_.phase2(x, y, time_);
    const float s1 = seaSine(p1), c1 = seaCosine(p1);
    const float s2 = seaSine(p2), c2 = seaCosine(p2);
    // The height is amplitude * sin(p1) * cos(p2); these two are its derivatives by p1 and by p2.
    const float along = amplitude_ * c1 * c2;
    const float across = -amplitude_ * s1 * s2;
    const float cosD = waves_.directionCosine, sinD = waves_.directionSine;
    // The slopes are turned from the wave's axes to world x and y; a surface's upward normal is
    // then (-slope x, -slope y, 1), normalised.
    const qvVector n =
        normalize(qvVector(-(cosD * along - sinD * across), -(sinD * along + cosD * across), 1.0f));
    v.x = x;
    v.y = y;
    v.z = amplitude_ * s1 * c2;
    v.nx = n.x;
    v.ny = n.y;
    v.nz = n.z;
    tiling(v, gx, gy);
    reflection(v, n.x, n.y, n.z);
    // The test leaves out the amplitude, so it marks the same share of the wave in calm and in
    // rough water.
    if (s1 * c2 > kSeaFoamCrest && crest_) crest_(x, y);
}

void SeaMesh::computeFlat(SeaVertex& v) {
    const float gx = v.y, gy = v.z;
    v.x = grid_.worldX(static_cast<uint32_t>(gx));
    v.y = grid_.worldY(static_cast<uint32_t>(gy));
    v.z = 0;
    v.nx = 0;
    v.ny = 0;
    v.nz = 1;
    tiling(v, gx, gy);
    reflection(v, 0, 0, 1);
}

float SeaMesh::heightAt(const qvVector& point) {
    // The same product as in computeWave, so that what floats follows the drawn waves. The ripples
    // add at most 0.05 either way.
    float h = seaWaveHeight(waves_, amplitude_, point.x, point.y, time_);
    if (amplitude_ < 1) h += seaRipples(point.x, time_);
    return h;
}

// Treats the point as lying at height 0. With the camera at the origin looking along x, (100, 50)
// gives 0.894, above the cosine of 0.707, and is inside; (50, 100) gives 0.447 and is outside.
bool SeaMesh::inCone(float x, float y, float& horizontalDistance) const {
    const qvVector d(x - viewPosition.x, y - viewPosition.y, -viewPosition.z);
    // Set before the early return, because the callers use the distance whatever the answer.
    horizontalDistance = std::hypot(d.x, d.y);
    const float len = length(d);
    // The camera standing on the point sees it.
    if (len < kTinyLength) return true;
    return dot(d, viewDirection) / len > coneCosine_;
}

float SeaMesh::trianglePriority(const LodVertex& a, const LodVertex& p, const LodVertex& b,
                                const SeaTriangle& t) {
    // Zero is below any diamond's priority, which is always positive, so such leaves never justify
    // a merge to make room for them.
    if (t.level >= kSeaMaxLevel) return 0;
    const float cx = (grid_.worldX(a.i) + grid_.worldX(p.i) + grid_.worldX(b.i)) / 3;
    const float cy = (grid_.worldY(a.j) + grid_.worldY(p.j) + grid_.worldY(b.j)) / 3;
    float distance;
    // Nearer centroids come first: 99 units away gives 0.01, directly below the camera gives 1.
    return inCone(cx, cy, distance) ? 1 / (1 + distance) : 0;
}

float SeaMesh::halfPriority(LodVertex* const v[3]) const {
    const float cx = (grid_.worldX(v[0]->i) + grid_.worldX(v[1]->i) + grid_.worldX(v[2]->i)) / 3;
    const float cy = (grid_.worldY(v[0]->j) + grid_.worldY(v[1]->j) + grid_.worldY(v[2]->j)) / 3;
    float distance;
    // Outside the cone the value is small but not zero, so far diamonds still merge before near
    // ones: at 99 units 0.00001 instead of 0.01.
    const float weight = inCone(cx, cy, distance) ? 1 : kBehindWeight;
    return weight / (1 + distance);
}

float SeaMesh::diamondPriority(LodVertex* const first[3], LodVertex* const second[3]) {
    const float p = halfPriority(first);
    // A merge coarsens both halves, so the more important one decides. A diamond with one half, as
    // at an edge, passes null for the second.
    return second ? std::max(p, halfPriority(second)) : p;
}
