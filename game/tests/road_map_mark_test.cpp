// The truck's mark on the road map as a person sees it: the sample world's
// own arrow pictures drawn by the map on a picture of the screen, at four
// headings of the truck, on the whole and on the zoomed map. The arrow read
// back from the picture's pixels points where the truck heads.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ai/world/tests/road_world_fixture.h"
#include "engine/matrix.h"
#include "engine/pixel_formats.h"
#include "game/front_end/game_screen.h"
#include "game/hud/road_map.h"
#include "render/mask.h"
#include "render/picture_file.h"
#include "render/picture_reader.h"
#include "render/surface.h"
#include "testkit/sample_canvas.h"
#include "testkit/session_pictures.h"
#include "testkit/sim_world.h"

namespace {
namespace mark {

constexpr int kPictureWidth = 1024, kPictureHeight = 768;
constexpr double kPi = 3.14159265358979;

// The sample world's masks of the 16-bit pixel mode, read as the game reads
// them, found by the names the map asks for.
std::map<std::string, std::unique_ptr<Mask>>& sampleMasks() {
    static std::map<std::string, std::unique_ptr<Mask>> masks;
    if (masks.empty())
        for (const testkit::MapEntry& e : testkit::sessionPictures().m16.masks) {
            auto file = PictureFile::fromMemory(e.file);
            if (auto mask = readMaskFromFile(*file, e.file.size())) masks[e.line] = std::move(mask);
        }
    return masks;
}

void* sampleMask(const char* name) {
    const auto found = sampleMasks().find(name);
    return found == sampleMasks().end() ? nullptr : found->second.get();
}

// The arrow's yellow at its brightest blink step, which the map's key (in
// the first step) never shows.
constexpr uint16_t kArrowYellow = testkit::rgb565(210, 210, 40);

// Its red front, the same in every step.
constexpr uint16_t kArrowRed = testkit::rgb565(220, 40, 40);

struct Arrow {
    int pixels = 0;
    double x = 0, y = 0;  // the dart's middle
    double degrees = -1;  // clockwise from north (the picture's top)
    double redAhead = 0;  // how far the red's middle lies ahead of the dart's
};

// The dart's middle (its yellow and red), and the way from it to its far
// end (the pixels at least 0.8 of the farthest's distance from the
// middle): the dart's point.
Arrow readArrow(Surface& s) {
    Arrow a;
    std::vector<std::pair<int, int>> yellow;
    for (int y = 0; y < s.height(); ++y)
        for (int x = 0; x < s.width(); ++x)
            if (*reinterpret_cast<const uint16_t*>(s.at(x, y)) == kArrowYellow ||
                *reinterpret_cast<const uint16_t*>(s.at(x, y)) == kArrowRed)
                yellow.emplace_back(x, y);
    a.pixels = static_cast<int>(yellow.size());
    if (yellow.empty()) return a;
    for (const auto& [x, y] : yellow) a.x += x, a.y += y;
    a.x /= a.pixels;
    a.y /= a.pixels;
    double farthest = 0;
    for (const auto& [x, y] : yellow) farthest = std::max(farthest, std::hypot(x - a.x, y - a.y));
    double px = 0, py = 0;
    int n = 0;
    for (const auto& [x, y] : yellow)
        if (std::hypot(x - a.x, y - a.y) >= 0.8 * farthest) px += x, py += y, ++n;
    px /= n;
    py /= n;
    a.degrees = std::fmod(std::atan2(px - a.x, -(py - a.y)) * 180.0 / kPi + 360.0, 360.0);
    double rx = 0, ry = 0;
    int red = 0;
    for (const auto& [x, y] : yellow)
        if (*reinterpret_cast<const uint16_t*>(s.at(x, y)) == kArrowRed) rx += x, ry += y, ++red;
    if (red > 0) {
        const double length = std::hypot(px - a.x, py - a.y);
        if (length > 0) a.redAhead = ((rx / red - a.x) * (px - a.x) + (ry / red - a.y) * (py - a.y)) / length;
    }
    return a;
}

double angleBetween(double a, double b) {
    const double d = std::fmod(std::fabs(a - b), 360.0);
    return d > 180.0 ? 360.0 - d : d;
}

}  // namespace mark

class RoadMapMarkTest : public RoadWorldTest {
protected:
    void SetUp() override {
        RoadWorldTest::SetUp();
        displayChoice().pixelFormat = kPixelFormat565;
        setPictureLookup(mark::sampleMask);
    }
    void TearDown() override {
        setPictureLookup(nullptr);
        roadMap() = RoadMap{};
        displayChoice() = DisplayChoice{};
        RoadWorldTest::TearDown();
    }
};

// Headings in degrees clockwise from north, one in each quarter, the last
// the north-west of a tester's drive; each is 10 degrees into the map's
// 15-degree sector of headings, where an arrow drawn at the sector's start
// would be 10 degrees off.
TEST_F(RoadMapMarkTest, TheTrucksArrowPointsWhereTheTruckHeadsOnBothMaps) {
    load(testkit::simWorldRoads(), testkit::kSimWorldRoadFile);
    buildRoadMap();
    ASSERT_FALSE(roadMap().pieces.empty());
    const MapPiece& on = roadMap().pieces[roadMap().pieces.size() / 2];
    for (const double heading : {40.0, 130.0, 220.0, 310.0})
        for (const int mode : {0, 1}) {
            SCOPED_TRACE("heading " + std::to_string(heading) + ", map mode " + std::to_string(mode));
            RoadMapScene scene;
            // The model's forward (its y axis) turned clockwise by the heading.
            scene.truck = rotationZ(static_cast<float>(-heading * mark::kPi / 180.0));
            scene.truck.row[3] = {static_cast<float>(on.x1), static_cast<float>(-on.y1), 0};
            scene.truckShown = true;
            // The brightest of the arrow's blink steps.
            scene.frameTime = 0.125;
            scene.frameCount = 3;
            Surface surface(mark::kPictureWidth, mark::kPictureHeight, 2, 0);
            surface.clear(0, true);
            drawRoadMap(surface, mode, scene);
            const mark::Arrow arrow = mark::readArrow(surface);
            // A dart some 20 pixels long, over 60 pixels of yellow and red.
            ASSERT_GT(arrow.pixels, 60);
            // Its red lies at its front, a person's cue for the leading end.
            EXPECT_GT(arrow.redAhead, 3.0);
            EXPECT_LT(mark::angleBetween(arrow.degrees, heading), 7.0)
                << "the arrow points " << arrow.degrees;
            if (mode == 1) {
                // The zoomed map keeps the truck at the middle of its frame's
                // height, a sixth of the screen's width from the left; the
                // dart's yellow lies about that place.
                EXPECT_NEAR(arrow.x, mark::kPictureWidth / 6, 4);
                EXPECT_NEAR(arrow.y, mark::kPictureHeight / 2, 4);
            }
        }
}

}  // namespace
