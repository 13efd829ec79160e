// What the game asks about a place every frame: its world coordinates, the
// road's direction there, the orientation of a vehicle standing there, and
// the road's parameters (lane flags, width, module and room). Each query
// validates its place first (an invalid one ends the program) and does no
// allocation and no search: a node lookup or one curve evaluation.
//
// The functions that the game calls write the call trace with their
// signature texts; the double-precision forms the simulation uses itself
// (`positionCoordinates`, `tangentAt`, `orientationAt`) are the ones the
// system names with a leading underscore.
#pragma once

#include <array>
#include <cstdint>

#include "ai/world/dvector3.h"
#include "ai/world/position_id.h"
#include "engine/matrix.h"
#include "engine/vector.h"

// A frame of four rows of three doubles in the row order of `qvMatrix`:
// the X, Y and Z axes, then the origin.
struct dmatrix {
    std::array<dvector3, 4> row{dvector3(1, 0, 0), dvector3(0, 1, 0), dvector3(0, 0, 1), dvector3()};
};

// The result of `getRoadParameters`. The function fills only what it finds,
// so the record starts with the values callers expect for a missing part.
// The texts point into the room and module records and stay valid while
// the world is loaded.
struct LocalRoadParameters {
    int32_t laneFlags = 0;
    double width = 0.0;
    const char* moduleName = "UNDEFINED_MODULE";
    const char* roomName = "UNDEFINED_ROOM";
    double value = 0.0;
    int32_t segmentClass = 0;
    int32_t room = -1;
    int32_t module = -1;
};

dvector3 positionCoordinates(const PositionId& pos);
qvVector getCoordinates(PositionId pos);
// The road's direction at the place as the curve gives it (not normalised),
// reversed when the place is travelled against the road; (0, 1, 0) for a
// node.
dvector3 tangentAt(const PositionId& pos);
qvVector getTangent(PositionId pos);
// Row 1 along the direction, row 2 up, row 0 to the right of the direction
// of travel, row 3 the centre. A direction of zero length or a vertical one
// gives the identity axes.
dmatrix orientationAt(const dvector3& center, const dvector3& direction);
dmatrix orientationAt(const PositionId& pos);
qvMatrix getOrientation(PositionId pos);
// Always 0.
int getRoadParameters(PositionId pos, LocalRoadParameters& rp);

// The conversions at the game boundary.
qvVector toQvVector(const dvector3& v);
dvector3 toDvector3(const qvVector& v);
qvMatrix toQvMatrix(const dmatrix& m);
