// Textures, masks and text on the 3-D device, headless on GL.
#include "render/device_textures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/display_device.h"
#include "engine/warning_log.h"
#include "platform/app.h"
#include "platform/gfx.h"
#include "platform/result_codes.h"
#include "render/display_format.h"
#include "render/font.h"
#include "render/mask.h"
#include "render/palette.h"
#include "render/picture_file.h"
#include "render/picture_reader.h"
#include "render/surface.h"
#include "testkit/gl_driver.h"
#include "testkit/picture_writer.h"

namespace {

// Checks how textures, masks, fonts and pictures reach a 16-bit 64 × 64 device, by drawing or
// uploading known colours and reading the result back. The fixture installs one DeviceTextures
// object and the device behind it as globals, so a Texture's createSurface, load and
// releaseSurface act on state the tests can inspect through `textures`. Some tests compare texture
// levels or cache counts, while others draw through a Surface and its view and then read the whole
// target. Because the globals are shared, each test needs the set-up and tear-down in their given
// order.
class DeviceFixture : public ::testing::Test {
protected:
    void SetUp() override {
        window = testkit::offscreenGlWindow(64, 64);
        // A failed ASSERT here returns from SetUp and skips the test body, but TearDown still
        // runs, so it has to cope with members that were not yet made.
        ASSERT_NE(window, nullptr) << platform::lastError();
        device = platform::GfxDevice::create(*window, 64, 64, 16);
        ASSERT_NE(device, nullptr);
        d3dDevice = device.get();
        setDisplayFormatSource(testkit::glDeviceFormat);
        // The function reads the global each time it is called, so the texture object follows
        // d3dDevice instead of holding a pointer of its own.
        textures = std::make_unique<DeviceTextures>([] { return d3dDevice; });
        setTextureDevice(textures.get());
    }
    void TearDown() override {
        // Undone in reverse: the texture object is uninstalled before it is destroyed, and it goes
        // while its device still exists. The device in turn goes before the window it was created
        // on.
        setTextureDevice(nullptr);
        textures.reset();
        setDisplayFormatSource(nullptr);
        d3dDevice = nullptr;
        device.reset();
        window.reset();
    }
    // A square 16-bit texture of the kind whose pixels are their indices.
    static std::unique_ptr<Texture> texture(int size, int kind, uint32_t flags) {
        auto t = std::make_unique<Texture>("t.txr");
        t->setGeometry(size, size, 2);
        t->setKind(kind);
        t->setFlags(flags | kTextureLoaded);
        if (flags & kTextureMipLevels) {
            int levels = 1;
            // One level for the base and one more for each halving down to width 1: size 8 gives
            // 8, 4, 2, 1, so 4 levels.
            for (int w = size; w > 1; w >>= 1) ++levels;
            t->setLevelCount(levels);
        }
        t->allocatePixels();
        // Counted in 16-bit texels over two separate buffers, the base pixels and then the smaller
        // levels. The loop runs through both with one index, so the pattern carries on from the
        // base into the mips.
        const size_t n = t->dataSize() / 2 + t->mipBytes() / 2;
        for (size_t i = 0; i < n; ++i) {
            uint8_t* p =
                i < t->dataSize() / 2 ? t->pixels() + 2 * i : t->mipPixels() + 2 * (i - t->dataSize() / 2);
            // The low byte wraps at 256 and the high byte is at least 0xF0: texel 1 is 0xF107 and
            // texel 37 is 0xF503. No texel is therefore black by accident, and in 4-4-4-4 each has
            // the full alpha 0xF.
            p[0] = static_cast<uint8_t>(i * 7);
            p[1] = static_cast<uint8_t>(0xF0 | (i & 0x0F));
        }
        return t;
    }
    std::unique_ptr<platform::Window> window;
    std::unique_ptr<platform::GfxDevice> device;
    std::unique_ptr<DeviceTextures> textures;
};

uint16_t at16(const uint8_t* p, size_t i) {
    // Joins the bytes low first, so the result depends on neither the host's byte order nor the
    // pointer's alignment; i counts texels, not bytes.
    return static_cast<uint16_t>(p[2 * i] | (p[2 * i + 1] << 8));
}

TEST_F(DeviceFixture, TexturesOfEachKindCarryTheirLevelsAndKey) {
    struct Case {
        int kind;
        platform::GfxTexelFormat format;
    } cases[] = {{kTextureKind565, platform::GfxTexelFormat::R5G6B5},
                 {kTextureKind555, platform::GfxTexelFormat::X1R5G5B5},
                 {kTextureKind4444, platform::GfxTexelFormat::A4R4G4B4}};
    for (const Case& c : cases) {
        auto t = texture(8, c.kind, kTextureMipLevels | kTextureBlackKey);
        // Set before createSurface, so that the surface is made from pixels that already hold the
        // keyed texel.
        t->pixels()[0] = t->pixels()[1] = 0;  // one black, keyed texel
        ASSERT_TRUE(t->createSurface(0));
        platform::GfxTexture* gt = textures->deviceTexture(*t);
        ASSERT_NE(gt, nullptr);
        EXPECT_EQ(gt->format(), c.format);
        ASSERT_EQ(gt->levels(), 4);
        for (int level = 0; level < 4; ++level) {
            auto back = gt->readLevel(level);
            const uint8_t* src = t->levelData(level);
            ASSERT_NE(src, nullptr);
            ASSERT_EQ(back.size(), static_cast<size_t>(t->levelWidth(level) * t->levelHeight(level)));
            for (size_t i = 0; i < back.size(); ++i)
                EXPECT_EQ(back[i], platform::texelToArgb(at16(src, i), c.format, true)) << level << " " << i;
        }
        // A keyed texel reads back as zero in all four channels, alpha included, not as opaque
        // black.
        EXPECT_EQ(gt->readLevel(0)[0], 0u);
        t->releaseSurface();
        EXPECT_EQ(textures->deviceTexture(*t), nullptr);
    }
}

TEST_F(DeviceFixture, PhaseScalesTheAlphaOf4444OnReload) {
    auto t = texture(4, kTextureKind4444, 0);
    ASSERT_TRUE(t->createSurface(0));
    // The surface already exists, so this load has to refresh it with the scaled alpha: 15 × 0.5 =
    // 7.5, cut to 7.
    t->load(0.5f);
    auto back = textures->deviceTexture(*t)->readLevel(0);
    // Stored alpha 0xF becomes 7 (0x77 widened).
    EXPECT_EQ(back[1] >> 24, 0x77u);
}

TEST_F(DeviceFixture, NonSquareAndPlainRequestsGetMemorySurfaces) {
    auto wide = std::make_unique<Texture>(4, 2, 2);
    wide->setKind(kTextureKind565);
    wide->setFlags(kTextureBlackKey);
    ASSERT_TRUE(wide->createSurface(0));
    EXPECT_EQ(textures->deviceTexture(*wide), nullptr);
    const platform::VideoSurface* plain = textures->plainSurface(*wide);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->format(), platform::PixelFormat::Rgb565);
    EXPECT_TRUE(plain->hasColourKey());
    auto square = texture(4, kTextureKind565, 0);
    // A square texture gets a plain surface too when the caller asks for one with kSurfacePlain.
    ASSERT_TRUE(square->createSurface(kSurfacePlain));
    EXPECT_NE(textures->plainSurface(*square), nullptr);
}

// A colour key: any key on a plain surface, kept over a reload; black only
// on a device texture, where it starts keying.
TEST_F(DeviceFixture, ColourKeysOfPlainSurfacesAndDeviceTextures) {
    auto wide = std::make_unique<Texture>(4, 2, 2);
    wide->setKind(kTextureKind565);
    EXPECT_EQ(wide->setColourKey(0x1234), 0u);  // no surface yet: nothing to key
    ASSERT_TRUE(wide->createSurface(0));
    EXPECT_EQ(wide->setColourKey(0xF81F), 0u);
    EXPECT_EQ(textures->plainSurface(*wide)->colourKey(), 0xF81Fu);
    wide->load(1.0f);
    ASSERT_TRUE(textures->plainSurface(*wide)->hasColourKey());
    EXPECT_EQ(textures->plainSurface(*wide)->colourKey(), 0xF81Fu);

    auto square = texture(4, kTextureKind565, 0);
    square->pixels()[0] = square->pixels()[1] = 0;
    ASSERT_TRUE(square->createSurface(0));
    platform::GfxTexture* gt = textures->deviceTexture(*square);
    ASSERT_NE(gt, nullptr);
    // Opaque black still has its alpha bits set, so the value is not zero until keying starts.
    EXPECT_NE(gt->readLevel(0)[0], 0u);  // black, not keyed yet
    // A key other than black is refused on a device texture and must leave its keying state as it
    // was.
    EXPECT_TRUE(platform::failed(square->setColourKey(0xF81F)));
    EXPECT_FALSE(gt->blackKey());
    EXPECT_EQ(square->setColourKey(0), 0u);
    EXPECT_TRUE(gt->blackKey());
    // Read through the same pointer as before, which shows that the key takes effect on the
    // existing texture.
    EXPECT_EQ(gt->readLevel(0)[0], 0u);  // keyed: transparent
}

TEST_F(DeviceFixture, ReleasedSurfacesOfCachedSizesAreReused) {
    auto a = texture(64, kTextureKind565, 0);
    ASSERT_TRUE(a->createSurface(0));
    const platform::GfxTexture* first = textures->deviceTexture(*a);
    EXPECT_EQ(textures->liveTextureSurfaces(), 1);
    a->releaseSurface();
    EXPECT_EQ(textures->cachedTextureSurfaces(), 1);
    auto b = texture(64, kTextureKind565, 0);
    ASSERT_TRUE(b->createSurface(0));
    // The same object comes back for the same size and kind, so the live count stays at 1 instead
    // of growing.
    EXPECT_EQ(textures->deviceTexture(*b), first);
    EXPECT_EQ(textures->liveTextureSurfaces(), 1);
    // Other sizes are not kept.
    auto c = texture(32, kTextureKind565, 0);
    ASSERT_TRUE(c->createSurface(0));
    c->releaseSurface();
    // The 32-wide surface was not kept, and the 64-wide one is in use by b, so the cache is empty.
    EXPECT_EQ(textures->cachedTextureSurfaces(), 0);
    b->releaseSurface();
    // Releasing b offers its 64-wide surface to the cache as a's release did; after this call with
    // null neither a cached nor a live surface may remain.
    textures->releaseTextureSurface(nullptr);
    EXPECT_EQ(textures->cachedTextureSurfaces(), 0);
    EXPECT_EQ(textures->liveTextureSurfaces(), 0);
}

TEST_F(DeviceFixture, MaskAndTextDrawThroughTheDevice) {
    Mask mask("m.msk");
    // Red, transparent, red and a dark blue (28, 36, 52) in the 5-6-5 layout
    // of the display, which the device's 5-5-5 textures do not change.
    const auto runs = testkit::maskRuns(2, 2, {0xF800, 0, 0xF800, 0x1926}, 2);
    mask.setHeader(kMaskKind16, 2, 2);
    ASSERT_TRUE(mask.setData(runs.data(), runs.size(), true));
    ASSERT_TRUE(mask.createSurface());
    EXPECT_TRUE(mask.flags() & kMaskHasSurface);

    Palette palette;
    palette.setGreyRamp();
    palette.setBasicColours();
    Surface root(64, 64, 2, kSurfaceDevice);
    root.setPalette(&palette);
    // The view's origin is (10, 20) on the target, so the mask drawn at view (1, 1) lands at
    // target (11, 21), and the fill from x 20 up to 22 covers target columns 30 and 31 of row 20.
    Surface view(root, SurfaceRect{10, 20, 40, 50}, 0);
    ASSERT_TRUE(view.flags() & kSurfaceDevice);
    root.clear(0, false);
    view.blitMask(1, 1, mask, 0);
    view.fillRect(SurfaceRect{20, 0, 22, 1}, 6, false);  // green, right and bottom edges open

    Font font;
    font.setup(0, 'A', 1, 8, 2);
    // Each glyph row is one byte with its leftmost pixel in the top bit: 0xC0 sets two pixels,
    // 0x80 one.
    font.glyphs()[0] = 0xC0;  // "##" over "#."
    font.glyphs()[1] = 0x80;
    drawString(view, 5, 10, &font, "A", 4, false);  // white, bottom row 10
    // Text and masks keep what is under their clear pixels without reading
    // the frame back.
    EXPECT_EQ(device->readBacks(), 0u);

    auto t = device->readTarget();
    auto px = [&](int x, int y) { return t[static_cast<size_t>(y) * 64 + x]; };
    EXPECT_EQ(px(11, 21) & 0xF80000u, 0xF80000u);
    EXPECT_EQ(px(12, 21), 0u);  // keyed: the black clear stays
    // Read as 5-5-5 the dark blue turned a dull green, (49, 74, 49).
    const uint32_t blue = px(12, 22);
    // 0x1926 holds 3, 9 and 6 in 5-6-5, which widen to about 25, 36 and 49. The tolerance of 2
    // allows for different ways of widening.
    EXPECT_NEAR(static_cast<int>(blue >> 16), 25, 2);
    EXPECT_NEAR(static_cast<int>((blue >> 8) & 0xFF), 36, 2);
    EXPECT_NEAR(static_cast<int>(blue & 0xFF), 49, 2);
    EXPECT_EQ(px(30, 20), 0x00FF00u);
    EXPECT_EQ(px(31, 20), 0x00FF00u);
    EXPECT_EQ(px(32, 20), 0u);
    EXPECT_EQ(px(30, 21), 0u);
    // The text's bottom row is view row 10, target row 30, so the two-row glyph fills rows 29 and
    // 30 from column 15.
    EXPECT_EQ(px(15, 29), 0xFFFFFFu);
    EXPECT_EQ(px(16, 29), 0xFFFFFFu);
    EXPECT_EQ(px(15, 30), 0xFFFFFFu);
    EXPECT_EQ(px(16, 30), 0u);
}

// An 8-bit mask is turned into display pixels through its palette and
// keeps its colour on the device, as the 16-bit masks do.
TEST_F(DeviceFixture, PaletteMasksKeepTheirColoursOnTheDevice) {
    Mask mask("m8.msk");
    const auto runs = testkit::maskRuns(1, 1, {9}, 1);
    mask.setHeader(kMaskKind8, 1, 1);
    ASSERT_TRUE(mask.setData(runs.data(), runs.size(), true));
    uint8_t rgb[256 * 3] = {};
    // Entry 9 starts at byte 27. Cut to 5-6-5, (28, 36, 52) becomes 3, 9, 6, or 0x1926, so the
    // expected values match those of the 16-bit mask.
    rgb[9 * 3] = 28, rgb[9 * 3 + 1] = 36, rgb[9 * 3 + 2] = 52;
    mask.convertToDisplay(rgb);
    ASSERT_TRUE(mask.createSurface());
    Palette palette;
    Surface root(64, 64, 2, kSurfaceDevice);
    root.setPalette(&palette);
    root.clear(0, false);
    root.blitMask(3, 4, mask, 0);
    const uint32_t blue = device->readTarget()[4 * 64 + 3];
    EXPECT_NEAR(static_cast<int>(blue >> 16), 25, 2);
    EXPECT_NEAR(static_cast<int>((blue >> 8) & 0xFF), 36, 2);
    EXPECT_NEAR(static_cast<int>(blue & 0xFF), 49, 2);
}

TEST_F(DeviceFixture, PicturesDrawThroughTheDeviceFromMemoryOrTheirFile) {
    // Red, green over blue, white: in 5-6-5 in memory, in 5-5-5 in a file.
    auto bytesOf = [](const std::vector<uint16_t>& colours) {
        std::vector<uint8_t> bytes;
        for (uint16_t c : colours) {
            bytes.push_back(static_cast<uint8_t>(c));
            bytes.push_back(static_cast<uint8_t>(c >> 8));
        }
        return bytes;
    };
    testkit::TgaPicture tga;
    tga.width = 2;
    tga.height = 2;
    tga.pixels = bytesOf({0x7C00, 0x03E0, 0x001F, 0x7FFF});
    const std::vector<uint8_t> bytes = testkit::tgaFile(tga);
    auto file = PictureFile::fromMemory(bytes);
    ASSERT_NE(file, nullptr);
    for (const bool deferred : {false, true}) {
        SCOPED_TRACE(deferred ? "pixels in the file" : "pixels in memory");
        std::unique_ptr<Texture> t;
        if (deferred) {
            // As a start-up resource: the pixels stay in the file and the
            // device keeps its own copy once the picture is used.
            ASSERT_TRUE(file->seek(0));
            t = readTexture(*file, "f.txr", kTextureLoaded | kTextureOnDemand | kTextureDeferred);
            ASSERT_NE(t, nullptr);
            t->use();
            // Null even after use, so the drawing below cannot be taking its colours from pixels
            // held by the texture.
            EXPECT_EQ(t->pixels(), nullptr);
        } else {
            t = std::make_unique<Texture>("m.txr");
            t->setGeometry(2, 2, 2);
            t->setKind(kTextureKind565);
            t->setFlags(kTextureLoaded);
            ASSERT_TRUE(t->allocatePixels());
            const std::vector<uint8_t> pixels = bytesOf({0xF800, 0x07E0, 0x001F, 0xFFFF});
            std::memcpy(t->pixels(), pixels.data(), pixels.size());
        }
        Surface root(64, 64, 2, kSurfaceDevice);
        Surface view(root, SurfaceRect{10, 20, 40, 50}, 0);
        root.clear(0, false);
        view.drawTextureAt(1, 1, *t);
        // View column -1 would be target column 9, outside the view. The texture's right column,
        // green over white, therefore appears at target column 10.
        view.drawTextureAt(-1, 5, *t);  // the left column is clipped off
        auto target = device->readTarget();
        // Drops the low three bits of each channel, so that colours from 5-5-5 and 5-6-5 sources
        // compare equal whichever way they were widened.
        auto px = [&](int x, int y) { return target[static_cast<size_t>(y) * 64 + x] & 0xF8F8F8u; };
        EXPECT_EQ(px(11, 21), 0xF80000u);
        EXPECT_EQ(px(12, 21), 0x00F800u);
        EXPECT_EQ(px(11, 22), 0x0000F8u);
        EXPECT_EQ(px(12, 22), 0xF8F8F8u);
        EXPECT_EQ(px(13, 21), 0u);
        EXPECT_EQ(px(10, 25), 0x00F800u);
        EXPECT_EQ(px(10, 26), 0xF8F8F8u);
        EXPECT_EQ(px(9, 25), 0u);
    }
}

TEST_F(DeviceFixture, UnsupportedFormatIsFatal) {
    auto t = texture(4, kTextureKindRgb, 0);
    // The statement runs in a child process, so its exit does not end the test program.
    EXPECT_EXIT(t->createSurface(0), ::testing::ExitedWithCode(kFatalExitCode), "");
}

}  // namespace
