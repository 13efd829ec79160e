/*
 * Exercises the session's sky, weather, mirror, road and splash settings, mostly by calling each
 * function with values on both sides of a limit. Region and blend are state kept outside the
 * tests, so the first test resets them before applying regions in sequence. The last test joins
 * the pieces: a registry with its hooks installed, a hand-built module with a room and a mirror
 * node, and two calls of sessionModuleLoaded whose contexts differ in daylight and reflections.
 */
#include "game/session/sky_settings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "effects/weather_blend.h"
#include "effects/weather_region.h"
#include "engine/anm_registry.h"
#include "game/session/session_module.h"
#include "render/group_nodes.h"
#include "render/leaf_nodes.h"
#include "render/material.h"
#include "render/world_module.h"

namespace {

TEST(SkySettings, ModulesChooseTheirBackgroundAndPreset) {
    struct Case {
        const char* module;
        bool mountain;
        int preset;
    };
    const Case cases[] = {{"db", true, 5},  {"tr", true, 6},   {"aa", true, 6},     {"da", false, 7},
                          {"ab", false, 7}, {"ca", false, -1}, {nullptr, false, -1}};
    for (const Case& c : cases) {
        const SkyRegion r = skyRegionOf(c.module);
        EXPECT_EQ(r.mountain, c.mountain) << (c.module ? c.module : "null");
        EXPECT_EQ(r.preset, c.preset) << (c.module ? c.module : "null");
    }
    resetWeatherBlend();
    resetWeatherRegion();
    applySkyRegion(skyRegionOf("db"));
    EXPECT_EQ(weatherRegion().mountain, 1);
    EXPECT_EQ(currentWeatherPreset(), 5);
    applySkyRegion(skyRegionOf("ab"));
    EXPECT_EQ(weatherRegion().mountain, 0);
    EXPECT_EQ(currentWeatherPreset(), 7);
    // "ca" has preset -1, which selects nothing, so the 7 applied for "ab" must still be current
    // afterwards.
    applySkyRegion(skyRegionOf("ca"));
    EXPECT_EQ(currentWeatherPreset(), 7);
    resetWeatherBlend();
}

TEST(SkySettings, GlassDropsAreDrawnDirectlyOnlyOnTheBestSettings) {
    // The lowest passing values here are 3, 91 and 91. The rows below lower one input at a time,
    // to 2 or to 90, and each is enough to give 0.
    EXPECT_EQ(glassDrawModeFor(true, 3, 91, 91), 1);
    EXPECT_EQ(glassDrawModeFor(true, 4, 100, 95), 1);
    EXPECT_EQ(glassDrawModeFor(false, 4, 100, 100), 0);
    EXPECT_EQ(glassDrawModeFor(true, 2, 100, 100), 0);
    EXPECT_EQ(glassDrawModeFor(true, 4, 90, 100), 0);
    EXPECT_EQ(glassDrawModeFor(true, 4, 100, 90), 0);
}

TEST(SkySettings, TheSkyMirrorFollowsTheDaylight) {
    // The child is the daylight scaled by the count and cut to a whole number: 0.6 * 4 = 2.4 gives
    // child 2.
    EXPECT_EQ(skyMirrorChild(0.6, 4), 2);
    EXPECT_EQ(skyMirrorChild(0.0, 4), 0);
    // Full daylight keeps to the last child rather than one past it.
    EXPECT_EQ(skyMirrorChild(1.0, 4), 3);
    EXPECT_EQ(skyMirrorChild(-0.2, 4), 0);
    // With no children there is no last one to clamp to, and the result is still 0.
    EXPECT_EQ(skyMirrorChild(0.5, 0), 0);
}

TEST(SkySettings, RoadMaterialsReflect) {
    qvModule module(1, 3, 0, 0, 0, 0, 0);
    MaterialRecord* m = module.materials();
    std::strcpy(m[0].name, "mat_refl_road01");
    // One letter short of the prefix the other two names share, so this material must stay
    // unflagged and the count is 2.
    std::strcpy(m[1].name, "mat_refl_roa");
    std::strcpy(m[2].name, "mat_refl_road");
    EXPECT_EQ(enableRoadReflection(module), 2);
    EXPECT_TRUE(m[0].flags & kMaterialReflect);
    EXPECT_FLOAT_EQ(m[0].reflection, 0.65f);
    EXPECT_FALSE(m[1].flags & kMaterialReflect);
    EXPECT_TRUE(m[2].flags & kMaterialReflect);
}

TEST(SkySettings, SplashGrowsTowardTheSpeedInWater) {
    SplashVolume splash;
    EXPECT_DOUBLE_EQ(splash.step(20, 0x3), 0.05);
    // The second step covers a twentieth of what is left to 1: 0.05 + 0.05 * 0.95 = 0.0975.
    EXPECT_DOUBLE_EQ(splash.step(20, 0x3), 0.0975);
    EXPECT_LT(splash.step(20, 0x1), 0);  // not in water
    EXPECT_LT(splash.step(5, 0x3), 0);   // too slow
    // The two refused steps returned negative values but must not have touched the stored volume.
    EXPECT_DOUBLE_EQ(splash.volume(), 0.0975);
}

}  // namespace

namespace {

TEST(SessionModule, ALoadedModuleRegistersItsObjectsShowsTheDaylightAndReflects) {
    AnmRegistry registry;
    registry.addClass(1);
    registry.createStateMod("ca");
    registry.loadModule("ca");
    // The hooks turn a registered object into a live prop, so they have to be in place before
    // sessionModuleLoaded registers the room's node.
    installWorldObjectHooks(&registry, false);

    qvModule module(1, 1, 0, 0, 0, 0, 0);
    std::strcpy(module.materials()[0].name, "mat_refl_road");
    auto* room = new qvGroupNode("room_ca_000");
    module.addTopLevelNode(room);
    room->pushChild(0, new qvObjectRef("anmobj0001001"));
    auto* mirror = new qvCaseNode(kSkyMirrorKey);
    mirror->setListCount(4);
    module.addTopLevelNode(mirror);

    ModuleLoadContext context;
    context.registration = {&registry, "ca", false, 1, 0};
    context.daylight = 0.6;
    sessionModuleLoaded(module, context);
    EXPECT_NE(propOf(registry.getObject(1001)), nullptr);
    // Daylight 0.6 over the four list entries again picks child 2.
    EXPECT_EQ(getSwitchIndex(mirror), 2);
    EXPECT_FALSE(module.materials()[0].flags & kMaterialReflect);  // no reflection pass

    // Without weather the mirror stays; with reflections the road reflects.
    setSwitchIndex(mirror, 0);
    context.daylight = -1;
    context.reflections = true;
    sessionModuleLoaded(module, context);
    EXPECT_EQ(getSwitchIndex(mirror), 0);
    EXPECT_TRUE(module.materials()[0].flags & kMaterialReflect);

    registry.unloadModule("ca");
    uninstallWorldObjectHooks();
}

}  // namespace
