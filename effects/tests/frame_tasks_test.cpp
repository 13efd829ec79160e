// The deferred lamp drawings and the per-frame task: the queue's limit of a
// frame, the order and arguments of the calls, copied contact records, and
// the lamp spheres' frames and the early adapters' tree shadows.
#include "effects/frame_tasks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/system_view.h"
#include "render/group_nodes.h"
#include "render/material.h"
#include "terrain/lamp_spheres.h"
#include "terrain/tree_shadows.h"

namespace {

std::vector<std::string> drawn;
qvVector lastContactPoint;

void drawReflection(const LampReflectionCall& call, const NodeQuery* contact) {
    drawn.push_back("reflection " + std::to_string(call.kind) + (contact ? " contact" : ""));
    if (contact) lastContactPoint = contact->hitPoint;
}
void drawGlowA(const LampGlowACall& call, const NodeQuery* contact) {
    drawn.push_back("glowA " + std::to_string(call.kind) + (contact ? " contact" : ""));
    if (contact) lastContactPoint = contact->hitPoint;
}
void drawGlowB(const LampGlowBCall& call) {
    drawn.push_back("glowB " + std::to_string(call.index));
}

class FrameTasksTest : public ::testing::Test {
protected:
    FrameTasksTest() {
        drawn.clear();
        installLampDrawHooks({drawReflection, drawGlowA, drawGlowB});
    }
    ~FrameTasksTest() override { installLampDrawHooks({}); }
    NetSystemBase room;
};

TEST_F(FrameTasksTest, NothingIsQueuedBeforeTheRoomStarts) {
    ASSERT_EQ(currentDelayEff(), nullptr);
    queueLampGlowB(nullptr, qvVector(), qvVector(), 1, 0);
    room.runFrame(0.1);
    EXPECT_TRUE(drawn.empty());
}

TEST_F(FrameTasksTest, AFramesCallsRunInOrderAndTheTwoHundredFiftySixthIsDropped) {
    auto* task = new DelayEff();
    room.taskManager().add(task);
    task->activateDirect(1);
    room.runFrame(0.1);  // a task's first run comes a frame after it is made
    ASSERT_EQ(currentDelayEff(), task);
    for (int i = 0; i < 256; ++i) queueLampGlowB(nullptr, qvVector(), qvVector(), i, 0);
    EXPECT_EQ(task->count(), DelayEff::kCapacity);
    room.runFrame(0.1);
    ASSERT_EQ(drawn.size(), 255u);
    EXPECT_EQ(drawn.front(), "glowB 0");
    EXPECT_EQ(drawn.back(), "glowB 254");
    // The queue is empty and the task runs again next frame.
    drawn.clear();
    queueLampReflection(qvVector(), 0, 1, qvVector(), 3, nullptr, nullptr);
    queueLampGlowA(qvVector(), qvVector(), 1, nullptr, 2);
    room.runFrame(0.1);
    EXPECT_EQ(drawn, (std::vector<std::string>{"reflection 3", "glowA 2"}));
}

TEST_F(FrameTasksTest, ContactRecordsAreCopiedWhenQueued) {
    auto* task = new DelayEff();
    room.taskManager().add(task);
    task->activateDirect(1);
    room.runFrame(0.1);  // a task's first run comes a frame after it is made
    {
        NodeQuery contact;
        contact.hitPoint = qvVector(1, 2, 3);
        queueLampGlowA(qvVector(), qvVector(), 1, &contact, 0);
        contact.hitPoint = qvVector(7, 8, 9);
        queueLampReflection(qvVector(), 0, 1, qvVector(), 1, nullptr, &contact);
        contact.hitPoint = qvVector(-1, -1, -1);  // gone or changed before the task runs
    }
    installLampDrawHooks(
        {[](const LampReflectionCall&, const NodeQuery* c) {
             drawn.push_back(std::to_string(c->hitPoint.x));
         },
         [](const LampGlowACall&, const NodeQuery* c) { drawn.push_back(std::to_string(c->hitPoint.x)); },
         nullptr});
    room.runFrame(0.1);
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(std::stof(drawn[0]), 1.0f);
    EXPECT_EQ(std::stof(drawn[1]), 7.0f);
}

int shadowsMade = 0;
qvNode* countShadow(qvNode*, MaterialRecord*, const qvVector&, float) {
    ++shadowsMade;
    return nullptr;
}

TEST_F(FrameTasksTest, TheFrameTaskStartsTheLampSpheresFrameAndKeepsShadowsOffOnEarlyCards) {
    MaterialRecord first, second;
    initTreeShadows(&first, &second);  // makes the lamp spheres too
    setTreeShadowCallbacks(countShadow, nullptr);
    setTreeShadowsEnabled(1);
    getLampSpheres()->add({qvVector(0, 0, 0), 5});
    auto* task = new evTask();
    room.taskManager().add(task);
    task->activateDirect(1);
    room.runFrame(0.1);  // a task's first run comes a frame after it is made
    room.runFrame(0.1);
    EXPECT_EQ(getLampSpheres()->count(), 0);
    qvGroupNode tree("tree");
    shadowsMade = 0;
    addTreeShadow(&tree, 0);
    EXPECT_EQ(shadowsMade, 1);

    earlyAdapterFound = true;
    room.runFrame(0.1);
    earlyAdapterFound = false;
    addTreeShadow(&tree, 0);
    EXPECT_EQ(shadowsMade, 1);
    EXPECT_EQ(task->runCount(), 2);
    setTreeShadowCallbacks(nullptr, nullptr);
    releaseTreeShadows();
}

}  // namespace
