// The triangle forest's set-up, splits, merges and vertex table.
#include "marine/lod_forest.h"

#include <utility>
#include <vector>

#include "engine/dx_errors.h"
#include "platform/clock.h"

namespace {

// The assertion texts of a neighbour that does not point back at a triangle
// being removed, by the neighbour's side.
constexpr const char* kBaseNotBack = "this->BaseNeighbor->RightNeighbor == this";
constexpr const char* kRightNotBack = "this->RightNeighbor->BaseNeighbor == this";
constexpr const char* kLeftNotBack = "this->LeftNeighbor->BaseNeighbor == this";

// Corners are compared by address, which works because buildGrid makes one record per grid corner
// and neighbouring cells share it. Either direction counts, since two triangles may list a shared
// edge from opposite ends.
bool sameEdge(const LodVertex* a, const LodVertex* b, const LodVertex* c, const LodVertex* d) {
    return (a == c && b == d) || (a == d && b == c);
}

// The root triangle whose edge (other than `self`'s) joins a and b.
LodTriangle* triangleOnEdge(LodTriangle* const* roots, int count, const LodTriangle* self, const LodVertex* a,
                            const LodVertex* b) {
    for (int k = 0; k < count; ++k) {
        LodTriangle* t = roots[k];
        if (t == self) continue;
        if (sameEdge(t->v[0], t->v[1], a, b) || sameEdge(t->v[1], t->v[2], a, b) ||
            sameEdge(t->v[0], t->v[2], a, b))
            return t;
    }
    return nullptr;
}

}  // namespace

LodForest::LodForest(const LodSettings& settings, LodRules& rules)
    : settings_(settings),
      rules_(rules),
      split_(settings.splitQueue),
      merge_(settings.mergeQueue),
      vertices_(std::make_unique<LodVertex*[]>(settings.vertexCapacity)),
      splitStack_(std::make_unique<LodTriangle*[]>(settings.splitStackSize)) {}

// The pools free every record with themselves; nothing else is owned.
LodForest::~LodForest() = default;

// ---- set-up

void LodForest::buildGrid(int nx, int ny, uint32_t cellSteps) {
    // An empty grid or a second call changes nothing.
    if (nx <= 0 || ny <= 0 || rootCount_ > 0) return;
    // j runs fastest, so corner (i, j) lands in slot i * (ny + 1) + j, which `corner` relies on;
    // with ny = 2, corner (1, 2) is slot 5. The vertex table must be empty here.
    for (int i = 0; i <= nx; ++i)
        for (int j = 0; j <= ny; ++j) addVertex(i * cellSteps, j * cellSteps, nullptr, nullptr, 0);
    auto corner = [&](int i, int j) { return vertices_[i * (ny + 1) + j]; };

    rootCount_ = nx * ny;
    roots_ = std::make_unique<LodTreeNode*[]>(rootCount_);
    std::vector<LodTriangle*> made;
    made.reserve(2 * rootCount_);
    for (int i = 0; i < nx; ++i) {
        for (int j = 0; j < ny; ++j) {
            const bool even = (i + j) % 2 == 0;
            // Diagonals alternate so that a left leg meets a right leg across a cell border. With
            // EvenAntiDiagonal, cell (0, 0) takes the anti-diagonal and its t2 has (1,1)–(1,0) as
            // right leg; cell (1, 0) takes the other diagonal and its t2 has that edge as left
            // leg. Equal diagonals would pair right with right and fail checkLinks.
            const bool antiDiagonal = even == (settings_.layout == RootLayout::EvenAntiDiagonal);
            LodTriangle *t1, *t2;
            if (antiDiagonal) {
                t1 = newTriangle(corner(i + 1, j), corner(i, j), corner(i, j + 1), 0);
                t2 = newTriangle(corner(i, j + 1), corner(i + 1, j + 1), corner(i + 1, j), 0);
            } else {
                t1 = newTriangle(corner(i + 1, j + 1), corner(i + 1, j), corner(i, j), 0);
                t2 = newTriangle(corner(i, j), corner(i, j + 1), corner(i + 1, j + 1), 0);
            }
            t1->base = t2;
            t2->base = t1;
            // The cell's root record holds no triangle and has no parent. makeDiamond refuses such
            // a node, so the two root triangles are never merged further.
            LodTreeNode* root = newNode(nullptr, nullptr, 0);
            root->left = newNode(root, t1, 1);
            root->right = newNode(root, t2, 1);
            roots_[i * ny + j] = root;
            made.push_back(t1);
            made.push_back(t2);
        }
    }
    // The legs shared with the neighbouring cells.
    const int count = static_cast<int>(made.size());
    // Legs wait until all cells exist, because a neighbour may belong to a later cell. A leg that
    // no other root triangle shares gets null, which marks the border.
    for (LodTriangle* t : made) {
        t->left = triangleOnEdge(made.data(), count, t, t->v[0], t->v[1]);
        t->right = triangleOnEdge(made.data(), count, t, t->v[1], t->v[2]);
    }
}

// This fits the freshly built grid only. A missing side neighbour is accepted but a missing base
// is not, and after a split a child's base may be null at the border or face a coarser triangle's
// leg.
void LodForest::checkLinks() const {
    for (LodTriangle* t = firstTriangle(); t; t = nextTriangle(t)) {
        if (t->left && t->left->right != t) landscapeFault(kAppErrGeneric, settings_.places.brokenLeft);
        if (t->right && t->right->left != t) landscapeFault(kAppErrGeneric, settings_.places.brokenRight);
        if (!t->base || t->base->base != t) landscapeFault(kAppErrGeneric, settings_.places.brokenBase);
    }
}

void LodForest::removeTriangle(LodTriangle* t) {
    unqueueTriangle(t);
    if (t->base && !relink(t->base, t, nullptr))
        landscapeAssertion(kBaseNotBack, settings_.places.brokenRemoval);
    if (t->right && !relink(t->right, t, nullptr))
        landscapeAssertion(kRightNotBack, settings_.places.brokenRemoval);
    if (t->left && !relink(t->left, t, nullptr))
        landscapeAssertion(kLeftNotBack, settings_.places.brokenRemoval);
    // The diamond goes while the tree is still intact, since dropDiamond finds the sibling leaves
    // through their nodes to clear their links.
    if (t->diamond) dropDiamond(t->diamond);
    LodTreeNode* node = t->node;
    retire(t);
    if (node) {
        node->triangle = nullptr;
        detachNode(node);
    }
}

// The parent stays, with one child missing. makeDiamond needs both children, so that parent can no
// longer be merged back.
void LodForest::detachNode(LodTreeNode* node) {
    LodTreeNode* parent = node->parent;
    if (!parent) landscapeFault(kAppErrGeneric, settings_.places.nodeWithoutParent);
    if (parent->left == node)
        parent->left = nullptr;
    else if (parent->right == node)
        parent->right = nullptr;
    else
        landscapeFault(kAppErrInvalidParams, settings_.places.nodeNotUnderParent);
    nodePool_.release(node);
}

// ---- records

LodVertex* LodForest::addVertex(uint32_t i, uint32_t j, const LodVertex* a, const LodVertex* b,
                                uint32_t level) {
    if (vertexCount_ >= settings_.vertexCapacity)
        landscapeFault(kAppErrOutOfMemory, settings_.places.vertexTableFull);
    LodVertex* v = vertexPool_.make();
    v->i = i;
    v->j = j;
    v->slot = static_cast<uint16_t>(vertexCount_);
    vertices_[vertexCount_++] = v;
    // The rules are told after the record has its slot, so they can file their own data under it.
    rules_.vertexAdded(*v, a, b, level);
    return v;
}

// The last vertex fills the gap. With 10 vertices, removing slot 3 reports removed(3), then
// moved(9, 3), and clears entry 9. The move is reported before last->slot changes, as that still
// holds the old place. No leaf may use v any more.
void LodForest::removeVertex(LodVertex* v) {
    rules_.vertexRemoved(v->slot);
    LodVertex* last = vertices_[vertexCount_ - 1];
    if (last != v) {
        vertices_[v->slot] = last;
        rules_.vertexMoved(last->slot, v->slot);
        last->slot = v->slot;
    }
    vertices_[--vertexCount_] = nullptr;
    vertexPool_.release(v);
}

LodTriangle* LodForest::newTriangle(LodVertex* a, LodVertex* p, LodVertex* b, uint32_t level) {
    LodTriangle* t = trianglePool_.make();
    t->v[0] = a;
    t->v[1] = p;
    t->v[2] = b;
    t->level = level;
    for (LodVertex* v : t->v) ++v->uses;
    // Measuring comes before the priority, and the key before the insertion, since each step uses
    // the one before. Node and neighbour links are filled in by the callers later, so the rules
    // can't rely on them here.
    rules_.measure(*t);
    t->key = rules_.splitPriority(*t);
    split_.insert(t);
    ++triangleCount_;
    return t;
}

// The triangle must already be out of the queue and unlinked from its neighbours; the leaf count
// was lowered by unqueueTriangle.
void LodForest::retire(LodTriangle* t) {
    for (LodVertex* v : t->v) --v->uses;
    trianglePool_.release(t);
}

LodTreeNode* LodForest::newNode(LodTreeNode* parent, LodTriangle* t, uint32_t level) {
    LodTreeNode* n = nodePool_.make();
    n->parent = parent;
    n->triangle = t;
    n->level = level;
    if (t) t->node = n;
    return n;
}

void LodForest::unqueueTriangle(LodTriangle* t) {
    // The successor is read while t is still in the queue. If t was the last, the cursor becomes
    // null and the next re-keying walk starts over.
    if (splitCursor_ == t) splitCursor_ = split_.successor(t);
    split_.remove(t);
    --triangleCount_;
}

void LodForest::dropDiamond(LodDiamond* d) {
    if (mergeCursor_ == d) mergeCursor_ = merge_.successor(d);
    merge_.remove(d);
    --diamondCount_;
    for (int h = 0; h < d->halves; ++h) {
        LodTreeNode* n = d->half[h].node;
        for (LodTreeNode* child : {n->left, n->right})
            if (child && child->triangle && child->triangle->diamond == d) child->triangle->diamond = nullptr;
    }
    diamondPool_.release(d);
}

bool LodForest::relink(LodTriangle* neighbour, const LodTriangle* from, LodTriangle* to) {
    if (neighbour->base == from)
        neighbour->base = to;
    else if (neighbour->left == from)
        neighbour->left = to;
    else if (neighbour->right == from)
        neighbour->right = to;
    else
        return false;
    return true;
}

// ---- splits

void LodForest::pushSplit(LodTriangle* t) {
    if (splitDepth_ >= settings_.splitStackSize) landscapeFault(kAppErrGeneric, {"lod_forest.cpp", __LINE__});
    splitStack_[splitDepth_++] = t;
}

// Only the queue, the neighbours and the tree let go of t here; its own corners, links and node
// stay readable until forcedSplit retires it. The old legs P–A and B–P become the children's
// bases. The links across the two base halves, c1->right and c2->left, are left to forcedSplit.
LodForest::Children LodForest::splitTriangle(LodTriangle* t, LodVertex* m) {
    if (t->diamond) dropDiamond(t->diamond);
    unqueueTriangle(t);
    LodVertex* a = t->v[0];
    LodVertex* p = t->v[1];
    LodVertex* b = t->v[2];
    const uint32_t level = t->level + 1;
    LodTriangle* c1 = newTriangle(p, m, a, level);
    LodTriangle* c2 = newTriangle(b, m, p, level);
    c1->left = c2;
    c2->right = c1;
    c1->base = t->left;
    c2->base = t->right;
    if (t->left) relink(t->left, t, c1);
    if (t->right) relink(t->right, t, c2);
    LodTreeNode* node = t->node;
    node->left = newNode(node, c1, level);
    node->right = newNode(node, c2, level);
    node->triangle = nullptr;
    return {c1, c2};
}

void LodForest::forcedSplit(LodTriangle* t) {
    // Priority 0 keeps a refused triangle from holding the front of the queue against leaves with
    // higher priorities.
    if (t->level >= settings_.maxLevel) {
        split_.rekey(t, 0.0f);
        return;
    }
    // The chain of base neighbours, ending at the border (a null entry) or
    // at a pair that shares its base.
    splitDepth_ = 0;
    // If t's base neighbour is n1, and n1 and n2 share their base, the stack becomes t, n1, n2.
    // For a t at the border it becomes t, null, so the null entry also takes up room.
    pushSplit(t);
    for (LodTriangle* current = t;;) {
        LodTriangle* across = current->base;
        pushSplit(across);
        if (!across || across->base == current) break;
        current = across;
    }
    // Pairs are split from the far end back to t. From t, n1, n2 the first round splits n1 and n2
    // and pushes the child of n1 that faces t; the second splits t with that child and empties the
    // stack.
    for (;;) {
        LodTriangle* x = splitStack_[--splitDepth_];
        LodTriangle* y = splitDepth_ > 0 ? splitStack_[--splitDepth_] : nullptr;
        // `lower` is the member whose side the next triangle of the chain
        // lies on; `partner` the other one, if any.
        LodTriangle* lower = y ? y : x;
        LodTriangle* partner = (x && y) ? x : nullptr;
        LodVertex* a = lower->v[0];
        LodVertex* b = lower->v[2];
        // Both halves share this one vertex. Ends (8, 0) and (0, 8) give (4, 4); odd sums would
        // round down, so grid steps must stay divisible down to the deepest level.
        LodVertex* m = addVertex((a->i + b->i) / 2, (a->j + b->j) / 2, a, b, lower->level + 1);
        Children split = splitTriangle(lower, m);
        if (partner) {
            Children other = splitTriangle(partner, m);
            // The partner lists the shared base from the other end, so each c1 meets the other
            // side's c2 across half of it.
            split.c1->right = other.c2;
            other.c2->left = split.c1;
            split.c2->left = other.c1;
            other.c1->right = split.c2;
        }
        // Only the last pair can form a diamond: in each earlier pair, one child is split again in
        // the next round.
        if (splitDepth_ == 0) {
            LodTreeNode* first = lower->node;
            LodTreeNode* second = partner ? partner->node : nullptr;
            retire(lower);
            if (partner) retire(partner);
            makeDiamond(first, second);
            return;
        }
        // The next triangle of the chain had `lower` as its base neighbour;
        // it now pairs with the child on its side.
        LodTriangle* next = splitStack_[splitDepth_ - 1];
        // lower->left is still the old link, as splitTriangle changes the neighbours' links and
        // not lower's own. That is why lower is retired only afterwards.
        splitStack_[splitDepth_++] = lower->left == next ? split.c1 : split.c2;
        retire(lower);
        if (partner) retire(partner);
    }
}

// ---- diamonds and merges

bool LodForest::makeDiamond(LodTreeNode* n1, LodTreeNode* n2) {
    // The two leaf children of a node, in split order: c1 has c2 as its left
    // neighbour.
    auto children = [](const LodTreeNode* n, LodTriangle*& c1, LodTriangle*& c2) {
        if (!n->parent || !n->left || !n->right) return false;
        c1 = n->left->triangle;
        c2 = n->right->triangle;
        if (!c1 || !c2 || c1->diamond || c2->diamond) return false;
        if (c1->left != c2) std::swap(c1, c2);
        return true;
    };
    LodTriangle *a1, *a2, *b1 = nullptr, *b2 = nullptr;
    if (!children(n1, a1, a2)) return false;
    if (n2 && !children(n2, b1, b2)) return false;
    // The middle vertex goes when the diamond merges: no other leaf may
    // use it. (A hole cut next to a lone parent can leave one that does.)
    LodVertex* middle = a1->v[1];
    // Each parent has two children with the middle as apex, hence 4 uses for a pair and 2 for a
    // lone half. The second test makes sure that n2 was split at the same vertex.
    if (middle->uses != (n2 ? 4 : 2) || (n2 && b1->v[1] != middle)) return false;
    LodDiamond* d = diamondPool_.make();
    d->halves = n2 ? 2 : 1;
    // Each half: its node and the parent triangle its children came from
    // (the second half's corners listed from its other end).
    auto half = [&](LodTriangleInfo& h, LodTreeNode* n, LodVertex* p0, LodVertex* p1, LodVertex* p2) {
        h.node = n;
        h.v[0] = p0;
        h.v[1] = p1;
        h.v[2] = p2;
        h.level = n->level;
        rules_.measure(h);
    };
    // Children (P, M, A) and (B, M, P) give back the parent (A, P, B).
    half(d->half[0], n1, a1->v[2], a1->v[0], a2->v[0]);
    a1->diamond = a2->diamond = d;
    if (n2) {
        half(d->half[1], n2, b2->v[0], b2->v[2], b1->v[2]);
        b1->diamond = b2->diamond = d;
    }
    d->key = rules_.mergePriority(*d);
    merge_.insert(d);
    ++diamondCount_;
    return true;
}

void LodForest::mergeDiamond(LodDiamond* d) {
    const int halves = d->halves;
    // The nodes are copied because dropDiamond releases d.
    LodTreeNode* nodes[2] = {d->half[0].node, d->half[1].node};
    dropDiamond(d);
    LodTriangle* parents[2] = {nullptr, nullptr};
    LodTriangle* acrossBase = nullptr;
    LodVertex* middle = nullptr;
    for (int h = 0; h < halves; ++h) {
        LodTreeNode* node = nodes[h];
        LodTriangle* c1 = node->left->triangle;
        LodTriangle* c2 = node->right->triangle;
        if (c1->left != c2) std::swap(c1, c2);
        unqueueTriangle(c1);
        unqueueTriangle(c2);
        // This undoes splitTriangle: the children's bases become the parent's legs again. Each
        // half replaces two leaves by one.
        LodTriangle* t = newTriangle(c1->v[2], c1->v[0], c2->v[0], c1->level - 1);
        t->left = c1->base;
        t->right = c2->base;
        if (t->left) relink(t->left, c1, t);
        if (t->right) relink(t->right, c2, t);
        if (halves == 1) {
            // Whatever lies across a lone half's base (normally nothing).
            acrossBase = c1->right;
            if (acrossBase) relink(acrossBase, c1, t);
        }
        middle = c1->v[1];
        nodePool_.release(node->left);
        nodePool_.release(node->right);
        node->left = node->right = nullptr;
        node->triangle = t;
        t->node = node;
        parents[h] = t;
        retire(c1);
        retire(c2);
    }
    if (halves == 2) {
        parents[0]->base = parents[1];
        parents[1]->base = parents[0];
    } else {
        parents[0]->base = acrossBase;
    }
    // The middle can go only now that the children of both halves are retired.
    removeVertex(middle);
    for (int h = 0; h < halves; ++h) tryDiamondAbove(parents[h]);
}

void LodForest::tryDiamondAbove(LodTriangle* t) {
    if (t->diamond || (!t->left && !t->right)) return;
    LodTreeNode* r = t->node->parent;
    if (!r || !r->left || !r->right) return;
    auto sameParent = [](const LodTriangle* a, const LodTriangle* b) {
        return a && b && a->node->parent == b->node->parent ? a->node->parent : nullptr;
    };
    // A right child is c2, so its left link leads across the parent's base to the partner's c1,
    // whose own left link is the partner's c2. If both hang under one node, that node is the
    // candidate; makeDiamond still checks it. The left child's case is the mirror image.
    if (r->right == t->node) {
        if (!t->left) {
            if (t->right && !t->right->right) makeDiamond(r, nullptr);
        } else if (LodTreeNode* q = sameParent(t->left, t->left->left)) {
            makeDiamond(r, q);
        }
    } else if (r->left == t->node) {
        if (!t->right) {
            if (t->left && !t->left->left) makeDiamond(r, nullptr);
        } else if (LodTreeNode* q = sameParent(t->right, t->right->right)) {
            makeDiamond(r, q);
        }
    } else {
        landscapeFault(kAppErrInvalidParams, settings_.places.neitherChild);
    }
}

void LodForest::mergeAll() {
    while (LodDiamond* d = lowestDiamond()) mergeDiamond(d);
}

void LodForest::refineFully(uint32_t limitMs) {
    const uint32_t start = platform::millisecondTimer();
    // The time limit covers this re-keying only, not the splitting below.
    split_.rekeyAll([&](PriorityNode* e) { return rules_.splitPriority(*static_cast<LodTriangle*>(e)); },
                    [&] { return platform::millisecondTimer() - start < limitMs; });
    // A best leaf of the maximum level is only re-keyed; once every leaf
    // has been refused in a row, nothing can be split any more.
    size_t refused = 0;
    // The budget is tested before each split, and a split in the interior adds at least two
    // leaves, so the final count may pass it: 99 of 100 can become 101.
    while (triangleCount_ < settings_.triangleBudget && !split_.empty()) {
        LodTriangle* best = bestTriangle();
        if (best->level >= settings_.maxLevel) {
            if (++refused > split_.size()) break;
        } else {
            refused = 0;
        }
        forcedSplit(best);
    }
}

void LodForest::dropUnusedVertices() {
    std::vector<bool> used(vertexCount_, false);
    for (LodTriangle* t = firstTriangle(); t; t = nextTriangle(t))
        for (LodVertex* v : t->v) used[v->slot] = true;
    // Records are collected rather than slots, because each removal may move another vertex. If
    // slots 2 and 9 of 10 are unused, removing the first moves the second into slot 2.
    std::vector<LodVertex*> unused;
    for (uint32_t s = 0; s < vertexCount_; ++s)
        if (!used[s]) unused.push_back(vertices_[s]);
    for (LodVertex* v : unused) removeVertex(v);
}
