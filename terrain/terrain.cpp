// The terrain object: views, drawing and the ground queries.
#include "terrain/terrain.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/dx_errors.h"
#include "marine/landscape_report.h"
#include "render/material.h"

namespace {

// Where the single-play world is entered, and the way the camera looks
// into the terrain from there.
constexpr float kEntryX1 = 2050, kEntryY1 = -3750;
constexpr float kEntryX2 = 2500, kEntryY2 = -3000;
// Within this of an entry point the camera looks the entry's way.
constexpr float kEntryRadius = 10.0f;
// The segment test walks pieces this long.
constexpr float kPieceLength = 5.0f;
// The ground is sampled this far around a piece's middle.
constexpr float kProbe = 0.1f;
// Absorbs rounding in the plane tests of touchPiece, so a sphere resting exactly on the ground
// still counts as touching.
constexpr float kSlack = 0.0001f;
// The strip along the high sides where nothing grows.
constexpr float kVegetationMargin = 60.0f;
// The vegetation grids at full settings: cells a side and the width they
// cover; a grid of fewer cells than the least is switched off.
constexpr float kFarCells = 40, kFarWidth = 750;
constexpr float kNearCells = 20, kNearWidth = 250;
constexpr int kLeastCells = 5;

struct ListLook {
    const char* material;
    bool near;
};
// The position in this table is the index into lists_, and `near` decides whether loadVegetation
// sizes that list by nearGrid_ or farGrid_.
constexpr ListLook kListLooks[kVegetationLists] = {
    {"kust", true}, {"tree23", false}, {"tree45", false}, {"aa2", false}, {"aa3", false}};

// A square grid of trunc(cells) a side over `width`; none below the least.
VegetationGrid squareGrid(float cells, float width) {
    VegetationGrid grid;
    const int n = static_cast<int>(cells);
    // The fraction is cut off, so 4.9 cells count as 4 and switch the grid off. A far grid at half
    // density has 20 cells spaced 750 / 20 = 37.5 apart. A grid without cells gets infinite
    // spacing instead of a division by zero.
    grid.countX = grid.countY = n < kLeastCells ? 0 : n;
    grid.spacingX = grid.spacingY =
        grid.countX ? width / static_cast<float>(grid.countX) : std::numeric_limits<float>::infinity();
    return grid;
}

float level(float v) {
    return v > 0 ? std::min(v, 1.0f) : 0.0f;  // NaN counts as 0
}

float horizontalDistance(const qvVector& p, float x, float y) {
    return std::hypot(p.x - x, p.y - y);
}

}  // namespace

// The near grid starts empty and the far grid full, so the near lists get no room unless
// setVegetationDensity runs before loadVegetation.
Terrain::Terrain(const qvVector& origin, float sizeX, float sizeY, const TerrainFile* files, int count,
                 bool networkWorld)
    : core_(std::make_unique<TerrainGreed>(files, count)),
      origin_(origin),
      sizeX_(sizeX),
      sizeY_(sizeY),
      networkWorld_(networkWorld),
      nearGrid_(squareGrid(0, kNearWidth)),
      farGrid_(squareGrid(kFarCells, kFarWidth)) {
    core_->build(origin, sizeX, sizeY);
}

Terrain::~Terrain() {
    release();
}

// Can be called repeatedly, and the destructor relies on that. The other methods take a null core_
// as the sign that the terrain was released.
void Terrain::release() {
    core_.reset();
    placer_.reset();
    for (auto& list : lists_) list.reset();
}

// Only the grids change here; lists that exist already are not resized. With a = b = 0.5, d is
// 0.25, giving 10 far cells 75 apart and 5 near cells 50 apart. Below that d the near grid is off,
// and below 0.125 the far one too.
void Terrain::setVegetationDensity(float a, float b) {
    const float d = level(a) * level(b);
    farGrid_ = squareGrid(kFarCells * d, kFarWidth);
    nearGrid_ = squareGrid(kNearCells * d, kNearWidth);
}

void Terrain::loadVegetation(VegetationModuleFinder findModule) {
    if (!placer_) placer_ = std::make_unique<VegetationPlacer>(*this);
    // One existing list is enough to stop, because the loop below fills all five together.
    for (const auto& list : lists_)
        if (list) return;
    const char* module = networkWorld_ ? "tr" : "aa";
    for (int k = 0; k < kVegetationLists; ++k) {
        const VegetationGrid& grid = kListLooks[k].near ? nearGrid_ : farGrid_;
        lists_[k] = std::make_unique<VegetationList>(findModule, grid.countX * grid.countY,
                                                     kListLooks[k].material, module);
    }
}

// Guards the code that uses placer_ and every entry of lists_ without a null test of its own.
bool Terrain::vegetationLoaded() const {
    if (!placer_) return false;
    for (const auto& list : lists_)
        if (!list) return false;
    return true;
}

void Terrain::setMaterials(MaterialRecord* const* materials, int count) {
    // The middle material may be null and is passed on as it is. The check comes before the core
    // test, so bad arguments are reported even after release.
    if (count != 3 || !materials || !materials[0] || !materials[2])
        landscapeFault(kAppErrInvalidParams, {"TMesh", 308});
    if (!core_) return;
    materials[0]->coordSet = 1;
    materials[2]->coordSet = 0;
    core_->mesh().setMaterials(materials[0], materials[1], materials[2]);
    if (vegetationLoaded())
        for (auto& list : lists_) list->forgetMaterial();
}

// Callers must have checked core_. The flags make the next main-view update re-key and step the
// mesh.
void Terrain::storeView(const qvVector& position, const qvVector& direction, const qvVector& up) {
    core_->setView(position, direction, up);
    core_->refineFlag = true;
    core_->reprioritiseFlag = true;
}

// lastPosition_ and lastDirection_ stay untouched, so the next setView measures its jump from what
// an earlier setView stored, not from this view.
void Terrain::initView(const qvVector& position, const qvVector& direction, const qvVector& up) {
    if (!core_) return;
    core_->mergeAll();
    // origin_ is the middle of the square, and its edges count as inside.
    const bool inside = position.x >= origin_.x - sizeX_ / 2 && position.x <= origin_.x + sizeX_ / 2 &&
                        position.y >= origin_.y - sizeY_ / 2 && position.y <= origin_.y + sizeY_ / 2;
    if (inside) {
        // A zero direction leaves the core's last one.
        storeView(position, direction, up);
    } else {
        const float d1 = horizontalDistance(position, kEntryX1, kEntryY1);
        const float d2 = horizontalDistance(position, kEntryX2, kEntryY2);
        // At equal distances the camera looks along the diagonal between both entry directions.
        const qvVector look = d1 < d2 ? qvVector(1, 0, 0) : d1 > d2 ? qvVector(0, -1, 0) : qvVector(1, -1, 0);
        storeView(position, look, up);
    }
    core_->refineFully();
    core_->dropUnusedVertices();
}

void Terrain::setView(const qvVector& position, const qvVector& direction, const qvVector& up) {
    if (!core_) return;
    const float len = length(direction);
    // A direction too short to normalise would divide by nearly zero, so the previous one stands
    // in.
    const qvVector dir = len >= kTinyLength ? direction / len : lastDirection_;
    const float moved = length(position - lastPosition_);
    const float turn = dot(lastDirection_, dir);
    // With unit directions `turn` is the cosine of the angle between them: 30° gives 0.87 and
    // takes the cheap path, 90° gives 0 and rebuilds. A half turn gives -1 and also takes the
    // cheap path.
    if (moved < kTerrainJumpDistance && (turn > kTerrainSmallTurn || turn < -kTerrainSmallTurn)) {
        storeView(position, dir, up);
    } else {
        core_->mergeAll();
        qvVector look = dir;
        if (!networkWorld_) {
            if (horizontalDistance(position, kEntryX1, kEntryY1) < kEntryRadius)
                look = qvVector(1, 0, 0);
            else if (horizontalDistance(position, kEntryX2, kEntryY2) < kEntryRadius)
                look = qvVector(0, -1, 0);
        }
        storeView(position, look, up);
        core_->refineFully();
    }
    lastPosition_ = position;
    // Keeps the camera's own direction, not the entry's `look`, so the next frame's turn and the
    // plants' heading follow the real camera.
    lastDirection_ = dir;
}

void Terrain::update(TerrainDrawTarget* target, bool mainView) {
    if (!core_) return;
    // Must come before the draw, since it fills the index lists the mesh draws. Other views reuse
    // the mesh of the last main view.
    if (mainView) core_->update();
    if (target) core_->mesh().draw(*target);
    if (vegetationLoaded()) updateVegetation(target);
}

void Terrain::updateVegetation(TerrainDrawTarget* target) {
    // The plants face the camera's heading: its forward axis laid flat.
    qvVector forward(lastDirection_.x, lastDirection_.y, 0);
    const float len = length(forward);
    // A camera looking straight up or down has no heading on the ground, so the plants then face
    // along y.
    forward = len >= kTinyLength ? forward / len : unitY;
    VegetationList* lists[kVegetationLists];
    for (int k = 0; k < kVegetationLists; ++k) lists[k] = lists_[k].get();
    placer_->place(lists, lastPosition_, forward);
    if (!target) return;
    for (VegetationList* list : lists) list->draw(*target);
}

float Terrain::terrainHeight(float x, float y) const {
    return core_ ? core_->mesh().heightAt(x, y) : kTerrainOutsideHeight;
}

qvVector Terrain::normalAt(float x, float y) const {
    return core_ ? core_->mesh().normalAt(x, y) : unitZ;
}

int Terrain::insideVegetationArea(const qvVector& p) const {
    // On a square 3000 wide around x = 0 this accepts x from -1500 to 1440.
    return p.x >= origin_.x - sizeX_ / 2 && p.x <= origin_.x + sizeX_ / 2 - kVegetationMargin &&
                   p.y >= origin_.y - sizeY_ / 2 && p.y <= origin_.y + sizeY_ / 2 - kVegetationMargin
               ? 1
               : 0;
}

// Each piece is tested against one plane, so short pieces let the test follow uneven ground, and
// walking them in order returns the first contact. A length of 12 is tested as 0–5, 5–10 and
// 10–12. A segment without length still gets one test at p0.
int Terrain::intersectSegment(const qvVector& p0, const qvVector& p1, float radius, qvVector& hit,
                              qvVector& normal) const {
    const qvVector span = p1 - p0;
    const float len = length(span);
    qvVector from = p0;
    if (len >= kPieceLength) {
        const qvVector dir = span / len;
        const int pieces = static_cast<int>(len / kPieceLength);
        for (int k = 0; k < pieces; ++k) {
            // Measured from p0 each time, so rounding does not add up along the segment.
            const qvVector to = p0 + dir * (kPieceLength * static_cast<float>(k + 1));
            if (touchPiece(from, to, radius, hit, normal)) return 1;
            from = to;
        }
    }
    return touchPiece(from, p1, radius, hit, normal);
}

// Replaces the ground under the piece by a plane and compares the signed heights of both ends with
// the radius. `hit` and `normal` are written only when 1 is returned.
int Terrain::touchPiece(const qvVector& a, const qvVector& b, float radius, qvVector& hit,
                        qvVector& normal) const {
    const qvVector mid((a.x + b.x) / 2, (a.y + b.y) / 2,
                       (terrainHeight(a.x, a.y) + terrainHeight(b.x, b.y)) / 2);
    auto ground = [&](float x, float y) { return qvVector(x, y, terrainHeight(x, y)); };
    const qvVector p1 = ground(mid.x - kProbe, mid.y);
    const qvVector p2 = ground(mid.x, mid.y + kProbe);
    const qvVector p3 = ground(mid.x + kProbe, mid.y);
    const qvVector p4 = ground(mid.x, mid.y - kProbe);
    // The operand order makes the normal point up; swapping it would flip the signs of wa and wb.
    const qvVector n = normalize(cross(p2 - p4, p1 - p3));
    const float wa = dot(n, a) - dot(n, mid);
    const float wb = dot(n, b) - dot(n, mid);
    // A piece that starts below the plane reports no contact.
    if (wa < -kSlack) return 0;
    if (std::fabs(wa) <= radius + kSlack) {
        hit = a - n * radius;
        normal = n;
        return 1;
    }
    if (wa > radius + kSlack && wb < radius - kSlack) {
        // Finds where the centre is one radius above the plane. With radius 1, wa = 3 and wb = 0,
        // t is 2 / 3. The test above keeps wa - wb positive.
        float t = (wa - radius) / (wa - wb);
        t = t < 0 ? 0 : t > 1 ? 1 : t;
        hit = a * (1 - t) + b * t - n * radius;
        normal = n;
        return 1;
    }
    return 0;
}
