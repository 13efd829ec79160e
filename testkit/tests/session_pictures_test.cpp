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
#include <cstring>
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
            // Heading 0 points up, the headings turn clockwise; each arrow
            // points the middle of the headings it stands for.
            const double a = testkit::truckArrowDegrees(heading) * M_PI / 180.0;
            auto drawnAt = [&](double reach) {
                const int x = static_cast<int>(std::lround(middle + reach * middle * std::sin(a)));
                const int y = static_cast<int>(std::lround(middle - reach * middle * std::cos(a)));
                return d.at(x, y) != 0;
            };
            EXPECT_TRUE(drawnAt(0.6)) << "no point ahead";
            EXPECT_FALSE(drawnAt(-0.7)) << "drawn far behind its place";
            // The sample pictures' black is (8, 8, 8): 0 is a mask's blank.
            const uint16_t black = 0x0841, white = 0xFFFF;
            // The yellow dart's back is cut in, so the point is the only end
            // that comes to a point.
            const int bx = static_cast<int>(std::lround(middle - 0.3 * middle * std::sin(a)));
            const int by = static_cast<int>(std::lround(middle + 0.3 * middle * std::cos(a)));
            const uint16_t behind = d.at(bx, by);
            EXPECT_TRUE(behind == 0 || behind == black || behind == white) << "the back is not cut in";
            // Every yellow pixel is ringed in black, which a white rim
            // rings in turn: the dart stands out on dark and on light
            // ground.
            const auto colour = [&](int x, int y) { return d.at(x, y); };
            for (int y = 1; y < d.height - 1; ++y)
                for (int x = 1; x < d.width - 1; ++x) {
                    const uint16_t c = colour(x, y);
                    if (c == 0 || c == white || c == black) continue;
                    for (int k = 0; k < 4; ++k) {
                        const int nx = x + (k == 0) - (k == 1), ny = y + (k == 2) - (k == 3);
                        EXPECT_NE(colour(nx, ny), 0) << "yellow beside the blank at " << x << "," << y;
                        EXPECT_NE(colour(nx, ny), white) << "yellow beside the rim at " << x << "," << y;
                    }
                }
            EXPECT_GT(std::count(d.pixels.begin(), d.pixels.end(), white), d.width) << "no white rim";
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

// The save page's name field is a box of its own, under its name, apart
// from the framed list of saved games under theirs, so that the name
// offered (the quick save's) does not read as a second entry of the list;
// the load page frames and names its list alike.
TEST(SessionPictures, TheSavePagesNameFieldStandsApartFromItsList) {
    std::map<std::string, std::vector<uint8_t>> textures;
    for (const testkit::MapEntry& e : testkit::sessionPictures().m16.textures) textures[e.line] = e.file;
    const struct {
        const char* name;
        std::vector<testkit::PicturePlace> boxes;
    } pages[] = {{"m_16\\BackEscSave.txr", {testkit::kSaveNameField, testkit::kSaveGamesList}},
                 {"m_16\\BackEscLoad.txr", {testkit::kLoadGamesList}}};
    for (const auto& page : pages) {
        SCOPED_TRACE(page.name);
        const auto found = textures.find(page.name);
        ASSERT_NE(found, textures.end());
        auto file = PictureFile::fromMemory(found->second);
        auto texture = readTexture(*file, page.name, 0);
        ASSERT_TRUE(texture);
        ASSERT_EQ(texture->width(), testkit::kEscPageWidth);
        const int bytes = texture->bytesPerPixel();
        const auto at = [&](int x, int y) {
            uint32_t v = 0;
            std::memcpy(&v, texture->pixels() + (static_cast<size_t>(y) * texture->width() + x) * bytes,
                        static_cast<size_t>(bytes));
            return v;
        };
        const uint32_t ground = at(testkit::kEscPageWidth - 20, testkit::kEscPageTitleY + 40);
        for (const testkit::PicturePlace& box : page.boxes) {
            SCOPED_TRACE(box.top);
            // Framed two pixels outside the control on all four sides.
            const int left = box.left - 2, top = box.top - 2;
            const int right = box.left + box.width + 1, bottom = box.top + box.height + 1;
            for (int x = left; x <= right; ++x) {
                EXPECT_NE(at(x, top), ground) << x;
                EXPECT_NE(at(x, bottom), ground) << x;
            }
            for (int y = top; y <= bottom; ++y) {
                EXPECT_NE(at(left, y), ground) << y;
                EXPECT_NE(at(right, y), ground) << y;
            }
            // A name in the rows just above the frame.
            int label = 0;
            for (int y = top - 8; y < top; ++y)
                for (int x = box.left; x < box.left + box.width; ++x) label += at(x, y) != ground;
            EXPECT_GT(label, 10);
        }
    }
}

}  // namespace
