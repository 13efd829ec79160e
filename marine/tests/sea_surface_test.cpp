// The sea's surface: the amplitude that follows the wind, the frame's
// drawing on the recording device, the materials, the foam that forms only
// in its band of amplitudes and never in a replay, and the replay's clock.
#include "marine/sea_surface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "net/net_history.h"
#include "platform/clock.h"
#include "render/material.h"
#include "testkit/recording_view.h"
#include "testkit/temp_dir.h"

namespace sea_surface_test {

const qvVector kSeaCentre(-400, 3500, 0);
// A camera on the open water looking east along the waves.
const qvVector kCamera(0, 3500, 12), kView(1, 0, 0);

MaterialRecord namedMaterial(const char* name) {
    MaterialRecord m;
    std::snprintf(m.name, sizeof m.name, "%s", name);
    return m;
}

class NoPlayer : public NetHistory::Player {
public:
    int applyRecord(EventPacket*, int, float) override { return 0; }
};

class SeaSurfaceTest : public ::testing::Test {
protected:
    SeaSurfaceTest() : dir(testkit::TempDir::Enter::Yes) {
        platform::setVirtualClock(true);
        platform::advanceVirtualClock(5'000'000'000ull);
        sea = std::make_unique<SeaSurface>(kSeaCentre, 4500, 2000);
        sea->setView(kCamera, kView);
        sea->setMaterials(1, &seaMaterialPointer);
        sea->setFoamMaterial(&foamMaterial);
    }
    ~SeaSurfaceTest() override {
        sea.reset();
        platform::setVirtualClock(false);
    }
    void frame() {
        sea->initView(kCamera, kView);
        sea->update(*view.context, {});
    }
    testkit::TempDir dir;
    testkit::RecordingView view;
    testkit::RecordingGfx& gfx = view.gfx;
    MaterialRecord seaMaterial = namedMaterial("zero");
    const MaterialRecord* seaMaterialPointer = &seaMaterial;
    MaterialRecord foamMaterial = namedMaterial("foam");
    std::unique_ptr<SeaSurface> sea;
};

TEST_F(SeaSurfaceTest, StartsAtTheCreationWindsAmplitudeAndFollowsTheWindSlowly) {
    EXPECT_EQ(sea->amplitude(), 1.5f);
    EXPECT_FALSE(sea->foam().active());
    sea->setWind(qvVector(0, 0, 0));
    EXPECT_NEAR(sea->targetAmplitude(), 0.3f, 1e-6);
    sea->setWind(qvVector(0, 20, 0));
    const float strong = sea->targetAmplitude();
    sea->setWind(qvVector(0, 12, 0));
    EXPECT_EQ(sea->targetAmplitude(), strong);
    // The wave scales stay those of the creation.
    const SeaWaveScales before = sea->mesh().waves();
    sea->setWind(qvVector(0, 3, 0));
    EXPECT_EQ(sea->mesh().waves().lambda1, before.lambda1);
    frame();
    EXPECT_NEAR(sea->amplitude(), 0.9995f * 1.5f + 0.0005f * sea->targetAmplitude(), 1e-6);
}

TEST_F(SeaSurfaceTest, AFrameDrawsBothListsWithTheSeaMaterialAndLeavesTheWorldAtIdentity) {
    frame();
    ASSERT_FALSE(sea->mesh().coarseIndices().empty());
    ASSERT_FALSE(sea->mesh().fineIndices().empty());
    const std::string vertices = std::to_string(sea->mesh().vertices().size());
    EXPECT_EQ(view.linesOf({"setRenderState Clipping", "drawIndexedPrimitive"}),
              (std::vector<std::string>{
                  "setRenderState Clipping 1",
                  "drawIndexedPrimitive TriangleList 0x312 " + vertices + " " +
                      std::to_string(sea->mesh().coarseIndices().size()),
                  "drawIndexedPrimitive TriangleList 0x312 " + vertices + " " +
                      std::to_string(sea->mesh().fineIndices().size()),
              }))
        << gfx.text();
    EXPECT_EQ(sea->materials().currentMaterial(), &seaMaterial);
}

TEST_F(SeaSurfaceTest, AFailedDrawIsOneWarningAndTheFrameGoesOn) {
    gfx.failNext("drawIndexedPrimitive", 0x887602D0u);
    frame();
    EXPECT_EQ(gfx.count("drawIndexedPrimitive"), 2);
    const std::string log = dir.read("warn.log");
    EXPECT_NE(log.find("Sea surface draw failed 887602d0"), std::string::npos) << log;
    EXPECT_EQ(log.find("Sea surface draw failed", log.find("Sea surface draw failed") + 1),
              std::string::npos);
}

TEST_F(SeaSurfaceTest, MoreThanTenMaterialsKeepTen) {
    std::vector<MaterialRecord> records(12);
    std::vector<const MaterialRecord*> pointers;
    for (MaterialRecord& m : records) pointers.push_back(&m);
    sea->setMaterials(12, pointers.data());
    ASSERT_EQ(sea->materials().materials.size(), 10u);
    EXPECT_EQ(sea->materials().materials[9], &records[9]);
    // A list without a period stays on its first material.
    frame();
    EXPECT_EQ(sea->materials().currentMaterial(), &records[0]);
}

TEST_F(SeaSurfaceTest, FoamFormsOnCrestsOnlyInsideItsBand) {
    // At the set-up amplitude (1.5) the sea is too rough for foam.
    sea->setWind(qvVector(0, 8, 0));
    for (int k = 0; k < 30; ++k) {
        platform::advanceVirtualClock(40'000'000);
        frame();
    }
    EXPECT_TRUE(sea->foam().patches().empty());
    // Inside the band crests gather patches, up to the capacity.
    sea->mesh().setAmplitude(1.3f);
    sea->setWind(qvVector(0, 8, 0));
    int most = 0;
    for (int k = 0; k < 30; ++k) {
        platform::advanceVirtualClock(40'000'000);
        frame();
        most = std::max(most, static_cast<int>(sea->foam().patches().size()));
    }
    EXPECT_TRUE(sea->foam().active());
    EXPECT_GT(most, 0);
    EXPECT_LE(most, kSeaFoamCapacity);
    // Each drawn patch: its world matrix, the cloud as points; identity after.
    gfx.clearLines();
    const int drawn = static_cast<int>(sea->foam().patches().size());
    ASSERT_GT(drawn, 0);
    frame();
    // The patches alive when drawing began, plus what this frame's crests made.
    EXPECT_GE(gfx.count("drawPrimitive PointList 0x42 120"), drawn);
    EXPECT_EQ(gfx.count("drawPrimitive PointList"), gfx.count("setTransform World") - 1);
    ASSERT_FALSE(gfx.lines().empty());
    EXPECT_EQ(gfx.lines().back(), "setTransform World");
    EXPECT_EQ(gfx.transform(platform::GfxTransform::World).m[3][0], 0.0f);
    // Patches live out their eight seconds.
    sea->mesh().setAmplitude(1.5f);
    platform::advanceVirtualClock(8'100'000'000ull);
    frame();
    EXPECT_TRUE(sea->foam().patches().empty());
}

TEST_F(SeaSurfaceTest, AReplayDrivesTheClockAndMakesNoFoam) {
    NoPlayer player;
    NetHistory history(player);
    history.playback = 1;
    history.replayTime = 123456;
    sea->setReplay(&history);
    sea->mesh().setAmplitude(1.3f);
    for (int k = 0; k < 10; ++k) frame();
    EXPECT_EQ(sea->mesh().time(), 123456u);
    EXPECT_TRUE(sea->foam().patches().empty());
    history.playback = 0;
    frame();
    EXPECT_EQ(sea->mesh().time(), platform::millisecondTimer());
}

TEST_F(SeaSurfaceTest, HeightOverTenSecondsFollowsTheWaveFormula) {
    // Before the first frame the time is 0.
    const qvVector p(-100, 3300, 0);
    EXPECT_NEAR(sea->heightAt(p), seaWaveHeight(sea->mesh().waves(), 1.5f, p.x, p.y, 0), 1e-6);
    for (int k = 0; k < 100; ++k) {
        platform::advanceVirtualClock(100'000'000);
        frame();
        const uint32_t t = platform::millisecondTimer();
        const SeaWaveScales& w = sea->mesh().waves();
        // The phases in the single precision the surface keeps (at hours of
        // milliseconds a double would fall into the neighbouring degree).
        const float tf = static_cast<float>(t);
        const float p1 = tf / w.period1 + p.x / w.lambda1, p2 = tf / w.period2 + p.y / w.lambda2;
        auto whole = [](float a) {
            return static_cast<int>(static_cast<int64_t>(std::fabs(a) * (180.0f / 3.1416f)) % 360);
        };
        const double s1 = std::sin(whole(p1) * 3.1416 / 180);
        const double c2 = (p2 < 0 ? -1 : 1) * std::cos(whole(p2) * 3.1416 / 180);
        ASSERT_NEAR(sea->heightAt(p), sea->amplitude() * s1 * c2, 1e-5) << t;
    }
}

}  // namespace sea_surface_test
