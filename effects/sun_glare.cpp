// The sun sprite, its glare and the lens-flare elements.
#include "effects/sun_glare.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "effects/node_shown.h"
#include "effects/weather_view.h"
#include "engine/matrix.h"
#include "engine/warning_log.h"
#include "render/node.h"

namespace {

// Turns the stored azimuth and elevation into a point 50 units from the camera, in camera space,
// and hangs the sun sprite, the glare and the flare elements on it. The constructor looks up the
// nodes that run later writes to without checking. setAngles stores angles for the next run to
// use, and run queues its own successor, so the placement keeps up with the camera.
constexpr double kGlareHalfPi = 1.5707963;
constexpr double kGlarePi = 3.1415926;

qvNode* requiredNode(const char* format, const char* prefix, int n) {
    char name[64];
    std::snprintf(name, sizeof name, format, prefix, n);
    qvNode* node = findNodeIn(nullptr, name);
    if (!node) fatalError(name);
    return node;
}

// Brings an angle once into [−π, π].
double wrapOnce(double a) {
    // One turn suffices for up to 3π either way: −4.57 becomes 1.71.
    if (a < -kGlarePi) return a + 2 * kGlarePi;
    if (a > kGlarePi) return a - 2 * kGlarePi;
    return a;
}

}  // namespace

lightonglass2::lightonglass2(NetSystemBase* world_, WeatherView* view_, double azimuth_, double elevation_,
                             const char* prefix, int elements, int /*flags*/)
    : Task(kPriority, "lightonglass2"),
      world(world_),
      view(view_),
      azimuth(azimuth_),
      elevation(elevation_),
      elementCount(std::clamp(elements, 0, kMaxElements)) {
    // A null prefix must not reach snprintf's %s. The element count is already clamped to the 16
    // slots of elementSpaces.
    if (!prefix) prefix = "";
    sunSpace = requiredNode("%ss%d", prefix, 0);
    for (int k = 1; k <= elementCount; ++k) elementSpaces[k - 1] = requiredNode("%ss%d", prefix, k);
    glare0 = requiredNode("%sg%d", prefix, 0);
    glare1 = requiredNode("%sg%d", prefix, 1);
    setNodeShown(glare0, false);
    setNodeShown(glare1, false);
    if (world) world->taskManager().add(this);
}

void lightonglass2::setAngles(double azimuth_, double elevation_, int mask) {
    if (!(mask & kGlareKeepAzimuth)) azimuth = azimuth_;
    if (!(mask & kGlareKeepElevation)) elevation = elevation_;
}

void lightonglass2::run() {
    setNodeShown(glare0, true);
    setNodeShown(glare1, true);
    const qvMatrix toCamera = inverse(world ? world->cameraMatrix() : qvMatrix{});
    qvVector p = rotate(rotate(qvVector{0, 1, 0}, rotationX(static_cast<float>(elevation))),
                        rotationZ(static_cast<float>(azimuth)));
    p = normalize(rotate(p, toCamera)) * kSunDistance;
    float phi = 0, theta = 0;
    directionToAngles(p, phi, theta);
    const double pitch = wrapOnce(kGlareHalfPi - theta);
    const double heading = wrapOnce(phi - kGlareHalfPi);
    setNodeMatrix(sunSpace, 0,
                  multiplyMatrix(multiplyMatrix(rotationX(static_cast<float>(pitch)),
                                                rotationZ(static_cast<float>(heading))),
                                 translationMatrix(p)));

    float horizontal = 0, vertical = 0;
    // The order matters: p.y is tested before it divides, which also rules out a sun behind the
    // camera. With a horizontal extent of 1.2, x/y may reach 0.6 either way.
    const bool inView = view && view->cameraExtents(horizontal, vertical) && p.y >= 0.1f &&
                        std::fabs(p.x / p.y) <= horizontal / 2 && std::fabs(p.z / p.y) <= vertical / 2;
    // Settles glare1 for this frame; glareHidden leaves glare0 showing.
    setNodeShown(glare1, inView && !glareHidden);

    p = rotate(p, toCamera);
    const qvVector q{-p.x, 0, -p.z};
    for (int k = 1; k <= elementCount; ++k) {
        // With four elements the shares run 0.5, 0.75, 1, 1.25. With none the loop is skipped, so
        // nothing divides by zero.
        const float share = static_cast<float>(k + 1) / static_cast<float>(elementCount);
        setNodeMatrix(elementSpaces[k - 1], 0, translationMatrix(share * q));
    }
    activate(1);
}
