// Road paths: construction from the points of a road marker.
#include "render/frame_path.h"

FramePath::FramePath(int n, const float* points, int mask, int v, int w)
    : count(n > 0 ? n : 0), typeMask(mask), value(v), width(w) {
    frames = std::make_unique<qvMatrix[]>(static_cast<size_t>(count));
    parameters = std::make_unique<float[]>(static_cast<size_t>(count));
    lengths = std::make_unique<double[]>(count > 1 ? static_cast<size_t>(count - 1) : 0);
    double total = 0;
    for (int i = 0; i < count; ++i) {
        frames[i].row[3] = qvVector(points[3 * i], points[3 * i + 1], points[3 * i + 2]);
        parameters[i] = static_cast<float>(i);
        if (i > 0) {
            total += length(frames[i].row[3] - frames[i - 1].row[3]);
            lengths[i - 1] = total;
        }
    }
}
