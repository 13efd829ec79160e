// The fixed-function drawing of the GL device on Mesa's software GL: each
// picture is checked at probe pixels whose values are worked out here by
// hand from the device's rules, not read back from the device's own code.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/app.h"
#include "platform/gfx.h"
#include "platform/gfx_texture.h"
#include "platform/result_codes.h"
#include "platform/tests/gfx_test_scene.h"

namespace platform {
namespace {

using namespace gfx_test;

constexpr int kSize = 64;

// The colour channels of a 0x00RRGGBB pixel.
int red(uint32_t p) {
    return static_cast<int>((p >> 16) & 0xFF);
}
int green(uint32_t p) {
    return static_cast<int>((p >> 8) & 0xFF);
}
int blue(uint32_t p) {
    return static_cast<int>(p & 0xFF);
}

MATCHER_P2(NearColour, expected, tolerance, "") {
    const uint32_t got = arg;
    *result_listener << "got 0x" << std::hex << got;
    return std::abs(red(got) - red(expected)) <= tolerance &&
           std::abs(green(got) - green(expected)) <= tolerance &&
           std::abs(blue(got) - blue(expected)) <= tolerance;
}

// 0x00RRGGBB of grey level v (0..1), rounded as GL does.
uint32_t grey(double v) {
    const uint32_t c = static_cast<uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0));
    return (c << 16) | (c << 8) | c;
}

// The point of the plane at depth z that shows at pixel centre (i, j).
LitVertex pointAtPixel(float i, float j, float z) {
    return {z * (i - 32) / 32, z * (32 - j) / 32, z, 0, 0, -1, i / kSize, j / kSize};
}

// A plane facing the camera at depth z, as a grid of triangles whose
// vertices lie on every `step`-th pixel centre: at those pixels the picture
// shows the vertex's own lighting, whatever the interpolation between.
struct Grid {
    std::vector<LitVertex> vertices;
    std::vector<uint16_t> indices;
    Grid(float z, int step) {
        const int n = kSize / step + 1;
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i)
                vertices.push_back(
                    pointAtPixel(static_cast<float>(i * step), static_cast<float>(j * step), z));
        for (int j = 0; j + 1 < n; ++j)
            for (int i = 0; i + 1 < n; ++i) {
                const auto a = static_cast<uint16_t>(j * n + i);
                const auto b = static_cast<uint16_t>(a + 1), c = static_cast<uint16_t>(a + n),
                           d = static_cast<uint16_t>(a + n + 1);
                for (uint16_t k : {a, b, d, a, d, c}) indices.push_back(k);
            }
    }
};

GfxMaterial whiteMaterial() {
    GfxMaterial m;
    m.diffuse = {1, 1, 1, 1};
    return m;
}

class GfxDraw : public ::testing::Test {
protected:
    void SetUp() override {
        openTarget(kSize, window, device);
        if (HasFatalFailure()) return;
        clear(0xFF000000);
        device->setRenderState(GfxRenderState::CullMode, kGfxCullNone);
        device->setTransform(GfxTransform::Projection, perspective(1, 100));
    }
    void TearDown() override {
        device.reset();
        window.reset();
    }
    void clear(uint32_t colour) {
        ASSERT_EQ(device->clear(nullptr, 0, kGfxClearTarget | kGfxClearZBuffer, colour, 1.0f), kResultOk);
    }
    uint32_t at(const std::vector<uint32_t>& picture, int x, int y) { return picture[y * kSize + x]; }
    std::vector<uint32_t> picture() { return device->readTarget(); }
    // Stage 0 passes the vertex colour on; later stages are off.
    void diffuseOnly() {
        device->setTextureStageState(0, GfxStageState::ColourOp, kGfxOpSelectArg2);
        device->setTextureStageState(0, GfxStageState::AlphaOp, kGfxOpSelectArg2);
    }
    uint32_t drawGrid(const Grid& g) {
        return device->drawIndexedPrimitive(GfxPrimitive::TriangleList, kGfxFvfLitVertex, g.vertices.data(),
                                            static_cast<int>(g.vertices.size()), g.indices.data(),
                                            static_cast<int>(g.indices.size()));
    }

    // A screen-space rectangle [x0, x1) × [y0, y1) as a fan of four vertices.
    uint32_t drawRect(float x0, float y0, float x1, float y1, uint32_t colour, float z = 0.5f,
                      uint32_t specular = 0xFF000000) {
        // Pixel centres lie on integer coordinates: the edges are half a
        // pixel before the first and after the last pixel covered.
        const ScreenVertex v[4] = {{x0 - 0.5f, y0 - 0.5f, z, 1, colour, specular, 0, 0},
                                   {x1 - 0.5f, y0 - 0.5f, z, 1, colour, specular, 1, 0},
                                   {x1 - 0.5f, y1 - 0.5f, z, 1, colour, specular, 1, 1},
                                   {x0 - 0.5f, y1 - 0.5f, z, 1, colour, specular, 0, 1}};
        return device->drawPrimitive(GfxPrimitive::TriangleFan, kGfxFvfScreenVertex, v, 4);
    }
    // A 2 × 2 texture of 16-bit texels (row by row).
    std::unique_ptr<GfxTexture> texture(GfxTexelFormat format, std::initializer_list<uint16_t> texels,
                                        bool blackKey = false) {
        auto t = GfxTexture::create(*device, 2, 2, format, 1);
        EXPECT_NE(t, nullptr);
        if (!t) return t;
        t->setBlackKey(blackKey);
        uint8_t bytes[8];
        int k = 0;
        for (uint16_t v : texels) {
            bytes[k++] = static_cast<uint8_t>(v);
            bytes[k++] = static_cast<uint8_t>(v >> 8);
        }
        EXPECT_EQ(t->upload(0, bytes, 4), kResultOk);
        return t;
    }

    std::unique_ptr<Window> window;
    std::unique_ptr<GfxDevice> device;
};

TEST_F(GfxDraw, PretransformedVerticesCoverExactPixels) {
    diffuseOnly();
    ASSERT_EQ(drawRect(10, 20, 14, 23, 0xFF00FF00), kResultOk);
    const auto p = picture();
    int covered = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const bool inside = x >= 10 && x < 14 && y >= 20 && y < 23;
            covered += at(p, x, y) != 0;
            EXPECT_EQ(at(p, x, y), inside ? 0x00FF00u : 0u) << x << "," << y;
        }
    EXPECT_EQ(covered, 12);
}

TEST_F(GfxDraw, DirectionalAndPointLightsFollowTheirLaws) {
    diffuseOnly();
    device->setMaterial(whiteMaterial());
    const Grid grid(10, 4);
    struct Case {
        const char* what;
        GfxLight light;
        double centre;  // expected light at pixel (32, 32), a vertex at (0, 0, 10)
        double off;     // at pixel (48, 32), the vertex (5, 0, 10)
    };
    GfxLight slanted;  // N·L = 0.8 everywhere
    slanted.direction = {0.6f, 0, 0.8f};
    GfxLight point;  // at the eye: N·L = 10/d, strength 1/(1 + 0.1·d²)
    point.type = GfxLightType::Point;
    point.position = {0, 0, 0};
    point.attenuation2 = 0.1f;
    GfxLight shortRange = point;  // reaches the centre (d = 10) but not (5, 0, 10)
    shortRange.range = 10.5f;
    const double dOff = std::sqrt(125.0);
    const Case cases[] = {
        {"directional", slanted, 0.8, 0.8},
        {"point", point, 1.0 / 11, (10 / dOff) / (1 + 0.1 * 125)},
        {"range", shortRange, 1.0 / 11, 0.0},
    };
    for (const Case& c : cases) {
        clear(0xFF000000);
        ASSERT_EQ(device->setLight(0, c.light), kResultOk);
        ASSERT_EQ(device->lightEnable(0, true), kResultOk);
        ASSERT_EQ(drawGrid(grid), kResultOk);
        const auto p = picture();
        EXPECT_THAT(at(p, 32, 32), NearColour(grey(c.centre), 2)) << c.what;
        EXPECT_THAT(at(p, 48, 32), NearColour(grey(c.off), 2)) << c.what;
    }
}

TEST_F(GfxDraw, SpotLightIsFullInsideFallsInThePenumbraAndEndsOutside) {
    diffuseOnly();
    device->setMaterial(whiteMaterial());
    GfxLight spot;
    spot.type = GfxLightType::Spot;
    spot.direction = {0, 0, 1};
    spot.theta = 0.4f;
    spot.phi = 0.8f;
    ASSERT_EQ(device->setLight(3, spot), kResultOk);
    ASSERT_EQ(device->lightEnable(3, true), kResultOk);
    ASSERT_EQ(drawGrid(Grid(10, 4)), kResultOk);
    const auto p = picture();
    // At pixel 32 + k the vertex lies at angle atan(k/32) from the axis.
    auto expected = [&](int k) {
        const double a = std::atan(k / 32.0), rho = std::cos(a);
        const double inner = std::cos(0.2), outer = std::cos(0.4);
        const double cone = rho > inner ? 1.0 : rho <= outer ? 0.0 : (rho - outer) / (inner - outer);
        return grey(cone * rho);  // N·L = cos a
    };
    EXPECT_THAT(at(p, 32, 32), NearColour(grey(1.0), 2));
    EXPECT_THAT(at(p, 36, 32), NearColour(expected(4), 2));   // inside
    EXPECT_THAT(at(p, 32, 44), NearColour(expected(12), 2));  // penumbra
    EXPECT_GT(green(at(p, 32, 44)), 40);
    EXPECT_LT(green(at(p, 32, 44)), 80);
    EXPECT_THAT(at(p, 16, 32), NearColour(0u, 0));  // outside
    EXPECT_THAT(at(p, 60, 32), NearColour(0u, 0));

    // Equal cones: a hard edge, no division by a zero penumbra.
    clear(0xFF000000);
    spot.phi = spot.theta;
    device->setLight(3, spot);
    drawGrid(Grid(10, 4));
    const auto hard = picture();
    EXPECT_THAT(at(hard, 36, 32), NearColour(expected(4), 2));
    EXPECT_THAT(at(hard, 32, 44), NearColour(0u, 0));
}

TEST_F(GfxDraw, TwentyLightsAllCount) {
    diffuseOnly();
    device->setMaterial(whiteMaterial());
    const Grid grid(10, 8);
    double sum = 0;
    for (int i = 0; i < kGfxMaxLights; ++i) {
        GfxLight l;
        const float s = 0.002f * static_cast<float>(i + 1);
        l.diffuse = {s, s, s, 1};
        ASSERT_EQ(device->setLight(i, l), kResultOk);
        ASSERT_EQ(device->lightEnable(i, true), kResultOk);
        sum += s;
    }
    EXPECT_EQ(device->setLight(kGfxMaxLights, GfxLight{}), kErrInvalidParams);
    drawGrid(grid);
    EXPECT_THAT(at(picture(), 32, 32), NearColour(grey(sum), 2));
    // The last one alone makes a visible difference.
    device->lightEnable(kGfxMaxLights - 1, false);
    clear(0xFF000000);
    drawGrid(grid);
    EXPECT_THAT(at(picture(), 32, 32), NearColour(grey(sum - 0.04), 2));
}

TEST_F(GfxDraw, MaterialSourcesTakeVertexColoursAndGlobalAmbient) {
    diffuseOnly();
    // A pre-lit vertex whose colour stands for the emissive and diffuse
    // material colours: without a normal no light adds to it, so it shows
    // as it is.
    device->setRenderState(GfxRenderState::EmissiveMaterialSource, kGfxSourceColour1);
    device->setRenderState(GfxRenderState::DiffuseMaterialSource, kGfxSourceColour1);
    device->setMaterial(GfxMaterial{});
    GfxLight l;
    l.direction = {0, 0, 1};
    device->setLight(0, l);
    device->lightEnable(0, true);
    struct PrelitVertex {
        float x, y, z;
        uint32_t reserved, diffuse, specular;
        float u, v;
    };
    static_assert(sizeof(PrelitVertex) == 32);
    PrelitVertex v[4];
    const int corners[4][2] = {{8, 8}, {24, 8}, {24, 24}, {8, 24}};
    for (int k = 0; k < 4; ++k) {
        const LitVertex p =
            pointAtPixel(static_cast<float>(corners[k][0]), static_cast<float>(corners[k][1]), 10);
        v[k] = {p.x, p.y, p.z, 0, 0xFF204060, 0xFF000000, 0, 0};
    }
    ASSERT_EQ(device->drawPrimitive(GfxPrimitive::TriangleFan, kGfxFvfPrelitVertex, v, 4), kResultOk);
    EXPECT_THAT(at(picture(), 16, 16), NearColour(0x204060u, 1));

    // Lit vertices with the material's colours and a global ambient.
    clear(0xFF000000);
    device->lightEnable(0, false);
    device->setRenderState(GfxRenderState::EmissiveMaterialSource, kGfxSourceMaterial);
    device->setRenderState(GfxRenderState::DiffuseMaterialSource, kGfxSourceMaterial);
    device->setRenderState(GfxRenderState::Ambient, 0xFF808080);
    GfxMaterial m;
    m.ambient = {1, 0.5f, 0, 1};
    m.emissive = {0, 0, 0.25f, 1};
    device->setMaterial(m);
    drawGrid(Grid(10, 8));
    EXPECT_THAT(at(picture(), 32, 32), NearColour(0x804040u, 2));
}

TEST_F(GfxDraw, LinearVertexFogByEyeDepth) {
    diffuseOnly();
    device->setRenderState(GfxRenderState::Lighting, 0);
    device->setRenderState(GfxRenderState::FogEnable, 1);
    device->setRenderState(GfxRenderState::FogVertexMode, kGfxFogLinear);
    device->setRenderState(GfxRenderState::FogStart, gfxFloatBits(10));
    device->setRenderState(GfxRenderState::FogEnd, gfxFloatBits(30));
    device->setRenderState(GfxRenderState::FogColour, 0xFF0000FF);
    struct Vertex {
        float x, y, z;
        uint32_t diffuse;
    };
    // Three squares of red at depths 10 (start), 20 (half way) and 40
    // (beyond the end), each drawn over pixels 8..16 of its own column.
    const float depths[3] = {10, 20, 40};
    for (int k = 0; k < 3; ++k) {
        const float z = depths[k], x0 = static_cast<float>(4 + 20 * k), x1 = x0 + 12;
        Vertex v[4];
        const float corners[4][2] = {{x0, 8}, {x1, 8}, {x1, 20}, {x0, 20}};
        for (int c = 0; c < 4; ++c) {
            const LitVertex p = pointAtPixel(corners[c][0], corners[c][1], z);
            v[c] = {p.x, p.y, p.z, 0xFFFF0000};
        }
        ASSERT_EQ(device->drawPrimitive(GfxPrimitive::TriangleFan, kGfxFvfXyz | kGfxFvfDiffuse, v, 4),
                  kResultOk);
    }
    const auto p = picture();
    EXPECT_THAT(at(p, 10, 14), NearColour(0xFF0000u, 1));
    EXPECT_THAT(at(p, 30, 14), NearColour(0x800080u, 2));
    EXPECT_THAT(at(p, 50, 14), NearColour(0x0000FFu, 1));

    // A polygon reaching from the fog's start to far beyond its end (a
    // field's ground) is fogged by each pixel's depth: at depth 15, a
    // quarter of the way, not by its corners' held factors (all but
    // unfogged there).
    clear(0xFF000000);
    Vertex ground[4];
    const float rows[4][3] = {{0, 0, 1000}, {64, 0, 1000}, {64, 60, 10}, {0, 60, 10}};
    for (int c = 0; c < 4; ++c) {
        const LitVertex p = pointAtPixel(rows[c][0], rows[c][1], rows[c][2]);
        ground[c] = {p.x, p.y, p.z, 0xFFFF0000};
    }
    ASSERT_EQ(device->drawPrimitive(GfxPrimitive::TriangleFan, kGfxFvfXyz | kGfxFvfDiffuse, ground, 4),
              kResultOk);
    // 1/depth runs evenly down the rows: depth 15 on row 40.
    EXPECT_THAT(at(picture(), 32, 40), NearColour(0xBF0040u, 4));

    // Pre-transformed vertices take their fog from the specular alpha.
    clear(0xFF000000);
    drawRect(0, 0, 8, 8, 0xFFFF0000, 0.5f, 0x40000000);
    EXPECT_THAT(at(picture(), 4, 4), NearColour(0x4000BFu, 2));
}

TEST_F(GfxDraw, TwoStagesCombineByTheirOperations) {
    device->setRenderState(GfxRenderState::Lighting, 0);
    auto red = texture(GfxTexelFormat::R5G6B5, {0xF800, 0xF800, 0xF800, 0xF800});
    // Green with alpha 8/15.
    auto green = texture(GfxTexelFormat::A4R4G4B4, {0x80F0, 0x80F0, 0x80F0, 0x80F0});
    ASSERT_TRUE(red && green);
    device->setTexture(0, red->glName());
    device->setTexture(1, green->glName());
    device->setTextureStageState(0, GfxStageState::AlphaOp, kGfxOpModulate);
    device->setTextureStageState(1, GfxStageState::TexCoordIndex, 0);
    device->setRenderState(GfxRenderState::TextureFactor, 0x40000000);
    const double cur0 = 128.0 / 255;  // red texture × grey diffuse 0x80
    const double texAlpha = 136.0 / 255, factorAlpha = 64.0 / 255;
    struct Case {
        const char* what;
        uint32_t op1, arg1, arg2;
        double r, g, b = 0;  // expected, 0..1
    };
    const Case cases[] = {
        {"disable", kGfxOpDisable, kGfxArgTexture, kGfxArgCurrent, cur0, 0},
        {"select texture", kGfxOpSelectArg1, kGfxArgTexture, kGfxArgCurrent, 0, 1},
        {"select current", kGfxOpSelectArg2, kGfxArgTexture, kGfxArgCurrent, cur0, 0},
        {"modulate", kGfxOpModulate, kGfxArgTexture, kGfxArgCurrent, 0, 0},
        {"add", kGfxOpAdd, kGfxArgTexture, kGfxArgCurrent, cur0, 1},
        {"blend texture alpha", kGfxOpBlendTextureAlpha, kGfxArgTexture, kGfxArgCurrent,
         cur0 * (1 - texAlpha), texAlpha},
        {"blend factor alpha", kGfxOpBlendFactorAlpha, kGfxArgTexture, kGfxArgCurrent,
         cur0 * (1 - factorAlpha), factorAlpha},
        // The current alpha is the diffuse alpha 0x80 (stage 0 modulates it
        // with the opaque red texture).
        {"blend current alpha", kGfxOpBlendCurrentAlpha, kGfxArgTexture, kGfxArgCurrent,
         cur0 * (1 - 128.0 / 255), 128.0 / 255},
        {"complement", kGfxOpSelectArg1, kGfxArgCurrent | kGfxArgComplement, kGfxArgCurrent, 1 - cur0, 1, 1},
    };
    for (const Case& c : cases) {
        clear(0xFF000000);
        device->setTextureStageState(1, GfxStageState::ColourOp, c.op1);
        device->setTextureStageState(1, GfxStageState::ColourArg1, c.arg1);
        device->setTextureStageState(1, GfxStageState::ColourArg2, c.arg2);
        device->setTextureStageState(1, GfxStageState::AlphaOp, kGfxOpSelectArg2);
        ASSERT_EQ(drawRect(8, 8, 24, 24, 0x80808080), kResultOk);
        const uint32_t want = (grey(c.r) & 0xFF0000) | (grey(c.g) & 0x00FF00) | (grey(c.b) & 0xFF);
        EXPECT_THAT(at(picture(), 16, 16), NearColour(want, 2)) << c.what;
    }
    uint32_t passes = 9;
    EXPECT_EQ(device->validateDevice(&passes), kResultOk);
    EXPECT_EQ(passes, 1u);
    device->setTextureStageState(1, GfxStageState::ColourOp, kGfxOpBumpEnvMap);
    EXPECT_EQ(device->validateDevice(&passes), kErrUnsupportedColourOperation);
    // A stage after a disabled one is not looked at.
    device->setTextureStageState(0, GfxStageState::ColourOp, kGfxOpDisable);
    EXPECT_EQ(device->validateDevice(&passes), kResultOk);
}

TEST_F(GfxDraw, ColourKeyDropsBlackTexelsAndAlphaTestDropsFaintOnes) {
    device->setRenderState(GfxRenderState::Lighting, 0);
    // Left column black (the key), right column white.
    auto keyed = texture(GfxTexelFormat::R5G6B5, {0x0000, 0xFFFF, 0x0000, 0xFFFF}, true);
    ASSERT_TRUE(keyed);
    device->setTexture(0, keyed->glName());
    clear(0xFF0000FF);
    drawRect(0, 0, 32, 32, 0xFFFFFFFF);
    EXPECT_EQ(at(picture(), 8, 8), 0x000000u);  // without the key: drawn black
    device->setRenderState(GfxRenderState::ColourKeyEnable, 1);
    clear(0xFF0000FF);
    drawRect(0, 0, 32, 32, 0xFFFFFFFF);
    auto p = picture();
    EXPECT_EQ(at(p, 8, 8), 0x0000FFu);  // dropped: the clear colour stays
    EXPECT_EQ(at(p, 24, 8), 0xFFFFFFu);

    // Alpha 3/15, 8/15, 12/15 and 15/15 against the reference 0x80.
    auto faded = texture(GfxTexelFormat::A4R4G4B4, {0x3FFF, 0x8FFF, 0xCFFF, 0xFFFF});
    ASSERT_TRUE(faded);
    device->setTexture(0, faded->glName());
    device->setRenderState(GfxRenderState::AlphaTestEnable, 1);
    device->setRenderState(GfxRenderState::AlphaRef, 0x80);
    device->setRenderState(GfxRenderState::AlphaFunc, kGfxCmpGreater);
    clear(0xFF0000FF);
    drawRect(0, 0, 32, 32, 0xFFFFFFFF);
    p = picture();
    EXPECT_EQ(at(p, 8, 8), 0x0000FFu);    // 51
    EXPECT_EQ(at(p, 24, 8), 0xFFFFFFu);   // 136
    EXPECT_EQ(at(p, 8, 24), 0xFFFFFFu);   // 204
    EXPECT_EQ(at(p, 24, 24), 0xFFFFFFu);  // 255

    // Blending by the source alpha over the blue clear.
    device->setRenderState(GfxRenderState::AlphaTestEnable, 0);
    device->setRenderState(GfxRenderState::AlphaBlendEnable, 1);
    device->setRenderState(GfxRenderState::SrcBlend, kGfxBlendSrcAlpha);
    device->setRenderState(GfxRenderState::DestBlend, kGfxBlendInvSrcAlpha);
    clear(0xFF0000FF);
    drawRect(0, 0, 32, 32, 0xFFFFFFFF);
    const double a = 51.0 / 255;
    EXPECT_THAT(at(picture(), 8, 8), NearColour((grey(a) & 0xFFFF00) | 0xFF, 2));
}

// Setting a texture, transform, material or light to what it already is
// keeps the pending draws together; a real change draws them first.
TEST_F(GfxDraw, StateSetAgainKeepsTheDrawsTogether) {
    device->setRenderState(GfxRenderState::Lighting, 0);
    auto red = texture(GfxTexelFormat::R5G6B5, {0xF800, 0xF800, 0xF800, 0xF800});
    auto green = texture(GfxTexelFormat::R5G6B5, {0x07E0, 0x07E0, 0x07E0, 0x07E0});
    ASSERT_TRUE(red && green);
    GfxLight light;
    device->setLight(0, light);
    device->setMaterial(whiteMaterial());
    device->setTexture(0, red->glName());
    const uint64_t before = device->drawCalls();
    drawRect(0, 0, 8, 8, 0xFFFFFFFF);
    device->setTexture(0, red->glName());
    device->setTransform(GfxTransform::Projection, perspective(1, 100));
    device->setTransform(GfxTransform::World, GfxMatrix{});
    device->setMaterial(whiteMaterial());
    device->setLight(0, light);
    drawRect(8, 0, 16, 8, 0xFFFFFFFF);
    EXPECT_EQ(device->drawCalls(), before);  // both still pending
    device->setTexture(0, green->glName());
    EXPECT_EQ(device->drawCalls(), before + 1);
    drawRect(16, 0, 24, 8, 0xFFFFFFFF);
    const auto p = picture();
    EXPECT_EQ(device->drawCalls(), before + 2);
    EXPECT_EQ(at(p, 4, 4), 0xFF0000u);
    EXPECT_EQ(at(p, 12, 4), 0xFF0000u);
    EXPECT_EQ(at(p, 20, 4), 0x00FF00u);
}

TEST_F(GfxDraw, CullingFollowsTheWindingOnScreen) {
    device->setRenderState(GfxRenderState::Lighting, 0);
    diffuseOnly();
    // Clockwise on screen (y downward): top-left, top-right, bottom-left.
    const ScreenVertex clockwise[3] = {{4, 4, 0.5f, 1, 0xFFFFFFFF, 0, 0, 0},
                                       {28, 4, 0.5f, 1, 0xFFFFFFFF, 0, 0, 0},
                                       {4, 28, 0.5f, 1, 0xFFFFFFFF, 0, 0, 0}};
    const uint32_t modes[3] = {kGfxCullCw, kGfxCullCcw, kGfxCullNone};
    const bool drawn[3] = {false, true, true};
    for (int k = 0; k < 3; ++k) {
        clear(0xFF000000);
        device->setRenderState(GfxRenderState::CullMode, modes[k]);
        device->drawPrimitive(GfxPrimitive::TriangleList, kGfxFvfScreenVertex, clockwise, 3);
        EXPECT_EQ(at(picture(), 8, 8), drawn[k] ? 0xFFFFFFu : 0u) << k;
    }
    // The same for transformed vertices: a triangle clockwise as seen.
    const LitVertex seen[3] = {pointAtPixel(36, 4, 10), pointAtPixel(60, 4, 10), pointAtPixel(36, 28, 10)};
    for (int k = 0; k < 3; ++k) {
        clear(0xFF000000);
        device->setRenderState(GfxRenderState::CullMode, modes[k]);
        struct P {
            float x, y, z;
        } v[3] = {{seen[0].x, seen[0].y, seen[0].z},
                  {seen[1].x, seen[1].y, seen[1].z},
                  {seen[2].x, seen[2].y, seen[2].z}};
        device->drawPrimitive(GfxPrimitive::TriangleList, kGfxFvfXyz, v, 3);
        EXPECT_EQ(at(picture(), 40, 8), drawn[k] ? 0xFFFFFFu : 0u) << k;
    }
}

TEST_F(GfxDraw, StripsAndFansKeepTheirWindingAndFlatColours) {
    device->setRenderState(GfxRenderState::Lighting, 0);
    device->setRenderState(GfxRenderState::CullMode, kGfxCullCw);
    device->setRenderState(GfxRenderState::ShadeMode, kGfxShadeFlat);
    diffuseOnly();
    // A strip of two triangles, counter-clockwise on screen (the culled
    // order is clockwise): 0 top-left, 1 bottom-left, 2 top-right, 3
    // bottom-right. Flat shading takes each triangle's first vertex.
    const ScreenVertex strip[4] = {{4, 4, 0.5f, 1, 0xFFFF0000, 0, 0, 0},
                                   {4, 28, 0.5f, 1, 0xFF00FF00, 0, 0, 0},
                                   {28, 4, 0.5f, 1, 0xFF0000FF, 0, 0, 0},
                                   {28, 28, 0.5f, 1, 0xFFFFFFFF, 0, 0, 0}};
    ASSERT_EQ(device->drawPrimitive(GfxPrimitive::TriangleStrip, kGfxFvfScreenVertex, strip, 4), kResultOk);
    // A fan around (48, 16): two triangles, also counter-clockwise.
    const ScreenVertex fan[4] = {{48, 16, 0.5f, 1, 0xFF000000, 0, 0, 0},
                                 {60, 4, 0.5f, 1, 0xFFFF0000, 0, 0, 0},
                                 {36, 4, 0.5f, 1, 0xFF00FF00, 0, 0, 0},
                                 {36, 28, 0.5f, 1, 0xFF0000FF, 0, 0, 0}};
    ASSERT_EQ(device->drawPrimitive(GfxPrimitive::TriangleFan, kGfxFvfScreenVertex, fan, 4), kResultOk);
    const auto p = picture();
    EXPECT_EQ(at(p, 8, 12), 0xFF0000u);   // strip triangle 0: vertex 0
    EXPECT_EQ(at(p, 24, 20), 0x00FF00u);  // strip triangle 1: vertex 1
    EXPECT_EQ(at(p, 48, 8), 0xFF0000u);   // fan triangle 0: vertex 1
    EXPECT_EQ(at(p, 40, 16), 0x00FF00u);  // fan triangle 1: vertex 2
    // Mirrored, both are culled.
    clear(0xFF000000);
    device->setRenderState(GfxRenderState::CullMode, kGfxCullCcw);
    device->drawPrimitive(GfxPrimitive::TriangleStrip, kGfxFvfScreenVertex, strip, 4);
    device->drawPrimitive(GfxPrimitive::TriangleFan, kGfxFvfScreenVertex, fan, 4);
    for (uint32_t px : picture()) ASSERT_EQ(px, 0u);
}

TEST_F(GfxDraw, DepthTestLessEqualKeepsTheNearerAlwaysDrawsOver) {
    device->setRenderState(GfxRenderState::Lighting, 0);
    diffuseOnly();
    const struct {
        uint32_t func;
        uint32_t farResult, equalResult;
    } cases[] = {{kGfxCmpLessEqual, 0xFF0000, 0x00FF00},
                 {kGfxCmpLess, 0xFF0000, 0xFF0000},
                 {kGfxCmpAlways, 0x0000FF, 0x00FF00}};
    for (const auto& c : cases) {
        clear(0xFF000000);
        device->setRenderState(GfxRenderState::ZFunc, c.func);
        drawRect(0, 0, 32, 32, 0xFFFF0000, 0.3f);
        drawRect(0, 0, 16, 32, 0xFF0000FF, 0.6f);   // farther
        drawRect(16, 0, 32, 32, 0xFF00FF00, 0.3f);  // as near
        const auto p = picture();
        EXPECT_EQ(at(p, 8, 8), c.farResult) << c.func;
        EXPECT_EQ(at(p, 24, 8), c.equalResult) << c.func;
    }
    // No depth writes: a later, farther square still shows.
    clear(0xFF000000);
    device->setRenderState(GfxRenderState::ZFunc, kGfxCmpLessEqual);
    device->setRenderState(GfxRenderState::ZWriteEnable, 0);
    drawRect(0, 0, 32, 32, 0xFFFF0000, 0.3f);
    drawRect(0, 0, 32, 32, 0xFF0000FF, 0.6f);
    EXPECT_EQ(at(picture(), 8, 8), 0x0000FFu);
}

TEST_F(GfxDraw, IndexedAndStridedDrawsEqualPlainOnes) {
    device->setMaterial(whiteMaterial());
    GfxLight l;
    l.direction = {0.3f, -0.2f, 0.9f};
    device->setLight(0, l);
    device->lightEnable(0, true);
    diffuseOnly();
    const Grid grid(10, 16);
    std::vector<LitVertex> plain;
    for (uint16_t i : grid.indices) plain.push_back(grid.vertices[i]);
    ASSERT_EQ(device->drawPrimitive(GfxPrimitive::TriangleList, kGfxFvfLitVertex, plain.data(),
                                    static_cast<int>(plain.size())),
              kResultOk);
    const auto reference = picture();
    clear(0xFF000000);
    ASSERT_EQ(drawGrid(grid), kResultOk);
    EXPECT_EQ(picture(), reference);

    GfxStridedData s;
    s.position = {&grid.vertices[0].x, sizeof(LitVertex)};
    s.normal = {&grid.vertices[0].nx, sizeof(LitVertex)};
    s.texCoords[0] = {&grid.vertices[0].u, sizeof(LitVertex)};
    clear(0xFF000000);
    ASSERT_EQ(device->drawIndexedPrimitiveStrided(GfxPrimitive::TriangleList, kGfxFvfLitVertex, s,
                                                  static_cast<int>(grid.vertices.size()), grid.indices.data(),
                                                  static_cast<int>(grid.indices.size())),
              kResultOk);
    EXPECT_EQ(picture(), reference);
    s.position = {&plain[0].x, sizeof(LitVertex)};
    s.normal = {&plain[0].nx, sizeof(LitVertex)};
    s.texCoords[0] = {&plain[0].u, sizeof(LitVertex)};
    clear(0xFF000000);
    ASSERT_EQ(device->drawPrimitiveStrided(GfxPrimitive::TriangleList, kGfxFvfLitVertex, s,
                                           static_cast<int>(plain.size())),
              kResultOk);
    EXPECT_EQ(picture(), reference);
}

TEST_F(GfxDraw, BadDrawsFailWithoutDrawing) {
    const LitVertex v[3] = {pointAtPixel(0, 0, 10), pointAtPixel(60, 0, 10), pointAtPixel(0, 60, 10)};
    const uint16_t beyond[3] = {0, 1, 3};
    EXPECT_EQ(device->drawIndexedPrimitive(GfxPrimitive::TriangleList, kGfxFvfLitVertex, v, 3, beyond, 3),
              kErrInvalidParams);
    EXPECT_EQ(device->drawPrimitive(GfxPrimitive::TriangleList, kGfxFvfXyz | kGfxFvfXyzRhw, v, 3),
              kErrInvalidVertexType);
    EXPECT_EQ(device->drawPrimitive(static_cast<GfxPrimitive>(9), kGfxFvfLitVertex, v, 3),
              kErrInvalidPrimitiveType);
    EXPECT_EQ(device->drawPrimitive(GfxPrimitive::TriangleList, kGfxFvfLitVertex, nullptr, 3),
              kErrInvalidParams);
    GfxStridedData missingNormals;
    missingNormals.position = {v, sizeof(LitVertex)};
    EXPECT_EQ(device->drawPrimitiveStrided(GfxPrimitive::TriangleList, kGfxFvfLitVertex, missingNormals, 3),
              kErrInvalidParams);
    EXPECT_EQ(device->drawPrimitive(GfxPrimitive::TriangleList, kGfxFvfLitVertex, v, 0), kResultOk);
    // The clip status is kept, and nothing is clipped by it.
    GfxClipStatus status;
    status.flags = kGfxClipStatus2D;
    status.clipUnion = kGfxClipLeft | kGfxClipBack;
    EXPECT_EQ(device->setClipStatus(status), kResultOk);
    EXPECT_EQ(device->clipStatus().clipUnion, kGfxClipLeft | kGfxClipBack);
    EXPECT_EQ(device->setTexture(8, 0), kErrInvalidParams);
    EXPECT_EQ(device->setTextureStageState(-1, GfxStageState::ColourOp, kGfxOpModulate), kErrInvalidParams);
    EXPECT_EQ(device->lightEnable(20, true), kErrInvalidParams);
    for (uint32_t p : picture()) ASSERT_EQ(p, 0u);
}

TEST_F(GfxDraw, TranslucentFillsBlendAndLeaveTheDrawingStatesAlone) {
    device->setRenderState(GfxRenderState::Lighting, 0);
    diffuseOnly();
    clear(0xFF0000FF);
    const PixelRect rects[2] = {{0, 0, 4, 4}, {10, 10, 12, 11}};
    ASSERT_EQ(device->fillRects(rects, 2, 0x80FF0000), kResultOk);
    const auto p = picture();
    EXPECT_THAT(at(p, 0, 0), NearColour(0x80007Fu, 1));
    EXPECT_THAT(at(p, 3, 3), NearColour(0x80007Fu, 1));
    EXPECT_EQ(at(p, 4, 4), 0x0000FFu);
    EXPECT_THAT(at(p, 11, 10), NearColour(0x80007Fu, 1));
    EXPECT_EQ(at(p, 11, 11), 0x0000FFu);
    // Drawing after a fill still uses the device's own states.
    drawRect(20, 20, 24, 24, 0xFF00FF00, 0.5f);
    EXPECT_EQ(at(picture(), 21, 21), 0x00FF00u);
}

// Frames nobody looks at are prepared whole but rasterised not at all: a
// draw queued before the switch still lands, none of the commands issued
// while it is on changes a pixel (each path of the device: batched and
// unbatched draws, fills, clears, copies), and drawing lands again after.
TEST_F(GfxDraw, DiscardingPixelsLeavesTheTargetAsItWas) {
    device->setRenderState(GfxRenderState::Lighting, 0);
    diffuseOnly();
    ASSERT_EQ(drawRect(0, 0, 16, 16, 0xFFFF0000), kResultOk);  // waits in the batch
    device->setDiscardPixels(true);
    EXPECT_TRUE(device->discardingPixels());
    EXPECT_EQ(drawRect(16, 0, 32, 16, 0xFF00FF00), kResultOk);
    const ScreenVertex line[2] = {{0.5f, 40.5f, 0.5f, 1, 0xFFFFFFFF, 0xFF000000, 0, 0},
                                  {63.5f, 40.5f, 0.5f, 1, 0xFFFFFFFF, 0xFF000000, 0, 0}};
    EXPECT_EQ(device->drawPrimitive(GfxPrimitive::LineList, kGfxFvfScreenVertex, line, 2), kResultOk);
    const PixelRect fill{0, 20, 64, 30};
    EXPECT_EQ(device->fillRects(&fill, 1, 0xFFFFFF00), kResultOk);
    const PixelRect corner{48, 48, 64, 64};
    EXPECT_EQ(device->clear(&corner, 1, kGfxClearTarget, 0xFF00FFFF, 1.0f), kResultOk);
    VideoSurface pic(4, 4, PixelFormat::Xrgb8888);
    pic.fill({0, 0, 4, 4}, 0xFF00FF);
    EXPECT_EQ(device->blitFrom(40, 0, pic, {0, 0, 4, 4}, false, nullptr), kResultOk);
    device->setDiscardPixels(false);
    EXPECT_FALSE(device->discardingPixels());

    const auto p = picture();
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            ASSERT_EQ(at(p, x, y), x < 16 && y < 16 ? 0xFF0000u : 0u) << "at " << x << ", " << y;
    ASSERT_EQ(drawRect(16, 0, 32, 16, 0xFF00FF00), kResultOk);
    EXPECT_EQ(at(picture(), 20, 8), 0x00FF00u);
}

}  // namespace
}  // namespace platform
