// The sea's splitting and merging rules.
#include "marine/sea_mesh.h"

#include <algorithm>
#include <cmath>

namespace {

// The share of a diamond's priority that a half outside the cone keeps, so
// that what lies behind the camera merges first.
constexpr float kBehindWeight = 0.001f;

}  // namespace

SeaGrid::SeaGrid(const qvVector& centre, float lengthX, float lengthY)
    : nx(static_cast<int>(std::ceil(lengthX * 0.002f))),
      ny(static_cast<int>(std::ceil(lengthY * 0.002f))),
      minX(centre.x - lengthX / 2),
      minY(centre.y - lengthY / 2) {
    if (nx > 0) stepX = lengthX / static_cast<float>(nx * kSeaCellSteps);
    if (ny > 0) stepY = lengthY / static_cast<float>(ny * kSeaCellSteps);
}

SeaMesh::SeaMesh(const qvVector& centre, float lengthX, float lengthY)
    : grid_(centre, lengthX, lengthY), coneCosine_(std::cos(kSeaConeHalfAngle)) {}

void SeaMesh::setView(const qvVector& position, const qvVector& direction) {
    // A zero direction keeps the last one.
    const qvVector unit = normalize(direction);
    GreedMesh::setView(position, lengthSquared(unit) > 0 ? unit : viewDirection);
}

bool SeaMesh::inCone(float x, float y, float& horizontalDistance) const {
    const qvVector d(x - viewPosition.x, y - viewPosition.y, -viewPosition.z);
    horizontalDistance = std::hypot(d.x, d.y);
    const float len = length(d);
    // The camera standing on the point sees it.
    if (len < kTinyLength) return true;
    return dot(d, viewDirection) / len > coneCosine_;
}

float SeaMesh::trianglePriority(const LodVertex& a, const LodVertex& p, const LodVertex& b,
                                const LodTriangle& t) {
    if (t.level >= kSeaMaxLevel) return 0;
    const float cx = (grid_.worldX(a.i) + grid_.worldX(p.i) + grid_.worldX(b.i)) / 3;
    const float cy = (grid_.worldY(a.j) + grid_.worldY(p.j) + grid_.worldY(b.j)) / 3;
    float distance;
    return inCone(cx, cy, distance) ? 1 / (1 + distance) : 0;
}

float SeaMesh::halfPriority(LodVertex* const v[3]) const {
    const float cx = (grid_.worldX(v[0]->i) + grid_.worldX(v[1]->i) + grid_.worldX(v[2]->i)) / 3;
    const float cy = (grid_.worldY(v[0]->j) + grid_.worldY(v[1]->j) + grid_.worldY(v[2]->j)) / 3;
    float distance;
    const float weight = inCone(cx, cy, distance) ? 1 : kBehindWeight;
    return weight / (1 + distance);
}

float SeaMesh::diamondPriority(LodVertex* const first[3], LodVertex* const second[3]) {
    const float p = halfPriority(first);
    return second ? std::max(p, halfPriority(second)) : p;
}
