// Cameras: their scene-file body and the view they load into a context.
#include "render/camera.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/name_table.h"
#include "render/group_nodes.h"
#include "render/render_context.h"
#include "render/render_flags.h"
#include "render/surface.h"

namespace {

// Cuts the text at 32 characters, which leaves the 33rd slot for the terminator. The zero must be
// written here, since a part that ends at the colon has none of its own.
void copyText(char (&out)[qvCamera::kTextSize + 1], const char* from, size_t n) {
    n = std::min(n, static_cast<size_t>(qvCamera::kTextSize));
    std::memcpy(out, from, n);
    out[n] = 0;
}

}  // namespace

void qvCamera::readBody(const char* spaceName, const char* treeName) {
    NameTable::addLink(spaceName, &space);
    // Only the first colon splits the name: "a:b:c" is kept as "a" and "b:c". A null name takes
    // the same branch as one without a colon.
    const char* colon = treeName ? std::strchr(treeName, ':') : nullptr;
    if (colon) {
        copyText(firstText, treeName, static_cast<size_t>(colon - treeName));
        copyText(secondText, colon + 1, std::strlen(colon + 1));
    } else {
        NameTable::addLink(treeName, &root);
    }
    xpyramid = kFileXPyramid;
    ypyramid = kFileYPyramid;
}

bool qvCamera::apply(RenderContext* ctx) const {
    if (!ctx) return false;
    qvMatrix world;
    if (qvSpace* s = asSpace(space)) s->worldMatrix(world);
    qvMatrix m = inverse(world);
    if (globalRenderFlags & kRenderStereo) {
        // Each eye takes half the distance and half the angle with opposite signs: an eyeDistance
        // of 6 shifts the view by 3 or -3.
        double s = ctx->eyeDistance / 2, r = ctx->eyeAngle / 2;
        if (!ctx->stereoEye()) {
            s = -s;
            r = -r;
        }
        m = multiplyMatrix(multiplyMatrix(m, translationMatrix(static_cast<float>(s), 0, 0)),
                           rotationZ(static_cast<float>(r)));
    }
    // A view whose target starts left of or above its parent shows only the
    // part inside: the projection widens so that the visible part keeps
    // its scale.
    double fx = 1, fy = 1;
    if (const Surface* target = ctx->target()) {
        const SurfaceRect rect = target->getRect();
        if (rect.left < 0) {
            if (rect.right == rect.left) return false;
            // With left at -100 and right at 300, fx is 300 / 400 = 0.75, and a pyramid of 0.8
            // shrinks to 0.6.
            fx = static_cast<double>(rect.right) / (rect.right - rect.left);
        }
        if (rect.top < 0) {
            if (rect.bottom == rect.top) return false;
            fy = static_cast<double>(rect.bottom) / (rect.bottom - rect.top);
        }
    }
    const double width = xpyramid * fx, height = ypyramid * fy;
    if (!(width != 0 && height != 0) || !std::isfinite(width) || !std::isfinite(height)) return false;
    // Brings the view's sides onto x = ±y, the planes ClipBuffer cuts by: for a width of 0.8 the
    // scale is 2.5, and the half width 0.4 at depth 1 becomes 1.
    float sx = static_cast<float>(2 / width);
    if (mirror) sx = -sx;
    const float sz = static_cast<float>(2 / height);
    ctx->setCamera(m, scaleMatrix(sx, 1, sz));
    return true;
}

double qvCamera::fovAngle() const {
    // Half the width at distance 1 is the tangent of half the angle: 0.8 gives 2 * atan(0.4),
    // about 0.76 radians.
    return 2 * std::atan(xpyramid / 2.0);
}

double qvCamera::fovAngleVertical() const {
    return 2 * std::atan(ypyramid / 2.0);
}
