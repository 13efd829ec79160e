// Streaming end to end: a headless 3-D view draws room "aa"; its streaming
// trigger asks the pump for "ab"; frames go on while the worker reads it;
// the next request completes the load, and a query through the portal of
// "aa" then reaches the room of "ab".
#include <gtest/gtest.h>

#include <string>

#include "engine/world/module_pump.h"
#include "engine/world/tests/world_fixture.h"
#include "render/collision_shape.h"
#include "render/engine_install.h"
#include "render/leaf_nodes.h"
#include "render/node_query.h"
#include "render/render_context.h"
#include "testkit/wait_for.h"

namespace {

// The module name a trigger's tag carries in its first word.
std::string triggerName(const TagRecord& tag) {
    std::string name;
    for (int i = 0; i < 4 && tag.wordCount > 0; ++i)
        if (const char c = static_cast<char>(tag.words[0] >> (8 * i))) name += c;
    return name;
}

TEST(StreamingDemo, AModuleStreamsInWhileTheViewDraws) {
    installRenderInEngine();
    {
        WorldFixture world;
        ASSERT_TRUE(testkit::writeStreamingPair(world.dir.path()));
        qvView base(64, 48, 2, kSurfaceZBuffer);
        qvCamera camera;
        qvView3D view(&base, {0, 0, 0, 0}, &camera, nullptr);
        view.createModulePump();
        qvModule* aa = view.loadModule(".\\", "aa.b3d", nullptr);
        ASSERT_EQ(NameTable::resolveLinks(), nullptr);
        camera.root = aa->findNode("room_aa");
        ASSERT_NE(camera.root, nullptr);
        view.render();
        ASSERT_NE(view.renderContext(), nullptr);

        auto* trigger = static_cast<ShapeNode*>(aa->findNode("trigger_aa"));
        ASSERT_NE(trigger, nullptr);
        ASSERT_EQ(trigger->tag.code, testkit::kStreamingTriggerCode);
        const std::string wanted = triggerName(trigger->tag);
        ASSERT_EQ(wanted, "ab");
        ModulePump& pump = *view.modulePump();
        pump.request(trigger->tag.code, wanted.c_str());
        int frames = 0;
        ASSERT_TRUE(testkit::waitFor([&] {
            view.render();
            ++frames;
            return pump.done();
        }));
        EXPECT_GE(frames, 1);
        EXPECT_EQ(view.findModule("ab"), nullptr);  // not before the next request
        pump.request(trigger->tag.code, wanted.c_str());
        qvModule* ab = view.findModule("ab");
        ASSERT_NE(ab, nullptr);
        view.render();

        // From the middle of "aa" through its portal at x = 10.
        NodeQuery query;
        query.start = {0, 0, 5};
        query.end = {14, 0, 5};
        const int answer = camera.root->collide(kQueryOwnGeometry, query);
        EXPECT_TRUE(answer & kCollidePortal) << answer;
        EXPECT_EQ(query.reachedNode, ab->findNode("room_ab"));
    }
    uninstallRenderFromEngine();
}

}  // namespace
