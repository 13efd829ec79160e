#include "game/session/session_sky.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "effects/weather.h"
#include "effects/weather_blend.h"
#include "effects/weather_region.h"
#include "effects/weather_view.h"
#include "engine/name_table.h"
#include "game/links/game_event_services.h"
#include "game/world/event_state.h"
#include "game/world/world_event_dispatch.h"
#include "moving/anm_key.h"
#include "render/collision_shape.h"
#include "render/group_nodes.h"
#include "render/overlay.h"
#include "testkit/recording_weather_view.h"
#include "testkit/temp_dir.h"
#include "testkit/weather_ini_writer.h"

namespace {

// The nodes of a cab and a sky as the modules name them, in the name table,
// and a world of the system view to run them in.
class SkyWorld {
public:
    SkyWorld() {
        // The sun glare's flare spaces and groups.
        for (int k = 0; k <= 8; ++k) space(("sun_s" + std::to_string(k)).c_str());
        for (const char* name : {"sun_g0", "sun_g1"}) group(name);
        for (const char* name : {"Wiper", "Wiper1", "Wiper2", "rain_node"}) group(name);
        for (const char* name : {"WiperSpace", "Wiper1Space", "Wiper2Space"}) group(name);
        glassKey = switchNode("GlassKey", 2);
        phases = switchNode(kFazaKey, kFazaPhases);
        sign = switchNode(kLanguageSign, 2);
        world = std::make_unique<NetSystemBase>();
        world->frameStep = 0.1;
    }
    ~SkyWorld() {
        world.reset();  // its tasks go before the nodes they point at
        NameTable::clear();
    }

    qvNode* group(const char* name) {
        auto node = std::make_unique<qvGroupNode>(name);
        qvNode* p = node.get();
        NameTable::define(node->getName(), p);
        nodes.push_back(std::move(node));
        return p;
    }
    qvNode* space(const char* name) {
        auto node = std::make_unique<qvSpace>(name);
        qvNode* p = node.get();
        NameTable::define(node->getName(), p);
        nodes.push_back(std::move(node));
        return p;
    }
    qvCaseNode* switchNode(const char* name, int children) {
        auto node = std::make_unique<qvCaseNode>(name);
        node->setListCount(children);
        qvCaseNode* p = node.get();
        NameTable::define(node->getName(), p);
        nodes.push_back(std::move(node));
        return p;
    }
    qvNode* named(const char* name) { return static_cast<qvNode*>(NameTable::find(name)); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) world->runFrame(world->frameStep);
    }
    SkySettings settings() {
        SkySettings s;
        s.world = world.get();
        s.view = &view;
        s.cameraModule = "ca";
        return s;
    }

    testkit::TempDir dir{testkit::TempDir::Enter::Yes};
    std::vector<std::unique_ptr<qvNode>> nodes;
    qvCaseNode* glassKey;
    qvCaseNode* phases;
    qvCaseNode* sign;
    // A room view with nothing to show: no palettes, modules or camera.
    struct BareView : testkit::RecordingWeatherView {
        BareView() {
            hasPalettes = false;
            hasCamera = false;
            reflectiveRoads = false;
        }
    } view;
    std::unique_ptr<NetSystemBase> world;
};

struct Distances {
    double mirror = 0, world = 0;
    int prepared = 0;
};
Distances* distances = nullptr;

class SessionSkyTest : public ::testing::Test {
protected:
    void SetUp() override {
        distances = &d;
        resetWeatherBlend();
        resetWeatherRegion();
    }
    void TearDown() override {
        installWiperLink(WiperLink{});
        distances = nullptr;
        resetWeatherBlend();
        resetWeatherRegion();
    }
    Distances d;
};

TEST_F(SessionSkyTest, AWorldStartMakesTheWeatherWipersAndKeyInOrder) {
    SkyWorld w;
    w.dir.write("truck.ini", "[EFFECTS]\nwdemo=on\n");
    SkySettings s = w.settings();
    s.startHour = 14.5;
    s.weatherPhase = 0.125;
    s.weatherValue = 0.5;
    s.timeTempo = 0.27;
    s.weatherTempo = 0.1;
    s.wiperState = 0;
    s.english = true;
    s.cameraModule = "db";
    s.prepareCameras = [] { ++distances->prepared; };
    s.setFarDistances = [](double mirror, double world) {
        distances->mirror = mirror;
        distances->world = world;
    };
    const SessionSky sky = loadSkySettings(s);

    ASSERT_NE(sky.weather, nullptr);
    EXPECT_EQ(currentWeather(), sky.weather);
    EXPECT_DOUBLE_EQ(sky.weather->hour, 14.5);
    EXPECT_DOUBLE_EQ(sky.weather->dayLength, 0.27);
    EXPECT_DOUBLE_EQ(sky.weather->weatherPeriod, 0.1);
    EXPECT_FLOAT_EQ(sky.weather->fineShare, 0.5f);
    EXPECT_EQ(sky.weather->weatherFlags & kSharedWeather, 0u);
    EXPECT_EQ(sky.weather->demoCycle, 1);

    ASSERT_NE(sky.wipers, nullptr);
    EXPECT_EQ(sky.weather->glassDrops, sky.wipers);
    EXPECT_EQ(sky.wipers->control.state, 0);  // the loaded game's wipers
    EXPECT_EQ(sky.wipers->wiperAngle, 0.0);

    EXPECT_EQ(weatherRegion().mountain, 1);
    EXPECT_EQ(currentWeatherPreset(), 5);
    ASSERT_NE(sky.phases, nullptr);
    EXPECT_EQ(sky.phases->node, w.phases);
    EXPECT_EQ(d.prepared, 1);
    EXPECT_EQ(d.mirror, kMirrorFarDistance);
    EXPECT_EQ(d.world, kWorldFarDistance);
    EXPECT_EQ(w.sign->index, 1);

    // The key cycles its phases with the clock.
    w.frames(6);
    EXPECT_EQ(getSwitchIndex(w.phases), 4);  // 0.6 s of a 1 s cycle of 8
}

TEST_F(SessionSkyTest, ANetworkGameSharesTheWeatherAndNoAcceleratorMeansNoWipers) {
    SkyWorld w;
    SkySettings s = w.settings();
    s.networkGame = true;
    s.accelerator = false;
    s.cameraModule = "ab";
    const SessionSky sky = loadSkySettings(s);
    EXPECT_NE(sky.weather->weatherFlags & kSharedWeather, 0u);
    EXPECT_EQ(sky.weather->demoCycle, 0);  // no [EFFECTS] wdemo
    EXPECT_EQ(sky.wipers, nullptr);
    EXPECT_EQ(sky.weather->glassDrops, nullptr);
    EXPECT_EQ(weatherRegion().mountain, 0);
    EXPECT_EQ(currentWeatherPreset(), 7);
    EXPECT_EQ(w.sign->index, 0);
}

struct Cab {
    WiperViewer viewer;
    bool down = false, recording = false;
    std::vector<std::vector<uint8_t>> sent;
};
Cab* cab = nullptr;

// A wiper link whose view is the current cab's.
WiperLink cabViewLink() {
    WiperLink link;
    link.viewer = [](WiperViewer& out) {
        out = cab->viewer;
        return true;
    };
    return link;
}

TEST_F(SessionSkyTest, TheWipersFollowTheViewAndTheKeyEveryFrame) {
    SkyWorld w;
    Cab c;
    cab = &c;
    WiperLink link = cabViewLink();
    link.actionDown = [](int action) { return action == kWiperAction && cab->down; };
    link.recording = [] { return cab->recording; };
    link.send = [](int message, const std::vector<uint8_t>& record) {
        if (message == kMessageWiper) cab->sent.push_back(record);
    };
    installWiperLink(link);
    // The worst weather at night: it rains whatever the hour.
    w.dir.write("weather.ini", testkit::sampleWeatherText());
    SkySettings s = w.settings();
    s.startHour = 0;
    s.weatherValue = 0;
    const SessionSky sky = loadSkySettings(s);
    ASSERT_NE(sky.wipers, nullptr);
    SessionWipers& wipers = *sky.wipers;

    // Rain inside the cab: the glass is wet, the blades show, it rains on
    // the glass.
    c.viewer.speed = 12.5;
    w.frames(2);
    ASSERT_GT(sky.weather->badWeatherLevel(0), kWiperRainLevel);
    EXPECT_TRUE(wipers.glassFlags & kGlassWet);
    EXPECT_TRUE(wipers.glassFlags & kGlassRaining);
    EXPECT_FALSE(w.named("Wiper1")->hidden());
    EXPECT_FALSE(w.named("Wiper2")->hidden());
    EXPECT_EQ(wipers.vehicleSpeed, 12.5);

    // The outside camera hides the blades and dries the layer; above the
    // rain the rain flag goes.
    c.viewer.outsideCamera = true;
    c.viewer.height = 480;
    w.frames(1);
    EXPECT_TRUE(w.named("Wiper1")->hidden());
    EXPECT_FALSE(wipers.glassFlags & kGlassWet);
    EXPECT_FALSE(wipers.glassFlags & kGlassRaining);

    // The key while recording: two 960 messages, the state before and after.
    c.recording = true;
    c.down = true;
    w.frames(1);
    c.down = false;
    EXPECT_EQ(wipers.control.state, 0);
    EXPECT_EQ(c.sent, (std::vector<std::vector<uint8_t>>{{1}, {0}}));
    // The key's change is a pending start: the wipers' state word decides
    // the wiping flag.
    EXPECT_TRUE(wipers.glassFlags & kGlassWiping);
    c.down = true;
    w.frames(1);
    EXPECT_EQ(wipers.control.state, 1);
    EXPECT_FALSE(wipers.glassFlags & kGlassWiping);
    EXPECT_EQ(c.sent.size(), 4u);
    cab = nullptr;
}

// A fine noon leaves the glass dry: the rain on the glass follows the
// weather's level, not the daylight.
TEST_F(SessionSkyTest, AFineNoonLeavesTheGlassDry) {
    SkyWorld w;
    Cab c;
    cab = &c;
    installWiperLink(cabViewLink());
    w.dir.write("weather.ini", testkit::sampleWeatherText());
    SkySettings s = w.settings();
    s.startHour = 12;
    s.weatherValue = 1;
    const SessionSky sky = loadSkySettings(s);
    ASSERT_NE(sky.wipers, nullptr);
    w.frames(2);
    ASSERT_GT(sky.weather->sceneLight, 0.7);
    EXPECT_FALSE(sky.wipers->glassFlags & kGlassRaining);
    EXPECT_FALSE(sky.wipers->glassFlags & kGlassRainNode);
    cab = nullptr;
}

// The world's event nodes reach the sky through the game's services: a
// covered road (rain stops) takes the rain off the glass and keeps the
// other glass flags; a background node switches on the mountains' or the
// plain backdrop's cluster.
TEST_F(SessionSkyTest, EventNodesClearTheGlassRainAndSwitchTheBackground) {
    SkyWorld w;
    const SessionSky sky = loadSkySettings(w.settings());
    ASSERT_NE(sky.wipers, nullptr);
    GameEventServices services;
    setWorldEventServices(&services);
    resetWorldEventState();
    TagRecord node;

    sky.wipers->glassFlags = kGlassRaining | kGlassRainNode | kGlassWet | kGlassWiping;
    node.code = kEventRainStops;
    EXPECT_EQ(dispatchWorldEvent(&node), 1);
    EXPECT_EQ(sky.wipers->glassFlags, kGlassWet | kGlassWiping);

    Cluster mountains(nullptr, kMountainBackground, {}, {}, {}, 0);
    Cluster plain(nullptr, kMainBackground, {}, {}, {}, 0);
    NameTable::define(kMountainBackground, static_cast<OverlayItem*>(&mountains));
    NameTable::define(kMainBackground, static_cast<OverlayItem*>(&plain));
    node.code = kEventBackground;
    node.value = 1;
    EXPECT_EQ(dispatchWorldEvent(&node), 1);
    EXPECT_TRUE(mountains.loaded());
    EXPECT_FALSE(plain.loaded());
    EXPECT_EQ(sky.weather->backgroundKind, 1);
    node.value = 0;
    EXPECT_EQ(dispatchWorldEvent(&node), 1);
    EXPECT_TRUE(plain.loaded());
    EXPECT_EQ(sky.weather->backgroundKind, 0);
    setWorldEventServices(nullptr);
}

TEST_F(SessionSkyTest, TheSplashRisesFivePercentAFrame) {
    resetSplash();
    EXPECT_DOUBLE_EQ(playSplash(20, 0x3), 0.05);
    EXPECT_DOUBLE_EQ(playSplash(20, 0x3), 0.0975);
    EXPECT_LT(playSplash(20, 0x1), 0);  // out of the water
    EXPECT_LT(playSplash(5, 0x3), 0);   // too slow
    resetSplash();
    EXPECT_DOUBLE_EQ(playSplash(20, 0x7), 0.05);
    resetSplash();
}

}  // namespace
