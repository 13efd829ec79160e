// The clip buffer of software drawing: a polygon in view space with its
// texture coordinates and intensities, cut by the view planes its object's
// sphere crosses and then by the user clip planes (portals, mirrors).
//
// View space: x right, y depth, z up; the near plane lies at y = 1. New
// vertices made by clipping are appended after the polygon's own; the
// buffer holds a full software face plus the two vertices each plane can
// add, so no plane ever writes past it.
#pragma once

#include <cstdint>

#include "engine/plane.h"
#include "engine/vector.h"

struct ClipVertex {
    qvVector p;
    float u = 0, v = 0;
    float intensity = 0;
};

// What clipping carries along beside the position.
constexpr uint32_t kClipCarryCoordinates = 0x20;
constexpr uint32_t kClipCarryIntensity = 0x80;

class ClipBuffer {
public:
    // The most vertices a face drawn in software may have.
    static constexpr int kMaxPolygon = 22;
    static constexpr int kMaxPlanes = 5 + 20;  // view planes and user planes
    static constexpr int kCapacity = kMaxPolygon + 2 * kMaxPlanes;

    // Starts a new polygon.
    void clear();
    // Appends a vertex to the polygon; false when the polygon is already
    // as large as software drawing takes.
    bool add(const ClipVertex& vertex);

    int count() const { return count_; }
    // The i-th vertex of the polygon as clipped so far.
    const ClipVertex& vertex(int i) const { return vertices_[lists_[current_][i]]; }
    ClipVertex& vertex(int i) { return vertices_[lists_[current_][i]]; }

    // Whether a vertex lies inside one view plane (kClipNear ... kClipRight;
    // anything else counts as inside).
    static bool inside(const ClipVertex& vertex, uint32_t plane);
    // Where the edge a→b meets a view plane, as a fraction of the edge.
    static float intersection(const ClipVertex& a, const ClipVertex& b, uint32_t plane);
    // The same for a user plane: the denominator never nearer zero than
    // ±0.00001 and the fraction held within 0..1.
    static float intersection(const ClipVertex& a, const ClipVertex& b, const qvPlane& plane);

    // Sutherland–Hodgman against one plane: the polygon's new vertex count.
    int clipToViewPlane(uint32_t carry, uint32_t plane);
    int clipToUserPlane(uint32_t carry, const qvPlane& plane);
    // The view planes named in `clipFlags` (near, top, right, bottom, left),
    // then every user plane in order; the remaining vertex count.
    int clip(uint32_t carry, uint32_t clipFlags, const qvPlane* userPlanes, int userPlaneCount);

private:
    template <class Inside, class Cut>
    int clipWith(uint32_t carry, Inside inside, Cut cut);
    int emit(int index);
    int emitBetween(uint32_t carry, int a, int b, float t);

    ClipVertex vertices_[kCapacity];
    uint8_t lists_[2][kCapacity] = {};
    int current_ = 0;
    int count_ = 0;
    int used_ = 0;
    int outCount_ = 0;
    bool overflow_ = false;
};
