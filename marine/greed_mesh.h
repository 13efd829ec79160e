// GreedMesh: what a level-of-detail surface built on the triangle forest
// offers its core: the rules by which the core splits and merges (budget,
// vertex capacity, deepest level, priorities), and the receiving end of
// the mesh the core emits each frame. The base keeps the camera and does
// nothing else; the sea's surface implements it.
#pragma once

#include <cstdint>

#include "engine/math.h"
#include "marine/lod_forest.h"

// The sea's names for the records of the triangle forest.
using SeaTriangle = LodTriangle;
using SeaTreeNode = LodTreeNode;
using SeaDiamond = LodDiamond;

class GreedMesh {
public:
    virtual ~GreedMesh() = default;

    // The camera of the frame about to be drawn.
    virtual void setView(const qvVector& position, const qvVector& direction) {
        viewPosition = position;
        viewDirection = direction;
    }
    // The most leaf triangles the refinement splits up to.
    virtual uint32_t triangleBudget() const = 0;
    // Sizes the surface's vertex buffer; the core's vertex table holds three
    // times as many.
    virtual uint32_t vertexCapacity() const = 0;
    // Triangles of this level are never split.
    virtual uint32_t maxLevel() const = 0;
    // The grid is extentX × extentY steps.
    virtual void allocate(uint32_t extentX, uint32_t extentY) {
        (void)extentX;
        (void)extentY;
    }
    virtual void setTime(uint32_t milliseconds) { (void)milliseconds; }
    // A frame's mesh follows: its vertices in table order, then its
    // triangles (table indices of first base end, apex, second base end).
    virtual void beginMesh() {}
    virtual void addVertex(const LodVertex& v) { (void)v; }
    virtual void addTriangle(uint16_t i0, uint16_t i1, uint16_t i2, const SeaTriangle& t) {
        (void)i0, (void)i1, (void)i2, (void)t;
    }
    // The merge priority of a diamond from the corners of its one or two
    // parent triangles (`second` null for one).
    virtual float diamondPriority(LodVertex* const first[3], LodVertex* const second[3]) = 0;
    // The split priority of a leaf triangle.
    virtual float trianglePriority(const LodVertex& a, const LodVertex& p, const LodVertex& b,
                                   const SeaTriangle& t) = 0;
    // The surface's height at a world point.
    virtual float heightAt(const qvVector& point) {
        (void)point;
        return 0;
    }

protected:
    qvVector viewPosition;
    qvVector viewDirection;
};
