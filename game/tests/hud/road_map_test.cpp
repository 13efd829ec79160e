#include "game/hud/road_map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "game/front_end/game_screen.h"
#include "game/tests/hud_fixture.h"
#include "render/mask.h"

namespace {

// Straight roads from (x0, y0) to (x1, y1), walked exactly.
class LineRoads : public RoadMapSource {
public:
    struct Line {
        double x0, y0, x1, y1;
        bool hidden = false;
    };
    std::vector<Line> lines;
    int walks = 0;

    int firstRoad() override { return lines.empty() ? -1 : 0; }
    int nextRoad(int road) override { return road + 1 < static_cast<int>(lines.size()) ? road + 1 : -1; }
    bool hidden(int road) override { return lines[static_cast<size_t>(road)].hidden; }
    void startWalk(int road, double& x, double& y) override {
        at_ = 0;
        line_ = lines[static_cast<size_t>(road)];
        x = line_.x0;
        y = line_.y0;
    }
    double advance(double distance, double& x, double& y) override {
        ++walks;
        const double length = std::hypot(line_.x1 - line_.x0, line_.y1 - line_.y0);
        const double to = std::min(length, at_ + distance);
        const double left = at_ + distance - to;
        at_ = to;
        const double f = length > 0 ? at_ / length : 0;
        x = line_.x0 + f * (line_.x1 - line_.x0);
        y = line_.y0 + f * (line_.y1 - line_.y0);
        return left;
    }

private:
    Line line_{};
    double at_ = 0;
};

class RoadMapTest : public hud::HudFixture {
protected:
    void TearDown() override {
        roadMap() = RoadMap{};
        releaseMenuFonts();
        HudFixture::TearDown();
    }
    int lines() const {
        int n = 0;
        for (const auto& c : surface.calls) n += c.rfind("line ", 0) == 0;
        return n;
    }
    LineRoads roads;
    RoadMapScene scene;
};

TEST_F(RoadMapTest, NoRoadsBuildAnEmptyMapThatDrawsNothing) {
    buildRoadMap(roads);
    EXPECT_TRUE(roadMap().pieces.empty());
    drawRoadMap(surface, 0, scene);
    drawRoadMap(surface, 1, scene);
    EXPECT_TRUE(surface.calls.empty());
    markMapMarkers(0);
    markMapMarkers(-1);
}

TEST_F(RoadMapTest, FlatRoadsTakeTheirPiecesFromTheLargerExtent) {
    struct Case {
        LineRoads::Line line;
        double length;
    };
    // One road east-west, one north-south, one a single point.
    const Case cases[] = {{{0, 0, 4000, 0}, 10.0}, {{0, 0, 0, 2000}, 5.0}, {{7, 7, 7, 7}, 1.0}};
    for (const Case& c : cases) {
        roads.lines = {c.line};
        roads.walks = 0;
        buildRoadMap(roads);
        const RoadMap& m = roadMap();
        EXPECT_DOUBLE_EQ(m.pieceLength, c.length);
        EXPECT_LT(roads.walks, 1000);
        const double along = std::hypot(c.line.x1 - c.line.x0, c.line.y1 - c.line.y0);
        EXPECT_EQ(m.pieces.size(), along > 0 ? 400u : 0u);
        // Drawing a flat map divides by nothing.
        surface.calls.clear();
        drawRoadMap(surface, 0, scene);
        EXPECT_EQ(lines(), static_cast<int>(m.pieces.size()));
        for (const auto& call : surface.calls) EXPECT_EQ(call.find("-2147483648"), std::string::npos) << call;
    }
}

TEST_F(RoadMapTest, PiecesFollowTheRoadNorthUp) {
    roads.lines = {{0, 0, 0, 1000}, {0, 1000, 300, 1000}};
    buildRoadMap(roads);
    const RoadMap& m = roadMap();
    EXPECT_DOUBLE_EQ(m.minY, -1000);
    EXPECT_DOUBLE_EQ(m.maxY, 0);
    EXPECT_DOUBLE_EQ(m.minX, 0);
    EXPECT_DOUBLE_EQ(m.maxX, 300);
    EXPECT_DOUBLE_EQ(m.pieceLength, 2.5);
    ASSERT_EQ(m.pieces.size(), 400u + 120u);
    EXPECT_EQ(m.pieces.front().road, 0);
    EXPECT_DOUBLE_EQ(m.pieces.front().y2, -2.5);
    EXPECT_EQ(m.pieces.back().road, 1);
    EXPECT_DOUBLE_EQ(m.pieces.back().x2, 300);
    EXPECT_DOUBLE_EQ(m.pieces.back().y2, -1000);
    // The whole map: 720 wide over 300 or 470 high over 1000.
    drawRoadMap(surface, 0, scene);
    ASSERT_FALSE(surface.calls.empty());
    EXPECT_EQ(surface.calls.front().substr(0, 14), "line 40 510 40");
    EXPECT_EQ(surface.calls.back().substr(0, 18), "line 179 40 181 40") << surface.calls.back();
}

TEST_F(RoadMapTest, HiddenRoadsShowOnceRevealedOrWithTheCheat) {
    roads.lines = {{0, 0, 1000, 1000}, {0, 1000, 1000, 0, true}};
    scene.truck.row[3] = {500, 500, 0};
    buildRoadMap(roads);
    const int perRoad = roadMap().roadPieces[0].second;
    ASSERT_GT(perRoad, 0);
    ASSERT_EQ(roadMap().roadPieces[1].second, perRoad);
    auto drawn = [&](int mode, bool cheat) {
        cheatSwitches().mapCheat = cheat ? 1 : 0;
        surface.calls.clear();
        drawRoadMap(surface, mode, scene);
        cheatSwitches().mapCheat = 0;
        return lines();
    };
    EXPECT_EQ(drawn(0, false), perRoad);
    EXPECT_EQ(drawn(0, true), 2 * perRoad);
    const int zoomedCheat = drawn(1, true), zoomedBefore = drawn(1, false);
    EXPECT_GT(zoomedCheat, zoomedBefore);
    // The cheat draws them without revealing them.
    EXPECT_EQ(drawn(0, false), perRoad);
    markMapMarkers(1);
    EXPECT_EQ(drawn(0, false), 2 * perRoad);
    EXPECT_EQ(drawn(1, false), zoomedCheat);
    // A new build hides it again.
    buildRoadMap(roads);
    EXPECT_EQ(drawn(0, false), perRoad);
}

TEST_F(RoadMapTest, TheZoomedMapKeepsToItsFrame) {
    // A road from the truck eastwards far beyond the frame.
    roads.lines = {{0, 0, 4000, 0}, {0, 0, 0, 4000}};
    buildRoadMap(roads);
    scene.truck.row[3] = {0, 0, 0};
    drawRoadMap(surface, 1, scene);
    // Frame: x 40 to 226, y 150 to 450 on 800 by 600.
    int roadsDrawn = 0;
    for (const auto& c : surface.calls) {
        int x0, y0, x1, y1;
        if (std::sscanf(c.c_str(), "line %d %d %d %d", &x0, &y0, &x1, &y1) != 4) continue;
        for (int x : {x0, x1}) EXPECT_TRUE(x >= 40 && x <= 226) << c;
        for (int y : {y0, y1}) EXPECT_TRUE(y >= 150 && y <= 450) << c;
        ++roadsDrawn;
    }
    EXPECT_GT(roadsDrawn, 4 + 10);
    // A marker just outside the frame is left out, one inside drawn.
    surface.calls.clear();
    roadMap().pieces.resize(1);
    // The zoomed scale: twice the whole map's, at least 800 pixels to 2400 m.
    const double s = std::max(2 * std::min(720.0 / 4000.0, 470.0 / 4000.0), 800.0 / 2400.0);
    const double outside = (226 - 133 + 2) / s, inside = (226 - 133 - 2) / s;
    scene.markers = {{outside, 0, "", "far", 0, 0, false}, {inside, 0, "", "near", 0, 0, false}};
    menuFonts().menu = hud::fixedFont();
    drawRoadMap(surface, 1, scene);
    EXPECT_TRUE(callsWith("'far'").empty());
    EXPECT_EQ(callsWith("'near'").size(), 1u);
}

// In a world kilometres wide the zoomed map still shows the truck moving:
// 10 m of driving (a second at 36 km/h) moves a crossing road across the
// frame by at least 3 pixels.
TEST_F(RoadMapTest, TheZoomedMapOfAWideWorldShowsTheTruckMoving) {
    // A road east over 8 km and a crossing road north-south 100 m on.
    roads.lines = {{0, 0, 8000, 0}, {100, -4000, 100, 4000}};
    buildRoadMap(roads);
    auto crossingX = [&](double truckX) {
        surface.calls.clear();
        scene.truck.row[3] = {static_cast<float>(truckX), 0, 0};
        drawRoadMap(surface, 1, scene);
        for (const auto& c : surface.calls) {
            int x0, y0, x1, y1;
            // A piece of the crossing road, not a side of the frame.
            if (std::sscanf(c.c_str(), "line %d %d %d %d", &x0, &y0, &x1, &y1) == 4 && x0 == x1 && y0 != y1 &&
                std::abs(y1 - y0) < 100)
                return x0;
        }
        ADD_FAILURE() << "no crossing road drawn";
        return 0;
    };
    EXPECT_GE(crossingX(0) - crossingX(10), 3);
}

// The whole map names its marks in a column beside the roads, inside the
// screen and above its foot, where the message panel lies; the zoomed map,
// a frame beside the driving view, does not.
TEST_F(RoadMapTest, TheWholeMapHasAKeyToItsMarksBesideTheRoads) {
    roads.lines = {{0, 0, 4000, 0}, {0, 0, 0, 4000}};
    buildRoadMap(roads);
    menuFonts().menu = hud::fixedFont();
    drawRoadMap(surface, 0, scene);
    int rightmostRoad = 0;
    for (const auto& c : surface.calls) {
        int x0, y0, x1, y1;
        if (std::sscanf(c.c_str(), "line %d %d %d %d", &x0, &y0, &x1, &y1) == 4)
            rightmostRoad = std::max({rightmostRoad, x0, x1});
    }
    ASSERT_GT(rightmostRoad, 0);
    int lastY = 0;
    for (const char* label : {"YOUR TRUCK", "TOWN", "DESTINATION", "PETROL STATION", "REPAIR (ZOOMED)",
                              "TRAILER", "ROAD BLOCKED", "PARKING", "RACE", "OTHER DRIVER", "YOUR DRIVER"}) {
        const auto drawn = callsWith("'" + std::string(label) + "'");
        ASSERT_EQ(drawn.size(), 1u) << label;
        int x = 0, y = 0;
        ASSERT_EQ(std::sscanf(drawn[0].c_str(), "text %d %d", &x, &y), 2) << drawn[0];
        EXPECT_GT(x, rightmostRoad) << label;
        EXPECT_LT(x + menuFonts().menu->textWidth(label), 800) << label;
        EXPECT_GT(y, lastY) << label;
        lastY = y;
    }
    // Above the message panel along the foot (its top at 520 on 800 by 600);
    // text is placed by its bottom line.
    EXPECT_LT(lastY, 520);
    surface.calls.clear();
    scene.truck.row[3] = {0, 0, 0};
    drawRoadMap(surface, 1, scene);
    EXPECT_TRUE(callsWith("'TOWN'").empty());
}

// The key's marks stand one under another however large their pictures
// are: the truck's arrow, the largest, takes a row of its own height, and
// every label lies level with its mark.
TEST_F(RoadMapTest, TheKeysRowsHoldTheirMarksOfAnySize) {
    roads.lines = {{0, 0, 4000, 0}, {0, 0, 0, 4000}};
    buildRoadMap(roads);
    menuFonts().menu = hud::fixedFont();
    static Mask arrow, mark;
    arrow.setHeader(0, 21, 21);
    mark.setHeader(0, 13, 13);
    surface.name(&arrow, "arrow");
    surface.name(&mark, "mark");
    setPictureLookup([](const char* name) -> void* {
        return std::string(name).find("I_tr_my") != std::string::npos ? &arrow : &mark;
    });
    drawRoadMap(surface, 0, scene);
    setPictureLookup(nullptr);
    // The marks in the key's order, each with the label drawn after it.
    struct Row {
        int top, bottom, labelBottom;
    };
    std::vector<Row> rows;
    for (const auto& c : surface.calls) {
        int x = 0, y = 0;
        if (std::sscanf(c.c_str(), "mask arrow %d %d", &x, &y) == 2)
            rows.push_back({y, y + 21, -1});
        else if (std::sscanf(c.c_str(), "mask mark %d %d", &x, &y) == 2)
            rows.push_back({y, y + 13, -1});
        else if (!rows.empty() && rows.back().labelBottom < 0 &&
                 std::sscanf(c.c_str(), "text %d %d", &x, &y) == 2)
            rows.back().labelBottom = y;
    }
    ASSERT_EQ(rows.size(), 11u);
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        if (i > 0) EXPECT_GE(rows[i].top, rows[i - 1].bottom);
        // The label's letters (8 high, placed by their bottom line) lie
        // within its mark's height.
        EXPECT_GE(rows[i].labelBottom - 8, rows[i].top - 1);
        EXPECT_LE(rows[i].labelBottom, rows[i].bottom + 1);
    }
}

// The truck's arrow turns about the truck's place: a picture of any size is
// drawn with its middle on the point, which the network game's name beside
// it (15 pixels to the right) gives away.
TEST_F(RoadMapTest, MarksAreCentredOnTheirPoint) {
    roads.lines = {{0, 0, 4000, 0}, {0, 0, 0, 4000}};
    buildRoadMap(roads);
    menuFonts().menu = hud::fixedFont();
    static Mask arrow;
    arrow.setHeader(0, 15, 15);
    surface.name(&arrow, "arrow");
    setPictureLookup([](const char* name) -> void* {
        return std::string(name).find("I_tr_my") != std::string::npos ? &arrow : nullptr;
    });
    scene.truck.row[3] = {1000, 1000, 0};
    scene.truckShown = true;
    scene.truckLabel = "me";
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        surface.calls.clear();
        drawRoadMap(surface, mode, scene);
        const auto label = callsWith("'me'");
        ASSERT_EQ(label.size(), 1u);
        int x = 0, y = 0, mx = 0, my = 0;
        ASSERT_EQ(std::sscanf(label[0].c_str(), "text %d %d", &x, &y), 2);
        const auto marks = callsWith("mask arrow");
        ASSERT_FALSE(marks.empty());
        ASSERT_EQ(std::sscanf(marks.front().c_str(), "mask arrow %d %d", &mx, &my), 2);
        EXPECT_EQ(mx, x - 15 - 7);
        EXPECT_EQ(my, y - 7);
    }
    setPictureLookup(nullptr);
}

TEST(RoadMapHeading, SectorsAndPhases) {
    struct Case {
        double angle;  // turn about z, radians, counter-clockwise
        int sector;
    };
    const double pi = 3.14159265358979;
    const Case cases[] = {{0, 0}, {pi / 2, 18}, {-pi / 2, 6}, {pi, 12}, {0.1, 0}, {-0.1, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(truckHeadingSector(rotationZ(static_cast<float>(c.angle))), c.sector) << c.angle;
    EXPECT_EQ(mapAnimationPhase(0.02, 0), 0);
    EXPECT_EQ(mapAnimationPhase(0.02, 6), 1);  // F = 6 frames
    EXPECT_EQ(mapAnimationPhase(0.02, 35), 5);
    EXPECT_EQ(mapAnimationPhase(0.0, 7), 1);
    EXPECT_EQ(mapAnimationPhase(std::nan(""), 7), 1);
    const int folded[] = {0, 1, 2, 3, 2, 1};
    for (int p = 0; p < 6; ++p) EXPECT_EQ(foldedPhase(p), folded[p]);
}

}  // namespace
