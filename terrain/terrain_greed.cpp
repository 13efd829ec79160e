// The terrain's priorities, morphs and per-frame step over the forest.
#include "terrain/terrain_greed.h"

#include <algorithm>
#include <cmath>

#include "platform/clock.h"

namespace {

// Ground nearer than this is refined fully; farther than this not at all.
constexpr float kNearDistance = 50.0f;
constexpr float kFarDistance = 1500.0f;
// Beyond this and outside the inner wedge the error counts half.
constexpr float kMiddleDistance = 500.0f;
// Up to this level triangles are refined by distance alone.
constexpr uint32_t kCoarseLevel = 7;
// Returned for near ground on both sides: as a split key it puts a triangle first, as a merge key
// it keeps a diamond from being the lowest.
constexpr float kCertain = 1000.0f;
// A diamond out of sight merges before anything in view.
constexpr float kOutOfSight = 0.00001f;

// The two cells left out: the corners at grid (0, 0) and (512, 512).
constexpr int kMissingCells[] = {0, 8};

LodSettings terrainSettings() {
    return LodSettings{
        kTerrainLod.maxLevel,
        kTerrainLod.triangleBudget,
        kTerrainLod.vertexCapacity,
        51,
        kTerrainSplitQueue,
        kTerrainMergeQueue,
        RootLayout::EvenAntiDiagonal,
        LodPlaces{
            {"tgreed", 132},
            {"tgreed", 136},
            {"tgreed", 140},
            {"grd", 295},
            {"grd", 295},
            {"btr", 35},
            {"grd", 372},
            {"grd", 240},
        },
    };
}

}  // namespace

uint32_t terrainMorphDuration(uint32_t level) {
    if (level < 9) return 5;
    if (level <= 10) return 100;
    return 250;
}

// mesh_ stays null until build, so mesh() must not be used before that. The morph table starts out
// all null, which means no vertex is sliding.
TerrainGreed::TerrainGreed(const TerrainFile* files, int count)
    : files_(files && count > 0 ? std::vector<TerrainFile>(files, files + count)
                                : std::vector<TerrainFile>()),
      forest_(terrainSettings(), *this),
      buffer_(std::make_unique<TerrainMeshVertex[]>(kTerrainLod.vertexCapacity)),
      morphs_(std::make_unique<TerrainMorph*[]>(kTerrainLod.vertexCapacity)),
      now_(platform::millisecondTimer()) {}

TerrainGreed::~TerrainGreed() = default;

int TerrainGreed::build(const qvVector& origin, float sizeX, float sizeY) {
    // One cell per 1000 units: a side of 3000 gives 3 cells, or 768 grid steps.
    const int nx = static_cast<int>(sizeX * 0.001f);
    const int ny = static_cast<int>(sizeY * 0.001f);
    mesh_ = std::make_unique<TerrainMesh>(origin, sizeX, sizeY, nx * static_cast<int>(kTerrainCellSteps),
                                          ny * static_cast<int>(kTerrainCellSteps));
    // The heights must be loaded before the forest is built, because measure and vertexAdded read
    // them through mesh_.
    mesh_->load(files_.data(), static_cast<int>(files_.size()));
    forest_.buildGrid(nx, ny, kTerrainCellSteps);
    for (int cell : kMissingCells) {
        LodTreeNode* root = forest_.root(cell);
        if (!root) continue;
        // A cell's root holds its two triangles as left and right, and both go.
        if (root->left && root->left->triangle) forest_.removeTriangle(root->left->triangle);
        if (root->right && root->right->triangle) forest_.removeTriangle(root->right->triangle);
    }
    forest_.checkLinks();
    // A view set before build reached only the core's own fields, so it is handed to the new mesh
    // here.
    mesh_->setView(viewPosition_, viewDirection_, viewUp_);
    refineFlag = reprioritiseFlag = true;
    refineFully();
    return 1;
}

void TerrainGreed::setView(const qvVector& position, const qvVector& direction, const qvVector& up) {
    viewPosition_ = position;
    viewDirection_ = direction;
    viewUp_ = up;
    if (mesh_) mesh_->setView(position, direction, up);
}

// ---- priorities

void TerrainGreed::circle(TerrainVertexHandle* const v[3], float& cx, float& cy, float& r) const {
    float x[3], y[3];
    for (int k = 0; k < 3; ++k) {
        x[k] = mesh_->worldX(v[k]->i);
        y[k] = mesh_->worldY(v[k]->j);
    }
    // The centre is the mean of the corners and the radius reaches the farthest one. Corners (0,
    // 0), (3, 0) and (0, 3) give centre (1, 1) and radius about 2.24.
    cx = (x[0] + x[1] + x[2]) / 3;
    cy = (y[0] + y[1] + y[2]) / 3;
    r = 0;
    for (int k = 0; k < 3; ++k) r = std::max(r, std::hypot(x[k] - cx, y[k] - cy));
}

void TerrainGreed::measure(TerrainTriangle& t) {
    const TerrainVertexHandle& a = *t.v[0];
    const TerrainVertexHandle& b = *t.v[2];
    const int mi = static_cast<int>((a.i + b.i) / 2);
    const int mj = static_cast<int>((a.j + b.j) / 2);
    const float ha = mesh_->heightAtIndex(static_cast<int>(a.i), static_cast<int>(a.j));
    const float hb = mesh_->heightAtIndex(static_cast<int>(b.i), static_cast<int>(b.j));
    // The error is the height gap at the middle of the edge v[0]–v[2]: ends at 10 and 20 with a
    // stored 18 between them give 3. It does not depend on the camera, so re-keying needs no new
    // height samples.
    t.error = std::fabs((ha + hb) / 2 - mesh_->heightAtIndex(mi, mj));
    circle(t.v, t.cx, t.cy, t.radius);
}

void TerrainGreed::measure(TerrainTriangleInfo& h) {
    circle(h.v, h.cx, h.cy, h.radius);
}

float TerrainGreed::splitPriority(const TerrainTriangle& t) {
    if (t.level >= kTerrainLod.maxLevel) return 0;
    const float tx = t.cx - viewPosition_.x;
    const float ty = t.cy - viewPosition_.y;
    // Distance to the rim of the bounding circle, held at 0 when the camera stands within it.
    const float d = std::max(0.0f, std::hypot(tx, ty) - t.radius);
    if (d > kFarDistance) return 0;
    // Tested before the wedges, so near ground behind the camera is refined as well.
    if (d < kNearDistance) return kCertain;
    if (!mesh_->inOuterWedge(tx, ty, t.radius)) return 0;
    if (t.level <= kCoarseLevel) return 10 / (d + 1);
    // An error of 4 at distance 1000 gives 0.004 inside the inner wedge and 0.002 outside it.
    if (d >= kMiddleDistance && !mesh_->inInnerWedge(tx, ty, t.radius)) return 0.5f * t.error / d;
    return t.error / d;
}

// Goes through the same distance and wedge zones as splitPriority, but finer levels in view get a
// fixed key instead of one from the height error. That key is what a split must beat: at distance
// 200, against 0.05, the error has to exceed 10.
float TerrainGreed::halfMergePriority(const TerrainTriangleInfo& h) const {
    const float tx = h.cx - viewPosition_.x;
    const float ty = h.cy - viewPosition_.y;
    const float d = std::hypot(tx, ty) - h.radius;
    if (d <= 0) return kCertain;
    // Dividing by the distance makes the farthest hidden diamonds merge first.
    if (d > kFarDistance) return kOutOfSight / d;
    if (d < kNearDistance) return kCertain;
    if (!mesh_->inOuterWedge(tx, ty, h.radius)) return kOutOfSight / d;
    if (h.level <= kCoarseLevel) return 10 / (d + 1);
    if (d < kMiddleDistance || mesh_->inInnerWedge(tx, ty, h.radius)) return 0.05f;
    return 0.025f;
}

float TerrainGreed::mergePriority(const TerrainDiamond& d) {
    const float first = halfMergePriority(d.half[0]);
    // Merging takes away both halves, so the half that needs its detail more decides.
    if (d.halves == 2) return std::max(first, halfMergePriority(d.half[1]));
    return first > 0 ? first : 0;
}

// ---- vertices and morphs

void TerrainGreed::vertexAdded(const TerrainVertexHandle& m, const TerrainVertexHandle* a,
                               const TerrainVertexHandle* b, uint32_t level) {
    TerrainMeshVertex& v = buffer_[m.slot];
    v = mesh_->makeVertex(m.i, m.j);
    morphs_[m.slot] = nullptr;
    // A vertex without edge ends has nothing to slide from and stands at its true place at once.
    if (!a || !b) return;
    // The ends are read as currently drawn, perhaps still sliding themselves, so the new vertex
    // starts on the edge as it is on screen.
    const TerrainMeshVertex& va = buffer_[a->slot];
    const TerrainMeshVertex& vb = buffer_[b->slot];
    TerrainMorph* morph = morphPool_.make();
    // now_ is the time of the running update, so a vertex made by its step is first drawn exactly
    // at the edge's middle.
    morph->start = now_;
    morph->duration = terrainMorphDuration(level);
    morph->slot = m.slot;
    morph->target = v;
    morph->from = v;
    morph->from.x = (va.x + vb.x) / 2;
    morph->from.y = (va.y + vb.y) / 2;
    morph->from.z = (va.z + vb.z) / 2;
    morph->from.nx = (va.nx + vb.nx) / 2;
    morph->from.ny = (va.ny + vb.ny) / 2;
    morph->from.nz = (va.nz + vb.nz) / 2;
    // Inserting before ring_ puts the morph at the end, which keeps the oldest at the head.
    if (ring_) {
        morph->next = ring_;
        morph->prev = ring_->prev;
        ring_->prev->next = morph;
        ring_->prev = morph;
    } else {
        morph->next = morph->prev = morph;
        ring_ = morph;
    }
    morphs_[m.slot] = morph;
}

// The buffer entry is left alone, so the vertex stays where the last advance put it.
void TerrainGreed::dropMorph(TerrainMorph* m) {
    if (m->next == m) {
        ring_ = nullptr;
    } else {
        m->prev->next = m->next;
        m->next->prev = m->prev;
        if (ring_ == m) ring_ = m->next;
    }
    morphs_[m->slot] = nullptr;
    morphPool_.release(m);
}

void TerrainGreed::vertexRemoved(uint16_t slot) {
    if (morphs_[slot]) dropMorph(morphs_[slot]);
}

// The slots must differ, or clearing `from` would lose the morph just kept. `to` must have no
// morph left, since its pointer is overwritten without unlinking.
void TerrainGreed::vertexMoved(uint16_t from, uint16_t to) {
    buffer_[to] = buffer_[from];
    morphs_[to] = morphs_[from];
    morphs_[from] = nullptr;
    if (morphs_[to]) morphs_[to]->slot = to;
}

void TerrainGreed::advanceMorphs() {
    if (!ring_) return;
    TerrainMorph* finished[kTerrainMorphsPerFrame];
    int finishedCount = 0;
    TerrainMorph* m = ring_;
    do {
        TerrainMorph* next = m->next;
        TerrainMeshVertex& v = buffer_[m->slot];
        // Unsigned subtraction stays right when the millisecond counter wraps: a start 2 before
        // the wrap and a now of 3 give 5.
        const uint32_t elapsed = now_ - m->start;
        if (elapsed > m->duration) {
            v = m->target;
            // Morphs beyond the array's room already stand at their target and simply stay in the
            // ring.
            if (finishedCount < kTerrainMorphsPerFrame) finished[finishedCount++] = m;
        } else {
            const float f = static_cast<float>(elapsed) / static_cast<float>(m->duration);
            const TerrainMeshVertex& a = m->from;
            const TerrainMeshVertex& b = m->target;
            v.x = a.x + f * (b.x - a.x);
            v.y = a.y + f * (b.y - a.y);
            v.z = a.z + f * (b.z - a.z);
            qvVector n(a.nx + f * (b.nx - a.nx), a.ny + f * (b.ny - a.ny), a.nz + f * (b.nz - a.nz));
            // A blend of two unit normals is shorter than 1 and would light the vertex too darkly.
            n.normalize();
            v.nx = n.x;
            v.ny = n.y;
            v.nz = n.z;
            v.ua = b.ua;
            v.va = b.va;
            v.ub = b.ub;
            v.vb = b.vb;
        }
        m = next;
    } while (m != ring_);
    // Dropped only after the walk, because dropMorph can move ring_, which marks the loop's end.
    for (int k = 0; k < finishedCount; ++k) dropMorph(finished[k]);
}

// ---- the frame

void TerrainGreed::reprioritise() {
    // At this rate a full mesh of 3000 triangles takes about eight frames to be keyed for a new
    // camera.
    forest_.rekeyTriangles([](int visited) { return visited < kTerrainTriangleRekeys; }, CursorWrap::First,
                           true);
    forest_.rekeyDiamonds([](int visited) { return visited < kTerrainDiamondRekeys; }, CursorWrap::First,
                          true);
}

// Trades detail between the queues: it works while some triangle wants splitting more than the
// least needed diamond wants to stay.
int TerrainGreed::step() {
    auto outOfOrder = [&] {
        const TerrainTriangle* best = forest_.bestTriangle();
        const TerrainDiamond* lowest = forest_.lowestDiamond();
        return best && lowest && best->key > lowest->key;
    };
    if (forest_.mergeQueue().empty()) return 0;
    for (int k = 0; k < kTerrainStepOperations && outOfOrder(); ++k) {
        TerrainTriangle* best = forest_.bestTriangle();
        // Over the budget, or with a best key too small to matter, the lowest diamond is merged
        // instead, which frees triangles for later splits.
        if (best->key >= kTerrainLeastSplitPriority && forest_.triangleCount() <= kTerrainLod.triangleBudget)
            forest_.forcedSplit(best);
        else
            forest_.mergeDiamond(forest_.lowestDiamond());
    }
    return outOfOrder() ? 1 : 0;
}

int TerrainGreed::update() {
    // Read once before the step, so new morphs and the advance below share the same time.
    now_ = platform::millisecondTimer();
    if (reprioritiseFlag) reprioritise();
    // The flag clears itself once the queues are in order; reprioritiseFlag is not cleared here.
    if (refineFlag) refineFlag = step() != 0;
    mesh_->beginMesh();
    advanceMorphs();
    // Counted after the step, since splits and merges change the number of vertices.
    const uint32_t count = forest_.vertexCount();
    mesh_->setVertexBuffer(buffer_.get(), static_cast<int>(count));
    if (mesh_->textureWindowMoved) {
        mesh_->textureWindowMoved = false;
        for (uint32_t s = 0; s < count; ++s) {
            const TerrainVertexHandle* v = forest_.vertex(s);
            mesh_->setTextureCoordinates(buffer_[s], v->i, v->j);
            // The morph's target needs the new coordinates too, or the next advance would copy the
            // old ones back into the buffer.
            if (morphs_[s]) mesh_->setTextureCoordinates(morphs_[s]->target, v->i, v->j);
        }
    }
    // The index lists are rebuilt from the handles' current slots, so vertices that moved in the
    // table need no other correction.
    for (TerrainTriangle* t = forest_.firstTriangle(); t; t = forest_.nextTriangle(t))
        mesh_->addTriangle(t->v[0]->slot, t->v[1]->slot, t->v[2]->slot);
    return 1;
}
