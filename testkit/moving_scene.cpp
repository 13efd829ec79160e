// The moving bodies' test world.
#include "testkit/moving_scene.h"

#include "physics/collision_query.h"
#include "physics/physics_clock.h"
#include "render/collision_shape.h"
#include "render/group_nodes.h"
#include "render/leaf_nodes.h"

namespace testkit {

MovingScene::MovingScene(double step_) : step(step_) {
    // A world is entered: no cached geometry of an earlier one is trusted.
    resetCollisionNodeCache();
    resetMovingItemList();
    initMovingConstants();
    world.frameStep = step;
    initPhysicsGlobals(&world.frameStep, &world.totalTime);
}

MovingScene::~MovingScene() {
    world.taskManager().releaseAll();
    initPhysicsGlobals(nullptr, nullptr);
    resetCollisionNodeCache();
}

void MovingScene::frame() {
    world.runFrame(step);
}

qvGroupNode* MovingScene::ballObject(float radius, const char* name) {
    auto object = std::make_unique<qvGroupNode>(name);
    auto* proxy = new qvGroupNode("");
    auto* shape = new ShapeNode("", skSphere);
    shape->shape = CollisionShape::sphere(qvVector(), radius);
    proxy->addChild(0, shape, nullptr);
    object->addChild(0, proxy, nullptr);
    object->proxy = proxy;
    object->radius = radius;
    objects_.push_back(std::move(object));
    return objects_.back().get();
}

TestBall::TestBall(MovingScene& scene, const qvVector& position, float radius, float mass, const char* name)
    : _MovingItem(&scene.world, scene.room, scene.ballObject(radius, name), translationMatrix(position),
                  translationMatrix(position), radius, _MotionObject::AO_BY_NODE) {
    setUp(radius, mass);
}

TestBall::TestBall(MovingScene& scene, int netId_, const qvVector& position, float radius, const char* name)
    : _MovingItem(&scene.world, scene.room, scene.ballObject(radius, name), translationMatrix(position),
                  translationMatrix(position), radius, netId_, _MotionObject::AO_BY_NODE) {
    setUp(radius, mass);
}

void TestBall::setUp(float radius_, float mass_) {
    shape = kShapeSphere;
    const float I = 0.4f * mass_ * radius_ * radius_;
    setMassInertia(mass_, qvVector(I, I, I));
    out.inertia = inertia;
    modeWord |= kModeResting | kModeMayStop;
    scheduled = 1;
    activate(0);
}

void TestBall::run() {
    ++runs;
    if (!isReplica) {
        savePrevState();
        make_new_Pos();
        Move(static_cast<float>(physicsDt()), 0);
    }
    _MovingItem::run();
}

void TestBall::hitNotice(const qvVector&, const qvVector& impulse) {
    ++notices;
    lastImpulse = impulse;
}

}  // namespace testkit
