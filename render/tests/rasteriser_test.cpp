// The rasteriser's fill rule against a floating-point reference, its edge
// cases, and what it does with input it cannot draw as asked.
#include "render/rasteriser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "render/clip_buffer.h"
#include "render/face_raster.h"
#include "render/material.h"
#include "render/palette.h"
#include "render/render_context.h"
#include "render/render_flags.h"
#include "render/surface.h"
#include "render/texture.h"
#include "testkit/raster_scene.h"

namespace {

using testkit::screenVertex;

// Draws polygons into an 8-bit surface through the raster sink.
struct Canvas {
    // Declared before the surface, which is given its address, so that it is destroyed after the
    // surface. Tests may change its entries after construction.
    Palette palette;
    Surface surface;
    MaterialRecord material;
    // A fill leaves index 1 over the surface's initial 0, and that difference is what rows() and
    // covered() look for. A test that changes the colour or adds a texture must keep its values
    // nonzero if it uses them.
    Canvas(int width, int height, uint32_t flags = 0) : surface(width, height, 1, flags) {
        surface.setPalette(&palette);
        material.colourIndex = 1;
    }
    // The material is passed by address at the time of the call, so changes made to it between
    // draws take effect. The light is fixed at 0; tests that need another call
    // testkit::drawPolygon themselves.
    void draw(const std::vector<ScreenVertex>& v, uint32_t flags = 0, int mip = 0) {
        testkit::drawPolygon(surface, flags, &material, v, 0, mip);
    }
    int at(int x, int y) { return surface.at(x, y)[0]; }
    std::string rows() {
        std::string out;
        for (int y = 0; y < surface.height(); ++y) {
            for (int x = 0; x < surface.width(); ++x) out += at(x, y) ? '#' : '.';
            out += '\n';
        }
        return out;
    }
    int covered() {
        int n = 0;
        for (int y = 0; y < surface.height(); ++y)
            for (int x = 0; x < surface.width(); ++x) n += at(x, y) != 0;
        return n;
    }
};

// Takes fixed-point coordinates directly, without the conversion from pixels that screenVertex
// does, so a case can place a vertex an exact fraction of a pixel off a row or column.
ScreenVertex raw(int32_t x, int32_t y) {
    ScreenVertex v;
    v.x = x;
    v.y = y;
    return v;
}

// One pixel in fixed point with 20 fraction bits. An offset of 1024 is therefore 1/1024 pixel, and
// 4096 is 1/256 pixel.
constexpr int32_t kPixel = 1 << 20;

TEST(Rasteriser, RowRulesAtTheTopVertexAndAcrossSlivers) {
    struct Case {
        const char* what;
        std::vector<ScreenVertex> polygon;
        const char* rows;
    };
    // A row or column is filled when its whole number lies between the edges, both ends included:
    // columns 1 to 4 and rows 1 to 3 give four by three pixels. Between 3.25 and 3.75 there is no
    // whole column, while 3.75 to 4.25 contains column 4. Front faces list their vertices down the
    // left side, along the bottom and up the right.
    const Case cases[] = {
        {"top vertex exactly on row 1 fills it",
         {raw(1 * kPixel, 1 * kPixel), raw(1 * kPixel, 3 * kPixel), raw(4 * kPixel, 3 * kPixel),
          raw(4 * kPixel, 1 * kPixel)},
         "......\n.####.\n.####.\n.####.\n"},
        {"a top 1/1024 row below starts on the next row",
         {raw(1 * kPixel, kPixel + 1024), raw(1 * kPixel, 3 * kPixel), raw(4 * kPixel, 3 * kPixel),
          raw(4 * kPixel, kPixel + 1024)},
         "......\n......\n.####.\n.####.\n"},
        {"a sliver between whole columns fills nothing",
         {raw(kPixel * 13 / 4, 0), raw(kPixel * 13 / 4, 3 * kPixel), raw(kPixel * 15 / 4, 3 * kPixel),
          raw(kPixel * 15 / 4, 0)},
         "......\n......\n......\n......\n"},
        {"a sliver across a whole column fills it",
         {raw(kPixel * 15 / 4, 0), raw(kPixel * 15 / 4, 3 * kPixel), raw(kPixel * 17 / 4, 3 * kPixel),
          raw(kPixel * 17 / 4, 0)},
         "....#.\n....#.\n....#.\n....#.\n"},
        {"edges of zero height and a polygon of one row",
         {raw(0, 2 * kPixel), raw(0, 2 * kPixel + 4096), raw(5 * kPixel, 2 * kPixel),
          raw(5 * kPixel, 2 * kPixel)},
         "......\n......\n######\n......\n"},
        {"rows and columns past the surface are cut",
         {raw(-3 * kPixel, -2 * kPixel), raw(-3 * kPixel, 9 * kPixel), raw(2 * kPixel, 9 * kPixel),
          raw(2 * kPixel, -2 * kPixel)},
         "###...\n###...\n###...\n###...\n"},
        {"the reversed order is a back face and fills nothing",
         {raw(1 * kPixel, 1 * kPixel), raw(4 * kPixel, 1 * kPixel), raw(4 * kPixel, 3 * kPixel),
          raw(1 * kPixel, 3 * kPixel)},
         "......\n......\n......\n......\n"},
    };
    for (const Case& c : cases) {
        // A new canvas for each case keeps the pixels of an earlier polygon out of the comparison.
        Canvas canvas(6, 4);
        canvas.draw(c.polygon);
        EXPECT_EQ(canvas.rows(), c.rows) << c.what;
    }
}

TEST(Rasteriser, MirrorParityFillsLikeTheReversedOrder) {
    std::vector<ScreenVertex> polygon = {screenVertex(2.3, 1.7), screenVertex(4.1, 13.2),
                                         screenVertex(17.6, 9.4), screenVertex(12.9, 0.6)};
    Canvas plain(20, 16), mirrored(20, 16);
    plain.draw(polygon);
    std::vector<ScreenVertex> reversed(polygon.rbegin(), polygon.rend());
    // The parity is a setting of the rasteriser, not of the canvas or polygon, so it has to be put
    // back after the draw or later tests would see their front faces treated as back faces.
    setRasterMirrorParity(true);
    mirrored.draw(reversed);
    setRasterMirrorParity(false);
    // Two empty canvases would also compare equal, so the plain polygon must first be shown to
    // fill a fair area.
    EXPECT_GT(plain.covered(), 100);
    EXPECT_EQ(mirrored.rows(), plain.rows());
}

// The fill rule in floating point: the pixel at (x, y) is covered when the
// point lies inside the polygon or on its outline, left edges running down.
// Points within 1/256 pixel of an edge's line are left undecided.
enum class Coverage { Outside, Inside, Undecided };

// Works for convex polygons in the fill order, since a point beyond a single edge is already
// outside. The polygon is the fixed-point one the rasteriser gets, so rounding of the vertices is
// common to both sides.
Coverage reference(const std::vector<ScreenVertex>& p, double x, double y) {
    // Being near one edge's line does not settle the result: the line runs on past the edge, and a
    // point close to it may still be outside another edge. The flag is therefore looked at after
    // the loop.
    bool near = false;
    for (size_t i = 0; i < p.size(); ++i) {
        const ScreenVertex& a = p[i];
        const ScreenVertex& b = p[(i + 1) % p.size()];
        const double ax = a.x / 1048576.0, ay = a.y / 1048576.0;
        const double dx = b.x / 1048576.0 - ax, dy = b.y / 1048576.0 - ay;
        const double length = std::hypot(dx, dy);
        // Repeated vertices give an edge without direction, and dividing by its length would spoil
        // the distance.
        if (length == 0) continue;
        // This is the signed distance in pixels. For the left edge from (1, 1) down to (1, 3), dx
        // is 0 and dy is 2, so the point x = 0 gives −2 × (0 − 1) / 2 = 1, outside, and x = 2
        // gives −1, inside.
        const double side = (dx * (y - ay) - dy * (x - ax)) / length;  // > 0 outside
        if (std::fabs(side) <= 1.0 / 256)
            near = true;
        else if (side > 0)
            return Coverage::Outside;
    }
    return near ? Coverage::Undecided : Coverage::Inside;
}

// A convex polygon of n points on an ellipse, in the fill order.
std::vector<ScreenVertex> randomPolygon(std::mt19937& random, double width, double height) {
    std::uniform_real_distribution<double> unit(0, 1);
    // The draw is below 1, so n runs from 3 to 8.
    const int n = 3 + static_cast<int>(unit(random) * 6);
    // The centre lies on the surface but the radii reach half its size and more, so many polygons
    // stick out and the cutting at the borders is tested too.
    const double cx = unit(random) * width, cy = unit(random) * height;
    const double rx = 1 + unit(random) * width / 2, ry = 1 + unit(random) * height / 2;
    std::vector<double> angles(static_cast<size_t>(n));
    for (double& a : angles) a = unit(random) * 2 * M_PI;
    // With y pointing down, falling angles go from the right over the top to the left and then the
    // bottom, so left edges run downwards. Rising angles would give back faces, which fill
    // nothing.
    std::sort(angles.begin(), angles.end(), std::greater<double>());
    std::vector<ScreenVertex> out;
    for (double a : angles) out.push_back(screenVertex(cx + rx * std::cos(a), cy + ry * std::sin(a)));
    return out;
}

TEST(Rasteriser, AgreesWithTheFloatingPointFillRule) {
    // A fixed seed repeats the same polygons from run to run, so the polygon number in a failure
    // message can be found again.
    std::mt19937 random(30);
    for (const auto& [width, height, polygons] : {std::tuple{64, 48, 300}, std::tuple{640, 480, 12}}) {
        for (int k = 0; k < polygons; ++k) {
            const std::vector<ScreenVertex> polygon = randomPolygon(random, width, height);
            Canvas canvas(width, height);
            canvas.draw(polygon);
            int wrong = 0;
            // Both loops stop after five wrong pixels, as one bad edge could otherwise report
            // hundreds. The count starts anew with the next polygon.
            for (int y = 0; y < height && wrong < 5; ++y) {
                for (int x = 0; x < width && wrong < 5; ++x) {
                    const Coverage c = reference(polygon, x, y);
                    if (c == Coverage::Undecided) continue;
                    // Both mistakes are caught here: a pixel filled outside the polygon and one
                    // left empty inside it.
                    if ((canvas.at(x, y) != 0) != (c == Coverage::Inside)) {
                        std::string where;
                        for (const ScreenVertex& v : polygon)
                            where += " (" + std::to_string(v.x / 1048576.0) + ", " +
                                     std::to_string(v.y / 1048576.0) + ")";
                        ADD_FAILURE()
                            << where << " polygon " << k << " on " << width << "x" << height << " pixel ("
                            << x << ", " << y << ") " << (c == Coverage::Inside ? "missed" : "filled");
                        ++wrong;
                    }
                }
            }
        }
    }
}

TEST(Rasteriser, SmoothRowsCarryTheEightRowDither) {
    // 16 shade tables of a grey ramp: table s maps index i to its own
    // intensity scaled by 1 − s/16, so each shade level gives its own index.
    Canvas canvas(4, 20);
    canvas.palette.setGreyRamp();
    canvas.palette.buildIntensityTables(16);
    canvas.material.colourIndex = 255;
    // The bases lie at different distances from a whole shade. The dither of row 13, −0x54000, is
    // about −0.33: it takes 6.2 to 5.87 and so down to shade 5, but leaves 5.5 at 5.17, still
    // shade 5.
    for (double base : {5.5, 5.9, 6.2}) {
        canvas.surface.clear(0, true);
        canvas.draw({screenVertex(0, 0, 1, 0, 0, base), screenVertex(0, 19, 1, 0, 0, base),
                     screenVertex(3, 19, 1, 0, 0, base), screenVertex(3, 0, 1, 0, 0, base)},
                    kRasterSmooth);
        for (int y = 0; y < 20; ++y) {
            // Row 0, the first row drawn, is expected without dither, although rasterDither(0) is
            // not zero. Rows 8 and 16 do get that value, about 0.46, which lifts 5.9 to 6.36.
            const double shade = base + (y > 0 ? rasterDither(y) / 1048576.0 : 0);
            // The fraction is cut off before the multiplication, so the index moves in steps of
            // 16: shade 5.87 selects intensityTable(80), not 93.
            const int expected = canvas.palette.intensityTable(static_cast<int>(shade) * 16)[255];
            EXPECT_EQ(canvas.at(1, y), expected) << "shade " << base << " row " << y;
        }
    }
    EXPECT_EQ(rasterDither(0), 0x77000);
    EXPECT_EQ(rasterDither(13), -0x54000);
}

TEST(Rasteriser, PerspectiveIsExactEveryRunOfSixteenOrThirtyTwo) {
    EXPECT_EQ(rasterRunExponent(320), 4);
    EXPECT_EQ(rasterRunExponent(640), 5);
    // A width of 319 gets the long run as well, so the short one is not a rule for all narrow
    // surfaces.
    EXPECT_EQ(rasterRunExponent(319), 5);
    // A texture whose texel is its column: the pixels show u (modulo 256).
    // One row from depth 1 to depth 100, u from 0 to 1023.
    Texture texture(256, 256, 1);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) texture.pixels()[y * 256 + x] = static_cast<uint8_t>(x);
    for (int width : {320, 640}) {
        Canvas canvas(width, 2);
        canvas.material.flags = kMaterialTextured;
        canvas.material.texture = &texture;
        // The large ratio of depths bends u strongly, which makes interpolation inside a run
        // visible as an error.
        const double depth0 = 1, depth1 = 100, right = 300, u1 = 1023;
        canvas.draw({screenVertex(0, 0, depth0, 0, 0), screenVertex(0, 1, depth0, 0, 0),
                     screenVertex(right, 1, depth1, u1, 0), screenVertex(right, 0, depth1, u1, 0)},
                    kRasterTextured);
        const int run = 1 << rasterRunExponent(width);
        int exactAtRuns = 0, offBetween = 0;
        // 288 is a multiple of both run lengths, giving 18 runs of 16 or 9 of 32, and stays clear
        // of the right edge at 300.
        for (int x = 0; x < 288; ++x) {
            const double t = x / right;
            // u/z and 1/z are linear across the row, and their quotient is u. Halfway, at x = 150,
            // that is 5.115 / 0.505, about 10, where plain interpolation of u would give 511.
            const double u = (t / depth1 * u1) / ((1 - t) / depth0 + t / depth1);
            // The difference is taken the short way round the 256 columns, into −128 to 127: a
            // pixel of 255 where 0 is expected counts as −1. Adding 256 + 128 first keeps the left
            // side of % from going negative here.
            const int difference =
                (canvas.at(x, 0) - static_cast<int>(std::floor(u)) + 256 + 128) % 256 - 128;
            const bool exact = std::abs(difference) <= 1;
            // Run starts must all be right to within one texel. In the middle of the runs at least
            // one must be off, otherwise the division would be done more often than the run length
            // says.
            if (x % run == 0)
                exactAtRuns += exact;
            else if (x % run == run / 2)
                offBetween += !exact;
        }
        EXPECT_EQ(exactAtRuns, 288 / run) << width;
        EXPECT_GT(offBetween, 0) << width << ": inside a run u is interpolated";
    }
}

TEST(Rasteriser, TransposedPolygonsFillTheSamePixelsDownColumns) {
    // A texture whose texel is its column, on a quad with u across x.
    Texture texture(16, 16, 1);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) texture.pixels()[y * 16 + x] = static_cast<uint8_t>(100 + x);
    // The depth is the same at all corners, so u is simply x − 1 across the quad, and the texel
    // expected at column x is 100 + x − 1.
    const std::vector<ScreenVertex> quad = {screenVertex(1, 1, 3, 0, 0), screenVertex(1, 9, 3, 0, 8),
                                            screenVertex(13, 9, 3, 12, 8), screenVertex(13, 1, 3, 12, 0)};
    Canvas rows(16, 12), columns(16, 12);
    for (Canvas* c : {&rows, &columns}) {
        c->material.flags = kMaterialTextured;
        c->material.texture = &texture;
    }
    rows.draw(quad, kRasterTextured);
    columns.draw(quad, kRasterTextured | kRasterTransposed);
    // The total takes in the outline, which the loop below leaves out by staying one pixel inside
    // the quad. Together they show that no border pixels are gained or lost.
    EXPECT_EQ(columns.covered(), rows.covered());
    for (int y = 2; y < 9; ++y)
        for (int x = 2; x < 13; ++x) {
            EXPECT_EQ(columns.at(x, y) != 0, rows.at(x, y) != 0) << x << ", " << y;
            EXPECT_NEAR(columns.at(x, y), 100 + x - 1, 1) << x << ", " << y;
        }
    // Rows and columns past the surface are cut as in ordinary drawing.
    Canvas flat(8, 8);
    flat.draw({screenVertex(-2, -2), screenVertex(-2, 3), screenVertex(3, 3), screenVertex(3, -2)},
              kRasterTransposed);
    EXPECT_EQ(flat.rows(),
              "####....\n####....\n####....\n####....\n........\n........\n........\n........\n");
}

TEST(Rasteriser, TexturesItCannotAddressAreDrawnInTheirFirstTexel) {
    Canvas canvas(8, 8);
    canvas.material.flags = kMaterialTextured;
    const std::vector<ScreenVertex> square = {screenVertex(0, 0, 2, 0, 0), screenVertex(0, 7, 2, 0, 4),
                                              screenVertex(7, 7, 2, 4, 4), screenVertex(7, 0, 2, 4, 0)};
    // The texels all differ, so 40 at both corners shows that texel 0 was used throughout and not
    // addressed wrongly near the origin alone.
    Texture wide(8, 4, 1);
    for (int i = 0; i < 32; ++i) wide.pixels()[i] = static_cast<uint8_t>(40 + i);
    canvas.material.texture = &wide;
    canvas.draw(square, kRasterTextured);
    EXPECT_EQ(canvas.at(0, 0), 40);
    EXPECT_EQ(canvas.at(7, 7), 40);
    // A mip level that is not there falls back to level 0.
    Texture tiny(4, 4, 1);
    for (int i = 0; i < 16; ++i) tiny.pixels()[i] = static_cast<uint8_t>(60 + i);
    canvas.material.texture = &tiny;
    canvas.draw(square, kRasterTextured, 3);
    EXPECT_EQ(canvas.at(0, 0), 60);
    // At (6, 6) both u and v are 6 × 4 / 7, about 3.4, so the texel is 3 × 4 + 3 = 15 and its
    // value 75. This shows level 0 is really sampled, not drawn in its first texel.
    EXPECT_EQ(canvas.at(6, 6), 75);
}

TEST(Rasteriser, APolygonsOwnTextureOverridesTheMaterials) {
    Canvas canvas(8, 8);
    canvas.material.flags = kMaterialTextured;
    Texture own(4, 4, 1), other(4, 4, 1);
    for (int i = 0; i < 16; ++i) {
        own.pixels()[i] = 70;
        other.pixels()[i] = 90;
    }
    canvas.material.texture = &own;
    const std::vector<ScreenVertex> square = {screenVertex(0, 0, 2, 0, 0), screenVertex(0, 7, 2, 0, 4),
                                              screenVertex(7, 7, 2, 4, 4), screenVertex(7, 0, 2, 4, 0)};
    // Built by hand because Canvas::draw has no way to pass a polygon's own texture. With that
    // field left alone, the first draw uses the material's.
    RasterPolygon p;
    p.flags = kRasterTextured;
    p.surface = &canvas.surface;
    p.count = static_cast<int>(square.size());
    p.vertices = square.data();
    p.material = &canvas.material;
    rasterTriangle(p);
    EXPECT_EQ(canvas.at(3, 3), 70);
    // The material still points to the first texture, so a 90 can have come from the polygon
    // alone.
    p.texture = &other;
    rasterTriangle(p);
    EXPECT_EQ(canvas.at(3, 3), 90);
    // One it cannot address is drawn in its first texel, not the material's.
    Texture wide(8, 4, 1);
    for (int i = 0; i < 32; ++i) wide.pixels()[i] = static_cast<uint8_t>(110 + i);
    p.texture = &wide;
    rasterTriangle(p);
    EXPECT_EQ(canvas.at(3, 3), 110);
}

TEST(Rasteriser, NothingToDrawIsSafe) {
    Canvas canvas(8, 8);
    // 1/z of 0 everywhere (no depth), on a textured and a depth-tested polygon.
    Texture texture(4, 4, 1);
    canvas.material.texture = &texture;
    canvas.material.flags = kMaterialTextured;
    std::vector<ScreenVertex> zeroDepth = {screenVertex(0, 0, 0), screenVertex(1, 7, 0),
                                           screenVertex(7, 3, 0)};
    // Nothing is expected of the pixels. The draw has to return despite a zero 1/z, which the
    // perspective division would otherwise meet.
    canvas.draw(zeroDepth, kRasterTextured);
    // No palette: nothing drawn.
    Surface bare(8, 8, 1, 0);
    RasterPolygon p;
    p.surface = &bare;
    p.count = 3;
    p.vertices = zeroDepth.data();
    rasterTriangle(p);
    EXPECT_EQ(bare.at(3, 3)[0], 0);
    // No surface, no vertices, two vertices.
    p.surface = nullptr;
    rasterTriangle(p);
    canvas.draw({screenVertex(0, 0), screenVertex(5, 5)});
}

TEST(Rasteriser, EdgeTablesFollowTheSurfaceHeight) {
    // The same tall canvas is checked at its last row and at one well inside, so edge tables of a
    // fixed, smaller height would show.
    Canvas canvas(4, 2000);
    canvas.draw({screenVertex(0, 0), screenVertex(0, 1999), screenVertex(3, 1999), screenVertex(3, 0)});
    EXPECT_EQ(canvas.at(2, 1999), 1);
    EXPECT_EQ(canvas.at(2, 1300), 1);
    // 22 vertices, the most the clipper hands over.
    Canvas round(40, 40);
    std::vector<ScreenVertex> polygon;
    for (int i = 0; i < 22; ++i) {
        // The negative sign gives the falling angles of the fill order. The circle of radius 15
        // around row 20 has its top at row 5, which is why row 4 must stay empty.
        const double a = -2 * M_PI * i / 22;
        polygon.push_back(screenVertex(20 + 15 * std::cos(a), 20 + 15 * std::sin(a)));
    }
    round.draw(polygon);
    EXPECT_EQ(round.at(20, 20), 1);
    EXPECT_EQ(round.at(20, 4), 0);
}

TEST(Rasteriser, TexturedPolygonsShowOnThirtyTwoBitSurfaces) {
    Palette palette;
    palette.setEntry(9, 10, 20, 30);
    Surface surface(8, 8, 4, 0);
    surface.setPalette(&palette);
    Texture texture(4, 4, 1);
    for (int i = 0; i < 16; ++i) texture.pixels()[i] = 9;
    MaterialRecord m;
    m.flags = kMaterialTextured;
    m.texture = &texture;
    const std::vector<ScreenVertex> v = {screenVertex(0, 0, 2, 0, 0), screenVertex(0, 7, 2, 0, 4),
                                         screenVertex(7, 7, 2, 4, 4), screenVertex(7, 0, 2, 4, 0)};
    testkit::drawPolygon(surface, kRasterTextured, &m, v);
    uint32_t pixel;
    // Copied out with memcpy since the surface hands out byte pointers. The top byte is masked off
    // in the checks because it carries no colour.
    std::memcpy(&pixel, surface.at(4, 4), 4);
    // Texel indices are colours of the surface's palette.
    EXPECT_EQ(pixel & 0xffffff, 0x0a141eu);
    // Fogged beyond the fog's end: the fog colour (weighted 255 of 255).
    palette.setEntry(3, 200, 100, 50);
    setFogRange(1.0f, 1.5f, 3);
    testkit::drawPolygon(surface, kRasterTextured | kRasterFogged, &m, v);
    std::memcpy(&pixel, surface.at(4, 4), 4);
    // Full weight still loses one step in each channel, as 200 × 255 / 256 cuts to 199, 100 to 99
    // and 50 to 49: 0xc76331. The polygon's depth of 2 is past the fog's end at 1.5.
    EXPECT_EQ(pixel & 0xffffff, 0xc76331u);
}

TEST(Rasteriser, FacesOfSoftwareDrawingLandInTheSurface) {
    // A face toward the eye, as mesh drawing keeps it after culling, goes
    // through the default raster sink into the context's target.
    Canvas canvas(64, 64);
    RenderContext context(&canvas.surface);
    context.setCamera(qvMatrix(), qvMatrix());
    ClipBuffer buffer;
    for (const qvVector& p : {qvVector{0, 5, 0}, qvVector{1, 5, 0}, qvVector{0, 5, 1}}) {
        ClipVertex v;
        v.p = p;
        buffer.add(v);
    }
    // The face has to be drawn between beginFrame and endFrame, and the span count is read from
    // lastFrame() once the frame is closed.
    context.beginFrame(-1);
    rasterFlatFace(context, buffer, &canvas.material, 0, 0);
    context.endFrame();
    // The bounds are loose on purpose of the check: it is about the face reaching the surface and
    // the counters, not about its exact projection.
    EXPECT_GT(canvas.covered(), 20);
    EXPECT_GT(context.lastFrame().spans, 4);
}

TEST(Rasteriser, ColourRulesOfFlatPolygons) {
    // 16 shade tables and 8 fog tables over a palette of distinct colours.
    auto palette = testkit::rasterPalette(1, true);
    setFogRange(2.0f, 10.0f, 1);
    const std::vector<ScreenVertex> square = {screenVertex(0, 0, 4), screenVertex(0, 3, 4),
                                              screenVertex(3, 3, 4), screenVertex(3, 0, 4)};
    // For a fogged polygon the light argument carries the fog depth instead, so the table has one
    // column for both.
    const int fogDepth = 0xFFFFFF / 6;
    struct Case {
        const char* what;
        uint32_t renderFlags, flags, materialFlags;
        int light;
        int expected;
    };
    const Case cases[] = {
        {"plain", 0, 0, 0, 0, 70},
        {"lit from light 11", kRenderIntensity, 0, 0, 128, static_cast<int>(palette->shade(70, 128))},
        {"light 10 is not lit", kRenderIntensity, 0, 0, 10, 70},
        {"light without the intensity setting", 0, 0, 0, 128, 70},
        {"fogged by the fog depth", 0, kRasterFogged, 0, fogDepth,
         static_cast<int>(palette->fogColour(70, fogDepth))},
        {"\"nof\" keeps its colour", 0, kRasterFogged, kMaterialNoFog, fogDepth, 70},
    };
    for (const Case& c : cases) {
        Surface surface(4, 4, 1, 0);
        surface.setPalette(palette.get());
        MaterialRecord m;
        m.colourIndex = 70;
        m.flags = c.materialFlags;
        // The render flags are global. They are restored before the check, so neither a failure
        // nor the next case finds them changed.
        const uint32_t saved = globalRenderFlags;
        globalRenderFlags = c.renderFlags;
        testkit::drawPolygon(surface, c.flags, &m, square, c.light);
        globalRenderFlags = saved;
        EXPECT_EQ(surface.at(1, 1)[0], c.expected) << c.what;
    }
    // If shading or fog left colour 70 as it was, the cases above would pass without either being
    // applied.
    EXPECT_NE(palette->shade(70, 128), 70u);
    EXPECT_NE(palette->fogColour(70, fogDepth), 70u);
    // A texel value drawn flat is a pixel already: no palette translation.
    Palette colours;
    colours.setEntry(7, 255, 0, 0);
    Surface surface16(4, 4, 2, 0);
    surface16.setPalette(&colours);
    MaterialRecord texel;
    // The value is far beyond the 256 palette indices, so it can arrive in the surface unchanged
    // only if no lookup takes place.
    texel.colourIndex = 0x1234;
    testkit::drawPolygon(surface16, kRasterTexelColour, &texel, square);
    EXPECT_EQ(reinterpret_cast<uint16_t*>(surface16.at(1, 1))[0], 0x1234);
}

TEST(Rasteriser, CountersAndSettlements) {
    // The counters are shared by all drawing, so what earlier tests added has to go first. Rows 0
    // to 3, both included, then make four spans.
    resetRasterCounters();
    Canvas canvas(8, 8);
    canvas.draw({screenVertex(0, 0), screenVertex(0, 3), screenVertex(7, 3), screenVertex(7, 0)});
    EXPECT_EQ(rasterCounters().spans, 4);
    EXPECT_EQ(rasterCounters().texturedPixels, 0);
    EXPECT_EQ(rasterGlobal(), 0);
    EXPECT_EQ(setSpan555(0), 0);
}

TEST(Rasteriser, TranslucentFlatPolygonsBlendByOpacity) {
    // 32 bits: the colour weighted (1 − transparency) × 255 over the pixel.
    Palette palette;
    palette.setEntry(1, 255, 255, 255);
    Surface surface(4, 4, 4, 0);
    surface.setPalette(&palette);
    MaterialRecord m;
    m.colourIndex = 1;
    m.flags = kMaterialTransparent;
    m.transparency = 0.0f;
    const std::vector<ScreenVertex> v = {screenVertex(0, 0), screenVertex(0, 3), screenVertex(3, 3),
                                         screenVertex(3, 0)};
    testkit::drawPolygon(surface, 0, &m, v);
    uint32_t pixel;
    std::memcpy(&pixel, surface.at(1, 1), 4);
    EXPECT_EQ(pixel & 0xffffff, 0xfefefeu);  // weight 255 turns 255 into 254
    // 8 bits: the opacity table for 4 × (1 − 0.5), row of the colour. A
    // colour the tables have no row for is drawn opaque.
    auto tables = testkit::rasterPalette(1, true);
    Surface surface8(4, 4, 1, 0);
    surface8.setPalette(tables.get());
    // The background index picks the column of the opacity table and the polygon's colour the row:
    // 5 × 256 + 9. It is set again before a blend that must start from 9, since each draw replaces
    // it.
    surface8.clear(9, true);
    m.transparency = 0.5f;
    m.colourIndex = 5;
    testkit::drawPolygon(surface8, 0, &m, v);
    EXPECT_EQ(surface8.at(1, 1)[0], tables->opacityTable(2)[5 * 256 + 9]);
    // A quarter transparent: the table of three quarters' weight (4 × 0.75),
    // as the device weights the colour by its alpha, 1 − transparency.
    surface8.clear(9, true);
    m.transparency = 0.25f;
    testkit::drawPolygon(surface8, 0, &m, v);
    EXPECT_EQ(surface8.at(1, 1)[0], tables->opacityTable(3)[5 * 256 + 9]);
    // Table 1 is what taking the transparency itself as the weight would select (4 × 0.25), so the
    // two must differ for the check above to tell them apart.
    EXPECT_NE(tables->opacityTable(3)[5 * 256 + 9], tables->opacityTable(1)[5 * 256 + 9]);
    m.colourIndex = 70;
    testkit::drawPolygon(surface8, 0, &m, v);
    EXPECT_EQ(surface8.at(1, 1)[0], 70);
    // More see-through than not, a colour without a row is left out rather
    // than drawn solid; wholly see-through (a lamp's cone while the lamp is
    // out), no face shows at all.
    surface8.clear(9, true);
    m.transparency = 0.75f;
    testkit::drawPolygon(surface8, 0, &m, v);
    EXPECT_EQ(surface8.at(1, 1)[0], 9);
    m.transparency = 1.0f;
    m.colourIndex = 5;
    testkit::drawPolygon(surface8, 0, &m, v);
    EXPECT_EQ(surface8.at(1, 1)[0], 9);
    // The same material is tried at 32 bits, where no tables are involved: white at transparency 1
    // must leave the cleared pixel black.
    surface.clear(0, true);
    m.colourIndex = 1;
    testkit::drawPolygon(surface, 0, &m, v);
    std::memcpy(&pixel, surface.at(1, 1), 4);
    EXPECT_EQ(pixel & 0xffffff, 0u);
}

}  // namespace
