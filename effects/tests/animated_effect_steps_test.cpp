// The animated effects' steps in a room's set-up, entry and release: what
// they make, where they put it, and that a room set up without a
// foreground releases cleanly.
#include "effects/animated_effect_steps.h"

#include <gtest/gtest.h>

#include <memory>

#include "effects/effect_pools.h"
#include "effects/pedestrians.h"
#include "effects/room_effects.h"
#include "effects/sort_node.h"
#include "engine/name_table.h"
#include "testkit/effect_world.h"
#include "testkit/recording_effects_link.h"
#include "testkit/temp_dir.h"

namespace {

class AnimatedEffectStepsTest : public ::testing::Test {
protected:
    AnimatedEffectStepsTest() : dir(testkit::TempDir::Enter::Yes) {
        link.modules["common"] = world.common.get();
        link.modules["trucks"] = world.trucks.get();
        link.palette = &world.palette;
        link.settings = {100, 100};
        installAnimatedEffectSteps();
    }
    ~AnimatedEffectStepsTest() override {
        room.reset();
        for (int s = 0; s < static_cast<int>(RoomStep::Count); ++s)
            installRoomStep(static_cast<RoomStep>(s), nullptr);
    }
    void load() {
        startRoomEffects(room.get());
        createModuleEffects(room.get());
    }
    bool hasTask(const char* name) const {
        for (Task* t = room->taskManager().firstTask(); t; t = static_cast<Task*>(t->next()))
            if (std::string(t->name() ? t->name() : "") == name) return true;
        return false;
    }

    testkit::TempDir dir;
    testkit::EffectWorld world;
    testkit::RecordingEffectsLink link;
    std::unique_ptr<NetSystemBase> room = std::make_unique<NetSystemBase>();
};

TEST_F(AnimatedEffectStepsTest, TheRoomMakesItsSortNodeCollectorPedestriansPoolsAndNames) {
    link.foreground = world.foreground.get();
    load();
    RoomEffects& fx = roomEffects();
    ASSERT_NE(fx.sortNode, nullptr);
    EXPECT_STREQ(fx.sortNode->getName(), kSortNodeName);
    EXPECT_EQ(world.foreground->childList(0), fx.sortNode);
    ASSERT_NE(twinsCollector(), nullptr);
    EXPECT_TRUE(hasTask("TwinsCollector0"));
    ASSERT_NE(peopleNode(), nullptr);
    EXPECT_EQ(fx.afterThis->childList(0), peopleNode());
    EXPECT_NE(effectUnManager(), nullptr);
    EXPECT_TRUE(hasTask("UnManager"));
    EXPECT_TRUE(hasTask("DustColor"));
    EXPECT_EQ(NameTable::find(kStaticGlowName), reinterpret_cast<void*>(&staticGlowGenerator));
    EXPECT_EQ(NameTable::find(kWeldingSparklesName), reinterpret_cast<void*>(&weldingSparklesGenerator));
    EXPECT_EQ(NameTable::find(kPeopleName), reinterpret_cast<void*>(&peopleGenerator));
    // Entering again makes a new collector for the remembered room.
    TwinsCollector0* first = twinsCollector();
    startRoomEffects(room.get());
    EXPECT_NE(twinsCollector(), first);
    EXPECT_NE(twinsCollector(), nullptr);
    releaseModuleEffects();
    EXPECT_EQ(peopleNode(), nullptr);
    EXPECT_EQ(fx.afterThis, nullptr);
}

TEST_F(AnimatedEffectStepsTest, WithoutAForegroundThereIsNoCollectorAndTheReleaseIsClean) {
    load();
    EXPECT_EQ(twinsCollector(), nullptr);
    ASSERT_NE(peopleNode(), nullptr);
    // The groups that found no foreground go whole, the pedestrians' node
    // with them; its own release then finds nothing more to delete.
    releaseModuleEffects();
    EXPECT_EQ(peopleNode(), nullptr);
}

TEST_F(AnimatedEffectStepsTest, TheSortNodesTreeGoingFirstStopsTheTwins) {
    link.foreground = world.foreground.get();
    load();
    ASSERT_NE(twinsCollector(), nullptr);
    roomEffects().sortNode->detach();
    delete roomEffects().sortNode;
    roomEffects().sortNode = nullptr;
    EXPECT_EQ(twinsCollector()->sortNode(), nullptr);
    qvCaseNode lamp("lamp");
    lamp.setListCount(2);
    EXPECT_FALSE(twinsCollector()->addTwin(&lamp, qvMatrix()));
    releaseModuleEffects();
}

}  // namespace
