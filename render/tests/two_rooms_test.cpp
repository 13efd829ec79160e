// The two-room scene drawn headless through the GL device as a view draws
// it: from the second room the first shows through the doorway, the mirror
// shows the second room turned round, the lamp lights the textured floor in
// the fog and the bushes stand as sprites. Compared with its golden picture
// and at a few places whose colours follow from the scene. The same frame
// drawn in software, through the rasteriser into a 16-bit picture, matches
// its own golden picture exactly and covers what GL covers but for edges.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/matrix.h"
#include "engine/name_table.h"
#include "platform/gfx_texture.h"
#include "platform/result_codes.h"
#include "render/group_nodes.h"
#include "render/leaf_nodes.h"
#include "render/material.h"
#include "render/mesh_preparation.h"
#include "render/palette.h"
#include "render/render_context.h"
#include "render/render_flags.h"
#include "render/surface.h"
#include "render/tests/gl_target.h"
#include "render/texture.h"
#include "render/world_module.h"
#include "testkit/golden_picture.h"
#include "testkit/picture_coverage.h"
#include "testkit/raster_scene.h"
#include "testkit/two_rooms.h"

namespace two_rooms_test {

constexpr int kSize = 128;
constexpr int kClearIndex = 6;
const qvVector kEye{1.5f, -3, 1.8f};

int channel(uint32_t p, int shift) {
    return static_cast<int>((p >> shift) & 0xFF);
}

class TwoRoomsOnDevice : public GlTarget<kSize, kSize> {
protected:
    void releaseTextures() override { checker.reset(); }
    ~TwoRoomsOnDevice() override { NameTable::clear(); }

    // The scene read and linked as a module, its meshes prepared for the
    // device with normals kept (the intensity setting), the floor textured
    // with a checker of light and dark grey.
    std::unique_ptr<qvModule> loadScene() {
        auto module = std::make_unique<qvModule>(1, 0, 0, 0, 0, 0, 0);
        auto palette = std::make_unique<Palette>();
        palette->setEntry(1, 170, 160, 140);  // walls
        palette->setEntry(2, 220, 30, 30);    // the first room's back wall
        palette->setEntry(3, 40, 60, 200);    // its floor
        palette->setEntry(4, 30, 170, 40);    // leaves
        palette->setEntry(testkit::TwoRooms::kFogColour, 90, 90, 100);
        palette->setEntry(kClearIndex, 0, 0, 0);
        // The tables of software drawing on a 5-6-5 surface.
        palette->setEntryWidth(2);
        palette->setTables555(false);
        EXPECT_TRUE(palette->buildOpacityTables(1, 5));
        EXPECT_TRUE(palette->buildFogTables(32, testkit::TwoRooms::kFogColour));
        EXPECT_TRUE(palette->buildIntensityTables(32));
        module->addPalette(std::move(palette));
        const std::vector<uint8_t> bytes = testkit::twoRoomScene().bytes();
        std::FILE* file = fmemopen(const_cast<uint8_t*>(bytes.data()), bytes.size(), "rb");
        EXPECT_NE(file, nullptr);
        if (!file) return nullptr;
        EXPECT_EQ(module->readB3d(file), 1);
        std::fclose(file);
        EXPECT_EQ(NameTable::resolveLinks(), nullptr);
        EXPECT_EQ(module->materialCount(), 5);
        MaterialRecord* m = module->materials();
        for (int i = 1; i < module->materialCount(); ++i) m[i].colourIndex = i;

        // Squares of 4 × 4 texels, light and dark grey.
        checker = platform::GfxTexture::create(*device, 8, 8, platform::GfxTexelFormat::R5G6B5, 1);
        EXPECT_NE(checker, nullptr);
        if (!checker) return nullptr;
        // Software drawing reads the same texels from the texture itself.
        EXPECT_TRUE(floorTexture.allocatePixels());
        uint8_t* texels = floorTexture.pixels();
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                const uint16_t texel = ((x / 4 + y / 4) % 2) ? 0x8410 : 0xFFFF;
                texels[2 * (8 * y + x)] = static_cast<uint8_t>(texel);
                texels[2 * (8 * y + x) + 1] = static_cast<uint8_t>(texel >> 8);
            }
        EXPECT_EQ(checker->upload(0, texels, 16), platform::kResultOk);
        floorTexture.setKind(kTextureKind565);
        floorTexture.setFlags(kTextureHasSurface);
        floorTexture.setDeviceHandle(checker->glName());
        m[0].flags = kMaterialTextured;
        m[0].texture = &floorTexture;

        prepareModuleMeshes(*module, true, true);
        return module;
    }

    // One frame from the eye looking along +y, into `target`.
    void drawFrame(qvModule& module, Surface& target) {
        globalRenderFlags = kRenderZBuffer | kRenderIntensity;
        target.setPalette(module.palette(0));
        RenderContext context(&target);
        context.beginFrame(kClearIndex);
        context.nearPlane = 0.5;
        context.farPlane = 100;
        context.setCamera(translationMatrix(-kEye.x, -kEye.y, -kEye.z), identityMatrix);
        setDefaultRenderStates();
        context.setAmbient(0.35, -1, -1);
        context.setModule(&module);
        module.bindResources(&context);
        qvNode* second = module.findNode("second");
        EXPECT_NE(second, nullptr);
        if (second) second->render(0, &context);
        context.endFrame();
        lastFrame = context.lastFrame();
    }

    // The frame through the GL device.
    testkit::Picture draw(qvModule& module) {
        Surface target(kSize, kSize, 2, kSurfaceDevice);
        EXPECT_EQ(RenderContext(&target).hardwareMode(), kDeviceMode);
        EXPECT_EQ(device->beginScene(), platform::kResultOk);
        device->clear(nullptr, 0, platform::kGfxClearZBuffer, 0, 1.0f);
        drawFrame(module, target);
        EXPECT_EQ(device->endScene(), platform::kResultOk);
        return testkit::Picture{kSize, kSize, device->readTarget()};
    }

    // The frame in software, into a 5-6-5 surface with its depth buffer.
    testkit::Picture drawInSoftware(qvModule& module) {
        Surface target(kSize, kSize, 2, kSurfaceZBuffer);
        target.set555(false);
        target.clearZ();
        EXPECT_EQ(RenderContext(&target).hardwareMode(), kSoftwareMode);
        drawFrame(module, target);
        return testkit::surfacePicture(target);
    }

    std::unique_ptr<platform::GfxTexture> checker;
    Texture floorTexture{8, 8, 2};
    RenderStatistics lastFrame;
};

// The screen pixel of a point seen from the eye with the 90° view: x to
// the right, z up, depth along y.
struct Pixel {
    int x, y;
};
Pixel seen(float x, float y, float z) {
    const float depth = y - kEye.y;
    return {static_cast<int>((kSize - 1) * 0.5f * (1 + (x - kEye.x) / depth)),
            static_cast<int>((kSize - 1) * 0.5f * (1 - (z - kEye.z) / depth))};
}

TEST_F(TwoRoomsOnDevice, TheFirstRoomShowsThroughTheDoorwayAndTheMirrorTurnsTheSecondRound) {
    std::unique_ptr<qvModule> module = loadScene();
    ASSERT_NE(module, nullptr);
    const testkit::Picture picture = draw(*module);
    if (const char* keep = std::getenv("ROVAN_TWO_ROOMS_PICTURE")) testkit::writePpm(keep, picture);
    auto at = [&](Pixel p) { return picture.pixels[static_cast<size_t>(p.y) * kSize + p.x]; };
    auto reddish = [&](Pixel p) {
        const uint32_t c = at(p);
        return channel(c, 16) > channel(c, 8) + 40 && channel(c, 16) > channel(c, 0) + 40;
    };
    auto greenish = [&](Pixel p) {
        const uint32_t c = at(p);
        return channel(c, 8) > channel(c, 16) + 30 && channel(c, 8) > channel(c, 0) + 30;
    };
    auto bluish = [&](Pixel p) {
        const uint32_t c = at(p);
        return channel(c, 0) > channel(c, 16) + 30 && channel(c, 0) > channel(c, 8) + 30;
    };

    // Through the doorway: the first room's red back wall and blue floor.
    EXPECT_TRUE(reddish(seen(0, 20, 2))) << std::hex << at(seen(0, 20, 2));
    EXPECT_TRUE(bluish(seen(0.5f, 14, 0))) << std::hex << at(seen(0.5f, 14, 0));
    // Beside the doorway the second room's far wall hides the first room.
    EXPECT_FALSE(reddish(seen(3, 10, 2)));
    // A bush stands in front of the right wall.
    EXPECT_TRUE(greenish(seen(2.5f, 6, 0.8f))) << std::hex << at(seen(2.5f, 6, 0.8f));
    // In the mirror the second room turned round: the left bush, seen
    // where its reflection about the plane x = −5 stands; the mirror's
    // middle shows the far wall, not the clear colour behind the mirror.
    EXPECT_TRUE(greenish(seen(-7.5f, 8, 0.8f))) << std::hex << at(seen(-7.5f, 8, 0.8f));
    const uint32_t middle = at(seen(-5, 6.5f, 1.5f)), wall = at(seen(3, 10, 2));
    for (int shift : {16, 8, 0})
        EXPECT_NEAR(channel(middle, shift), channel(wall, shift), 24) << std::hex << middle;
    // Everything drawn came from the whole-mesh arrays.
    EXPECT_GT(lastFrame.meshFaces[kMeshPathArrays], 0);
    EXPECT_EQ(lastFrame.meshFaces[kMeshPathFaces], 0);

    const testkit::GoldenResult golden = testkit::compareWithGolden(__FILE__, "two_rooms", picture);
    EXPECT_TRUE(golden.matches) << golden.message;
}

TEST_F(TwoRoomsOnDevice, SoftwareDrawingCoversWhatTheDeviceCovers) {
    std::unique_ptr<qvModule> module = loadScene();
    ASSERT_NE(module, nullptr);
    const testkit::Picture onDevice = draw(*module);
    const testkit::Picture inSoftware = drawInSoftware(*module);
    if (const char* keep = std::getenv("ROVAN_TWO_ROOMS_PICTURE"))
        testkit::writePpm(std::string(keep) + ".software.ppm", inSoftware);
    EXPECT_GT(lastFrame.meshFaces[kMeshPathFaces], 0);
    EXPECT_GT(lastFrame.spans, 0);
    const testkit::GoldenResult golden =
        testkit::compareWithGolden(__FILE__, "two_rooms_software", inSoftware, testkit::kGoldenExact);
    EXPECT_TRUE(golden.matches) << golden.message;

    // Away from the edges between surfaces both show the same surfaces:
    // the doorway, the mirror, the bushes, the floor, the walls and the
    // clear colour above them lie in the same pixels. A few pixels may
    // differ where the two round a far edge differently.
    const testkit::CoverageComparison coverage = testkit::compareCoverage(onDevice, inSoftware);
    EXPECT_GT(coverage.compared, kSize * kSize * 9 / 10);
    EXPECT_LE(coverage.differing, kSize * kSize / 200) << coverage.differing << " of " << coverage.compared;
}

// The upper half of a picture: the walls, the doorway, the first room and
// the bushes, above the lamp-lit floor.
testkit::Picture upperHalf(const testkit::Picture& p) {
    const int rows = p.height / 2 - 2;
    return testkit::Picture{p.width, rows,
                            std::vector<uint32_t>(p.pixels.begin(), p.pixels.begin() + p.width * rows)};
}

// The colours of the frame on both back ends, compared where both pictures
// are smooth (away from polygon edges, texel boundaries and dither steps).
// Without fog the flat walls, the doorway and the bushes agree within 8
// levels a channel, the step of a 5-bit channel (the software shade tables
// have 32 levels). With fog, software drawing gives a fogged flat polygon
// its fog row in place of its shade, so the fogged walls come out brighter
// there than on the device, which applies both.
TEST_F(TwoRoomsOnDevice, ColoursAgreeWithoutFogAndFoggedFlatFacesGoUnshadedInSoftware) {
    std::unique_ptr<qvModule> module = loadScene();
    ASSERT_NE(module, nullptr);
    auto* env = dynamic_cast<EnvNode*>(module->findNode("fog"));
    ASSERT_NE(env, nullptr);

    env->fogColour = testkit::TwoRooms::kFogColour;
    const testkit::Picture foggedDevice = upperHalf(draw(*module));
    const testkit::Picture foggedSoftware = upperHalf(drawInSoftware(*module));
    const testkit::ColourComparison fogged = testkit::compareColours(foggedDevice, foggedSoftware, 8, 16);
    EXPECT_GT(fogged.differing, fogged.compared / 10) << fogged.differing << " of " << fogged.compared;
    // Where they differ, software is the brighter: the shade is missing.
    int brighterOnDevice = 0;
    for (size_t i = 0; i < foggedDevice.pixels.size(); ++i) {
        int sum = 0;
        for (int shift : {16, 8, 0})
            sum += channel(foggedSoftware.pixels[i], shift) - channel(foggedDevice.pixels[i], shift);
        if (sum < -24) ++brighterOnDevice;
    }
    EXPECT_LE(brighterOnDevice, fogged.compared / 100);

    // Then without fog: the device stops fogging too.
    env->fogColour = -1;
    const testkit::Picture plainDevice = upperHalf(draw(*module));
    const testkit::Picture plainSoftware = upperHalf(drawInSoftware(*module));
    const testkit::ColourComparison plain = testkit::compareColours(plainDevice, plainSoftware, 8, 16);
    EXPECT_GT(plain.compared, plainDevice.width * plainDevice.height * 8 / 10);
    EXPECT_LE(plain.differing, plain.compared / 100) << plain.differing << " of " << plain.compared;
}

}  // namespace two_rooms_test
