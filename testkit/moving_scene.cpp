// The moving bodies' test world.
#include "testkit/moving_scene.h"

#include "moving/item_messages.h"
#include "physics/collision_query.h"
#include "physics/physics_clock.h"
#include "render/collision_shape.h"
#include "render/group_nodes.h"
#include "render/leaf_nodes.h"

namespace testkit {

// The base world is asked first; a message it takes does not reach the moving items.
int MovingSceneWorld::handleGateMessage(int id, const void* data, int length) {
    if (qvNetWorld::handleGateMessage(id, data, length)) return 1;
    return routeNetMessage(id, data, length);
}

MovingScene::MovingScene(double step_, NetStation* station) : step(step_), world(station) {
    // A world is entered: no cached geometry of an earlier one is trusted.
    resetCollisionNodeCache();
    resetMovingItemList();
    initMovingConstants();
    world.frameStep = step;
    // The physics keeps the addresses of these two members and not copies, so it follows this
    // world's clock until the destructor clears them.
    initPhysicsGlobals(&world.frameStep, &world.totalTime);
}

MovingScene::~MovingScene() {
    // Done in the body, while the world, the room and the scene objects still exist; the members
    // are destroyed only after it.
    world.taskManager().releaseAll();
    initPhysicsGlobals(nullptr, nullptr);
    resetCollisionNodeCache();
}

void MovingScene::frame() {
    world.runFrame(step);
}

// The returned pointer does not own the group: it lives as long as the scene. The proxy is both a
// child of the group and its collision proxy.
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
    // This constructor takes no mass, so the one passed here is the inherited member as the base
    // left it.
    setUp(radius, mass);
}

void TestBall::setUp(float radius_, float mass_) {
    shape = kShapeSphere;
    // Two fifths of mass times radius squared: mass 1 and radius 0.5 give 0.1 about each axis.
    const float I = 0.4f * mass_ * radius_ * radius_;
    setMassInertia(mass_, qvVector(I, I, I));
    out.inertia = inertia;
    modeWord |= kModeResting | kModeMayStop;
    scheduled = 1;
    activate(0);
}

void TestBall::run() {
    ++runs;
    // A replica is not moved here, but it still counts the run and goes through the base run.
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

TestCrate::TestCrate(MovingScene& scene, const qvVector& position, float size_, float mass_, const char* name)
    : TestCrate(scene, translationMatrix(position), size_, mass_, name) {}

// The body's radius is half the cube's diagonal, size times half the root of 3, so the sphere
// reaches the corners: 1.73 for a size of 2. The scene object's sphere has only half the side, 1
// for the same crate.
TestCrate::TestCrate(MovingScene& scene, const qvMatrix& placement, float size_, float mass_,
                     const char* name)
    : _MovingBox(&scene.world, scene.room, scene.ballObject(size_ * 0.5f, name), placement, placement,
                 size_ * 0.8660254f, _MotionObject::AO_BY_NODE, kDefaultRestitution, kDefaultFriction),
      size(size_) {
    setUp(mass_);
}

void TestCrate::setUp(float mass_) {
    const float h = size * 0.5f;
    // A solid cube's inertia: mass 100 and size 1 give about 16.7 about each axis.
    const float I = mass_ * size * size / 6;
    setMassInertia(mass_, qvVector(I, I, I));
    out.inertia = inertia;
    out.collisionRadius = radius;
    out.clearance1 = out.innerRadius = out.clearance3 = h;
    // The three low bits of i choose the signs of x, y and z: i = 5 gives (h, -h, h).
    for (int i = 0; i < 8; ++i) add_col_point(0, qvVector(i & 1 ? h : -h, i & 2 ? h : -h, i & 4 ? h : -h), 0);
    const qvVector normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    // The normals point outwards, and -h sets each face half a side from the centre.
    for (int i = 0; i < 6; ++i) nodeColPlanes[i].set(normals[i].x, normals[i].y, normals[i].z, -h);
    nColPlanes = 6;
    updateCollisionPlanes();
    pointSet = 0;
}

// The constructor does not do this, so a crate needs this call after it is made, where a ball
// activates itself.
void TestCrate::start() {
    modeWord |= kModeResting | kModeMayStop;
    scheduled = 1;
    activate(0);
}

void TestCrate::run() {
    ++runs;
    if (!isReplica) {
        // The box modes are checked before the state is saved and the forces are added.
        check_box_modes();
        savePrevState();
        make_new_Pos(0.0f);
        Move(static_cast<float>(physicsDt()), 0);
    }
    _MovingItem::run();
}

}  // namespace testkit
