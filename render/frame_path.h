// FramePath: a road path of a room, built from a road marker of the scene
// file: a polyline whose points carry frames, with a type mask and a width.
// The paths of one room are chained through their object links.
#pragma once

#include <memory>

#include "engine/math.h"
#include "engine/qv_object.h"

class FramePath : public qvObject {
public:
    static constexpr int kMaxLinks = 10;

    // `points` holds n points of three floats each.
    FramePath(int n, const float* points, int typeMask, int value, int width);

    FramePath* nextPath() const { return static_cast<FramePath*>(next()); }
    qvVector point(int i) const { return frames[i].row[3]; }

    int count = 0;
    std::unique_ptr<qvMatrix[]> frames;   // identity rotation, the point as translation
    std::unique_ptr<float[]> parameters;  // point i has parameter i
    std::unique_ptr<double[]> lengths;    // n − 1 cumulative segment lengths
    int typeMask = 0;
    int value = 0;
    int width = 0;
    int startLinkCount = 0;
    int endLinkCount = 0;
    FramePath* startLinks[kMaxLinks] = {};
    FramePath* endLinks[kMaxLinks] = {};
};
