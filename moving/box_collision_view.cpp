// The collision view of a moving box, drawn over the picture at road-trace
// level 2 for whoever tunes the collision: at the box detail a small mark
// on each active collision point, as a ball a ring of marks on two great
// circles of its collision sphere.
#include <algorithm>
#include <cmath>

#include "moving/moving_box.h"
#include "moving/moving_trace.h"
#include "moving/moving_world.h"

namespace {

constexpr int kViewTraceLevel = 2;
constexpr int kPointCrossArm = 3;
constexpr int kPointDiagonalArm = 2;
constexpr int kPointColour = 5;
constexpr int kCentreColour = 4;
// The ring's marks: 600 / the distance from the camera, at most 20.
constexpr float kRingScale = 600;
constexpr int kMaxRingMarks = 20;
constexpr float kTwoPi = 6.2831855f;
const qvVector kUp(0, 0, 1);

struct View {
    qvMatrix camera;
    int width = 0, height = 0;
};

void markPoint(const View& view, const qvVector& point, int diagonalColour) {
    TraceMark mark;
    mark.crossArm = kPointCrossArm;
    mark.diagonalArm = kPointDiagonalArm;
    mark.diagonalColour = diagonalColour;
    if (traceMarkAt(view.camera, view.width, view.height, point, mark)) drawTraceMark(mark);
}

int ringMarks(float distance) {
    const float n = distance > 0 ? kRingScale / distance : kMaxRingMarks;
    return n >= kMaxRingMarks ? kMaxRingMarks : static_cast<int>(n);
}

}  // namespace

int _MovingBox::renderNode(int flags, RenderContext* context) {
    applyDamageTable();
    const int r = _MovingItem::renderNode(flags, context);
    MovingWorld& w = movingWorld();
    View view;
    if (w.roadTraceLevel() != kViewTraceLevel || !w.traceView(view.camera, view.width, view.height)) return r;
    if (boxCollisionDetail == MOVE_BOX_AS_BOX) {
        qvVector points[kMaxCollisionPoints];
        const int n = activeCollisionPoints(points);
        for (int i = 0; i < n; ++i) markPoint(view, M.transformPoint(points[i]), kPointColour);
    } else if (boxCollisionDetail == MOVE_BOX_AS_BALL) {
        const qvVector c = M.transformPoint(out.collisionCentre);
        const float R = out.collisionRadius;
        markPoint(view, c, kCentreColour);
        const int n = ringMarks(length(M.row[3] - view.camera.row[3]));
        for (int i = 0; i < n; ++i) {
            const float a = kTwoPi * static_cast<float>(i) / static_cast<float>(n);
            markPoint(view, c + rotate(kUp, rotationX(a)) * R, kPointColour);
            if (i > 0) markPoint(view, c + rotate(kUp, rotationY(a)) * R, kPointColour);
        }
    }
    return r;
}
