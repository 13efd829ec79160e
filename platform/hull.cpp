// Convex hulls over the reentrant qhull library.
#include "platform/hull.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

extern "C" {
#include <libqhull_r/qhull_ra.h>
}

#include "platform/profile.h"

namespace platform {

namespace {

struct Face {
    HullPlane plane;
    double area;
};

// A sink for qhull's diagnostics: a degenerate input is an answer here, not
// something to print.
std::FILE* quietSink() {
    static std::FILE* sink = std::fopen("/dev/null", "w");
    return sink;
}

}  // namespace

// Gives a plane for each hull facet that has a normal, largest area first. Normals point outward,
// so a point inside has nx * x + ny * y + nz * z + d below zero. Fewer than four points, null
// input or a qhull error, as with flat input, gives an empty list.
std::vector<HullPlane> convexHullPlanes(const float* xyz, size_t count) {
    std::vector<HullPlane> planes;
    if (count < 4 || !xyz) return planes;
    std::vector<coordT> points(count * 3);
    for (size_t k = 0; k < count * 3; ++k) points[k] = xyz[k];

    qhT context;
    qhT* qh = &context;
    std::FILE* sink = quietSink();
    qh_zero(qh, sink);
    char flags[] = "qhull";
    int exitCode = qh_new_qhull(qh, 3, static_cast<int>(count), points.data(), False, flags, nullptr, sink);
    std::vector<Face> faces;
    if (exitCode == 0) {
        facetT* facet;
        // The macro expands to a loop over variables named qh and facet, so those local names must
        // stay.
        FORALLfacets {
            if (!facet->normal) continue;
            Face f;
            f.plane.nx = static_cast<float>(facet->normal[0]);
            f.plane.ny = static_cast<float>(facet->normal[1]);
            f.plane.nz = static_cast<float>(facet->normal[2]);
            f.plane.d = static_cast<float>(facet->offset);
            f.area = qh_facetarea(qh, facet);
            faces.push_back(f);
        }
    }
    // Runs after a failed build too. The long blocks go first, then qh_memfreeshort frees the
    // short ones.
    qh_freeqhull(qh, !qh_ALL);
    int curlong = 0, totlong = 0;
    qh_memfreeshort(qh, &curlong, &totlong);

    // Area order matters to writeHullPlanes, which cuts the list from the end; equal areas keep
    // qhull's order.
    std::stable_sort(faces.begin(), faces.end(),
                     [](const Face& a, const Face& b) { return a.area > b.area; });
    for (const Face& f : faces) planes.push_back(f.plane);
    return planes;
}

// Returns the number of planes written, or -1 at the first failed write or delete, with the keys
// changed before it left as they are.
int writeHullPlanes(const float* xyz, size_t count, const std::string& file, const std::string& section) {
    std::vector<HullPlane> planes = convexHullPlanes(xyz, count);
    if (planes.size() > kMaxHullPlanes) planes.resize(kMaxHullPlanes);
    char key[32];
    char value[128];
    for (size_t k = 0; k < planes.size(); ++k) {
        const HullPlane& p = planes[k];
        std::snprintf(key, sizeof key, "CollisionPlane%d", static_cast<int>(k));
        std::snprintf(value, sizeof value, "%f %f %f %f", static_cast<double>(p.nx),
                      static_cast<double>(p.ny), static_cast<double>(p.nz), static_cast<double>(p.d));
        if (!profileWriteString(file, section, key, value)) return -1;
    }
    // Removes keys left by an earlier hull with more planes: with 4 planes now and 6 before, keys
    // 4 and 5 are deleted.
    for (size_t k = planes.size(); k < kMaxHullPlanes; ++k) {
        std::snprintf(key, sizeof key, "CollisionPlane%d", static_cast<int>(k));
        if (profileGetString(file, section, key, "").empty()) continue;
        if (!profileDeleteKey(file, section, key)) return -1;
    }
    return static_cast<int>(planes.size());
}

}  // namespace platform
