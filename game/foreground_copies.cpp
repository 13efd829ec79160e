#include "game/foreground_copies.h"

namespace {

double squaredDistance(const qvVector& a, const qvVector& b) {
    const double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

}  // namespace

bool runForegroundCopies(ForegroundBody* const* bodies, int count, const qvVector& camera) {
    for (int i = 0; i < count; ++i) {
        ForegroundBody* body = bodies[i];
        if (body->hasReceivedState()) body->runAfterEvents();
        if (!body->isRemoteCopy()) continue;
        const qvVector at = body->position();
        if (squaredDistance(camera, at) > kCopyReachSquared ||
            squaredDistance(body->receivedTarget(), at) > kCopyTargetJumpSquared) {
            body->releaseLater();
            return false;
        }
    }
    return true;
}
