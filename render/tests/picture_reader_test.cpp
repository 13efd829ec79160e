// Texture and mask files: round trips, conversions, mip levels and damage.
#include "render/picture_reader.h"

#include <gtest/gtest.h>

#include "render/tests/format_guard.h"
#include "testkit/picture_writer.h"
#include "testkit/temp_dir.h"

namespace {

std::unique_ptr<Texture> readBytes(const std::vector<uint8_t>& bytes, uint32_t flags = 0) {
    // The file object is destroyed on return, so callers can look only at what the texture holds
    // itself. The name "t" is what the warning log shows.
    auto file = PictureFile::fromMemory(bytes);
    return readTexture(*file, "t", flags);
}

testkit::TgaPicture picture16(int w, int h) {
    testkit::TgaPicture p;
    p.width = w;
    p.height = h;
    p.pixelBits = 16;
    for (int i = 0; i < w * h; ++i) {
        // Low and high bytes grow at different rates, so swapped bytes or shifted rows show up.
        // Pixel 5, for example, is stored as 15, 5 and reads as 0x050f.
        p.pixels.push_back(static_cast<uint8_t>(i * 3));
        p.pixels.push_back(static_cast<uint8_t>(i));
    }
    return p;
}

TEST(TextureFile, SixteenBitPicturesReadAsStoredInBothRowOrders) {
    FormatGuard format(2);
    for (bool topDown : {true, false}) {
        testkit::TgaPicture p = picture16(4, 3);
        p.topToBottom = topDown;
        auto t = readBytes(testkit::tgaFile(p));
        ASSERT_TRUE(t);
        EXPECT_EQ(t->width(), 4);
        EXPECT_EQ(t->kind(), kTextureKind555);
        EXPECT_EQ(t->levelCount(), 1);
        EXPECT_FALSE(t->flags() & kTextureMipLevels);
        // Whichever way the row-order flag is set, the texture must hold the bytes of p.pixels in
        // the same order.
        EXPECT_EQ(std::vector<uint8_t>(t->pixels(), t->pixels() + t->dataSize()), p.pixels);
        // Columns wrap at the width: x = 5 in a texture 4 wide is x = 1.
        EXPECT_EQ(t->pixel(5, 1), t->pixel(1, 1));
        EXPECT_EQ(t->pixel(1, 1), uint32_t(p.pixels[10] | (p.pixels[11] << 8)));
    }
}

TEST(TextureFile, ColourMappedPicturesTakeTheTextureFormat) {
    testkit::TgaPicture p;
    p.width = 2;
    p.height = 1;
    p.imageType = 1;
    p.pixelBits = 8;
    p.colourMapFirst = 0;
    // Entry 0 is red and entry 1 blue, and the pixels use them in reverse. A reader that ignored
    // the indexes would therefore give the wrong order.
    p.colourMap = {255, 0, 0, 0, 0, 255};
    p.pixels = {1, 0};
    struct Case {
        int bytes;
        bool is555;
        std::vector<uint8_t> expected;
        int kind;
    };
    const uint16_t blue555 = pack555(0, 0, 255), red565 = pack565(255, 0, 0);
    // One-byte textures keep the indexes. Wider ones store the looked-up colour, low byte first,
    // and the four-byte form is blue, green, red, then an alpha of 255.
    const std::vector<Case> cases = {
        {1, true, {1, 0}, kTextureKind8},
        {2, true, {uint8_t(blue555), uint8_t(blue555 >> 8), 0x00, 0x7c}, kTextureKind555},
        {2, false, {0x1f, 0x00, uint8_t(red565), uint8_t(red565 >> 8)}, kTextureKind565},
        {4, true, {255, 0, 0, 255, 0, 0, 255, 255}, kTextureKindRgba},
    };
    for (const Case& c : cases) {
        FormatGuard format(c.bytes, c.is555);
        auto t = readBytes(testkit::tgaFile(p));
        ASSERT_TRUE(t) << c.bytes;
        EXPECT_EQ(t->kind(), c.kind) << c.bytes;
        EXPECT_EQ(std::vector<uint8_t>(t->pixels(), t->pixels() + t->dataSize()), c.expected) << c.bytes;
        // Byte 5 is the blue of entry 1. The palette stays attached even when the pixels no longer
        // need it.
        EXPECT_EQ(t->palette()->rgb()[3 + 2], 255);
    }
}

TEST(TextureFile, TrueColourIntoWiderTextures) {
    FormatGuard format(4);
    testkit::TgaPicture p;
    p.width = 1;
    p.height = 1;
    p.pixelBits = 24;
    p.pixels = {10, 20, 30};  // blue, green, red
    auto t = readBytes(testkit::tgaFile(p));
    ASSERT_TRUE(t);
    // A 24-bit source has no alpha, and the fourth byte is left 0, unlike the 255 given to
    // colour-mapped pictures above.
    EXPECT_EQ(std::vector<uint8_t>(t->pixels(), t->pixels() + 4), (std::vector<uint8_t>{10, 20, 30, 0}));

    p.pixelBits = 16;
    p.pixels = {0x0f, 0xf0};  // 4444: alpha f, red 0, green 0, blue f
    p.pixelFormat = std::array<uint32_t, 4>{3840, 240, 15, 61440};
    t = readBytes(testkit::tgaFile(p));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->kind(), kTextureKindRgba);
    // Each 4-bit value moves into the upper half of its byte without being repeated below, so f
    // becomes 0xf0 and not 0xff.
    EXPECT_EQ(std::vector<uint8_t>(t->pixels(), t->pixels() + 4), (std::vector<uint8_t>{0xf0, 0, 0, 0xf0}));
}

TEST(TextureFile, PixelFormatChunkSetsTheKind) {
    // The 3-D device takes a picture in the format it was stored in.
    FormatGuard format(2, true, true);
    struct Case {
        std::array<uint32_t, 4> masks;
        std::vector<uint32_t> extra;
        int kind;
    };
    // Masks are given as red, green, blue, alpha. The last case has masks that match no layout,
    // and its extra values alone make it a bump map; without them the same masks are refused in a
    // later test.
    const std::vector<Case> cases = {
        {{0x7c00, 992, 31, 0}, {}, kTextureKind555},
        {{0xf800, 2016, 31, 0}, {}, kTextureKind565},
        {{3840, 240, 15, 61440}, {}, kTextureKind4444},
        {{1, 2, 3, 4}, {65280, 255, 0}, kTextureKindBump},
    };
    for (const Case& c : cases) {
        testkit::TgaPicture p = picture16(2, 2);
        p.pixelFormat = c.masks;
        p.pixelFormatExtra = c.extra;
        auto t = readBytes(testkit::tgaFile(p));
        ASSERT_TRUE(t);
        EXPECT_EQ(t->kind(), c.kind);
    }
}

// The software renderer copies texels into the frame as they are: a picture
// stored in the other 16-bit format is repacked into the display's.
TEST(TextureFile, SoftwareTexturesAreRepackedIntoTheDisplaysFormat) {
    const uint16_t grey565 = pack565(64, 128, 200), grey555 = pack555(64, 128, 200);
    struct Case {
        std::array<uint32_t, 4> masks;
        uint16_t stored;
        bool texture555;
        uint16_t expected;
        int kind;
    };
    // Going from 565 to 555 drops the lowest green bit, so the result equals a direct 555 packing.
    // The other way, green 16 of 31 widens to 33 of 63, which is what 132 packs to, while 128
    // would pack to 32. The third case already matches and must pass through unchanged.
    const std::vector<Case> cases = {
        {{0xf800, 2016, 31, 0}, grey565, true, grey555, kTextureKind555},
        {{0x7c00, 992, 31, 0}, grey555, false, pack565(64, 132, 200), kTextureKind565},
        {{0x7c00, 992, 31, 0}, grey555, true, grey555, kTextureKind555},
    };
    for (const Case& c : cases) {
        FormatGuard format(2, c.texture555);
        testkit::TgaPicture p;
        p.width = 2;
        p.height = 1;
        p.pixelBits = 16;
        p.pixelFormat = c.masks;
        p.pixels = {uint8_t(c.stored), uint8_t(c.stored >> 8), uint8_t(c.stored), uint8_t(c.stored >> 8)};
        auto t = readBytes(testkit::tgaFile(p));
        ASSERT_TRUE(t);
        EXPECT_EQ(t->kind(), c.kind);
        // The second texel is checked, so a conversion that stopped after the first one would
        // fail.
        EXPECT_EQ(t->pixel(1, 0), c.expected) << std::hex << c.stored;
    }
}

TEST(TextureFile, UnknownPixelFormatsAndMappedLevelListsAreRefusedAndLogged) {
    // The directory is entered because the log is written under a relative name and read back from
    // here.
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    FormatGuard format(2);
    testkit::TgaPicture p = picture16(2, 2);
    p.pixelFormat = std::array<uint32_t, 4>{1, 2, 3, 4};
    EXPECT_EQ(readBytes(testkit::tgaFile(p)), nullptr);
    EXPECT_EQ(pictureError(), kPictureUnsupported);
    EXPECT_NE(dir.read("warn.log").find("t - unsupported texture format"), std::string::npos);

    testkit::TgaPicture q = picture16(2, 2);
    q.levelList = true;
    const auto bytes = testkit::tgaFile(q);
    // A level list is fine when the pixels are copied out of the file. Only the mapped read below,
    // which is handed the file's bytes to use in place, has to refuse it.
    EXPECT_TRUE(readBytes(bytes));
    auto file = PictureFile::fromMemory(bytes);
    Texture mapped("m");
    EXPECT_FALSE(readTextureChunks(mapped, *file, bytes));
    EXPECT_NE(dir.read("warn.log").find("Mapped file can't be used"), std::string::npos);
}

TEST(TextureFile, LevelBlockHoldsTheSmallerLevels) {
    FormatGuard format(2);
    testkit::TgaPicture p = picture16(4, 4);
    testkit::TgaPicture::LevelBlock block;
    block.count = 2;
    block.firstWidth = 2;
    block.storedBytes = 2;
    // Two levels below 4 x 4 are 2 x 2 and 1 x 1, together 5 pixels of 2 bytes. Level 1 takes
    // bytes 100 to 107, so level 2 starts with 108.
    for (int i = 0; i < 5 * 2; ++i) block.pixels.push_back(static_cast<uint8_t>(100 + i));
    p.levelBlock = block;
    auto t = readBytes(testkit::tgaFile(p));
    ASSERT_TRUE(t);
    EXPECT_TRUE(t->flags() & kTextureMipLevels);
    // The count includes the full-size picture as level 0, so two stored levels give three, and
    // asking for level 3 returns null.
    EXPECT_EQ(t->levelCount(), 3);
    ASSERT_NE(t->levelData(2), nullptr);
    EXPECT_EQ(t->levelData(1)[0], 100);
    EXPECT_EQ(t->levelData(2)[0], 108);
    EXPECT_EQ(t->levelData(3), nullptr);
}

TEST(TextureFile, EightBitLevelsAreConvertedThroughTheColourMap) {
    FormatGuard format(2);
    testkit::TgaPicture p;
    p.width = p.height = 2;
    p.imageType = 1;
    p.pixelBits = 8;
    p.colourMap = {0, 0, 0, 255, 255, 255};
    p.pixels = {0, 1, 1, 0};
    testkit::TgaPicture::LevelBlock block;
    block.count = 1;
    block.firstWidth = 1;
    // One stored byte marks the level as colour-map indexes. It must be converted along with the
    // base picture, or the 16-bit texture would hold a raw index; here index 1 has to come out as
    // white.
    block.storedBytes = 1;
    block.pixels = {1};
    p.levelBlock = block;
    auto t = readBytes(testkit::tgaFile(p));
    ASSERT_TRUE(t);
    const uint16_t white = pack555(255, 255, 255);
    EXPECT_EQ(t->levelData(1)[0] | (t->levelData(1)[1] << 8), white);
}

TEST(TextureFile, LevelListPlacesEachLevel) {
    FormatGuard format(2);
    testkit::TgaPicture p = picture16(8, 8);
    p.levelHeaderCount = 2;
    // Level 2 is deliberately written before level 1, so placement has to follow the level number
    // and not the order in the file.
    p.levels = {{2, 2, 2, std::vector<uint8_t>(8, 0x22)}, {1, 4, 4, std::vector<uint8_t>(32, 0x11)}};
    auto t = readBytes(testkit::tgaFile(p));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->levelCount(), 3);
    // Byte 31 is the last of level 1 (4 * 4 * 2 = 32), so this also catches level 2 being written
    // over its end.
    EXPECT_EQ(t->levelData(1)[31], 0x11);
    EXPECT_EQ(t->levelData(2)[0], 0x22);
}

TEST(TextureFile, DamagedFilesFailWithTheirCode) {
    FormatGuard format(2);
    // Starts from a valid 4 x 4 picture of 16 bits and applies one change, so each case fails for
    // the reason it names.
    auto damaged = [](auto change) {
        testkit::TgaPicture p = picture16(4, 4);
        change(p);
        return testkit::tgaFile(p);
    };
    std::vector<uint8_t> truncated = testkit::tgaFile(picture16(4, 4));
    truncated.resize(truncated.size() - 3);
    std::vector<uint8_t> farList = damaged([](testkit::TgaPicture& p) { p.levelList = true; });
    farList[18 + 8] = 0xff;  // chunk list offset beyond the file
    farList[18 + 9] = 0xff;
    std::vector<uint8_t> lyingChunk = damaged([](testkit::TgaPicture& p) {
        p.levelBlock = testkit::TgaPicture::LevelBlock{1, 2, 2, std::vector<uint8_t>(8)};
    });
    // The "LVMP" length (after the 32 pixel bytes and its tag) says more than there is.
    lyingChunk[18 + 12 + 32 + 4 + 1] = 0x40;
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    const std::vector<Case> cases = {
        {"truncated pixels", truncated},
        {"header only", std::vector<uint8_t>(10)},
        {"16-bit colour map", damaged([](testkit::TgaPicture& p) {
             p.imageType = 1;
             p.pixelBits = 8;
             p.colourMapEntryBits = 16;
             p.colourMap = {1, 2, 3};
             p.pixels.resize(16);
         })},
        {"index outside the map", damaged([](testkit::TgaPicture& p) {
             p.imageType = 1;
             p.pixelBits = 8;
             // Three bytes make a single map entry, so only index 0 is valid and 7 points past the
             // map.
             p.colourMap = {1, 2, 3};
             p.pixels.assign(16, 7);
         })},
        {"24 bits into 16", damaged([](testkit::TgaPicture& p) {
             p.pixelBits = 24;
             // 4 * 4 * 3 = 48 bytes, the right amount for 24 bits, so the case is refused for its
             // depth and not for missing data.
             p.pixels.resize(48);
         })},
        {"chunk list beyond the file", farList},
        {"chunk length beyond the file", lyingChunk},
        {"level before its header", damaged([](testkit::TgaPicture& p) {
             // The level has the right size for level 1 of this picture; what is missing is the
             // level header, which must come first.
             p.levels = {{1, 2, 2, std::vector<uint8_t>(8)}};
         })},
        {"level number past the buffer", damaged([](testkit::TgaPicture& p) {
             p.levelHeaderCount = 1;
             p.levels = {{9, 2, 2, std::vector<uint8_t>(8)}};
         })},
        {"level larger than the buffer", damaged([](testkit::TgaPicture& p) {
             p.levelHeaderCount = 1;
             // 64 * 64 * 2 = 8192 bytes agrees with the level's own claim. Level 1 of a 4 x 4
             // picture has room for only 2 * 2 * 2 = 8, so the claim has to be compared with the
             // buffer.
             p.levels = {{1, 64, 64, std::vector<uint8_t>(8192)}};
         })},
        {"level block larger than the buffer", damaged([](testkit::TgaPicture& p) {
             p.levelBlock = testkit::TgaPicture::LevelBlock{1, 2, 2, std::vector<uint8_t>(400)};
         })},
        {"image type 3", damaged([](testkit::TgaPicture& p) { p.imageType = 3; })},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(readBytes(c.bytes), nullptr) << c.what;
        EXPECT_EQ(pictureError(), kPictureUnsupported) << c.what;
    }
}

TEST(TextureFile, NamedFilesOpenUnderTheFolderGiven) {
    testkit::TempDir dir;
    FormatGuard format(2);
    const auto bytes = testkit::tgaFile(picture16(2, 2));
    dir.write("TEX/a.txr", bytes.data(), bytes.size());
    const std::string folder = dir.path() + "/";
    auto whole = loadTextureFile(folder, "TEX\\a.txr");
    ASSERT_TRUE(whole);
    // The backslash is turned into a separator only to open the file; the texture keeps the name
    // as it was given.
    EXPECT_EQ(whole->name(), "TEX\\a.txr");
    EXPECT_EQ(loadTextureFile(folder, "missing.txr"), nullptr);
    EXPECT_EQ(pictureError(), kPictureNotFound);
    // An on-demand texture reads its pixels from the folder it recorded.
    Texture onDemand("TEX\\a.txr");
    onDemand.setSourceFolder(folder);
    ASSERT_TRUE(readTextureHeaderFile(onDemand, folder, "TEX\\a.txr"));
    // Drops the pixels but leaves the size and format from the header, so use() has to fetch them
    // from the recorded folder and unuse() lets them go again.
    onDemand.setData(nullptr, 0, nullptr, 0, false);
    onDemand.use();
    EXPECT_TRUE(onDemand.loaded());
    onDemand.unuse();
    EXPECT_FALSE(onDemand.loaded());
}

TEST(TextureFile, PixelsLoadedLaterAreCheckedAgainstTheFileBeforeAllocating) {
    FormatGuard format(2);
    std::vector<uint8_t> bytes = testkit::tgaFile(picture16(4, 4));
    // TGA stores width and height low byte first, at 12 and 14. The low bytes are still 4, so each
    // side becomes 0x2004 = 8196, or about 134 MB at two bytes a texel.
    bytes[13] = 0x20;  // 8192 x 8192 claimed, 16 pixels present
    bytes[15] = 0x20;
    auto file = PictureFile::fromMemory(bytes);
    Texture later("later");
    // Reading the chunks without mapped bytes succeeds, because the pixels are not needed yet. The
    // size is compared with the file when they are loaded, and pixels() must stay null after that
    // failure.
    ASSERT_TRUE(readTextureChunks(later, *file, {}));
    EXPECT_FALSE(readTexturePixels(later, *file, 0));
    EXPECT_EQ(pictureError(), kPictureUnsupported);
    EXPECT_EQ(later.pixels(), nullptr);
    // The texture holds a plain pointer to the file, so the file has to outlive it; being declared
    // earlier, it is destroyed later.
    Texture onDemand("on demand", file.get(), 0);
    ASSERT_TRUE(readTextureChunks(onDemand, *file, {}));
    onDemand.setData(nullptr, 0, nullptr, 0, false);
    // use() reports no failure itself, so the caller has to ask loaded(). The matching unuse() is
    // still made.
    onDemand.use();
    EXPECT_FALSE(onDemand.loaded());
    EXPECT_EQ(onDemand.pixels(), nullptr);
    onDemand.unuse();
}

TEST(TextureFile, MappedPicturesAreUsedInPlace) {
    FormatGuard format(2);
    const auto bytes = testkit::tgaFile(picture16(2, 2));
    auto file = PictureFile::fromMemory(bytes);
    Texture t("m");
    ASSERT_TRUE(readTextureChunks(t, *file, bytes));
    EXPECT_TRUE(t.flags() & kTextureMapped);
    // Nothing is copied: the texture points just past the 18-byte header, so the byte vector must
    // live as long as the texture.
    EXPECT_EQ(t.pixels(), bytes.data() + 18);
    // One byte short leaves the last pixel incomplete. A mapped picture must be refused then,
    // since later reads would run past the buffer.
    const std::vector<uint8_t> cut(bytes.begin(), bytes.end() - 1);
    auto cutFile = PictureFile::fromMemory(cut);
    Texture u("m");
    EXPECT_FALSE(readTextureChunks(u, *cutFile, cut));
}

TEST(Texture, FourFourFourFourAlphaFollowsThePhase) {
    Texture t(2, 1, 2);
    t.setKind(kTextureKind4444);
    // In a 4444 pixel the high byte holds alpha in its upper four bits and red in the lower, so
    // 0xf3 is alpha 15 with red 3.
    t.pixels()[1] = 0xf3;
    t.pixels()[3] = 0x73;
    uint8_t out[4];
    struct Case {
        float phase;
        uint8_t first, second;
    };
    // Phases 1 and -1 leave alpha as stored. At 0.5, alpha 15 becomes 7 and 7 becomes 3, both
    // rounded down, and red keeps its 3.
    for (const Case& c : {Case{1.0f, 0xf3, 0x73}, Case{-1.0f, 0xf3, 0x73}, Case{0.5f, 0x73, 0x33}}) {
        ASSERT_TRUE(t.copyLevel(0, out, 4, c.phase, false));
        EXPECT_EQ(out[1], c.first) << c.phase;
        EXPECT_EQ(out[3], c.second) << c.phase;
    }
}

TEST(MaskFile, RunsRoundTripAndConvert) {
    FormatGuard format(2);
    const std::vector<uint16_t> pixels = {0, 0, 0, 5, 6, 7, 0, 9};
    const auto bytes = testkit::maskFile("MASK", 4, 2, pixels);
    // Row 0: 0x83 (three transparent), 0x01 then one value.
    EXPECT_EQ(bytes[776], 0x83);
    EXPECT_EQ(bytes[777], 0x01);
    auto file = PictureFile::fromMemory(bytes);
    auto mask = readMaskFromFile(*file, bytes.size());
    ASSERT_TRUE(mask);
    EXPECT_EQ(mask->width(), 4);
    EXPECT_EQ(mask->kind(), kMaskKind8);
    std::vector<uint8_t> picture(8);
    ASSERT_TRUE(mask->decode(picture.data(), 4));
    EXPECT_EQ(picture, (std::vector<uint8_t>{0, 0, 0, 5, 6, 7, 0, 9}));
    uint8_t palette[768] = {};
    palette[5 * 3] = 255;
    // Conversion replaces each value with the display colour of that palette entry. Only entry 5
    // is set, to red, so the fourth pixel must decode as 16-bit red.
    mask->convertToDisplay(palette);
    EXPECT_EQ(mask->kind(), kMaskKind16);
    std::vector<uint8_t> wide(16);
    // The row step is in bytes: four pixels now take 8, where the 8-bit decode above used 4.
    ASSERT_TRUE(mask->decode(wide.data(), 8));
    EXPECT_EQ(wide[6] | (wide[7] << 8), pack555(255, 0, 0));
}

TEST(MaskFile, AConvertedMaskLoadsAgainAfterItsRelease) {
    FormatGuard format(2);
    const auto bytes = testkit::maskFile("MASK", 4, 2, {0, 0, 0, 5, 6, 7, 0, 9});
    auto file = PictureFile::fromMemory(bytes);
    Mask mask("m", file.get(), 0, bytes.size());
    ASSERT_TRUE(readMask(mask, *file, bytes.size(), {}));
    mask.setData(nullptr, 0, false);  // loaded on demand
    uint8_t palette[768] = {};
    palette[5 * 3] = 255;
    // The second round is the real check. The file still holds 8-bit runs, so a kind left at 16
    // bits by the first conversion would make the reloaded data be read wrongly.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(mask.ensureLoaded()) << round;
        EXPECT_EQ(mask.kind(), kMaskKind8) << round;
        mask.convertToDisplay(palette);
        std::vector<uint8_t> wide(16);
        ASSERT_TRUE(mask.decode(wide.data(), 8)) << round;
        EXPECT_EQ(wide[6] | (wide[7] << 8), pack555(255, 0, 0)) << round;
        mask.release();
    }
}

TEST(MaskFile, MasksWithoutPixelsConvertToEmptyOnes) {
    FormatGuard format(2);
    uint8_t palette[768] = {};
    // Zero width, zero height and both at once are legal masks, not damage. They convert to 16
    // bits with no data at all.
    for (auto [w, h] : {std::pair{0, 3}, std::pair{5, 0}, std::pair{0, 0}}) {
        const auto bytes = testkit::maskFile("MASK", w, h, {});
        auto file = PictureFile::fromMemory(bytes);
        auto mask = readMaskFromFile(*file, bytes.size());
        ASSERT_TRUE(mask) << w << " x " << h;
        mask->convertToDisplay(palette);
        EXPECT_EQ(mask->kind(), kMaskKind16);
        EXPECT_EQ(mask->dataLength(), 0u);
        uint8_t untouched = 0x5a;
        // Decoding an empty mask succeeds and must write nothing, so the marker byte keeps its
        // value.
        EXPECT_TRUE(mask->decode(&untouched, 0));
        EXPECT_EQ(untouched, 0x5a);
    }
}

TEST(MaskFile, RawMasksAreNeverConverted) {
    FormatGuard format(2);
    for (const char* tag : {"MSKR", "MSK8"}) {
        const auto bytes = testkit::maskFile(tag, 2, 1, {3, 4});
        auto file = PictureFile::fromMemory(bytes);
        auto mask = readMaskFromFile(*file, bytes.size());
        ASSERT_TRUE(mask);
        EXPECT_TRUE(mask->flags() & kMaskRaw);
        uint8_t palette[768] = {};
        // The display uses 16 bits here, so an ordinary mask would change kind. The raw flag turns
        // this call into one that does nothing.
        mask->convertToDisplay(palette);
        EXPECT_EQ(mask->kind(), kMaskKind8);
    }
}

TEST(MaskFile, DamagedRunsFail) {
    FormatGuard format(1);
    std::vector<uint8_t> overlong = testkit::maskFile("MASK", 2, 1, {1, 2});
    // Runs belong to a single row and may not spill into the next, so a count above the mask's
    // width has to fail before any value is written past it.
    overlong[776] = 0x05;  // five values in a row of two
    std::vector<uint8_t> truncated = testkit::maskFile("MASK", 4, 4, std::vector<uint16_t>(16, 1));
    truncated.resize(truncated.size() - 2);
    std::vector<uint8_t> unknown = testkit::maskFile("MASK", 1, 1, {1});
    unknown[0] = 'X';
    for (const auto& bytes : {overlong, truncated}) {
        auto file = PictureFile::fromMemory(bytes);
        EXPECT_EQ(readMaskFromFile(*file, bytes.size()), nullptr);
        EXPECT_EQ(pictureError(), kPictureUnsupported);
    }
    auto file = PictureFile::fromMemory(unknown);
    EXPECT_EQ(readMaskFromFile(*file, unknown.size()), nullptr);
    // An unknown tag means the data is no mask at all, so the error is 0. It also shows that the
    // code left by the damaged masks above does not linger.
    EXPECT_EQ(pictureError(), 0);
    auto shortFile = PictureFile::fromMemory(unknown);
    EXPECT_EQ(readMaskFromFile(*shortFile, unknown.size() + 100), nullptr);
}

}  // namespace
