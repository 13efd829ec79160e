// The physics detail rule: how finely a model steps and when its body
// collides as a box, against an observer of this station or of another.
#include "vehicles/vehicle/physics_detail.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* name;
    qvVector at;  // the vehicle in the observer's frame
    bool networked, fully, onGround, asks;
    qvVector relativeVelocity;
    int mode;
    bool box;
};

constexpr float kRadii = 4;  // box reach² = 1.5 × 16 = 24 at rest
constexpr float kDt = 0.1f;

TEST(PhysicsDetailRule, EachConditionAndItsEdges) {
    const qvVector still;
    const Case cases[] = {
        // Closeness y² + 2x² below 900 counts for another station's observer only.
        {"local observer 25 m ahead", {0, 25, 0}, false, false, true, false, still, 1, false},
        {"networked 25 m ahead", {0, 25, 0}, true, false, true, false, still, 3, true},
        {"networked 29.9 m ahead", {0, 29.9f, 0}, true, false, true, false, still, 3, true},
        {"networked 30 m ahead: not below", {0, 30, 0}, true, false, true, false, still, 1, false},
        {"networked 25 m beside: lateral counts double",
         {25, 0, 0},
         true,
         false,
         true,
         false,
         still,
         1,
         false},
        {"networked 20 m beside, 5 ahead: 825", {20, 5, 0}, true, false, true, false, still, 3, true},
        {"networked 21 m beside: 882", {-21, 0, 0}, true, false, true, false, still, 3, true},
        {"networked behind counts as ahead", {0, -25, 0}, true, false, true, false, still, 3, true},
        // A fully stepped model on its wheels keeps its step within 80 m.
        {"full model 79 m ahead", {0, 79, 0}, false, true, true, false, still, 3, false},
        {"full model 80 m ahead: not below", {0, 80, 0}, false, true, true, false, still, 1, false},
        {"full model, height counts: 6100", {0, 60, 50}, false, true, true, false, still, 3, false},
        {"full model, height counts: 6625", {0, 60, 55}, false, true, true, false, still, 1, false},
        {"full model, every wheel in the air", {0, 40, 0}, false, true, false, false, still, 1, false},
        {"plain model on its wheels stays plain", {0, 40, 0}, false, false, true, false, still, 1, false},
        {"networked, full model 70 m beside", {70, 0, 0}, true, true, true, false, still, 3, false},
        // A model with pushes for its coming step steps fully anywhere.
        {"model asks, 500 m away", {0, 500, 0}, false, false, false, true, still, 3, false},
        {"model asks, networked far", {300, 0, 0}, true, false, true, true, still, 3, false},
        // A local observer's bodies: summed radii, × √1.5, grown while closing.
        {"inside the reach", {0, 4.8f, 0}, false, false, true, false, still, 1, true},
        {"at the reach: not below", {0, 5, 0}, false, false, true, false, still, 1, false},
        {"beside inside the reach", {4.8f, 0, 0}, false, false, true, false, still, 1, true},
        {"closing 10 m/s adds 1 m", {0, 6, 0}, false, false, true, false, {0, -10, 0}, 1, true},
        {"closing 10 m/s, 6.2 m: 37.5 reached",
         {0, 6.2f, 0},
         false,
         false,
         true,
         false,
         {0, -10, 0},
         1,
         false},
        {"opening 10 m/s adds nothing", {0, 6, 0}, false, false, true, false, {0, 10, 0}, 1, false},
        {"passing across adds nothing", {0, 6, 0}, false, false, true, false, {10, 0, 0}, 1, false},
        {"closing from behind", {0, -6, 0}, false, false, true, false, {0, 10, 0}, 1, true},
        // Another station's observer: closeness alone, whatever the radii.
        {"networked inside the reach", {0, 2, 0}, true, false, true, false, still, 3, true},
        {"networked closing fast, 31 m", {0, 31, 0}, true, false, true, false, {0, -400, 0}, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsDetailScene s;
        s.inObserverFrame = c.at;
        s.networkedObserver = c.networked;
        s.modelStepsFully = c.fully;
        s.wheelOnGround = c.onGround;
        s.modelAsksFullStepping = c.asks;
        s.relativeVelocity = c.relativeVelocity;
        s.radii = kRadii;
        s.dt = kDt;
        const PhysicsDetail d = choosePhysicsDetailOf(s);
        EXPECT_EQ(d.stepMode, c.mode);
        EXPECT_EQ(d.boxDetail, c.box);
    }
}

}  // namespace
