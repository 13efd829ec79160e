// The render context: sphere test, transform and light stacks, fog and
// ambient light, viewport and projection on the device, the software light
// model and the pixel functions.
#include "render/render_context.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>

#include "engine/pixel_formats.h"
#include "platform/gfx_commands.h"
#include "platform/result_codes.h"
#include "render/palette.h"
#include "render/pixel_colour.h"
#include "render/render_device.h"
#include "render/render_flags.h"
#include "render/surface.h"
#include "render/texture.h"
#include "testkit/recording_gfx.h"

namespace {

using platform::GfxRenderState;
using platform::GfxTransform;

// A context whose camera stands at the origin looking along +y with a 90°
// view: view space is world space.
class SoftwareContext : public ::testing::Test {
protected:
    // The surface carries no kSurfaceDevice flag, so the context works in software. The camera is
    // set here so that a test can call the sphere test or the stacks straight away; a test that
    // changes the near plane sets the camera again.
    SoftwareContext() : target(64, 64, 1, 0), context(&target) {
        target.setPalette(&palette);
        context.setCamera(identityMatrix, identityMatrix);
    }
    // Declaration order is construction order. The context takes the address of the surface, so
    // the surface has to stand before it, and destruction in reverse removes the context first,
    // then the surface, then the palette that the surface was given.
    Palette palette;
    Surface target;
    RenderContext context;
};

// The answer is a whole verdict or a set of plane bits. With a 90° view a side plane lies at
// distance (y − |x|)/√2 from the centre, and a plane counts as crossed when that distance is
// smaller than the radius.
TEST_F(SoftwareContext, SphereTestAnswersInsideOutsideOrTheCrossedPlanes) {
    struct Case {
        qvVector centre;
        float radius;
        int result;
    };
    // Worked from the side distances: (-30, 10, 0) gives (10 − 30)/√2 ≈ −14.1, further out than
    // the radius 1, so it is outside, while (-10, 10, 0) lies on the left plane itself. (0, 1.5,
    // 0) is 1.06 from the side planes and so crosses the near plane alone; the 1.2 corner crosses
    // three at once.
    const Case cases[] = {
        {{0, 10, 0}, 1, kSphereInside},      {{0, -10, 0}, 1, kSphereOutside},  // behind the camera
        {{0, 100000, 0}, 1, kClipFar},                                          // touches only the far plane
        {{0, 100002, 0}, 1, kSphereOutside},                                    // beyond it
        {{-10, 10, 0}, 1, kClipLeft},        {{10, 10, 0}, 1, kClipRight},
        {{0, 10, 10}, 1, kClipTop},          {{0, 10, -10}, 1, kClipBottom},
        {{0, 1.5f, 0}, 1, kClipNear},        {{-1.2f, 1.2f, 1.2f}, 1, kClipNear | kClipLeft | kClipTop},
        {{-30, 10, 0}, 1, kSphereOutside},
    };
    for (const Case& c : cases) {
        // A pattern left over from an earlier object. It shows that the sphere test writes the
        // flags itself: an inside sphere has to bring them to 0, not leave 0x55 standing.
        context.setClipFlags(0x55);
        const int r = context.clipSphere(c.centre, c.radius);
        EXPECT_EQ(r, c.result) << c.centre.x << "," << c.centre.y << "," << c.centre.z;
        if (r == kSphereInside) {
            EXPECT_EQ(context.clipFlags(), 0u);
        } else if (r != kSphereOutside) {
            // For a crossing sphere the returned bits and the stored clip flags are the same set,
            // so drawing clips against just the planes the sphere touches. After an outside answer
            // the flags are not checked.
            EXPECT_EQ(context.clipFlags(), static_cast<uint32_t>(r));
        }
    }
    // Radius 0: untested, so drawing clips against every view plane
    // whatever the object before left.
    context.setClipFlags(0x12);
    // The centre is 50 behind the camera, where a sphere of radius 1 would be outside. Radius 0
    // overrides the position, so an object without a bounding radius is not culled.
    EXPECT_EQ(context.clipSphere({0, -50, 0}, 0), kSphereUntested);
    EXPECT_EQ(context.clipFlags(), kClipViewPlanes);
}

TEST_F(SoftwareContext, SphereTestFollowsTheModelTransformAndTheNearPlane) {
    // Model space moved 20 forward: a sphere at its origin is inside.
    context.pushMatrix(translationMatrix(0, 20, 0), 0);
    // The centre is given in model coordinates and goes through the top of the stack first: (0, 0,
    // 0) becomes (0, 20, 0), about 14.1 from the side planes. Without the matrix it would sit on
    // the eye.
    EXPECT_EQ(context.clipSphere({0, 0, 0}, 1), kSphereInside);
    context.popMatrix();
    // In software the near plane lies at depth 1 after the scale by 1/near.
    context.nearPlane = 4;
    // The camera is set after the near plane because the scale by 1/near is part of the software
    // set-up; the tests keep to this order wherever they change the near plane.
    context.setCamera(identityMatrix, identityMatrix);
    // In world units this sphere spans depths 7 to 9, clear of the near plane at 4. The next spans
    // 3.5 to 5.5 and straddles it, though a near plane still at 1 would call it inside.
    EXPECT_EQ(context.clipSphere({0, 8, 0}, 1), kSphereInside);  // depth 2 after the scale
    EXPECT_EQ(context.clipSphere({0, 4.5f, 0}, 1), kClipNear);   // the near plane at 4
}

// A push beyond the limit is dropped but remembered, so that the caller's matching pop undoes
// nothing. Code that nests pushes and pops can therefore go too deep without losing the transforms
// of the objects around it.
TEST_F(SoftwareContext, SeventeenPushesFitTheEighteenthIsRefusedAndItsPopDoesNothing) {
    const uint32_t start = context.serial();
    EXPECT_EQ(context.worldDepth(), 1);
    // Each push is combined with the matrix below it, so seventeen steps of 1 add up to 17 in the
    // translation row. Together with the camera's entry that makes a depth of 18.
    for (int i = 0; i < 17; ++i) context.pushMatrix(translationMatrix(1, 0, 0), 1);
    EXPECT_EQ(context.worldDepth(), 18);
    EXPECT_EQ(context.fullDepth(), 18);
    EXPECT_FLOAT_EQ(context.worldTop().row[3].x, 17);
    const uint32_t afterPushes = context.serial();
    EXPECT_EQ(afterPushes, start + 17);
    // Had this been applied, x would read 117. The serial stays the same as well, so whatever
    // compares serials to notice a new transform sees no change.
    context.pushMatrix(translationMatrix(100, 0, 0), 1);  // refused
    EXPECT_EQ(context.worldDepth(), 18);
    EXPECT_EQ(context.serial(), afterPushes);
    context.popMatrix();  // the refused push's pop
    EXPECT_EQ(context.worldDepth(), 18);
    EXPECT_FLOAT_EQ(context.worldTop().row[3].x, 17);
    // The refused push is now paid off, so this pop is a real one: it takes the seventeenth matrix
    // away and leaves x at 16 and the depth at 17.
    context.popMatrix();
    EXPECT_EQ(context.worldDepth(), 17);
    EXPECT_FLOAT_EQ(context.fullTop().row[3].x, 16);
    // Sixteen of these pops have an entry to remove and the other fourteen find only the camera's.
    // Surplus pops have to stop there, or the stack would run below its first entry.
    for (int i = 0; i < 30; ++i) context.popMatrix();
    EXPECT_EQ(context.worldDepth(), 1);  // the camera entry stays
    EXPECT_EQ(context.fullDepth(), 1);
    // The eye in model coordinates is the camera position.
    context.setCamera(translationMatrix(-3, 0, 0), identityMatrix);
    // The camera matrix takes the world to the camera, so a translation of −3 means an eye at +3.
    // Below, a model moved by 5 sees that same eye at 3 − 5 = −2.
    EXPECT_FLOAT_EQ(context.cameraPosition()->x, 3);
    context.pushMatrix(translationMatrix(5, 0, 0), 0);
    EXPECT_NEAR(context.eyeInModel()->x, -2, 1e-5);
    EXPECT_GT(RenderContext::transformSerial(), 1u);
}

// Lights follow the same rule as the matrix stack: an addition over the limit is counted but not
// stored, and its removal cancels that count before any stored light goes.
TEST_F(SoftwareContext, TwentyLightsAtMostAndRemovalsMatchTheAdditions) {
    LightSource l;
    l.kind = kLightPoint;
    for (int i = 0; i < 20; ++i) {
        l.position = {static_cast<float>(i), 0, 0};
        context.addLight(l);
    }
    EXPECT_EQ(context.lightCount(), 20);
    // Lights are numbered from 1 here, so number 20 is the one added with i = 19. The device's
    // light slots, in the tests further down, start at 0.
    EXPECT_FLOAT_EQ(context.light(20).position.x, 19);
    l.position = {99, 0, 0};
    context.addLight(l);  // the 21st: ignored
    EXPECT_EQ(context.lightCount(), 20);
    EXPECT_FLOAT_EQ(context.lastLight().position.x, 19);
    context.removeLight();  // its removal does nothing
    EXPECT_EQ(context.lightCount(), 20);
    // The removal before this one was used up by the ignored light 99. This one takes the light at
    // x = 19, which leaves the one at 18 last.
    context.removeLight();
    EXPECT_EQ(context.lightCount(), 19);
    EXPECT_FLOAT_EQ(context.lastLight().position.x, 18);
    context.beginFrame(-1);
    EXPECT_EQ(context.lightCount(), 0);
    context.removeLight();  // none set: nothing
    EXPECT_EQ(context.lightCount(), 0);
    // Lights are kept in world space.
    context.pushMatrix(translationMatrix(0, 0, 7), 0);
    l.position = {1, 0, 0};
    context.addLight(l);
    // The position was given as (1, 0, 0) under a matrix that moves z by 7, and the light is
    // stored at (1, 0, 7). Popping or pushing matrices later does not move it.
    EXPECT_FLOAT_EQ(context.light(1).position.z, 7);
}

TEST_F(SoftwareContext, PointLightReachesWhileDistanceSquaredTimesAttenuationIsAtMostTen) {
    LightSource l;
    l.kind = kLightPoint;
    l.attenuation[2] = 0.1f;
    context.addLight(l);
    // Distance 10 gives 100 · 0.1 = 10, just within the limit, and 10.5 gives 11.025, beyond it.
    // The radius in the next case brings the nearest point of the sphere to 9.9, where 9.801 is
    // within reach again.
    EXPECT_EQ(context.lightReach({0, 10, 0}, 0), kReachPart);
    EXPECT_EQ(context.lightReach({0, 10.5f, 0}, 0), kReachNone);
    EXPECT_EQ(context.lightReach({0, 10.5f, 0}, 0.6f), kReachPart);
    // The falloff is 1/(1 + 0.1 · 100) = 1/11. The normal is at right angles to the direction of
    // the light and the result is still the full falloff, so the software model has no angle term
    // for this point light.
    EXPECT_FLOAT_EQ(l.intensityAt({0, 10, 0}, {0, 0, 1}, 0), 1.0f / 11);
    // The light fills part of the room left above the ambient level: 0.3 + (1 − 0.3)/11 ≈ 0.364.
    // Added this way, one light cannot push the sum over 1.
    EXPECT_NEAR(context.lightingAt({0, 10, 0}, {0, 0, 1}, 0.3f), 0.3f + 0.7f / 11, 1e-6);
    // No light: no reach, the ambient level only.
    context.removeLight();
    EXPECT_EQ(context.lightReach({0, 1, 0}, 5), kReachNone);
    EXPECT_FLOAT_EQ(context.lightingAt({0, 1, 0}, {0, 0, 1}, 0.3f), 0.3f);
}

TEST(LightSource, ModelOfEachKind) {
    LightSource none;
    // Compared by its bits, because EXPECT_FLOAT_EQ would also accept floats up to four steps away
    // from the default angle.
    EXPECT_EQ(std::bit_cast<uint32_t>(none.theta), 0x40490FDAu);
    EXPECT_EQ(none.reach({0, 0, 0}, 1), kReachNone);
    EXPECT_FLOAT_EQ(none.intensityAt({0, 0, 0}, {0, 0, 1}, 0.25f), 0.25f);

    LightSource sun;
    sun.kind = kLightDirectional;
    sun.direction = {0, 0, -1};
    EXPECT_EQ(sun.reach({0, 0, 1e6f}, 1), kReachAll);
    // The direction is the way the light travels, so a normal pointing against it is fully lit.
    // These results fit (1 + c)/2, with c the cosine between the normal and the way to the light:
    // 1 gives 1, 0 gives 0.5 and −1 gives nothing above the base.
    EXPECT_FLOAT_EQ(sun.intensityAt({0, 0, 0}, {0, 0, 1}, 0), 1.0f);    // facing the light
    EXPECT_FLOAT_EQ(sun.intensityAt({0, 0, 0}, {1, 0, 0}, 0), 0.5f);    // perpendicular
    EXPECT_FLOAT_EQ(sun.directionalIntensity({0, 0, -1}, 0.5f), 0.5f);  // away: the base
    LightSource bulb;
    bulb.kind = kLightPoint;
    // Asked of a light of another kind, the directional model adds nothing and hands the base
    // back.
    EXPECT_FLOAT_EQ(bulb.directionalIntensity({0, 0, 1}, 0.4f), 0.4f);

    LightSource spot;
    spot.kind = kLightSpot;
    spot.direction = {1, 0, 0};
    spot.theta = 0.2f;
    spot.penumbra = 0.2f;
    // Samples a point on the unit circle, at the given angle from the spot's axis. The distance
    // stays the same, so only the cone makes the results differ.
    auto at = [&](float angle) {
        return spot.intensityAt({std::cos(angle), std::sin(angle), 0}, {0, 0, 1}, 0);
    };
    EXPECT_FLOAT_EQ(at(0.1f), 1.0f);
    // The cone is full up to 0.2 from the axis and dark from 0.4, and the fall between is linear
    // in the angle: (0.4 − 0.3)/0.2 = 0.5. A fall linear in the cosine would give about 0.58 here.
    EXPECT_NEAR(at(0.3f), 0.5f, 1e-5);  // half way through the penumbra
    EXPECT_FLOAT_EQ(at(0.45f), 0.0f);
    spot.penumbra = 0;  // equal cones: a hard edge
    // With no penumbra its width is zero, and a falloff worked as a quotient over that width would
    // divide by zero. The answer has to switch from 1 to 0 at theta instead.
    EXPECT_FLOAT_EQ(at(0.19f), 1.0f);
    EXPECT_FLOAT_EQ(at(0.21f), 0.0f);
    EXPECT_EQ(spot.reach({5, 0, 0}, 1), kReachPart);
    EXPECT_EQ(spot.reach({-5, 0, 0}, 1), kReachNone);    // behind it
    EXPECT_EQ(spot.reach({0.5f, 0, 0}, 1), kReachPart);  // the light inside the sphere
}

TEST(PixelColour, ComponentsAndPacking) {
    // A component is moved to the top of its byte and the low bits stay 0, so full red in five
    // bits reads 0xF8, not 0xFF, and full green in six bits 0xFC.
    EXPECT_EQ(pixelRed(kPixelFormat565, 0xFFFF), 0xF8);
    EXPECT_EQ(pixelGreen(kPixelFormat565, 0xFFFF), 0xFC);
    EXPECT_EQ(pixelBlue(kPixelFormat565, 0xFFFF), 0xF8);
    EXPECT_EQ(pixelRed(kPixelFormat555, 0x7C00), 0xF8);
    EXPECT_EQ(pixelGreen(kPixelFormat555, 0x03E0), 0xF8);
    EXPECT_EQ(pixelGreen(kPixelFormat555, 0x7C00), 0);
    EXPECT_EQ(pixelRed(kPixelFormatTrueColour, 0x123456), 0x12);
    EXPECT_EQ(pixelGreen(kPixelFormatTrueColour, 0x123456), 0x34);
    EXPECT_EQ(pixelBlue(kPixelFormatTrueColour, 0x123456), 0x56);
    EXPECT_EQ(pixelRed(kPixelFormatPalette8, 0xFF), 0);
    EXPECT_EQ(packRgb(kPixelFormat555, 255, 255, 255), 0x7FFF);
    EXPECT_EQ(packRgb(kPixelFormat565, 255, 255, 255), 0xFFFF);
    // In numbers: 2 << 11 is 0x1000, 0x24 << 3 is 0x120 and 0x08 >> 3 is 1, together 0x1121.
    EXPECT_EQ(packRgb(kPixelFormat565, 0x10, 0x24, 0x08), (0x10 >> 3) << 11 | (0x24 & 0xFC) << 3 | 0x08 >> 3);
    // Packing gives 0 for true colour even with white, so the result cannot be told from black;
    // callers must not pack for that format.
    EXPECT_EQ(packRgb(kPixelFormatTrueColour, 255, 255, 255), 0);
}

TEST_F(SoftwareContext, FrameStartClearsResetsAndCountsStatistics) {
    palette.setEntry(9, 1, 2, 3);
    // Numbers planted before the frame starts. They must not show up in the sums at the end, which
    // count just the two draws made after the start.
    context.statistics().faces = 5;
    context.countDraw(true, 3);
    Texture map("map");
    context.intensityMap.texture = &map;
    context.beginFrame(9);
    EXPECT_EQ(*target.at(10, 10), 9);
    EXPECT_EQ(context.intensityMap.texture, nullptr);
    EXPECT_EQ(context.statistics().faces, 0);
    context.countDraw(true, 3);
    context.countDraw(false, 2);
    context.statistics().spans = 40;
    context.endFrame();
    // The two draws bring 3 + 2 primitives. The first argument of countDraw decides whether a draw
    // counts as strided or as an array draw, hence one of each below.
    EXPECT_EQ(context.lastFrame().primitives, 5);
    EXPECT_EQ(context.lastFrame().drawCalls, 2);
    EXPECT_EQ(context.lastFrame().spans, 40);
    EXPECT_EQ(RenderStatistics::total(context.lastFrame().stridedDraws), 1);
    EXPECT_EQ(RenderStatistics::total(context.lastFrame().arrayDraws), 1);
}

TEST_F(SoftwareContext, SoftwareFogIsScaledByTheNearPlane) {
    context.nearPlane = 2;
    context.setFog(100, 300, 7);
    // Depths in software are divided by the near plane, so the fog distances have to be too: 100/2
    // and 300/2. Unscaled they would start the fog twice as far away.
    EXPECT_FLOAT_EQ(context.fogStart, 50);
    EXPECT_FLOAT_EQ(context.fogEnd, 150);
    EXPECT_EQ(context.fogColourIndex, 7);
}

TEST_F(SoftwareContext, UserClipPlanesStopAtTwenty) {
    qvPlane p;
    EXPECT_EQ(context.hasUserClipPlanes(), 0);
    for (int i = 0; i < 21; ++i) {
        p.d = static_cast<float>(i);
        context.pushUserClipPlane(p);
    }
    EXPECT_EQ(context.userClipPlaneCount(), 20);
    context.popUserClipPlane();  // the refused push's pop
    EXPECT_EQ(context.userClipPlaneCount(), 20);
    for (int i = 0; i < 25; ++i) context.popUserClipPlane();
    EXPECT_EQ(context.userClipPlaneCount(), 0);
    EXPECT_EQ(context.hasUserClipPlanes(), 0);
    // facesEye: the eye at the origin of the model.
    context.pushMatrix(translationMatrix(0, 5, 0), 0);
    p.n = {0, -1, 0};
    p.d = 0;
    // The eye's offset dotted with the normal gives (−5) · (−1) = 5, in front of the plane;
    // turning the normal round gives −5, behind it.
    EXPECT_EQ(context.facesEye(p), 1);  // eye at y = −5 in the model
    p.n = {0, 1, 0};
    EXPECT_EQ(context.facesEye(p), 0);
}

// ---- With a device --------------------------------------------------------

class DeviceContext : public ::testing::Test {
protected:
    // The device is installed in the body, after the members are built. That is why the tests
    // create their contexts themselves: one held as a member would be built before there was a
    // device to find.
    DeviceContext() : target(64, 48, 2, kSurfaceDevice) {
        installRenderDevice(&gfx);
        target.setPalette(&palette);
        palette.setEntry(4, 10, 20, 30);
        savedFlags = globalRenderFlags;
    }
    // Both the installed device and the render flags are global. The device has to be withdrawn
    // before the recorder is destroyed, and the flags put back so that a test which turns fog on
    // does not change the next.
    ~DeviceContext() override {
        installRenderDevice(nullptr);
        globalRenderFlags = savedFlags;
    }
    testkit::RecordingGfx gfx;
    Palette palette;
    Surface target;
    uint32_t savedFlags = 0;
};

TEST_F(DeviceContext, ViewportAndProjectionGoToTheDeviceAsWorkedOut) {
    RenderContext context(&target);
    ASSERT_EQ(context.hardwareMode(), kDeviceMode);
    context.nearPlane = 2;
    context.farPlane = 1000;
    qvMatrix p = scaleMatrix(0.8f, 1, 1.2f);
    p.at(1, 0) = 0.1f;
    p.at(1, 2) = -0.05f;
    context.setCamera(identityMatrix, p);
    const platform::GfxViewport& v = gfx.viewport();
    EXPECT_EQ(v.x, 0);
    EXPECT_EQ(v.y, 0);
    EXPECT_EQ(v.width, 64);   // 2·((63·2^19 >> 20) + 1)
    EXPECT_EQ(v.height, 48);  // 2·((47·2^19 >> 20) + 1)
    const platform::GfxMatrix& m = gfx.transform(GfxTransform::Projection);
    // The forward row maps depth y to (1000·y − 2000)/998 with w = y: the near plane at 2 comes
    // out at 0 and the far plane at 1000 at 1. The offsets 0.1 and −0.05 sit in this row because
    // they grow with depth.
    const float expected[4][4] = {
        {0.8f, 0, 0, 0}, {0, 1.2f, 0, 0}, {0.1f, -0.05f, 1000.0f / 998, 1}, {0, 0, -2 * 1000.0f / 998, 0}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(m.m[r][c], expected[r][c]) << r << "," << c;
    // Camera space (x right, y forward, z up) turned into the device's (x
    // right, y up, z forward).
    const platform::GfxMatrix& view = gfx.transform(GfxTransform::View);
    const float turned[4][4] = {{1, 0, 0, 0}, {0, 0, 1, 0}, {0, 1, 0, 0}, {0, 0, 0, 1}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(view.m[r][c], turned[r][c], 1e-6) << r << "," << c;
    // With a device the projection is kept as given.
    EXPECT_FLOAT_EQ(context.projectionTop().at(0, 0), 0.8f);
    // The size of a pixel at depth 1: the view is 2/0.8 = 2.5 wide there, spread over the 63 steps
    // between 64 pixel centres, about 0.04.
    EXPECT_FLOAT_EQ(context.pixelFactor, 2.0f / (63 * 0.8f));

    // A sub-surface's viewport starts at its place on the target.
    Surface part(target, SurfaceRect{8, 4, 39, 27}, kSurfaceSub);
    RenderContext partial(&part);
    partial.setCamera(identityMatrix, identityMatrix);
    EXPECT_EQ(gfx.viewport().x, 8);
    EXPECT_EQ(gfx.viewport().y, 4);
    // The rectangle's corners are both inside it, so the width is 39 − 8 + 1 = 32 and the height
    // 27 − 4 + 1 = 24.
    EXPECT_EQ(gfx.viewport().width, 32);
    EXPECT_EQ(gfx.viewport().height, 24);
}

TEST_F(DeviceContext, SphereTestUsesTheNearPlaneWithADevice) {
    RenderContext context(&target);
    context.nearPlane = 2;
    context.setCamera(identityMatrix, identityMatrix);
    EXPECT_EQ(context.clipSphere({0, 4, 0}, 1), kSphereInside);
    EXPECT_EQ(context.clipSphere({0, 2.5f, 0}, 1), kClipNear);
}

TEST_F(DeviceContext, TransformsAndLightsReachTheDevice) {
    RenderContext context(&target);
    context.setCamera(identityMatrix, identityMatrix);
    context.pushMatrix(translationMatrix(1, 2, 3), 0);
    EXPECT_FLOAT_EQ(gfx.transform(GfxTransform::World).m[3][1], 2);
    context.popMatrix();
    EXPECT_FLOAT_EQ(gfx.transform(GfxTransform::World).m[3][1], 0);
    // Even when the device refuses the matrix, the context's own stack grows to 2. If it did not,
    // the caller's pop would remove an entry that belongs to someone else.
    gfx.failNext("setTransform World", platform::kErrInvalidParams);
    context.pushMatrix(translationMatrix(1, 2, 3), 0);  // a warning; drawing goes on
    EXPECT_EQ(context.worldDepth(), 2);
    context.popMatrix();

    LightSource spot;
    spot.kind = kLightSpot;
    spot.attenuation[2] = 0.25f;
    spot.theta = 0.5f;
    spot.penumbra = 0.25f;
    spot.intensity = 0.5f;
    spot.green = 0.5f;
    context.addLight(spot);
    LightSource bulb;
    bulb.kind = kLightPoint;
    bulb.attenuation[2] = 0;  // never fades: the largest range, not 4/√0
    context.addLight(bulb);
    LightSource sun;
    sun.kind = kLightDirectional;
    context.addLight(sun);
    EXPECT_EQ(gfx.count("lightEnable"), 3);
    EXPECT_TRUE(gfx.lightOn(0) && gfx.lightOn(1) && gfx.lightOn(2));
    const platform::GfxLight& s = gfx.light(0);
    EXPECT_EQ(s.type, platform::GfxLightType::Spot);
    // At that range the falloff is down to 1/(1 + 0.25 · 64) = 1/17. The outer angle below is
    // theta plus penumbra, and each colour channel is multiplied by the intensity, so green
    // becomes 0.5 · 0.5.
    EXPECT_FLOAT_EQ(s.range, 8.0f);  // 4/√0.25
    EXPECT_FLOAT_EQ(s.theta, 0.5f);
    EXPECT_FLOAT_EQ(s.phi, 0.75f);
    EXPECT_FLOAT_EQ(s.diffuse.g, 0.25f);
    EXPECT_FLOAT_EQ(s.diffuse.r, 0.5f);
    EXPECT_FLOAT_EQ(s.falloff, 1.0f);
    EXPECT_FLOAT_EQ(gfx.light(1).range, platform::kGfxLightRangeMax);
    EXPECT_EQ(gfx.light(2).type, platform::GfxLightType::Directional);
    EXPECT_FLOAT_EQ(gfx.light(2).range, 10000.0f);
    context.removeLight();
    EXPECT_FALSE(gfx.lightOn(2));
    // The frame's end switches off what is left, from the last down.
    gfx.clearLines();
    context.endFrame();
    EXPECT_EQ(gfx.text(), "lightEnable 1 0\nlightEnable 0 0\n");
    EXPECT_EQ(context.lightCount(), 0);
}

TEST_F(DeviceContext, AmbientAndFogColours) {
    RenderContext context(&target);
    context.setAmbient(0.5, -1, -1);
    // A negative green or blue takes the first level, and 0.5 · 255 = 127.5 is cut down to 0x7F. A
    // 0.0, as in the next call, is a level of its own and gives a black channel.
    EXPECT_EQ(gfx.renderState(GfxRenderState::Ambient), 0xFF7F7F7Fu);
    EXPECT_EQ(context.ambientLevel, 0.5);
    context.setAmbient(1.0, 0.0, 2.0);  // out of range: clamped per channel
    EXPECT_EQ(gfx.renderState(GfxRenderState::Ambient), 0xFFFF00FFu);

    context.setFog(10, 50, 4);
    EXPECT_EQ(gfx.renderState(GfxRenderState::FogEnable), 0u);  // fog switched off in the settings
    globalRenderFlags |= kRenderFog;
    context.setFog(10, 50, 4);
    EXPECT_EQ(gfx.renderState(GfxRenderState::FogEnable), 1u);
    EXPECT_EQ(gfx.renderState(GfxRenderState::FogColour), 0xFF0A141Eu);
    EXPECT_EQ(gfx.renderState(GfxRenderState::FogVertexMode), platform::kGfxFogLinear);
    EXPECT_FLOAT_EQ(platform::gfxBitsFloat(*gfx.renderState(GfxRenderState::FogStart)), 10);
    EXPECT_FLOAT_EQ(platform::gfxBitsFloat(*gfx.renderState(GfxRenderState::FogEnd)), 50);
    context.setFog(10, 50, 300);  // outside the palette: entry 0
    EXPECT_EQ(gfx.renderState(GfxRenderState::FogColour), 0xFF000000u);
    // An environment without fog (or the end of a fogged one, when the
    // settings have fog off) switches the device's fog off again.
    globalRenderFlags &= ~kRenderFog;
    context.setFog(10, 50, -1);
    EXPECT_EQ(gfx.renderState(GfxRenderState::FogEnable), 0u);
}

TEST_F(DeviceContext, FrameStartSetsWrappingOnStageZero) {
    RenderContext context(&target);
    context.beginFrame(-1);
    EXPECT_EQ(gfx.stageState(0, platform::GfxStageState::AddressU), platform::kGfxAddressWrap);
    EXPECT_EQ(gfx.stageState(0, platform::GfxStageState::AddressV), platform::kGfxAddressWrap);
    // A memory surface is drawn in software: nothing reaches the device.
    Surface memory(16, 16, 2, 0);
    RenderContext software(&memory);
    // The recorder is emptied after both contexts exist, so the check covers just the software
    // context's calls. A device is installed throughout; it is the kind of surface that keeps the
    // context away from it.
    gfx.clearLines();
    software.beginFrame(-1);
    software.setCamera(identityMatrix, identityMatrix);
    software.setAmbient(1, 1, 1);
    EXPECT_EQ(software.device(), nullptr);
    EXPECT_TRUE(gfx.lines().empty()) << gfx.text();
}

}  // namespace
