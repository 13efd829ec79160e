// The foreground pass over real moving bodies: every guest copy notes what
// it received, however far it is from the camera, and none is released by
// the pass; the bodies this station drives are left to their own runs.
#include "game/world/moving_foreground.h"

#include <gtest/gtest.h>

#include "game/app/game_options.h"
#include "moving/moving_item_list.h"
#include "render/group_nodes.h"
#include "testkit/moving_scene.h"

namespace {

TEST(MovingForeground, EveryGuestCopyNotesItsUpdateAndStays) {
    testkit::MovingScene scene;
    auto* own = new testkit::TestBall(scene, qvVector(400, 0, 1), 0.5f);
    auto* near = new testkit::TestBall(scene, 20010, qvVector(300, 0, 1), 0.5f);
    auto* far = new testkit::TestBall(scene, 20020, qvVector(2000, 0, 1), 0.5f);
    const int mode = gameOptions().recordingMode;
    // A live game and the two replays alike.
    for (const int recording : {kRecordNone, kRecordReplay, kRecordDemoReplay}) {
        SCOPED_TRACE(recording);
        gameOptions().recordingMode = recording;
        ForegroundBody* const* list = nullptr;
        int count = movingForegroundBodies(&list);
        ASSERT_EQ(count, 3);
        // The list is newest first: the copies, then this station's ball.
        EXPECT_EQ(static_cast<MovingForegroundBody*>(list[0])->item(), far);
        EXPECT_TRUE(list[0]->hasReceivedState());
        EXPECT_TRUE(list[1]->hasReceivedState());
        EXPECT_FALSE(list[2]->hasReceivedState());
        // The owner moved the far copy 600 m on: the copy notes the update.
        const float x = far->receivedNodeMatrix.row[3].x + 600;
        far->ownSpace->setMatrix(translationMatrix(x, 0, 1), qvSpace::kAbsolute);
        runForegroundCopies(list, count);
        EXPECT_NEAR(far->receivedNodeMatrix.row[3].x, x, 1e-3);
        scene.frame();
        count = movingForegroundBodies(&list);
        ASSERT_EQ(count, 3);
        EXPECT_EQ(static_cast<MovingForegroundBody*>(list[1])->item(), near);
        EXPECT_EQ(static_cast<MovingForegroundBody*>(list[2])->item(), own);
    }
    gameOptions().recordingMode = mode;
}

}  // namespace
