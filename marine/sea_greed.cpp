// The sea's core: set-up with the land cut, and the per-frame refinement.
#include "marine/sea_greed.h"

#include "platform/clock.h"

namespace {

// The sea's checks report under the names of the units that made them; no
// line was ever recorded for them.
LodSettings seaSettings(const GreedMesh* mesh) {
    // A null mesh gets the sea's own constants, the same figures SeaMesh reports, so the forest
    // can be set up either way. With 1500 vertices the third setting becomes 4500.
    const uint32_t capacity = mesh ? mesh->vertexCapacity() : kSeaVertexCapacity;
    return LodSettings{
        mesh ? mesh->maxLevel() : kSeaMaxLevel,
        mesh ? mesh->triangleBudget() : kSeaTriangleBudget,
        3 * capacity,
        128,
        kSeaSplitQueue,
        kSeaMergeQueue,
        RootLayout::EvenDiagonal,
        LodPlaces{
            {"mygreed", 0},
            {"mygreed", 0},
            {"mygreed", 0},
            {"Greed", 0},
            {"Greed", 0},
            {"bintree", 0},
            {"greed", 0},
            {"Greed", 0},
        },
    };
}

}  // namespace

// mesh_ is declared before forest_ and so is initialised first; seaSettings can read it only
// because of that order, so the two members must not be swapped.
SeaGreed::SeaGreed(std::unique_ptr<GreedMesh> mesh)
    : mesh_(std::move(mesh)),
      forest_(seaSettings(mesh_.get()), *this),
      created_(platform::millisecondTimer()) {}

SeaGreed::~SeaGreed() = default;

void SeaGreed::build(const qvVector& centre, float lengthX, float lengthY) {
    if (!mesh_) landscapeAssertion("Head", {"mygreed", 0});
    // SeaMesh holds a grid of its own for its priorities and vertices. The two must come from the
    // same centre and lengths, or the land would be cut in other places than the sea is drawn.
    grid_ = SeaGrid(centre, lengthX, lengthY);
    // The extent has to be known before setView below, because the mesh clamps the camera's grid
    // place to it.
    mesh_->allocate(grid_.nx * kSeaCellSteps, grid_.ny * kSeaCellSteps);
    forest_.buildGrid(grid_.nx, grid_.ny, kSeaCellSteps);
    forest_.checkLinks();
    cutLand();
    // The land cut needs no camera, but the refinement takes its priorities from it, so the view
    // is set between the two.
    setView(qvVector(centre.x, centre.y, 0), qvVector(1, 1, 0));
    forest_.refineFully(kSeaRefineTimeLimitMs);
}

void SeaGreed::setView(const qvVector& position, const qvVector& direction) {
    viewPosition_ = position;
    if (lengthSquared(direction) > 0) viewDirection_ = direction;
    mesh_->setView(viewPosition_, viewDirection_);
    refineFlag = true;
    reprioritiseFlag = true;
}

// Works root by root, merging after each, so that the fine coast triangles of one root need not
// stand together with those of all the others. Needs grid_ to be set, since water() turns grid
// steps into world places.
void SeaGreed::cutLand() {
    for (int c = 0; c < forest_.rootCount(); ++c) {
        SeaTreeNode* root = forest_.root(c);
        if (root->left) cutNode(root->left);
        if (root->right) cutNode(root->right);
        forest_.mergeAll();
    }
    // The cut changes which triangles remain, so each one is tried for a diamond again before the
    // second merge.
    for (SeaTriangle* t = forest_.firstTriangle(); t; t = forest_.nextTriangle(t)) forest_.tryDiamondAbove(t);
    forest_.mergeAll();
    // Comes last, as the merges can leave vertices that no triangle uses, and update() sends every
    // vertex in the forest to the mesh.
    forest_.dropUnusedVertices();
}

// Walks down the tree until each leaf is kept or removed. A node without a triangle is either
// split, and its children are visited, or empty, and nothing happens.
void SeaGreed::cutNode(SeaTreeNode* node) {
    SeaTriangle* t = node->triangle;
    if (!t) {
        // Split already, by a neighbour's forced split.
        if (node->left) cutNode(node->left);
        if (node->right) cutNode(node->right);
        return;
    }
    // Only the corners are tested. Land is the quadrant x <= -1700 and y <= 3750, which is convex,
    // so three dry corners mean a wholly dry triangle.
    const int wet = water(*t->v[0]) + water(*t->v[1]) + water(*t->v[2]);
    if (wet == 3) return;
    // A mixed triangle of level 9 is still split, while one of level 10 is removed; at level 10
    // only triangles with three wet corners stay.
    if (wet == 0 || t->level > kSeaCoastLevel) {
        forest_.removeTriangle(t);
        return;
    }
    forest_.forcedSplit(t);
    if (node->left) cutNode(node->left);
    if (node->right) cutNode(node->right);
}

int SeaGreed::update() {
    // The flag is not cleared here, so after a setView the re-keying goes on in each frame, a
    // slice at a time.
    if (reprioritiseFlag) {
        // Triangles for a slice of a few milliseconds, then diamonds until the
        // timer ticks; each at least one, and never more than one pass, so a
        // clock that stands still cannot hold the frame.
        const uint32_t start = platform::millisecondTimer();
        const size_t triangles = forest_.splitQueue().size();
        forest_.rekeyTriangles(
            [&](int visited) {
                // The unsigned difference stays right when the timer wraps: from 0xFFFFFFFF to 1
                // is 2 ms, which ends the slice.
                return visited == 0 || (static_cast<size_t>(visited) < triangles &&
                                        platform::millisecondTimer() - start < kSeaRekeySliceMs);
            },
            CursorWrap::Front, false);
        const uint32_t tick = platform::millisecondTimer();
        const size_t diamonds = forest_.mergeQueue().size();
        forest_.rekeyDiamonds(
            [&](int visited) {
                return visited == 0 ||
                       (static_cast<size_t>(visited) < diamonds && platform::millisecondTimer() == tick);
            },
            CursorWrap::First, false);
    }
    if (refineFlag) {
        SeaTriangle* best = forest_.bestTriangle();
        SeaDiamond* lowest = forest_.lowestDiamond();
        // Once the best split is worth less than the cheapest merge, trading triangles gains
        // nothing, and refinement rests until setView sets the flag again.
        if (!lowest || !best || best->key < lowest->key) {
            refineFlag = false;
        } else {
            // Merging goes first to free room under the triangle budget for the splits that
            // follow.
            for (int k = 0; k < kSeaRefineSteps; ++k) {
                SeaDiamond* d = forest_.lowestDiamond();
                if (!d) break;
                forest_.mergeDiamond(d);
            }
            for (int k = 0;
                 k < kSeaRefineSteps && forest_.triangleCount() < forest_.settings().triangleBudget; ++k) {
                // Fetched anew each time, because a forced split can also split neighbours and so
                // change which leaf is best.
                SeaTriangle* t = forest_.bestTriangle();
                if (!t) break;
                forest_.forcedSplit(t);
            }
        }
    }
    mesh_->beginMesh();
    // All vertices go in by ascending slot before the first triangle, since addTriangle uses the
    // slots as indices into the list built here.
    for (uint32_t s = 0; s < forest_.vertexCount(); ++s) mesh_->addVertex(*forest_.vertex(s));
    for (SeaTriangle* t = forest_.firstTriangle(); t; t = forest_.nextTriangle(t))
        mesh_->addTriangle(t->v[0]->slot, t->v[1]->slot, t->v[2]->slot, *t);
    return 1;
}
