// Golden pictures of software polygon filling, bit for bit, at 8 bits and
// at 16 bits in both pixel formats: flat, smooth, perspective-textured,
// fogged, translucent, colour-keyed and depth-tested polygons.
#include <gtest/gtest.h>

#include "render/surface.h"
#include "testkit/golden_picture.h"
#include "testkit/raster_scene.h"

namespace {

struct Format {
    const char* name;
    int bytesPerPixel;
    bool is555;
};

TEST(RasterGolden, EveryKindOfPolygonMatchesBitForBit) {
    for (const Format f : {Format{"raster_scene_8", 1, true}, Format{"raster_scene_555", 2, true},
                           Format{"raster_scene_565", 2, false}}) {
        testkit::RasterScene scene(f.bytesPerPixel, f.is555);
        Surface surface(64, 48, f.bytesPerPixel, kSurfaceZBuffer);
        scene.draw(surface);
        const testkit::GoldenResult r = testkit::compareWithGolden(
            __FILE__, f.name, testkit::surfacePicture(surface), testkit::kGoldenExact);
        EXPECT_TRUE(r.matches) << f.name << ": " << r.message;
        // The same scene drawn again is the same picture.
        const testkit::Picture first = testkit::surfacePicture(surface);
        scene.draw(surface);
        EXPECT_EQ(testkit::surfacePicture(surface).pixels, first.pixels) << f.name;
    }
}

}  // namespace
