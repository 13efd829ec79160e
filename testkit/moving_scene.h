// A small world for the moving bodies: a networked world view without a
// network, the fixture road (cluster "room0001", level asphalt at height 0
// around the origin), and the physics clock reading the world's clock. Balls
// are sphere bodies with a scene object of their own (a group whose
// collision proxy is a sphere) that move every frame in the order every
// moving body does: keep the state, add the frame's forces, move, run.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "moving/moving_box.h"
#include "moving/moving_item.h"
#include "net/net_world.h"
#include "render/group_nodes.h"
#include "testkit/fixture_road.h"

namespace testkit {

// The scene's world: a networked world whose objects announced by other
// stations are made by the scene's factory (none: nothing is made).
class MovingSceneWorld : public qvNetWorld {
public:
    using Factory = std::function<int(const char* object, const qvMatrix& matrix, int netId)>;
    explicit MovingSceneWorld(NetStation* station) : qvNetWorld(station) {}
    int makeObject(const char*, const char*, const char* object, int, float, int, qvMatrix matrix,
                   int netId) override {
        return factory ? factory(object, matrix, netId) : 0;
    }
    // The world's own records, then the moving items' messages (as the
    // game's world passes them on).
    int handleGateMessage(int id, const void* data, int length) override;
    Factory factory;
};

class MovingScene {
public:
    // A fresh list of moving bodies and priorities; frames of `step` seconds.
    // With a station the world plays on it; without one it plays alone.
    explicit MovingScene(double step = 0.02, NetStation* station = nullptr);
    // The bodies go first, then the scene they live in.
    ~MovingScene();
    MovingScene(const MovingScene&) = delete;
    MovingScene& operator=(const MovingScene&) = delete;

    // One frame: the clock, the tasks (the bodies' runs), the exchange.
    void frame();
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }

    // A scene object for a ball of the radius (the scene keeps it).
    qvGroupNode* ballObject(float radius, const char* name = "ball");

    double step;
    MovingSceneWorld world;
    FixtureRoad road;
    RoomNode* room = road.room;

private:
    std::vector<std::unique_ptr<qvGroupNode>> objects_;
};

// A sphere body of the given radius and mass (inertia of a solid ball),
// placed with its centre at `position`; it starts running at once. Mode
// bits 8 and 2: it rests on what it lies on and may stop.
class TestBall : public _MovingItem {
public:
    TestBall(MovingScene& scene, const qvVector& position, float radius, float mass = 1,
             const char* name = "ball");
    // A guest copy of another station's ball.
    TestBall(MovingScene& scene, int netId, const qvVector& position, float radius,
             const char* name = "copy");

    void run() override;
    // Counts the impulses its contacts report.
    void hitNotice(const qvVector& point, const qvVector& impulse) override;

    int runs = 0;
    int notices = 0;
    qvVector lastImpulse;

private:
    void setUp(float radius, float mass);
};

// A crate: a cube of side `size` and the mass, its centre at `position`,
// its eight corners as box points and its six faces as planes (the node
// and body frames agree). It collides as a box; `start` sets it running
// with the resting mode bits, as the roadside objects do.
class TestCrate : public _MovingBox {
public:
    TestCrate(MovingScene& scene, const qvVector& position, float size = 1, float mass = 100,
              const char* name = "crate");
    TestCrate(MovingScene& scene, const qvMatrix& placement, float size = 1, float mass = 100,
              const char* name = "crate");

    void start();
    void run() override;

    float size;
    int runs = 0;

private:
    void setUp(float mass);
};

}  // namespace testkit
