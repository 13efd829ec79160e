// Device textures: each format uploaded level by level and read back, the
// black colour key, and impossible sizes.
#include "platform/gfx_texture.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/app.h"
#include "platform/gfx.h"
#include "platform/result_codes.h"
#include "testkit/gl_driver.h"

namespace platform {
namespace {

// Holds a small window and the device made on it. The window is declared first so that it is
// destroyed last, after the device that uses it. Either step may fail and leave the device null,
// so tests assert on it first.
struct GlDevice {
    std::unique_ptr<Window> window;
    std::unique_ptr<GfxDevice> device;
    GlDevice() {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        WindowSpec spec;
        spec.width = 32;
        spec.height = 32;
        window = Window::create(spec);
        testkit::keepGlDriverLoaded();
        if (window) device = GfxDevice::create(*window, 32, 32, 16);
    }
};

// Packs 16-bit texels into bytes as upload takes them. The row width is the number of values
// divided by the rows, so rows must not be 0 and the pitch must be at least that width. With 16
// values, a pitch of 6 and 4 rows, each row is 8 bytes of texels and 4 of padding, 48 bytes in
// all.
std::vector<uint8_t> pixels16(const std::vector<uint16_t>& values, size_t pitchPixels, int rows) {
    // Rows are laid out `pitchPixels` apart; pads stay 0xEE to show they are skipped.
    const size_t width = values.size() / rows;
    std::vector<uint8_t> out(pitchPixels * 2 * rows, 0xEE);
    for (int y = 0; y < rows; ++y)
        for (size_t x = 0; x < width; ++x) {
            const uint16_t v = values[y * width + x];
            // Low byte first, whatever the byte order of the host.
            out[y * pitchPixels * 2 + x * 2] = static_cast<uint8_t>(v);
            out[y * pitchPixels * 2 + x * 2 + 1] = static_cast<uint8_t>(v >> 8);
        }
    return out;
}

TEST(GfxTexture, TexelsOfEachFormat) {
    // Narrow channels widen by repeating their top bits. Blue 16 of 0x0010 becomes (16 << 3) | (16
    // >> 2) = 132 = 0x84, and a four-bit 8 becomes 0x88. Formats without alpha give 0xFF, while
    // A4R4G4B4 keeps its colour even at alpha 0.
    struct Case {
        GfxTexelFormat format;
        uint16_t texel;
        uint32_t argb;
    } cases[] = {
        {GfxTexelFormat::R5G6B5, 0xF800, 0xFFFF0000},   {GfxTexelFormat::R5G6B5, 0x07E0, 0xFF00FF00},
        {GfxTexelFormat::R5G6B5, 0x0010, 0xFF000084},   {GfxTexelFormat::X1R5G5B5, 0x7C00, 0xFFFF0000},
        {GfxTexelFormat::X1R5G5B5, 0x83E0, 0xFF00FF00},  // the unused top bit is ignored
        {GfxTexelFormat::A4R4G4B4, 0x8F00, 0x88FF0000}, {GfxTexelFormat::A4R4G4B4, 0x0123, 0x00112233},
    };
    for (const Case& c : cases) EXPECT_EQ(texelToArgb(c.texel, c.format, false), c.argb) << c.texel;
    // With the black key on, texel 0 becomes fully transparent. The nearest other colour, blue 1,
    // stays opaque and widens to 8.
    EXPECT_EQ(texelToArgb(0, GfxTexelFormat::R5G6B5, true), 0u);
    EXPECT_EQ(texelToArgb(0, GfxTexelFormat::R5G6B5, false), 0xFF000000u);
    EXPECT_EQ(texelToArgb(1, GfxTexelFormat::R5G6B5, true), 0xFF000008u);
}

TEST(GfxTexture, UploadsLevelsOfEveryFormatAndReadsThemBack) {
    GlDevice gl;
    ASSERT_NE(gl.device, nullptr) << lastError();
    for (GfxTexelFormat format :
         {GfxTexelFormat::R5G6B5, GfxTexelFormat::X1R5G5B5, GfxTexelFormat::A4R4G4B4}) {
        uint32_t result = 1;
        // Three levels of a 4 × 4 texture are 4, 2 and 1 texels wide; the width asked of a level
        // past the last is 0.
        auto tex = GfxTexture::create(*gl.device, 4, 4, format, 3, &result);
        ASSERT_NE(tex, nullptr);
        EXPECT_EQ(result, kResultOk);
        EXPECT_EQ(tex->levelWidth(2), 1);
        EXPECT_EQ(tex->levelWidth(3), 0);
        std::vector<uint16_t> big(16), mid(4), small(1, 0x1234);
        // The step of 0x0841 gives 16 different texels, and the largest, 0x8000 + 15 * 0x0841 =
        // 0xFBCF, still fits in 16 bits. A swapped row or texel would therefore show.
        for (int i = 0; i < 16; ++i) big[i] = static_cast<uint16_t>(0x0841 * i + 0x8000);
        for (int i = 0; i < 4; ++i) mid[i] = static_cast<uint16_t>(0x1111 * (i + 1));
        // The first level has a padded pitch, 12 bytes for rows of 8, and the other two are
        // tightly packed, so both layouts go through upload.
        auto b = pixels16(big, 6, 4);
        auto m = pixels16(mid, 2, 2);
        auto s = pixels16(small, 1, 1);
        EXPECT_EQ(tex->upload(0, b.data(), 12), kResultOk);
        EXPECT_EQ(tex->upload(1, m.data(), 4), kResultOk);
        EXPECT_EQ(tex->upload(2, s.data(), 2), kResultOk);
        // Refused uploads come before the reading back, so the loop below also shows that they
        // left the stored levels alone. A row of level 1 needs 2 texels * 2 bytes = 4 bytes, more
        // than the pitch of 2.
        EXPECT_EQ(tex->upload(3, s.data(), 2), kErrInvalidParams);
        EXPECT_EQ(tex->upload(1, m.data(), 2), kErrInvalidParams);  // pitch below a row
        const std::vector<uint16_t>* sources[] = {&big, &mid, &small};
        for (int level = 0; level < 3; ++level) {
            // The texels come back as ARGB without row padding, so they are compared with the
            // plain values and not with the padded bytes.
            auto back = tex->readLevel(level);
            ASSERT_EQ(back.size(), sources[level]->size());
            for (size_t i = 0; i < back.size(); ++i)
                EXPECT_EQ(back[i], texelToArgb((*sources[level])[i], format, false))
                    << "level " << level << " texel " << i;
        }
    }
}

// The key is set before the upload it is meant for, and the same row is uploaded again once the
// key is off. Only the alpha of the keyed texel is checked, while blue must stay opaque and
// unchanged.
TEST(GfxTexture, BlackKeyMakesBlackTransparent) {
    GlDevice gl;
    ASSERT_NE(gl.device, nullptr);
    auto tex = GfxTexture::create(*gl.device, 2, 1, GfxTexelFormat::R5G6B5, 1);
    ASSERT_NE(tex, nullptr);
    const uint8_t row[] = {0x00, 0x00, 0x1F, 0x00};  // black, blue
    tex->setBlackKey(true);
    ASSERT_EQ(tex->upload(0, row, 4), kResultOk);
    auto keyed = tex->readLevel(0);
    ASSERT_EQ(keyed.size(), 2u);
    EXPECT_EQ(keyed[0] >> 24, 0u);
    EXPECT_EQ(keyed[1], 0xFF0000FFu);
    tex->setBlackKey(false);
    ASSERT_EQ(tex->upload(0, row, 4), kResultOk);
    EXPECT_EQ(tex->readLevel(0)[0], 0xFF000000u);
}

// The longer side limits the number of levels: 4 × 4 shrinks through 4, 2, 1 and so cannot have
// four, but 8 × 2 shrinks through 8, 4, 2, 1 and can.
TEST(GfxTexture, RefusesImpossibleTextures) {
    GlDevice gl;
    ASSERT_NE(gl.device, nullptr);
    uint32_t result = 0;
    EXPECT_EQ(GfxTexture::create(*gl.device, 0, 4, GfxTexelFormat::R5G6B5, 1, &result), nullptr);
    EXPECT_EQ(result, kErrInvalidParams);
    EXPECT_EQ(GfxTexture::create(*gl.device, 4, 4, GfxTexelFormat::R5G6B5, 4, &result), nullptr);
    EXPECT_EQ(GfxTexture::create(*gl.device, 1 << 20, 4, GfxTexelFormat::R5G6B5, 1, &result), nullptr);
    EXPECT_NE(GfxTexture::create(*gl.device, 8, 2, GfxTexelFormat::R5G6B5, 4, &result), nullptr);
}

}  // namespace
}  // namespace platform
