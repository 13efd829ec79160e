#include "vehicles/coupling/untangle.h"

#include <cmath>

#include "engine/pos_angles.h"
#include "physics/physics_clock.h"

namespace {

// The attitude of `of` seen from `from`: the rotation of of × from⁻¹,
// its three angles normalised, each report naming its angle.
struct Attitude {
    double yaw, pitch, roll;
};

Attitude relativeAttitude(const qvMatrix& of, const qvMatrix& from, const char* yawText,
                          const char* pitchText, const char* rollText) {
    qvMatrix r = multiplyMatrix(of, inverse(from));
    r.row[3] = qvVector();
    double x, y, z, a, b, c;
    matrixToPosAngles(r, x, y, z, a, b, c);
    return {f2pi(static_cast<float>(a), yawText), f2pi(static_cast<float>(b), pitchText),
            f2pi(static_cast<float>(c), rollText)};
}

bool outOfBounds(const Attitude& t) {
    return std::fabs(t.yaw) > kUntangleYawLimit || std::fabs(t.pitch) > kUntanglePitchRollLimit ||
           std::fabs(t.roll) > kUntanglePitchRollLimit;
}

}  // namespace

int UnTangleSemiTrailer(const qvMatrix& tractor, const qvMatrix& semitrailer) {
    const Attitude fromTractor = relativeAttitude(semitrailer, tractor, "UnTangleSemiTrailer#1",
                                                  "UnTangleSemiTrailer#2", "UnTangleSemiTrailer#3");
    if (outOfBounds(fromTractor)) return 1;
    // A pair that hardly rolls against each other needs no second look.
    if (std::fabs(fromTractor.roll) < kUntangleRollGate) return 0;
    const Attitude fromSemitrailer = relativeAttitude(tractor, semitrailer, "UnTangleSemiTrailer#4",
                                                      "UnTangleSemiTrailer#5", "UnTangleSemiTrailer#6");
    return outOfBounds(fromSemitrailer) ? 1 : 0;
}
