// A received message for the roadside objects: a box and the ovation item
// hosted here (message id 0, no network) and a guest copy of each
// (message ids 70003 and 80003), standing on the fixture road. The scoring
// node "score_sign" exists.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/name_table.h"
#include "moving/item_messages.h"
#include "moving/roadside_registry.h"
#include "net/net_hooks.h"
#include "render/group_nodes.h"
#include "testkit/moving_scene.h"
#include "testkit/roadside_fixture.h"
#include "testkit/temp_dir.h"

namespace {

void quiet(const char*, long) {}

void loadKindsOnce() {
    static std::unique_ptr<testkit::TempDir> dir;
    if (dir) return;
    dir = std::make_unique<testkit::TempDir>(testkit::TempDir::Enter::Yes);
    testkit::loadRoadsideKinds();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    net::setWarningHook(quiet);
    if (size > (1u << 16)) return 0;
    loadKindsOnce();
    qvCaseNode shown("score_sign");
    shown.setListCount(2);
    NameTable::define("score_sign", &shown);
    {
        testkit::MovingScene scene;
        const qvMatrix a = translationMatrix(0, 0, 1), b = translationMatrix(3, 0, 1);
        const qvMatrix c = translationMatrix(0, 3, 1), d = translationMatrix(3, 3, 1);
        makeHostRoadsideObject(&scene.world, scene.room, scene.ballObject(0.5f, "bin"), a, 1, 0, 0);
        makeGuestRoadsideObject(&scene.world, scene.room, scene.ballObject(0.5f, "bin"), b, 1, 1, 0, 70000);
        makeHostRoadsideObject(&scene.world, scene.room, scene.ballObject(0.5f, "ball"), c, 51, 0, 0);
        makeGuestRoadsideObject(&scene.world, scene.room, scene.ballObject(0.5f, "ball"), d, 51, 1, 0, 80000);
        routeNetMessage(movingItemChannelId, data, static_cast<int>(size));
        scene.frame();
    }
    NameTable::clear();
    return 0;
}
