// A switch node cycled by the world clock.
#include "moving/anm_key.h"

#include <gtest/gtest.h>

#include "engine/name_table.h"
#include "render/group_nodes.h"

namespace {

TEST(AnmKey, TheFrameFollowsTheClock) {
    qvCaseNode lights("lights");
    lights.setListCount(4);
    NameTable::define("lights", &lights);
    {
        NetSystemBase world;
        new anmkey(&world, "lights", 4, 2.0);
        struct Case {
            double time;
            int frame;
        };
        for (Case c : {Case{5.0, 2}, Case{0.0, 0}, Case{1.6, 3}, Case{2.1, 0}}) {
            world.totalTime = c.time;
            world.taskManager().tick();
            EXPECT_EQ(lights.index, c.frame) << c.time;
        }
        // Without a period it keeps running and changes nothing.
        auto* still = new anmkey(&world, "lights", 4, 0);
        world.taskManager().tick();
        EXPECT_EQ(still->pendingActivations(), 1);
    }
    NameTable::clear();
}

}  // namespace
