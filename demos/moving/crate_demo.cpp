// Crates on the fixture road: one dropped from 1 m lands flat and rests,
// one released on an edge tips onto a face, and a second one dropped onto
// a resting crate stays on top of it. Prints each crate's way down and
// answers 1 when something is not as it should be.
//
//   rovan_crate_demo
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "testkit/moving_scene.h"

namespace {

using testkit::MovingScene;
using testkit::TestCrate;

constexpr double kStep = 0.02;

// 1 when a face of the crate lies level.
float flatness(const TestCrate& c) {
    return std::max({std::fabs(c.M.row[0].z), std::fabs(c.M.row[1].z), std::fabs(c.M.row[2].z)});
}

void print(const char* when, const TestCrate& c) {
    std::printf("  %-9s centre at %7.3f %7.3f %7.3f, level %.4f, %s\n", when,
                static_cast<double>(c.M.row[3].x), static_cast<double>(c.M.row[3].y),
                static_cast<double>(c.M.row[3].z), static_cast<double>(flatness(c)),
                c.restFlag ? "at rest" : "moving");
}

// Runs the scene until the crate rests (at most `seconds`), printing its
// state every half second; the time it took.
double settle(MovingScene& scene, const TestCrate& c, double seconds) {
    int frame = 0;
    const int last = static_cast<int>(seconds / kStep);
    for (; frame < last && !c.restFlag; ++frame) {
        scene.frame();
        if (frame % 25 == 24) {
            char when[16];
            std::snprintf(when, sizeof when, "%.1f s:", (frame + 1) * kStep);
            print(when, c);
        }
    }
    return frame * kStep;
}

bool check(bool ok, const char* what) {
    std::printf("  %s: %s\n", what, ok ? "yes" : "NO");
    return ok;
}

bool dropped() {
    std::printf("A 1 m crate of 100 kg dropped from 1 m onto the road:\n");
    MovingScene scene(kStep);
    TestCrate c(scene, qvVector(0, 0, 1.5f));
    c.start();
    print("start:", c);
    const double t = settle(scene, c, 3);
    std::printf("  at rest after %.2f s\n", t);
    return check(c.restFlag && std::fabs(c.M.row[3].z - 0.5f) <= 0.011f && flatness(c) > 0.999f,
                 "flat and at rest within 3 s, 1 cm at most from its rest height");
}

bool onAnEdge() {
    std::printf("A crate released on an edge:\n");
    MovingScene scene(kStep);
    TestCrate c(scene, multiplyMatrix(rotationY(0.6f), translationMatrix(0, 0, 0.72f)));
    c.start();
    print("start:", c);
    settle(scene, c, 5);
    print("end:", c);
    return check(flatness(c) > 0.999f && std::fabs(c.M.row[3].z - 0.5f) < 0.02f, "tipped onto a face");
}

bool stacked() {
    std::printf("A crate dropped onto another:\n");
    MovingScene scene(kStep);
    TestCrate lower(scene, qvVector(0, 0, 0.51f), 1, 100, "lower");
    TestCrate upper(scene, qvVector(0.1f, 0.05f, 2.5f), 1, 100, "upper");
    lower.start();
    upper.start();
    float lowest = 10;
    for (int i = 0; i < 200; ++i) {
        scene.frame();
        lowest = std::min(lowest, upper.M.row[3].z);
        if (i % 25 == 24) print("upper:", upper);
    }
    print("lower:", lower);
    std::printf("  the upper crate's centre came down to %.3f m\n", static_cast<double>(lowest));
    return check(lowest > 0.95f && std::fabs(upper.M.row[3].z - 1.5f) < 0.06f &&
                     std::fabs(lower.M.row[3].z - 0.5f) < 0.02f,
                 "on top of the lower one, never through it");
}

}  // namespace

int main() {
    const bool a = dropped();
    const bool b = onAnEdge();
    const bool c = stacked();
    const bool good = a && b && c;
    std::printf(good ? "as expected\n" : "NOT as expected\n");
    return good ? 0 : 1;
}
