// The forest's consistency check.
#include "marine/lod_audit.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <vector>

#include "marine/lod_forest.h"

namespace {

// Checks that a LodForest's vertex table, leaves, tree nodes and priority queues agree, and
// returns a text for the first fault found, or an empty string. The audit collects and sorts the
// leaves first, because the later link tests search that list. It then checks each leaf with its
// neighbours, looks for vertices inside edges, and lastly compares use counts and diamonds. The
// order matters: later passes rely on slots and leaves that earlier ones have already checked.
std::string where(const LodTriangle* t) {
    return "triangle (" + std::to_string(t->v[0]->i) + "," + std::to_string(t->v[0]->j) + ")-(" +
           std::to_string(t->v[1]->i) + "," + std::to_string(t->v[1]->j) + ")-(" +
           std::to_string(t->v[2]->i) + "," + std::to_string(t->v[2]->j) + ") level " +
           std::to_string(t->level);
}

// The triangle's edges in the order of its links: base, left, right.
struct Edge {
    const LodVertex* a;
    const LodVertex* b;
};
// The index of an edge here must name the same side as in linkOf; the neighbour test uses one
// index for both.
void edgesOf(const LodTriangle* t, Edge out[3]) {
    out[0] = {t->v[0], t->v[2]};
    out[1] = {t->v[0], t->v[1]};
    out[2] = {t->v[1], t->v[2]};
}
LodTriangle* linkOf(const LodTriangle* t, int e) {
    return e == 0 ? t->base : e == 1 ? t->left : t->right;
}

}  // namespace

std::string auditLodForest(const LodForest& forest, const LodAuditOptions& options) {
    // Sorted vectors, searched by halving: a few allocations per audit.
    std::vector<const LodTriangle*> leaves;
    // Valid only once the leaves are sorted below. It compares addresses alone, so a link can be
    // tested without reading what it points to.
    auto isLeaf = [&](const LodTriangle* t) { return std::binary_search(leaves.begin(), leaves.end(), t); };
    std::vector<uint32_t> used(forest.vertexCount(), 0);

    for (uint32_t s = 0; s < forest.vertexCount(); ++s) {
        const LodVertex* v = forest.vertex(s);
        if (!v) return "vertex slot " + std::to_string(s) + " is empty";
        if (v->slot != s)
            return "vertex in slot " + std::to_string(s) + " names slot " + std::to_string(v->slot);
    }
    for (const LodTriangle* t = forest.firstTriangle(); t; t = forest.nextTriangle(t)) {
        leaves.push_back(t);
        // Ends the walk even if the queue's links form a loop, which would otherwise grow the list
        // without end.
        if (leaves.size() > forest.triangleCount()) return "more leaves queued than counted";
    }
    std::sort(leaves.begin(), leaves.end());
    if (std::adjacent_find(leaves.begin(), leaves.end()) != leaves.end()) return "a leaf is queued twice";
    // The grid points the leaves use, as a map of the grid.
    uint32_t width = 0, height = 0;
    // Each size is one more than the largest coordinate. If the corners reach (4,2), the map is 5
    // by 3 and point (3,1) lies at 3 * 3 + 1 = 10.
    for (const LodTriangle* t : leaves)
        for (const LodVertex* v : t->v) {
            width = std::max(width, v->i + 1);
            height = std::max(height, v->j + 1);
        }
    std::vector<uint8_t> points(static_cast<size_t>(width) * height, 0);
    for (const LodTriangle* t : leaves)
        for (const LodVertex* v : t->v) points[static_cast<size_t>(v->i) * height + v->j] = 1;
    // The walk above stops only on too many leaves; this also catches too few, and a split queue
    // whose size disagrees.
    if (leaves.size() != forest.triangleCount() || leaves.size() != forest.splitQueue().size())
        return "leaf count " + std::to_string(leaves.size()) + " against " +
               std::to_string(forest.triangleCount());

    for (const LodTriangle* t : leaves) {
        for (const LodVertex* v : t->v) {
            // The range test comes first, and passing both tests keeps the index into the use
            // counts within bounds.
            if (v->slot >= forest.vertexCount() || forest.vertex(v->slot) != v)
                return where(t) + " uses a vertex outside the table";
            ++used[v->slot];
        }
        const LodTreeNode* node = t->node;
        if (!node || node->triangle != t || node->left || node->right)
            return where(t) + " has a bad tree node";
        // Leaves of level 0 and level 1 both expect a node of level 1; from there on the levels
        // are equal.
        if (node->level != (t->level == 0 ? 1u : t->level))
            return where(t) + " differs in level from its node";
        // A right isosceles triangle with its right angle at the apex.
        const int64_t ax = int64_t(t->v[0]->i) - t->v[1]->i, ay = int64_t(t->v[0]->j) - t->v[1]->j;
        const int64_t bx = int64_t(t->v[2]->i) - t->v[1]->i, by = int64_t(t->v[2]->j) - t->v[1]->j;
        if (ax * bx + ay * by != 0 || ax * ax + ay * ay != bx * bx + by * by || ax * ax + ay * ay == 0)
            return where(t) + " is not right isosceles at its apex";
        if (t->diamond) {
            bool held = false;
            for (int h = 0; h < t->diamond->halves; ++h) {
                const LodTreeNode* n = t->diamond->half[h].node;
                held = held || (n->left && n->left->triangle == t) || (n->right && n->right->triangle == t);
            }
            if (!held) return where(t) + " names a diamond that does not hold it";
        }
        Edge edges[3];
        edgesOf(t, edges);
        for (int e = 0; e < 3; ++e) {
            const LodTriangle* n = linkOf(t, e);
            if (!n) {
                // Without a borderEdge callback a missing neighbour is accepted on any edge.
                if (options.borderEdge &&
                    !options.borderEdge(edges[e].a->i, edges[e].a->j, edges[e].b->i, edges[e].b->j))
                    return where(t) + " has no neighbour across an edge inside the surface";
                continue;
            }
            // This must come before the neighbour's edges are read, so that a stale link is
            // reported and not followed.
            if (!isLeaf(n)) return where(t) + " links to a triangle that is not a leaf";
            Edge theirs[3];
            edgesOf(n, theirs);
            // The two triangles may list the shared ends in opposite order, so both directions
            // count. A neighbour that covers only half the edge finds no match.
            int match = -1;
            for (int k = 0; k < 3; ++k)
                if ((theirs[k].a == edges[e].a && theirs[k].b == edges[e].b) ||
                    (theirs[k].a == edges[e].b && theirs[k].b == edges[e].a))
                    match = k;
            if (match < 0) return where(t) + " does not share a whole edge with " + where(n);
            if (linkOf(n, match) != t) return where(n) + " does not point back at " + where(t);
        }
    }

    // No vertex inside an edge: a T-junction would open a crack.
    for (const LodTriangle* t : leaves) {
        Edge edges[3];
        edgesOf(t, edges);
        for (const Edge& e : edges) {
            const int64_t dx = int64_t(e.b->i) - e.a->i, dy = int64_t(e.b->j) - e.a->j;
            // The divisor is the number of grid steps along the edge. From (0,0) to (4,4) it is 4,
            // so (1,1), (2,2) and (3,3) are looked up and the ends are left out.
            const int64_t g = std::gcd(std::llabs(dx), std::llabs(dy));
            for (int64_t k = 1; k < g; ++k) {
                const int64_t i = e.a->i + dx / g * k, j = e.a->j + dy / g * k;
                if (points[static_cast<size_t>(i) * height + static_cast<size_t>(j)])
                    return where(t) + " has a vertex inside an edge";
            }
        }
    }

    // The stored count must equal the leaf corners tallied above; a vertex with no leaf passes
    // here if its count is 0.
    for (uint32_t s = 0; s < forest.vertexCount(); ++s)
        if (forest.vertex(s)->uses != used[s])
            return "vertex slot " + std::to_string(s) + " miscounts its leaves";
    if (options.everyVertexUsed)
        for (uint32_t s = 0; s < forest.vertexCount(); ++s)
            if (!used[s]) return "vertex slot " + std::to_string(s) + " is used by no leaf";

    size_t diamonds = 0;
    for (const PriorityNode* e = forest.mergeQueue().first(); e; e = forest.mergeQueue().successor(e)) {
        const LodDiamond* d = static_cast<const LodDiamond*>(e);
        if (++diamonds > forest.diamondCount()) return "more diamonds queued than counted";
        if (d->halves < 1 || d->halves > 2) return "a diamond has no halves";
        for (int h = 0; h < d->halves; ++h) {
            // Both children must name this diamond, the reverse of the test made from each leaf
            // above.
            const LodTreeNode* n = d->half[h].node;
            if (!n || !n->left || !n->right || !n->left->triangle || !n->right->triangle ||
                n->left->triangle->diamond != d || n->right->triangle->diamond != d)
                return "a diamond's parent does not have two leaves it holds";
        }
    }
    // Surplus diamonds were caught in the loop, so this finds a queue that is too short.
    if (diamonds != forest.diamondCount()) return "diamond count differs from the merge queue";
    return "";
}
