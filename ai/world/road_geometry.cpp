// Coordinates, tangents, orientations and road parameters of places.
#include "ai/world/road_geometry.h"

#include "ai/world/road_network.h"
#include "ai/world/trace_buffer.h"

// A place with a node takes the node's stored position; otherwise the curve is evaluated at the
// offset within the segment.
dvector3 positionCoordinates(const PositionId& pos) {
    checkPosition(pos);
    if (!pos.node.isNone()) return nodeAt(pos.node).position;
    return roadAt(pos.road).curve(pos.curve).point(pos.offset, pos.segment);
}

qvVector getCoordinates(PositionId pos) {
    TraceScope trace("getCoordinates(PositionId pos)");
    return toQvVector(positionCoordinates(pos));
}

dvector3 tangentAt(const PositionId& pos) {
    TraceScope trace("_getTangent(PositionId pos)");
    checkPosition(pos);
    dvector3 t(0.0, 1.0, 0.0);
    if (!pos.road.isNone()) t = roadAt(pos.road).curve(pos.curve).tangent(pos.offset, pos.segment);
    return pos.againstRoad() ? t * -1.0 : t;
}

qvVector getTangent(PositionId pos) {
    TraceScope trace("getTangent(PositionId pos)");
    return toQvVector(tangentAt(pos));
}

// The right side is the direction crossed with world up, and the up row is right crossed with
// forward, so it tilts with the slope. Direction (1, 0, 0) gives right (0, -1, 0) and up (0, 0,
// 1).
dmatrix orientationAt(const dvector3& center, const dvector3& direction) {
    TraceScope trace("_getOrientation(dvector3 const & center, dvector3 const & direction)");
    dmatrix m;
    m.row[3] = center;
    const double along = length(direction);
    // Written as a negated comparison so that a NaN length also returns here, with the centre
    // already set.
    if (!(along > 0.0)) return m;
    const dvector3 f = direction / along;
    const dvector3 a = crossProduct(f, dvector3(0.0, 0.0, 1.0));
    const double side = length(a);
    if (!(side > 0.0)) return m;
    const dvector3 b = crossProduct(a, f);
    m.row[0] = a / side;
    m.row[1] = f;
    m.row[2] = b / length(b);
    return m;
}

dmatrix orientationAt(const PositionId& pos) {
    TraceScope trace("_getOrientation(PositionId pos)");
    return orientationAt(positionCoordinates(pos), tangentAt(pos));
}

qvMatrix getOrientation(PositionId pos) {
    TraceScope trace("getOrientation(PositionId pos)");
    return toQvMatrix(orientationAt(pos));
}

// An empty place returns before the check and leaves rp untouched. Other places also leave the
// fields they find nothing for, so a reused record would keep values of an earlier place; pass a
// fresh one.
int getRoadParameters(PositionId pos, LocalRoadParameters& rp) {
    TraceScope trace("getRoadParameters(PositionId pos, LocalRoadParameters & rp)");
    if (pos.road.isNone() && pos.node.isNone()) return 0;
    if (pos.road.isNone()) {
        checkPosition(pos);
        const AI_Node& node = nodeAt(pos.node);
        if (node.module) {
            rp.moduleName = node.module->nameOrNull();
            rp.module = node.module->index.value;
        }
        if (node.room) {
            rp.roomName = node.room->nameOrNull();
            rp.room = node.room->index.value;
        }
        return 0;
    }
    checkPosition(pos);
    const AI_Road& road = roadAt(pos.road);
    const RoadCurve& c = road.curve(pos.curve);
    rp.laneFlags = static_cast<int32_t>(c.flags);
    // Only the reported copy loses the bit; the curve keeps its own flags.
    if (road.flags & kRoadDrivenByLivePlayer) rp.laneFlags &= ~static_cast<int32_t>(kCurveSkippedBySearch);
    // The width runs linearly by arc length from the start width to the end
    // width; a curve without both, or of no length, has its first width.
    const double total = c.length();
    if (c.widths.size() >= 2 && total != 0.0) {
        const double w0 = c.widths[0], w1 = c.widths[1];
        // Widths 4 and 6 on a curve of length 100 give 4 + 25 * 2 / 100 = 4.5 at 25 along it.
        const double along = c.lengthBetween(0.0, 0, pos.offset, pos.segment);
        rp.width = w0 + along * (w1 - w0) / total;
    } else {
        rp.width = c.widths.empty() ? 0.0 : c.widths[0];
    }
    // On a road the module's name comes from the room, but its index comes from the curve's module
    // further down. A curve with a module and no room therefore reports the index and leaves the
    // name as it was.
    if (c.room) {
        rp.moduleName = c.room->moduleName.c_str();
        rp.roomName = c.room->nameOrNull();
        rp.room = c.room->index.value;
    }
    rp.value = c.value;
    rp.segmentClass = c.curveClass;
    if (c.module) rp.module = c.module->index.value;
    return 0;
}

// Narrowing to float drops digits, so calculations are done in double and converted last.
qvVector toQvVector(const dvector3& v) {
    return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)};
}

dvector3 toDvector3(const qvVector& v) {
    return {v.x, v.y, v.z};
}

qvMatrix toQvMatrix(const dmatrix& m) {
    return {toQvVector(m.row[0]), toQvVector(m.row[1]), toQvVector(m.row[2]), toQvVector(m.row[3])};
}
