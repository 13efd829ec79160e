// The road map's pictures read back with the game's mask reader: the
// truck's arrow points where the truck heads at every one of its 24
// headings, whole on its picture; the order's destination looks unlike any
// other town.
#include "testkit/session_pictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "render/picture_reader.h"
#include "render/texture.h"

namespace {

struct IconPixels {
    int width = 0, height = 0;
    std::vector<uint16_t> pixels;
    uint16_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

IconPixels decodeIcon(const std::vector<uint8_t>& bytes) {
    auto file = PictureFile::fromMemory(bytes);
    auto mask = readMaskFromFile(*file, bytes.size());
    EXPECT_TRUE(mask);
    if (!mask) return {};
    IconPixels d{mask->width(), mask->height(),
                 std::vector<uint16_t>(static_cast<size_t>(mask->width()) * mask->height())};
    EXPECT_TRUE(mask->decode(reinterpret_cast<uint8_t*>(d.pixels.data()), static_cast<size_t>(d.width) * 2));
    return d;
}

std::map<std::string, std::vector<uint8_t>> sessionMasksByName() {
    std::map<std::string, std::vector<uint8_t>> masks;
    for (const testkit::MapEntry& e : testkit::sessionPictures().m16.masks) masks[e.line] = e.file;
    return masks;
}

// The arrow is whole on its picture at every heading (a corner cut by the
// picture's edge reads as a point), it reaches out toward the heading and
// not behind the truck's place, its picture's middle. It is the largest
// mark of the map, half as wide again as a town's, so it reads at a glance.
TEST(SessionPictures, TheTrucksArrowPointsItsHeadingAndIsWhole) {
    const auto masks = sessionMasksByName();
    const IconPixels town = decodeIcon(masks.at("m_16\\I_city0.msk"));
    for (int heading = 0; heading < 24; ++heading)
        for (int phase : {0, 3}) {
            char name[40];
            std::snprintf(name, sizeof name, "m_16\\I_tr_my%02d_%d.msk", heading, phase);
            SCOPED_TRACE(name);
            const auto found = masks.find(name);
            ASSERT_NE(found, masks.end());
            const IconPixels d = decodeIcon(found->second);
            ASSERT_EQ(d.width, d.height);
            ASSERT_EQ(d.width % 2, 1) << "no middle pixel";
            EXPECT_GE(2 * d.width, 3 * town.width);
            const int middle = d.width / 2;
            int drawn = 0;
            for (int y = 0; y < d.height; ++y)
                for (int x = 0; x < d.width; ++x) {
                    if (d.at(x, y) == 0) continue;
                    ++drawn;
                    EXPECT_TRUE(x > 0 && y > 0 && x < d.width - 1 && y < d.height - 1) << x << "," << y;
                }
            EXPECT_GT(drawn, 2 * d.width);
            // Heading 0 points up, the headings turn clockwise by 15 degrees.
            const double a = heading * 15.0 * M_PI / 180.0;
            auto drawnAt = [&](double reach) {
                const int x = static_cast<int>(std::lround(middle + reach * middle * std::sin(a)));
                const int y = static_cast<int>(std::lround(middle - reach * middle * std::cos(a)));
                return d.at(x, y) != 0;
            };
            EXPECT_TRUE(drawnAt(0.6)) << "no point ahead";
            EXPECT_FALSE(drawnAt(-0.7)) << "drawn far behind its place";
            // The back is cut in, so the point is the only end that comes
            // to a point.
            EXPECT_FALSE(drawnAt(-0.3)) << "the back is not cut in";
        }
}

// The result banner writes its figures at fixed places from the picture's
// left edge, up to 209 px in: the picture holds them, and names each row;
// so does the speed camera's notice (its figures stand at places of the
// screen, the notice 50 px below its top; the fine's centred under them).
TEST(SessionPictures, TheResultPicturesHoldTheirFiguresAndNameThem) {
    const auto masks = sessionMasksByName();
    const struct {
        const char* name;
        std::vector<int> rows;
        int figuresFrom;  // the leftmost figure's x
    } pictures[] = {{"m16\\mess4.msk", {173, 215, 236, 299}, 172},
                    {"m16\\mess1.msk", {269, 294, 319}, 129},
                    {"m16\\mess2.msk", {269, 294, 319}, 129},
                    {"m16\\mess16.msk", {92, 108, 211}, 109}};
    for (const auto& p : pictures) {
        SCOPED_TRACE(p.name);
        const auto found = masks.find(p.name);
        ASSERT_NE(found, masks.end());
        const IconPixels d = decodeIcon(found->second);
        // Four digits of the pager's font (8 px each) after the rightmost
        // figure's place.
        EXPECT_GE(d.width, 209 + 4 * 8);
        const uint16_t ground = d.at(d.width / 2, d.height - 10);
        for (int y : p.rows) {
            int label = 0;
            for (int row = y - 8; row < y + 10; ++row)
                for (int x = 8; x < p.figuresFrom - 4; ++x) label += d.at(x, row) != ground;
            EXPECT_GT(label, 20) << "no name before the figure at y " << y;
        }
    }
}

TEST(SessionPictures, TheDestinationLooksUnlikeATown) {
    const auto masks = sessionMasksByName();
    const IconPixels town = decodeIcon(masks.at("m_16\\I_city0.msk"));
    for (int phase = 1; phase < 4; ++phase) {
        SCOPED_TRACE(phase);
        const IconPixels destination = decodeIcon(masks.at("m_16\\I_city" + std::to_string(phase) + ".msk"));
        // Not one colour of the destination's is a town's.
        for (uint16_t c : destination.pixels) {
            if (c == 0) continue;
            bool townHasIt = false;
            for (uint16_t t : town.pixels) townHasIt = townHasIt || (t == c && t != 0);
            // The letter's ink may be shared; the disc's colour may not.
            if (townHasIt) EXPECT_LT(std::count(destination.pixels.begin(), destination.pixels.end(), c), 30);
        }
    }
}

// The panels that open over the driving view by themselves, the loading
// point's offer and the state panel after a load is taken or delivered,
// stay within the left third of an 800-pixel screen, so the road ahead is
// still seen; each is wide enough for its widest row (the state panel's
// money bars end at x 175).
TEST(SessionPictures, ThePanelsOverTheDrivingViewLeaveTheRoadInView) {
    std::map<std::string, std::vector<uint8_t>> textures;
    for (const testkit::MapEntry& e : testkit::sessionPictures().m16.textures) textures[e.line] = e.file;
    for (const char* name : {"m_16\\BackF3.txr", "m_16\\BackOrder.txr"}) {
        SCOPED_TRACE(name);
        const auto found = textures.find(name);
        ASSERT_NE(found, textures.end());
        auto file = PictureFile::fromMemory(found->second);
        auto texture = readTexture(*file, name, 0);
        ASSERT_TRUE(texture);
        EXPECT_LE(texture->width(), 800 / 3);
        EXPECT_GT(texture->width(), 175);
    }
}

}  // namespace
