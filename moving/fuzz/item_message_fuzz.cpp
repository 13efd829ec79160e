// A received moving-item message as the world's chain hands it to the
// bodies: a body hosted here (message id 0, no network) and a guest copy
// (message id 70003) lying on a road, and a roadside node "post1" that
// may fall.
#include <cstddef>
#include <cstdint>

#include "engine/name_table.h"
#include "moving/item_messages.h"
#include "moving/moving_world.h"
#include "net/net_hooks.h"
#include "render/group_nodes.h"
#include "testkit/moving_scene.h"
#include "testkit/recording_moving_world.h"

namespace {

void quiet(const char*, long) {}

class FuzzWorld : public testkit::RecordingMovingWorld {
public:
    bool isFallingNode(qvNode* node) override { return node == post; }
    qvNode* post = nullptr;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    net::setWarningHook(quiet);
    if (size > (1u << 16)) return 0;
    FuzzWorld world;
    setMovingWorld(&world);
    {
        qvSpace post("post1");
        world.post = &post;
        NameTable::define("post1", &post);
        testkit::MovingScene scene;
        new testkit::TestBall(scene, qvVector(0, 0, 0.5f), 0.5f, 1, "host");
        new testkit::TestBall(scene, 70000, qvVector(2, 0, 0.5f), 0.5f, "copy");
        routeNetMessage(movingItemChannelId, data, static_cast<int>(size));
        scene.frame();
    }
    NameTable::clear();
    setMovingWorld(nullptr);
    return 0;
}
