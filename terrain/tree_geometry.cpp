// Trunk prisms and cards.
#include "terrain/tree_geometry.h"

#include <algorithm>
#include <cmath>

namespace {

// The bark columns of the three edges and the tip.
constexpr float kBarkU[3] = {0.48f, 0.465f, 0.499f};
constexpr float kTipU = 0.98f;

}  // namespace

// Builds the rings from the base up, then joins neighbouring rings with side faces. Ring i moves
// on from the one before by i times the bend, so the lean grows along the trunk. Two segments give
// 9 vertices and 36 indices with a top ring, or 7 and 27 when pointed.
void buildTrunk(TrunkMesh& out, const qvVector& base, float length, float dx, float dy, float radius,
                int segments, bool pointed, float u0, uint32_t colour) {
    // Keeps the mesh within its fixed arrays and the division for v away from zero.
    segments = std::clamp(segments, 1, kTrunkMaxSegments);
    // The cross-section is a right triangle with one corner on the axis, not a triangle centred on
    // it.
    const qvVector legs[3] = {qvVector(0, 0, 0), qvVector(radius, 0, 0), qvVector(0, radius, 0)};
    out.vertexCount = out.indexCount = 0;
    qvVector centre = base;
    const int rings = pointed ? segments : segments + 1;
    for (int i = 0; i < rings; ++i) {
        if (i > 0) {
            // The rise keeps the bent segment at its length.
            const float bend2 = (dx * dx + dy * dy) * static_cast<float>(i * i);
            // With a length of 5 and a bend of 3 the rise is 4. A bend longer than the segment
            // would put a negative number under the root, so the rise stops at 0 and the segment
            // lies flat.
            centre += qvVector(i * dx, i * dy, std::sqrt(std::max(0.0f, length * length - bend2)));
        }
        const float v = 1 - static_cast<float>(i) / static_cast<float>(segments);
        for (int e = 0; e < 3; ++e) {
            const qvVector p = centre + legs[e];
            out.vertices[out.vertexCount++] = {p.x, p.y, p.z, colour, u0 + kBarkU[e], v};
        }
    }
    // Joins two rings by their first vertex numbers. A negative upper stands for the tip, taken as
    // the last vertex written, so the tip must be stored before this call.
    auto side = [&](int lower, int upper) {
        for (int e = 0; e < 3; ++e) {
            const int f = (e + 1) % 3;
            const uint16_t a = static_cast<uint16_t>(lower + e), b = static_cast<uint16_t>(lower + f);
            if (upper < 0) {
                const uint16_t tip = static_cast<uint16_t>(out.vertexCount - 1);
                const uint16_t tri[3] = {a, b, tip};
                std::copy(tri, tri + 3, out.indices + out.indexCount);
                out.indexCount += 3;
            } else {
                const uint16_t c = static_cast<uint16_t>(upper + f), d = static_cast<uint16_t>(upper + e);
                const uint16_t quad[6] = {a, b, c, a, c, d};
                std::copy(quad, quad + 6, out.indices + out.indexCount);
                out.indexCount += 6;
            }
        }
    };
    for (int i = 0; i + 1 < rings; ++i) side(3 * i, 3 * (i + 1));
    if (pointed) {
        // The tip: one more bent segment, a third of the radius off the axis.
        const int i = segments;
        const float bend2 = (dx * dx + dy * dy) * static_cast<float>(i * i);
        // A third of the radius along both legs is the centroid of the triangle, which puts the
        // tip over the middle of the ring.
        const qvVector top = centre + qvVector(i * dx + radius / 3, i * dy + radius / 3,
                                               std::sqrt(std::max(0.0f, length * length - bend2)));
        out.vertices[out.vertexCount++] = {top.x, top.y, top.z, colour, u0 + kTipU, 0};
        side(3 * (rings - 1), -1);
    }
}

// An axis parallel to the facing, or of no length, has a zero cross product and no side of its
// own; the x axis keeps the card from collapsing.
qvVector cardSide(const qvVector& p0, const qvVector& p1, const qvVector& facing) {
    const qvVector side = normalize(cross(p1 - p0, facing));
    return lengthSquared(side) > 0 ? side : qvVector(1, 0, 0);
}

void buildCard(TreeVertex (&out)[12], const qvVector& p0, const qvVector& p1, const qvVector& facing,
               const CardLook& look) {
    const qvVector axis = p1 - p0;
    // A length of 6 with a divisor of 2 gives a card 3 wide, 1.5 to each side. A zero divisor
    // counts as 1.
    const float width = length(axis) / (look.widthDivisor != 0 ? look.widthDivisor : 1);
    const qvVector half = cardSide(p0, p1, facing) * (width / 2);
    const qvVector waist = p0 + axis * look.waist;
    float uLit = look.uStart, uShade = look.uStart + look.uSpan;
    // Only the texture is flipped; the lit colour stays on the same edge.
    if (look.mirrored) std::swap(uLit, uShade);
    const float uMid = (uLit + uShade) / 2;
    auto fan = [&](TreeVertex* v, const qvVector& from, const qvVector& to, float vFrom, float vTo) {
        // Starting on the middle line and passing its far end as the fourth point makes that line
        // an edge between triangles, so the middle colour runs straight along it.
        const qvVector points[6] = {from, from + half, to + half, to, to - half, from - half};
        const uint32_t colours[6] = {look.colours.middle, look.colours.lit,   look.colours.lit,
                                     look.colours.middle, look.colours.shade, look.colours.shade};
        const float us[6] = {uMid, uLit, uLit, uMid, uShade, uShade};
        const float vs[6] = {vFrom, vFrom, vTo, vTo, vTo, vFrom};
        for (int k = 0; k < 6; ++k) v[k] = {points[k].x, points[k].y, points[k].z, colours[k], us[k], vs[k]};
    };
    // Both fans use the same waist points and the same v there, so the two parts meet without a
    // gap or a jump in the texture.
    fan(out, p0, waist, 1, 1 - look.waist);
    fan(out + 6, waist, p1, 1 - look.waist, 0);
}
