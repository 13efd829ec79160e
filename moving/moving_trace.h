// The diagnostics of the moving bodies: the dynamics trace into the warning
// log ([ENV] prn_dynamics), the texts that name a body in fatal reports,
// and the road-trace mark drawn at a body's position on the screen.
#pragma once

#include <cstddef>

#include "engine/math.h"

class _MovingItem;

// The name of the body's scene object ("" when it has none).
const char* itemName(const _MovingItem& item);
// "\n<name> mass=... room=... \npos=...", then the viewer's room and
// position, or "no VIEW".
void placeReport(const _MovingItem& item, char* out, size_t size);
// Writes the title and the positions of the body's node and of the body
// to the warning log.
void tracePositions(const _MovingItem& item, const char* title);

// The road-trace mark of a point seen by a camera on a w × h surface: a
// cross in colour 0 and two diagonals, centred where the point appears. A
// body's mark has cross arms of 4 pixels and diagonal arms of 3 in colour
// 4; the box's collision view draws smaller marks. traceMarkAt gives false
// (nothing to draw) for a point less than 1 ahead of the camera.
struct TraceMark {
    static constexpr int kCrossArm = 4;
    static constexpr int kDiagonalArm = 3;
    static constexpr int kCrossColour = 0;
    static constexpr int kDiagonalColour = 4;
    int x = 0, y = 0;
    int crossArm = kCrossArm;
    int diagonalArm = kDiagonalArm;
    int crossColour = kCrossColour;
    int diagonalColour = kDiagonalColour;
};
bool traceMarkAt(const qvMatrix& camera, int width, int height, const qvVector& point, TraceMark& mark);
void drawTraceMark(const TraceMark& mark);
