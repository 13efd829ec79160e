// The front glass: its nodes driven by the flags, the drop and glass
// textures reloaded, the refracted copy of the last frame, and what a
// missing part of the glass leads to.
#include "effects/glass_drops.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "glass_fixture.h"
#include "render/surface.h"
#include "testkit/recording_texture_device.h"

namespace {

using weather_test::Glass;

using LoadRecorder = testkit::RecordingTextureDevice;

// Every pixel of the frame tells where it is: red x, green y, blue x + y.
void markedFrame(weather_test::RecordingView& view, int width, int height) {
    view.frameWidth = width;
    view.frameHeight = height;
    view.framePixels.resize(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            view.framePixels[static_cast<size_t>(y) * width + x] = (static_cast<uint32_t>(x & 255) << 16) |
                                                                   (static_cast<uint32_t>(y & 255) << 8) |
                                                                   ((x + y) & 255);
}

// The texels a copy at frame F writes, computed from the rule: rows whose
// turn it is, columns whose turn it is, the source shifted by the offsets.
std::vector<uint16_t> expectedCopy(const std::vector<uint16_t>& before, int width, int height, int n,
                                   const std::vector<uint32_t>& frame, int fw, int fh, int f) {
    std::vector<uint16_t> out = before;
    const int w = fw - 41, h = fh - 100;
    for (int r = 0; r < n; ++r) {
        if ((f + r) % 2) continue;
        const int row = std::min(50 + r * h / n, fh - 1);
        for (int c = 0; c < n; ++c) {
            if (((f + c) / 2) % 2) continue;
            int column = 20 + c * w / n + 2 * (glassOffsets[r % 256] + glassOffsets[c % 256]);
            column = std::clamp(column, 0, fw - 1);
            const uint32_t p = frame[static_cast<size_t>(row) * fw + column];
            const uint16_t texel =
                static_cast<uint16_t>((((p >> 20) & 15) << 8) | (((p >> 12) & 15) << 4) | ((p >> 4) & 15));
            uint16_t& t = out[static_cast<size_t>(r) * width + c];
            t = static_cast<uint16_t>((t & 0xf000) | texel);
        }
    }
    (void)height;
    return out;
}

std::vector<uint16_t> texels(Texture& t) {
    const auto* p = reinterpret_cast<const uint16_t*>(t.pixels());
    return std::vector<uint16_t>(p, p + static_cast<size_t>(t.width()) * t.height());
}

TEST(GlassDropsTest, TheFlagsDriveTheNodes) {
    Glass glass;
    GlassDrops* g = glass.make();
    LoadRecorder recorder;
    setTextureDevice(&recorder);
    glass.dropTexture.setFlags(kTextureHasSurface);
    g->glassFlags = kGlassRaining | kGlassRainNode;
    glass.frames(2);
    EXPECT_FALSE(glass.rainNode->hidden());
    EXPECT_EQ(getSwitchIndex(glass.glassKey), 0);  // dry glass: no layer
    EXPECT_TRUE(recorder.loads.empty());
    g->glassFlags = kGlassRainNode | kGlassWet;  // no rain: the rain node hides
    glass.frames(1);
    EXPECT_TRUE(glass.rainNode->hidden());
    EXPECT_EQ(getSwitchIndex(glass.glassKey), 1);
    ASSERT_EQ(recorder.loads.size(), 1u);
    EXPECT_EQ(recorder.loads[0].first, &glass.dropTexture);
    EXPECT_EQ(recorder.loads[0].second, 1.0f);
    setTextureDevice(nullptr);
}

TEST(GlassDropsTest, TheLastFrameIsCopiedIntoTheGlassWithItsRefraction) {
    setGlassDrawMode(1);
    Glass glass;
    Texture glassTexture(64, 64, 2);
    auto* t = reinterpret_cast<uint16_t*>(glassTexture.pixels());
    for (int i = 0; i < 64 * 64; ++i) t[i] = static_cast<uint16_t>(0xa000 | (i & 0xfff));
    glass.view.textures.push_back(&glassTexture);
    markedFrame(glass.view, 320, 240);
    GlassDrops* g = glass.make();
    ASSERT_EQ(g->glassTexture, &glassTexture);
    g->glassFlags = kGlassWet;
    LoadRecorder recorder;
    setTextureDevice(&recorder);
    glassTexture.setFlags(kTextureHasSurface);
    glass.dropTexture.setFlags(kTextureHasSurface);

    for (int run = 0; run < 5; ++run) {
        const std::vector<uint16_t> before = texels(glassTexture);
        const int frame = glass.world->taskManager().frameCounter();
        glass.frames(1);
        if (run == 0) continue;  // the first run comes a frame after the start
        const auto want = expectedCopy(before, 64, 64, 64, glass.view.framePixels, 320, 240, frame);
        EXPECT_EQ(texels(glassTexture), want) << "frame " << frame;
    }
    // Four frames have touched every texel once: each holds its source.
    // Texel (0, 0): source row 50, column 20 + 2·(2 + 2) = 28.
    const uint16_t first = texels(glassTexture)[0];
    EXPECT_EQ(first, 0xa000 | ((28 >> 4) << 8) | ((50 >> 4) << 4) | (78 >> 4));
    // Texel (row 1, column 2): row 50 + 140/64 = 52, column 20 + 2·279/64 + 2·(6 − 4) = 32.
    EXPECT_EQ(texels(glassTexture)[64 + 2], 0xa000 | (2 << 8) | (3 << 4) | (84 >> 4));
    // Both textures are reloaded each wet frame.
    int glassLoads = 0;
    for (const auto& l : recorder.loads) glassLoads += l.first == &glassTexture;
    EXPECT_EQ(glassLoads, 4);
    setTextureDevice(nullptr);
    setGlassDrawMode(0);
}

TEST(GlassDropsTest, TheCopyStaysInsideFrameAndTexture) {
    setGlassDrawMode(1);
    struct Case {
        int textureWidth, textureHeight, frameWidth, frameHeight;
        bool copies;
    } cases[] = {
        {64, 64, 40, 240, false},    // under 41 wide: left alone
        {64, 64, 320, 100, false},   // under 100 high
        {64, 64, 42, 101, true},     // one pixel of picture: the offsets are clamped
        {64, 32, 320, 240, true},    // not square: 32 × 32 texels
        {300, 300, 320, 240, true},  // wider than the offset table
    };
    for (const Case& c : cases) {
        Glass glass;
        Texture glassTexture(c.textureWidth, c.textureHeight, 2);
        std::fill_n(reinterpret_cast<uint16_t*>(glassTexture.pixels()), c.textureWidth * c.textureHeight,
                    0x5555);
        glass.view.textures.push_back(&glassTexture);
        markedFrame(glass.view, c.frameWidth, c.frameHeight);
        GlassDrops* g = glass.make();
        g->glassFlags = kGlassWet;
        glass.frames(5);
        const std::vector<uint16_t> after = texels(glassTexture);
        const int changed = static_cast<int>(
            std::count_if(after.begin(), after.end(), [](uint16_t v) { return v != 0x5555; }));
        if (!c.copies) {
            EXPECT_EQ(changed, 0) << c.frameWidth << "x" << c.frameHeight;
            continue;
        }
        EXPECT_GT(changed, 0);
        const int n = std::min(c.textureWidth, c.textureHeight);
        // Nothing beyond the square of the smaller side.
        for (int y = 0; y < c.textureHeight; ++y) {
            for (int x = n; x < c.textureWidth; ++x)
                EXPECT_EQ(after[static_cast<size_t>(y) * c.textureWidth + x], 0x5555);
            if (y >= n) {
                for (int x = 0; x < n; ++x)
                    EXPECT_EQ(after[static_cast<size_t>(y) * c.textureWidth + x], 0x5555);
            }
        }
        // Every texel copied keeps its alpha nibble.
        for (uint16_t v : after) EXPECT_EQ(v & 0xf000, 0x5000);
    }
    setGlassDrawMode(0);
}

TEST(GlassDropsTest, DrawnWithoutRefractionTheDropsAreGrey) {
    setGlassDrawMode(0);
    Glass glass;
    Texture glassTexture(16, 16, 2);
    glass.view.textures.push_back(&glassTexture);
    GlassDrops* g = glass.make();
    EXPECT_EQ(g->glassTexture, nullptr);
    EXPECT_EQ(glass.material.textureIndex, -1);
    g->makeDrop(3, 4, &glass.fixedMask);
    EXPECT_EQ(glass.texel(3, 4), 0x8888);
    g->makeDrop(-1, 4, &glass.fixedMask);  // outside: nothing
    g->makeDrop(3, 64, &glass.fixedMask);
    setGlassDrawMode(1);
    g->makeDrop(5, 5, &glass.fixedMask);
    EXPECT_EQ(glass.texel(5, 5) & 0xf000, 0xf000);
    setGlassDrawMode(0);
}

TEST(GlassDropsTest, MissingPartsAreReported) {
    Glass glass;
    // No glass key, an unknown material, no masks.
    auto* g = new GlassDrops(glass.world.get(), &glass.view, nullptr, nullptr, "steam", nullptr, nullptr,
                             nullptr, nullptr, nullptr, nullptr);
    g->activateDirect(1);
    g->glassFlags = kGlassRaining | kGlassWet | kGlassWiping;
    glass.frames(3);  // runs without a layer
    EXPECT_EQ(g->dropLayer, nullptr);
    const std::string log = glass.dir.read("warn.log");
    for (const char* text : {"Key for the frontal glass is absent", "Material for drops not found",
                             "Mask for drops not found", "Mask for drops1 not found"})
        EXPECT_NE(log.find(text), std::string::npos) << text;

    // A material without a texture.
    MaterialRecord bare;
    NameTable::define("bare", &bare);
    auto* h = new GlassDrops(glass.world.get(), &glass.view, nullptr, glass.glassKey, "bare", nullptr,
                             nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_NE(glass.dir.read("warn.log").find("Material for drops is not textured"), std::string::npos);
    EXPECT_EQ(h->dropLayer, nullptr);
}

TEST(GlassDropsTest, TheDropTextureGetsItsPixelsBackFromTheLayer) {
    Glass glass;
    GlassDrops* g = glass.make();
    ASSERT_NE(g->dropLayer, nullptr);
    // The layer starts transparent and the texture draws from it.
    EXPECT_EQ(glass.texel(10, 10), 0);
    EXPECT_EQ(glass.dropTexture.pixels(), g->dropLayer->pixels());
    delete g;
    EXPECT_EQ(glass.dropTexture.pixels(), nullptr);
}

}  // namespace
