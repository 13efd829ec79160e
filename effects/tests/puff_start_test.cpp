/*
 * Starts one puff in a room and ticks the world's tasks until none is left, checking that the
 * puff's node has gone too.
 */
#include "effects/puff_start.h"

#include <gtest/gtest.h>

#include "moving/motion_effect.h"
#include "render/group_nodes.h"

namespace {

TEST(PuffStart, APuffPlaysItsNineFramesOnceAndReleasesItself) {
    NetSystemBase world;
    world.frameStep = 0.1;
    RoomNode room("room");
    PuffEffect* puff = startPuffEffect(&world, &room, qvVector(1, 2, 3), "dust", "none");
    EXPECT_EQ(puff->columns, kPuffGrid);
    EXPECT_EQ(puff->frameCount, 9);
    EXPECT_NEAR(puff->life, 0.9, 1e-9);
    EXPECT_EQ(puff->node.position.z, 3.0f);
    TaskManager& tasks = world.taskManager();
    int runs = 0;
    // The cap of 50 makes a puff that never ends fail the test instead of hanging it.
    while (tasks.firstTask() && runs < 50) {
        tasks.tick();
        ++runs;
    }
    EXPECT_EQ(tasks.firstTask(), nullptr);
    EXPECT_GE(runs, 9);
    EXPECT_EQ(room.childList(0), nullptr);
}

}  // namespace
