// A room's effects: the order of the steps of the module set-up, the entry
// and the release (with the makers other effects install), and what each
// leaves behind: materials, groups at the head of the foreground, the trace
// system, the weather tasks by the switches, the frame tasks, the dust
// colours, the early adapters and the geometry key.
#include "effects/room_effects.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "effect_world_link.h"
#include "effects/effect_materials.h"
#include "effects/effect_switches.h"
#include "effects/frame_tasks.h"
#include "effects/snow_rain.h"
#include "effects/traces.h"
#include "effects/tree_shadow_hooks.h"
#include "render/group_nodes.h"
#include "terrain/tree_shadows.h"
#include "testkit/effect_world.h"
#include "testkit/recording_effects_link.h"
#include "testkit/temp_dir.h"

namespace {

// Shared by the tests because the hooks take plain functions, which can carry no state of their
// own. The fixture empties it before a test begins, and tests empty it again to look at one phase
// alone.
std::vector<std::string> steps;
void noteStep(const char* step) {
    steps.emplace_back(step);
}

// A maker is handed only the effects, not the step it runs for, so the step is a template
// argument: one function per step, each leaving its own number in the log, between the names
// noteStep writes.
template <RoomStep kStep>
void noteMaker(RoomEffects&) {
    steps.push_back("made " + std::to_string(static_cast<int>(kStep)));
}

// Leaves the node in the field from which the set-up hangs it in the foreground. Nothing here
// deletes it, since the node tree then holds it.
void makeSortNode(RoomEffects& fx) {
    fx.sortNode = new qvGroupNode("__ThatSortNode");
}

class RoomEffectsTest : public effects_test::EffectRoomTest {
protected:
    RoomEffectsTest() {
        // Height 100 lies in the rain's band and outside the snow's. The expectations on rainBand,
        // snowBand and the second drops material rest on it.
        link.viewer = qvVector(0, 0, 100);
        steps.clear();
        observeRoomSteps(noteStep);
    }
    ~RoomEffectsTest() override {
        // The observer and the tree shadow callbacks are set outside the fixture and would outlive
        // it, so a later test would still reach them.
        observeRoomSteps(nullptr);
        setTreeShadowCallbacks(nullptr, nullptr);
    }
};

TEST_F(RoomEffectsTest, TheThreeListsRunInTheirOrder) {
    load();
    // Four names, "damage sounds", "effect levels", "effect room" and "trace system", occur in
    // both lists, so those steps run twice in one load.
    const std::vector<std::string> entry = {"DelayEff",     "damage sounds",  "effect levels", "effect room",
                                            "glow manager", "vegetation",     "sparks",        "effect pools",
                                            "wind debris",  "evTask",         "weather tasks", "dust colours",
                                            "trace system", "twins and glows"};
    const std::vector<std::string> setUp = {
        "tree shadows on", "damage sounds", "effect levels",  "effect room",  "shadow node",
        "reflection node", "sort node",     "afterThis",      "tree shadows", "trace system",
        "foreground",      "weather bands", "rain",           "snow",         "drops",
        "materials",       "geometry key",  "flicker tables", "sort set-up",  "pedestrians",
        "loader names"};
    // The entry comes first: load() enters the room before the module is set up. Whole lists are
    // compared, 14 steps and then 21, so an extra, missing or swapped step fails.
    std::vector<std::string> expected = entry;
    expected.insert(expected.end(), setUp.begin(), setUp.end());
    EXPECT_EQ(steps, expected);
    steps.clear();
    releaseModuleEffects();
    EXPECT_EQ(steps,
              (std::vector<std::string>{"tree shadows", "shadow nodes", "trace system", "forget groups",
                                        "sort and glows", "damage sounds", "pedestrians"}));
}

TEST_F(RoomEffectsTest, InstalledMakersRunAtTheirStep) {
    // Makers have to be in place before load(), which runs the steps they belong to.
    installRoomStep(RoomStep::ShadowNode, noteMaker<RoomStep::ShadowNode>);
    installRoomStep(RoomStep::Drops, noteMaker<RoomStep::Drops>);
    installRoomStep(RoomStep::LoaderNames, noteMaker<RoomStep::LoaderNames>);
    installRoomStep(RoomStep::EffectPools, noteMaker<RoomStep::EffectPools>);
    installRoomStep(RoomStep::TwinsCollector, noteMaker<RoomStep::TwinsCollector>);
    installRoomStep(RoomStep::ReleasePedestrians, noteMaker<RoomStep::ReleasePedestrians>);
    load();
    // Gives the entry that follows the first one of that name, or an empty string if the name is
    // absent or last. A maker that did not run thus shows as a mismatch and not as a read past the
    // end. The names asked for below each occur once in the load.
    auto after = [](const char* step) {
        for (size_t i = 0; i + 1 < steps.size(); ++i)
            if (steps[i] == step) return steps[i + 1];
        return std::string();
    };
    EXPECT_EQ(after("shadow node"), "made " + std::to_string(static_cast<int>(RoomStep::ShadowNode)));
    EXPECT_EQ(after("drops"), "made " + std::to_string(static_cast<int>(RoomStep::Drops)));
    EXPECT_EQ(after("loader names"), "made " + std::to_string(static_cast<int>(RoomStep::LoaderNames)));
    EXPECT_EQ(after("effect pools"), "made " + std::to_string(static_cast<int>(RoomStep::EffectPools)));
    // No sort node was made, so no twins collector.
    EXPECT_EQ(after("twins and glows"), "tree shadows on");
    // Drops only where they were made: at the set-up (the entry had no
    // "afterThis" yet), with the snow material.
    EXPECT_STREQ(roomEffects().dropsSecondMaterial, "snow");
    steps.clear();
    releaseModuleEffects();
    // "pedestrians" is the last step of the release, so its maker's note must close the log.
    EXPECT_EQ(steps.back(), "made " + std::to_string(static_cast<int>(RoomStep::ReleasePedestrians)));
}

TEST_F(RoomEffectsTest, TheSetUpLeavesItsObjectsInTheRoom) {
    // With no maker at this step there is no sort node, and the checks of the foreground's order
    // would have nothing to compare.
    installRoomStep(RoomStep::SortNode, makeSortNode);
    load();
    RoomEffects& fx = roomEffects();
    EXPECT_EQ(fx.room, room.get());
    EXPECT_EQ(fx.common, world.common.get());
    EXPECT_EQ(fx.trucks, world.trucks.get());
    // The sort node first, then "afterThis", at the head of the foreground.
    ASSERT_NE(fx.afterThis, nullptr);
    EXPECT_EQ(world.foreground->childList(0), fx.sortNode);
    EXPECT_EQ(fx.sortNode->nextSibling(), fx.afterThis);
    // The traces under "afterThis", the weather tasks by the switches.
    ASSERT_NE(fx.traces, nullptr);
    EXPECT_EQ(roomTraceSystem(), fx.traces.get());
    EXPECT_STREQ(fx.traces->material(0)->name, "trace0");
    EXPECT_NE(fx.rain, nullptr);
    EXPECT_NE(fx.snow, nullptr);
    EXPECT_TRUE(rainBand);
    EXPECT_FALSE(snowBand);
    EXPECT_EQ(effectMaterials.smoke.count, 12);
    EXPECT_EQ(fx.dustLimit, 200);
    EXPECT_EQ(treeGroundHook(), &groundUnderPoint);
    EXPECT_TRUE(hasTask("DelayEff"));
    EXPECT_TRUE(hasTask("evTask"));
    EXPECT_NE(currentDelayEff(), nullptr);
    // The dust colours.
    EXPECT_EQ(world.palette.rgb()[3 * 252], 189);
    // The palette is a flat run of three bytes an entry: 3 * 253 + 2 = 761 is the third component
    // of entry 253, and 3 * 254 + 1 = 763 the second of entry 254.
    EXPECT_EQ(world.palette.rgb()[3 * 253 + 2], 134);
    EXPECT_EQ(world.palette.rgb()[3 * 254 + 1], 152);
    releaseModuleEffects();
    // The reference is still good here: the release empties the fields of the one object that
    // roomEffects() returns.
    EXPECT_EQ(fx.traces, nullptr);
    EXPECT_EQ(roomTraceSystem(), nullptr);
    EXPECT_EQ(fx.afterThis, nullptr);
    // The groups stay with the node tree that holds them.
    EXPECT_STREQ(world.foreground->childList(0)->getName(), "__ThatSortNode");
}

TEST_F(RoomEffectsTest, LowSettingsMakeNoWeatherTasksAndClassZeroDrawsTracesWithShadows) {
    // Both have to be set before load(), as the entry and the set-up read them while they run.
    // With these settings neither weather task is made, and with class 0 the traces take "shadow"
    // materials where the test above finds "trace0".
    link.settings = {50, 100};
    link.textures = 0;
    load();
    EXPECT_EQ(roomEffects().rain, nullptr);
    EXPECT_EQ(roomEffects().snow, nullptr);
    // The null pointers alone would not show that no task was left running in the room, so the
    // room is asked too.
    EXPECT_FALSE(hasTask("CRain"));
    EXPECT_STREQ(roomEffects().traces->material(1)->name, "shadow1");
    releaseModuleEffects();
}

TEST_F(RoomEffectsTest, EnteringAgainMakesTheTasksAndTracesAgain) {
    load();
    room.reset();  // the room's tasks are released when it is left
    room = std::make_unique<NetSystemBase>();
    // The old tasks went with the old room, so these pointers would dangle.
    roomEffects().rain = nullptr;
    roomEffects().snow = nullptr;
    steps.clear();
    link.viewer.z = 500;
    // Only the entry runs again. The module is not set up anew, so "afterThis" is still there for
    // the new traces to hang under.
    startRoomEffects(room.get());
    EXPECT_TRUE(hasTask("CRain"));
    EXPECT_TRUE(hasTask("CSnow"));
    EXPECT_TRUE(snowBand);
    EXPECT_TRUE(hasTask("DelayEff"));
    // A new trace system on the same group.
    ASSERT_NE(roomEffects().traces, nullptr);
    EXPECT_NE(roomEffects().traces->drawGroup(), nullptr);
    EXPECT_EQ(roomEffects().traces->drawGroup()->parent, roomEffects().afterThis);
    // The first load, at height 100, left "snow" here; this entry, at height 500, leaves "rain".
    EXPECT_STREQ(roomEffects().dropsSecondMaterial, "rain");
    releaseModuleEffects();
}

TEST_F(RoomEffectsTest, EarlyAdaptersAndTheGeometryKey) {
    // The vendor and the device must both match, and an adapter that gives no identifier is not
    // early whatever its numbers say. The first two rows raise the flag and the third expects it
    // down, so a flag that is raised but not lowered again would fail.
    struct Case {
        bool known;
        uint32_t vendor, device;
        bool early;
    } cases[] = {{true, 0x121A, 1, true},
                 {true, 0x121A, 2, true},
                 {true, 0x121A, 3, false},
                 {true, 0x10DE, 1, false},
                 {false, 0x121A, 1, false}};
    for (const Case& c : cases) {
        link.hasIdentifier = c.known;
        link.vendor = c.vendor;
        link.device = c.device;
        createModuleEffects(room.get());
        EXPECT_EQ(earlyAdapterFound, c.early) << std::hex << c.vendor << " " << c.device;
        releaseModuleEffects();
    }
    earlyAdapterFound = false;
    // The key has to be defined before the set-up looks for it. It halves the dust limit, from the
    // 200 found without it to 100.
    world.define("GeometryKey");
    createModuleEffects(room.get());
    EXPECT_EQ(roomEffects().dustLimit, 100);
    EXPECT_FLOAT_EQ(roomEffects().dustSpacing, 3.0f);
    releaseModuleEffects();
}

TEST_F(RoomEffectsTest, DamageSoundsAreFoundByNameAndDropped) {
    world.define("blowkapot3Sound");
    world.define("burning1Sound");
    // The entry alone looks the sounds up, so the names are defined before it and no module set-up
    // is needed. A sound goes into the slot its name has in kDamageSoundNames, and a name not
    // defined leaves its slot null.
    startRoomEffects(room.get());
    EXPECT_NE(roomEffects().damageSounds[7], nullptr);
    EXPECT_NE(roomEffects().damageSounds[9], nullptr);
    EXPECT_EQ(roomEffects().damageSounds[0], nullptr);
    EXPECT_STREQ(kDamageSoundNames[7], "blowkapot3Sound");
    releaseModuleEffects();
    for (void* s : roomEffects().damageSounds) EXPECT_EQ(s, nullptr);
}

TEST_F(RoomEffectsTest, WithoutAForegroundTheGroupIsTheEffectsOwn) {
    // With no foreground to hang in, "afterThis" has no parent and no tree to delete it, so the
    // release must do so itself.
    link.foreground = nullptr;
    load();
    EXPECT_EQ(roomEffects().afterThis->parent, nullptr);
    releaseModuleEffects();  // deletes it (the sanitizer would see a leak)
    EXPECT_EQ(roomEffects().afterThis, nullptr);
}

}  // namespace
