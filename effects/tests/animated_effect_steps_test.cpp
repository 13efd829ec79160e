// The animated effects' steps in a room's set-up, entry and release: what
// they make, where they put it, and that a room set up without a
// foreground releases cleanly.
#include "effects/animated_effect_steps.h"

#include "effect_world_link.h"

#include <gtest/gtest.h>

#include <memory>

#include "effects/effect_pools.h"
#include "effects/lamp_reflections.h"
#include "effects/pedestrians.h"
#include "effects/projected_shadows.h"
#include "effects/room_effects.h"
#include "effects/sort_node.h"
#include "engine/name_table.h"
#include "testkit/effect_world.h"
#include "testkit/recording_effects_link.h"
#include "testkit/temp_dir.h"

namespace {

// Rooms set up without a foreground unless a test gives them one.
class AnimatedEffectStepsTest : public effects_test::EffectRoomTest {
protected:
    AnimatedEffectStepsTest() {
        link.foreground = nullptr;
        installAnimatedEffectSteps();
    }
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
    ASSERT_NE(currentShadow(), nullptr);
    ASSERT_NE(currentReflection(), nullptr);
    EXPECT_EQ(currentShadow()->parent, world.foreground.get());
    EXPECT_EQ(currentReflection()->parent, world.foreground.get());
    EXPECT_TRUE(hasTask("VehGlowManager"));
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
    EXPECT_EQ(currentShadow(), nullptr);
    EXPECT_EQ(currentReflection(), nullptr);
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
