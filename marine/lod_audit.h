// An independent check of a triangle forest: that its leaves tile the
// surface without cracks (every edge shared whole with the triangle across
// it, no vertex lying inside another triangle's edge), that links, tree
// nodes, queues, diamonds and the dense vertex table agree. Tests, fuzz
// targets and debugging sessions run it after every change they make.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class LodForest;

struct LodAuditOptions {
    // Whether an edge between grid points (ai, aj) and (bi, bj) may have no
    // triangle across it (the surface's border); unchecked when empty.
    std::function<bool(uint32_t ai, uint32_t aj, uint32_t bi, uint32_t bj)> borderEdge;
    // Every vertex of the table belongs to some leaf.
    bool everyVertexUsed = false;
};

// Empty when the forest is sound; otherwise what is wrong first.
std::string auditLodForest(const LodForest& forest, const LodAuditOptions& options = {});
