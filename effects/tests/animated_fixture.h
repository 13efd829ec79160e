// Shared by the tests of the animated effects: a room with its effect
// pools, the effects' world (the material families of "common"), every
// effect switched on, the sort node the effects hang under, a recording
// link, and a recording view to draw them with.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "effect_world_link.h"
#include "effects/effect_materials.h"
#include "effects/effect_pools.h"
#include "effects/effect_switches.h"
#include "effects/room_effects.h"
#include "effects/sort_node.h"
#include "engine/matrix.h"
#include "platform/crt.h"
#include "render/render_context.h"
#include "testkit/effect_world.h"
#include "testkit/recording_effects_link.h"
#include "testkit/recording_view.h"
#include "testkit/temp_dir.h"

namespace animated_test {

// Two vectors within `tolerance` in each component.
inline ::testing::AssertionResult near(const qvVector& a, const qvVector& b, float tolerance = 1e-4f) {
    if (std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance &&
        std::fabs(a.z - b.z) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") is not (" << b.x
                                         << ", " << b.y << ", " << b.z << ")";
}

class AnimatedRoom {
public:
    explicit AnimatedRoom(int grf = 100) : dir(testkit::TempDir::Enter::Yes) {
        effects_test::showEffectWorld(link, world);
        link.settings = {static_cast<int16_t>(grf), 100};
        loadEffectMaterials(world.common.get(), world.trucks.get());
        effectSwitches = effectLevelsFor(grf, 100);
        room->frameStep = 0.1;
        roomEffects().room = room.get();
        roomEffects().sortNode = sort.get();
        createEffectPools(room.get());
        // The manager's first run is queued a frame later: from here on
        // every frame() steps the effects.
        room->taskManager().tick();
        platform::crtSrand(1);
        view.context->setHardwareMode(kDeviceMode);
    }
    ~AnimatedRoom() {
        room.reset();  // the room's tasks go, and the pools with them
        roomEffects().room = nullptr;
        roomEffects().sortNode = nullptr;
        effectSwitches = {};
        effectMaterials = {};
    }

    // One frame of the room's tasks (the UnManager steps every effect).
    void frame(double step = 0.1) {
        room->frameStep = step;
        room->runFrame(step);
    }
    int children() const {
        int n = 0;
        for (qvNode* c = sort->childList(0); c; c = c->nextSibling()) ++n;
        return n;
    }
    // A camera at `eye` looking along +y.
    void seeFrom(const qvVector& eye) { view.context->setCamera(translationMatrix(-eye), qvMatrix()); }

    testkit::TempDir dir;
    testkit::EffectWorld world;
    testkit::RecordingEffectsLink link;
    testkit::RecordingView view;
    std::unique_ptr<SortNode> sort = std::make_unique<SortNode>();
    std::unique_ptr<NetSystemBase> room = std::make_unique<NetSystemBase>();
};

}  // namespace animated_test
