// The render context's per-object costs on the GL device (Mesa's software GL,
// headless): a material set again, a two-stage material changed, the sphere
// test, and a frame of strided draws with a material change every tenth.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/display_device.h"
#include "platform/app.h"
#include "platform/gfx.h"
#include "platform/gfx_texture.h"
#include "render/material.h"
#include "render/palette.h"
#include "render/render_context.h"
#include "render/render_flags.h"
#include "render/surface.h"
#include "render/texture.h"

namespace {

// A GL device, a device surface with a palette and a context on it, with two
// two-layer materials (textured base, blended second layer).
struct Rig {
    // Members are destroyed in reverse order, so the pictures go before the device that made them,
    // and the device before its window.
    std::unique_ptr<platform::Window> window;
    std::unique_ptr<platform::GfxDevice> device;
    std::unique_ptr<platform::GfxTexture> pictures[2];
    Palette palette;
    std::unique_ptr<Surface> target;
    std::unique_ptr<RenderContext> context;
    Texture textures[2] = {Texture("a.txr"), Texture("b.txr")};
    MaterialRecord materials[4];

    explicit Rig(int width, int height) {
        // Must come before the window is created, since SDL reads the variable when its video part
        // starts.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        platform::WindowSpec spec;
        spec.width = width;
        spec.height = height;
        window = platform::Window::create(spec);
        // An early return leaves context null, which is what ready() reports; the destructor copes
        // with such a half-built rig.
        if (!window) return;
        device = platform::GfxDevice::create(*window, width, height, 16);
        if (!device) return;
        // The global only borrows the device; the unique_ptr above keeps ownership.
        d3dDevice = device.get();
        multiTexture = texOpBlendCurrentAlpha = texOpModulate = texOpBlendFactorAlpha = texOpSelectArg2 = 1;
        globalRenderFlags = kRenderZBuffer | kRenderFog;
        const uint16_t texels[4] = {0xF800, 0xFFFF, 0xFFFF, 0x07E0};
        for (int i = 0; i < 2; ++i) {
            pictures[i] = platform::GfxTexture::create(*device, 2, 2, platform::GfxTexelFormat::R5G6B5, 1);
            // The row pitch is 4 bytes: two texels of 16 bits each.
            pictures[i]->upload(0, reinterpret_cast<const uint8_t*>(texels), 4);
            textures[i].setKind(kTextureKind565);
            textures[i].setFlags(kTextureHasSurface);
            textures[i].setDeviceHandle(pictures[i]->glName());
        }
        // Materials 0 and 2 are bases, 1 and 3 their second layers.
        for (int i = 0; i < 4; ++i) {
            materials[i].flags = kMaterialTextured;
            // Bases 0 and 2 share textures[0] and the second layers share textures[1], so
            // switching bases changes no texture; the power set below is what tells the two bases
            // apart.
            materials[i].texture = &textures[i % 2];
            materials[i].colourIndex = 7;
        }
        materials[0].nextLayer = 1;
        materials[2].nextLayer = 3;
        materials[2].power = 4;  // differs from material 0 beyond its texture
        palette.setGreyRamp();
        target = std::make_unique<Surface>(width, height, 2, kSurfaceDevice);
        target->setPalette(&palette);
        context = std::make_unique<RenderContext>(target.get());
        ResourceTables tables;
        // The table points into this rig, so the array has to stay in place while the context uses
        // it.
        tables.materials = materials;
        tables.materialCount = 4;
        context->bindResources(tables);
        context->setCamera(identityMatrix, identityMatrix);
    }
    ~Rig() {
        // The remembered material is kept outside the rig. Left in place, it could make the next
        // rig's first set look like a repeat. The context and target are then released while
        // d3dDevice is still set, and the global is cleared before the device itself goes.
        forgetRememberedMaterial();
        context.reset();
        target.reset();
        d3dDevice = nullptr;
    }
    bool ready() const { return context != nullptr; }
};

void BM_SetMaterialRemembered(benchmark::State& state) {
    Rig rig(64, 64);
    if (!rig.ready()) return state.SkipWithError("no GL device");
    // Set once untimed, so that even the first timed call is a repeat.
    rig.context->setMaterialByIndex(0, 1, 0);
    for (auto _ : state) {
        rig.context->setMaterialByIndex(0, 1, 0);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SetMaterialRemembered);

void BM_SetMaterialChangedTwoStage(benchmark::State& state) {
    Rig rig(64, 64);
    if (!rig.ready()) return state.SkipWithError("no GL device");
    int which = 0;
    for (auto _ : state) {
        rig.context->setMaterialByIndex(which, 1, 0);
        // Alternates 0, 2, 0, 2: only bases are chosen, and each brings in its second layer
        // through nextLayer.
        which ^= 2;
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SetMaterialChangedTwoStage);

void BM_ClipSphere(benchmark::State& state) {
    // A plain memory surface without kSurfaceDevice, so this test needs no rig and no GL device.
    Surface target(64, 64, 2, 0);
    RenderContext context(&target);
    context.setCamera(identityMatrix, identityMatrix);
    context.pushMatrix(translationMatrix(1, 2, 3), 0);
    qvVector centre{0.5f, 30, 0.25f};
    for (auto _ : state) {
        benchmark::DoNotOptimize(context.clipSphere(centre, 2.0f));
        // A moving centre gives each pass a new input; 1,000 passes shift it by about 1 unit.
        centre.x += 0.001f;
    }
}
BENCHMARK(BM_ClipSphere);

// 2,000 small strided quads a frame, a material change every tenth.
void BM_StridedFrame(benchmark::State& state) {
    constexpr int kDraws = 2000;
    Rig rig(320, 240);
    if (!rig.ready()) return state.SkipWithError("no GL device");
    struct Vertex {
        float x, y, z, nx, ny, nz, u, v;
    };
    std::vector<Vertex> quads(4 * kDraws);
    for (int d = 0; d < kDraws; ++d) {
        // A grid of 50 columns and 40 rows in the plane y = 40. Draw 123 is column 23, row 2, so x
        // = -2 and z = -9. Quads of 0.8 by 0.4 on steps of 1 and 0.5 do not overlap.
        const float x = static_cast<float>(d % 50) - 25, z = static_cast<float>(d / 50) * 0.5f - 10;
        const Vertex q[4] = {{x, 40, z, 0, -1, 0, 0, 0},
                             {x + 0.8f, 40, z, 0, -1, 0, 1, 0},
                             {x, 40, z + 0.4f, 0, -1, 0, 0, 1},
                             {x + 0.8f, 40, z + 0.4f, 0, -1, 0, 1, 1}};
        for (int k = 0; k < 4; ++k) quads[4 * d + k] = q[k];
    }
    LightSource sun;
    sun.kind = kLightDirectional;
    sun.direction = {0, 1, 0};
    auto frame = [&] {
        rig.device->beginScene();
        rig.device->clear(nullptr, 0, platform::kGfxClearTarget | platform::kGfxClearZBuffer, 0xFF000000,
                          1.0f);
        rig.context->beginFrame(-1);
        rig.context->setCamera(identityMatrix, identityMatrix);
        setDefaultRenderStates();
        rig.context->addLight(sun);
        for (int d = 0; d < kDraws; ++d) {
            // Draws 0 to 9 use material 0, 10 to 19 material 2, then 0 again, making 200 sets a
            // frame. The last ten draws use 2, so the next frame's first set is a change as well.
            if (d % 10 == 0) rig.context->setMaterialByIndex((d / 10) % 2 * 2, 1, 0);
            platform::GfxStridedData data;
            const Vertex* v = &quads[4 * d];
            // Each stream points into the same interleaved vertices with the whole struct as its
            // stride. Both texture stages read the one u, v pair.
            data.position = {&v->x, sizeof(Vertex)};
            data.normal = {&v->nx, sizeof(Vertex)};
            data.texCoords[0] = {&v->u, sizeof(Vertex)};
            data.texCoords[1] = {&v->u, sizeof(Vertex)};
            rig.device->drawPrimitiveStrided(
                platform::GfxPrimitive::TriangleStrip,
                platform::kGfxFvfXyz | platform::kGfxFvfNormal | platform::gfxFvfTexCount(2), data, 4);
            // The draw went straight to the device, so the context is told of it here: four strip
            // vertices make two triangles.
            rig.context->countDraw(true, 2);
        }
        rig.context->endFrame();
        rig.device->endScene();
        rig.device->present();
    };
    rig.device->setKeepBackBuffer(true);
    frame();  // the first frame compiles the shaders
    for (auto _ : state) frame();
    // Reading the target after the loop keeps the cost of the read out of the measured time.
    benchmark::DoNotOptimize(rig.device->readTarget());
    // Items are draws, so the rate is per quad while the time shown is per frame.
    state.SetItemsProcessed(state.iterations() * kDraws);
}
BENCHMARK(BM_StridedFrame)->Unit(benchmark::kMillisecond);

}  // namespace
