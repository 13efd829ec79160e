// The articulation check: relative yaw, pitch and roll of the two bodies
// against their limits, the roll gate, and the fatal report of a matrix
// whose angles cannot be normalised.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>

#include "engine/pos_angles.h"
#include "testkit/temp_dir.h"
#include "vehicles/coupling/untangle.h"

namespace untangle_test {

// Factor from degrees to radians, the unit attitude() takes: 136 * kDeg is about 2.374.
constexpr double kDeg = 3.14159265358979323846 / 180;

qvMatrix attitude(double yaw, double pitch, double roll, const qvVector& at = qvVector()) {
    return matrixFromPosAngles(at, yaw, pitch, roll);
}

TEST(Untangle, RelativeAttitudesAgainstTheirLimits) {
    // The tractor is itself turned by 30 degrees, so a check of the semitrailer's own heading
    // would fail the table: in the -136 degree case that heading is -106 degrees, within the range
    // the 120 degree case allows, and only the relative yaw is out of bounds.
    const qvMatrix tractor = attitude(30 * kDeg, 0, 0, qvVector(100, 50, 3));
    struct Case {
        const char* what;
        double yaw, pitch, roll;
        int expected;
    };
    const Case cases[] = {
        {"in line", 0, 0, 0, 0},
        {"jack-knifed 136 degrees", 136 * kDeg, 0, 0, 1},
        {"jack-knifed 136 degrees the other way", -136 * kDeg, 0, 0, 1},
        {"jack-knifed 136 degrees and rolled", 136 * kDeg, 0, 30 * kDeg, 1},
        {"turned 120 degrees", 120 * kDeg, 0, 0, 0},
        {"pitched 50 degrees, rolled 9 (checked before the gate)", 0, 50 * kDeg, 9 * kDeg, 1},
        {"rolled 50 degrees", 0, 0, 50 * kDeg, 1},
        {"rolled 20 degrees, both views within", 0, 0, 20 * kDeg, 0},
        {"turned and rolled within", 60 * kDeg, 10 * kDeg, 20 * kDeg, 0},
        {"just within the yaw limit", kUntangleYawLimit - 1e-4, 0, 0, 0},
        {"just beyond the yaw limit", kUntangleYawLimit + 1e-4, 0, 0, 1},
        {"just within the pitch limit", 0, kUntanglePitchRollLimit - 1e-4, 0, 0},
        {"just beyond the pitch limit", 0, kUntanglePitchRollLimit + 1e-4, 0, 1},
        {"just within the roll limit", 0, 0, kUntanglePitchRollLimit - 1e-4, 0},
        {"just beyond the roll limit", 0, 0, kUntanglePitchRollLimit + 1e-4, 1},
    };
    for (const Case& c : cases) {
        // The relative attitude is the semitrailer's rotation applied in the
        // tractor's frame, wherever the semitrailer stands.
        qvMatrix semi = multiplyMatrix(attitude(c.yaw, c.pitch, c.roll), tractor);
        // The product leaves the semitrailer at the tractor's own position, 100, 50, 3; it is
        // moved off so that the distance between the two bodies is seen not to matter.
        semi.row[3] = qvVector(95, 45, 3.5f);
        // Copies from before the call, to show that the check leaves its inputs alone. The loop
        // compares one component of each row, the position row included.
        const qvMatrix tractorBefore = tractor, semiBefore = semi;
        EXPECT_EQ(UnTangleSemiTrailer(tractor, semi), c.expected) << c.what;
        for (int r = 0; r < 4; ++r) {
            EXPECT_EQ(tractor.row[r].x, tractorBefore.row[r].x);
            EXPECT_EQ(semi.row[r].y, semiBefore.row[r].y);
        }
    }
}

TEST(Untangle, IdenticalMatricesAreWithinBounds) {
    // A yaw of 2.0 is about 115 degrees, yet the relative attitude of a matrix to itself is no
    // rotation.
    const qvMatrix m = attitude(2.0, 0.3, -0.2, qvVector(-40, 10, 7));
    EXPECT_EQ(UnTangleSemiTrailer(m, m), 0);
}

TEST(UntangleDeathTest, ADegenerateMatrixEndsTheProgramNamingTheAngle) {
    qvMatrix broken;
    // NaN in the first two rows spreads into the angles computed from them, and no adding or
    // taking off of full turns brings a NaN into range.
    broken.row[0] = qvVector(std::numeric_limits<float>::quiet_NaN(), 0, 0);
    broken.row[1] = qvVector(0, std::numeric_limits<float>::quiet_NaN(), 0);
    // The log is opened below by its bare name, so the temporary directory has to be entered
    // before the call that ends the program; a log left by another run cannot then satisfy the
    // search.
    testkit::TempDir dir{testkit::TempDir::Enter::Yes};
    // The call runs in a child process, so the test itself lives on to read what was written to
    // disk.
    EXPECT_DEATH(UnTangleSemiTrailer(qvMatrix(), broken), "");
    std::ifstream log("warn.log");
    const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("UnTangleSemiTrailer#"), std::string::npos) << text;
}

}  // namespace untangle_test
