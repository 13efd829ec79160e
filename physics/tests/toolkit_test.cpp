/*
 * Checks the small helpers the physics code leans on: logging, the clock, table sine, angle
 * wrapping, vector and root helpers, fatal checks and the conversions between matrices and
 * position with angles. Expected values sit on or just beside each limit, so a shifted bound shows
 * up. Tests that log enter a temporary directory first, because warn.log is written to the current
 * one. The fatal checks end the process, so they run as death tests and are judged by exit code
 * and log text.
 */
#include <cmath>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "engine/pos_angles.h"
#include "physics/fatal_report.h"
#include "physics/geometry.h"
#include "physics/physics_clock.h"
#include "testkit/temp_dir.h"

namespace {

TEST(ToolkitTest, ErrlogShortensOnlyHugeTexts) {
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    std::string whole(10000, 'a');
    errlog(whole.c_str());
    EXPECT_EQ(dir.read("warn.log"), whole);
    std::string huge(10001, 'b');
    errlog(huge.c_str());
    // The log is appended to, so the first 10000 characters belong to the earlier text. In the
    // expected message 2711 is 10001 in hexadecimal.
    std::string log = dir.read("warn.log").substr(10000);
    EXPECT_EQ(log,
              "\nerrlog string parameter has inconvinient size-10001(2711), but its first 50 butes are\n" +
                  std::string(50, 'b'));
}

TEST(ToolkitTest, PhysicsClock) {
    double step = 0.28, total = 12.5;
    // The clock keeps the pointers: the later change of step is seen without another call. A step
    // of 0.28 is cut to 0.25, while 0.1 passes unchanged.
    initPhysicsGlobals(&step, &total);
    EXPECT_FLOAT_EQ(physicsDt(), 0.25f);
    step = 0.1;
    EXPECT_FLOAT_EQ(physicsDt(), 0.1f);
    EXPECT_FLOAT_EQ(physicsTime(), 12.5f);
}

TEST(ToolkitTest, TableSine) {
    double step = 0, total = 0;
    initPhysicsGlobals(&step, &total);
    // Angles outside one turn give 0 instead of being wrapped. Just below a full turn the angle is
    // cut down to whole degrees, so 6.2831 uses the entry for 359.
    EXPECT_EQ(tableSin(-0.01f), 0.0f);
    EXPECT_FLOAT_EQ(tableSin(6.2831f), static_cast<float>(std::sin(359 * 3.1415926 * 2 / 360)));
    EXPECT_EQ(tableSin(6.3f), 0.0f);
    EXPECT_FLOAT_EQ(tableSin(1.5707963f), 1.0f);
}

TEST(ToolkitTest, AngleNormalisation) {
    // One turn is taken off: 7 - 6.2831852 = 0.7168148. Both ends of the range are left as they
    // are, so neither flips to the other sign.
    EXPECT_NEAR(f2pi(7.0f, "t"), 0.7168148f, 1e-6);
    EXPECT_EQ(f2pi(-3.1415926f, "t"), -3.1415926f);
    EXPECT_EQ(f2pi(3.1415926f, "t"), 3.1415926f);
    float a = f2pi(1000.0f, "t");
    EXPECT_LE(std::fabs(a), 3.1415926f);
}

TEST(ToolkitTest, HelpersOfTheGameCode) {
    // An argument slightly outside -1..1 is taken as rounding error and gives the end value; at
    // 1.01 the error is too large to hide and NaN comes out.
    EXPECT_EQ(physicsAcos(1.005), 0.0);
    EXPECT_EQ(physicsAcos(-1.005), 3.1415926);
    EXPECT_TRUE(std::isnan(physicsAcos(1.01)));
    EXPECT_EQ(physicsSqrt(-1e-9), 0.0);
    float r1, r2;
    EXPECT_EQ(solveQuadratic(1, -3, 2, &r1, &r2), 2);
    // The larger root comes first. With a zero discriminant the single root is put into r1.
    EXPECT_FLOAT_EQ(r1, 2.0f);
    EXPECT_FLOAT_EQ(r2, 1.0f);
    EXPECT_EQ(solveQuadratic(1, 2, 1, &r1, &r2), 1);
    EXPECT_FLOAT_EQ(r1, -1.0f);
    EXPECT_EQ(solveQuadratic(1, 0, 1, &r1, &r2), 0);
    EXPECT_FLOAT_EQ(length(softLimitSpeed(qvVector(15, 0, 0))), 10.0f);
    EXPECT_FLOAT_EQ(length(softLimitSpeed(qvVector(0, 100, 0))), 20.0f);
    EXPECT_FLOAT_EQ(length(softLimitSpeed(qvVector(0, 0, 4))), 4.0f);
    // A NaN component has to count as outside, although plain comparisons with it are false.
    EXPECT_EQ(vecOutOfCube(qvVector(0, 0, NAN), 1.0f), 1);
    // The line from the origin to (2, 0, 4) reaches the plane z = 1 after a quarter of its length,
    // hence x = 0.5.
    qvVector onPlane =
        linePlaneIntersection(qvVector(0, 0, 1), qvVector(0, 0, 1), qvVector(0, 0, 0), qvVector(2, 0, 4));
    EXPECT_FLOAT_EQ(onPlane.x, 0.5f);
    EXPECT_FLOAT_EQ(onPlane.z, 1.0f);
}

TEST(ToolkitDeathTest, VelocityCheckLooksAtTheHorizontalOnly) {
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    // A fall of 1000 m/s and a horizontal speed right at the limit pass;
    // the same speed a little over it, split between x and y, does not.
    EXPECT_EXIT(
        {
            Check_V(qvVector(0, 0, 1000), "vertical", 150.0f);
            Check_V(qvVector(150, -150, 0), "at the limit", 150.0f);
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
    // The death test body ran in a child process, so the log file is where the parent can see what
    // it reported.
    EXPECT_EQ(dir.read("warn.log").find("FATAL"), std::string::npos);
    EXPECT_EXIT(Check_V(qvVector(0, -150.5f, 1000), "sideways", 150.0f), testing::ExitedWithCode(1), "");
    EXPECT_NE(dir.read("warn.log").find("sideways\nCheck_V: lenVxy>150.000000"), std::string::npos);
}

TEST(ToolkitDeathTest, FatalChecks) {
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    EXPECT_EXIT(Check_V(qvVector(150.5f, 0, 0), "SoundPlay2D #1", 150.0f), testing::ExitedWithCode(1), "");
    std::string log = dir.read("warn.log");
    EXPECT_NE(log.find("\n\nFATAL dynamic error on "), std::string::npos);
    EXPECT_NE(log.find("SoundPlay2D #1\nCheck_V: lenVxy>150.000000 \nV=150.500000 0.000000 0.000000\n"),
              std::string::npos);
    EXPECT_NE(log.find("FATAL dynamic error."), std::string::npos);
    // The limit lies between 1000, which AngleNormalisation wraps normally, and 1000.5, which is
    // fatal.
    EXPECT_EXIT(f2pi(1000.5f, "caller"), testing::ExitedWithCode(1), "");
    EXPECT_NE(dir.read("warn.log").find("f2pi(). param =1000.500000, too large.\ncaller"), std::string::npos);
}

TEST(ToolkitTest, TimeStampForm) {
    char stamp[64];
    timeStamp(stamp, sizeof stamp);
    std::string s = stamp;
    // Fields of two, three and four characters joined by dashes, a space, then eight more
    // characters make 20.
    ASSERT_EQ(s.size(), 20u);
    EXPECT_EQ(s[2], '-');
    EXPECT_EQ(s[6], '-');
    EXPECT_EQ(s[11], ' ');
}

TEST(ToolkitTest, PositionAndAngleForms) {
    const qvMatrix m = matrixFromPosAngles(3, -4, 5, 1.1, -0.3, 2.2);
    double d[6];
    matrixToPosAnglesDouble(m, &d[0], &d[1], &d[2], &d[3], &d[4], &d[5]);
    float f[6], arr[6];
    matrixToPosAnglesFloat(m, &f[0], &f[1], &f[2], &f[3], &f[4], &f[5]);
    matrixToPosAnglesArray(m, arr);
    const double expected[6] = {3, -4, 5, 1.1, -0.3, 2.2};
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(d[i], expected[i], 1e-6) << i;
        // Exact equality is intended: the float forms must be the double results rounded once, not
        // a separate calculation.
        EXPECT_EQ(f[i], static_cast<float>(d[i])) << i;
        EXPECT_EQ(arr[i], f[i]) << i;
    }
    const qvMatrix rebuilt = matrixFromPosAnglesArray(d);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(rebuilt.at(r, c), m.at(r, c), 1e-6);

    // Settling a body upright from the float angles keeps its heading.
    const qvMatrix upright = matrixFromPosAngles(qvVector(f[0], f[1], f[2]), f[3], 0, 0);
    const qvVector heading = normalize(qvVector(m.row[1].x, m.row[1].y, 0));
    EXPECT_NEAR(dot(upright.row[1], heading), 1, 1e-6);
    EXPECT_NEAR(upright.row[2].z, 1, 1e-6);
}

TEST(ToolkitTest, PlacementMatrixTurnsPitchWithItsOwnSign) {
    const float cases[][3] = {{0.4f, 0.3f, -0.2f}, {-2.0f, -1.0f, 2.5f}, {1.5f, 0, 0.7f}};
    for (const auto& t : cases) {
        // The reference is built step by step: the turn about y first, then about x, then about z,
        // and the move last so that the turns don't affect it.
        qvMatrix expected = multiplyMatrix(rotationY(t[2]), rotationX(t[1]));
        expected *= rotationZ(t[0]);
        expected *= translationMatrix(1, 2, 3);
        const qvMatrix placed = placementMatrix(1, 2, 3, t[0], t[1], t[2]);
        // The engine's form counts pitch the other way, so only t[1] changes sign to reach the
        // same matrix.
        const qvMatrix engine = matrixFromPosAngles(1, 2, 3, t[0], -t[1], t[2]);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 3; ++c) {
                EXPECT_NEAR(placed.at(r, c), expected.at(r, c), 2e-6);
                EXPECT_NEAR(placed.at(r, c), engine.at(r, c), 1e-7);
            }
    }
}

}  // namespace
