// The foreground pass over real moving bodies: a guest copy beyond reach of
// the camera is released and ends the pass; the bodies this station drives
// are never released by it.
#include "game/moving_foreground.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/game_options.h"
#include "moving/moving_item_list.h"
#include "testkit/moving_scene.h"

namespace {

TEST(MovingForeground, GuestCopiesFarFromTheCameraAreReleased) {
    testkit::MovingScene scene;
    auto* own = new testkit::TestBall(scene, qvVector(400, 0, 1), 0.5f);
    auto* near = new testkit::TestBall(scene, 20010, qvVector(300, 0, 1), 0.5f);
    ForegroundBody* const* list = nullptr;
    const int count = movingForegroundBodies(&list);
    ASSERT_EQ(count, 2);
    // The list is newest first: the copy, then this station's ball.
    auto* first = static_cast<MovingForegroundBody*>(list[0]);
    EXPECT_EQ(first->item(), near);
    EXPECT_TRUE(list[0]->isRemoteCopy());
    EXPECT_TRUE(list[0]->hasReceivedState());
    EXPECT_FALSE(list[1]->isRemoteCopy());
    EXPECT_NEAR(list[0]->position().x, 300, 1e-3);
    EXPECT_NEAR(list[0]->receivedTarget().x, 300, 1e-3);
    // 300 m from the camera the copy stays; the ball 400 m away is this
    // station's and stays too.
    EXPECT_TRUE(runForegroundCopies(list, count, qvVector(0, 0, 1)));
    // From 317 m away the copy goes at the end of the frame.
    EXPECT_FALSE(runForegroundCopies(list, count, qvVector(-17, 0, 1)));
    scene.frame();
    EXPECT_EQ(movingForegroundBodies(&list), 1);
    EXPECT_EQ(static_cast<MovingForegroundBody*>(list[0])->item(), own);
}

// A replay's copies are made once, from the recording's creation records:
// one released for being far from the camera would never come back, so the
// pass takes none of them, however far.
TEST(MovingForeground, AReplaysCopiesStayFarFromTheCamera) {
    testkit::MovingScene scene;
    new testkit::TestBall(scene, 20010, qvVector(300, 0, 1), 0.5f);
    new testkit::TestBall(scene, 20020, qvVector(2000, 0, 1), 0.5f);
    const int mode = gameOptions().recordingMode;
    for (const int replay : {kRecordReplay, kRecordDemoReplay}) {
        gameOptions().recordingMode = replay;
        ForegroundBody* const* list = nullptr;
        const int count = movingForegroundBodies(&list);
        ASSERT_EQ(count, 2);
        EXPECT_TRUE(list[0]->hasReceivedState());
        EXPECT_FALSE(list[0]->isRemoteCopy());
        EXPECT_TRUE(runForegroundCopies(list, count, qvVector(-17, 0, 1))) << replay;
        scene.frame();
        EXPECT_EQ(movingForegroundBodies(&list), 2) << replay;
    }
    gameOptions().recordingMode = mode;
}

}  // namespace
