// The render context: frames, camera and viewport, transform stacks, lights,
// fog and ambient light, the sphere test and the user clip planes.
#include "render/render_context.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/warning_log.h"
#include "platform/gfx_commands.h"
#include "render/material.h"
#include "render/palette.h"
#include "render/rasteriser.h"
#include "render/render_device.h"
#include "render/render_flags.h"
#include "render/surface.h"

namespace {

// One counter serves every context: raiseSerial takes the next value, so a result cached under one
// context's transforms does not match the serial of another. A new context holds 0, below the
// starting value here.
uint32_t sharedSerial = 1;

// The device's lights of points and spots reach 4/√a2, where the software
// model's reach ends (d²·a2 = 16 > 10); directional lights reach this far.
constexpr float kDirectionalRange = 10000.0f;

// A qvMatrix holds four rows of three, so the fourth column is filled in as 0, 0, 0, 1: w stays 1
// and the transform affine. A perspective matrix cannot pass through here, which is why
// applyViewport builds its own.
platform::GfxMatrix toDevice(const qvMatrix& m) {
    platform::GfxMatrix d;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 3; ++c) d.m[r][c] = m.at(r, c);
        d.m[r][3] = r == 3 ? 1.0f : 0.0f;
    }
    return d;
}

platform::GfxVec3 toDevice(const qvVector& v) {
    return {v.x, v.y, v.z};
}

// The inverse of a view transform with its rotation part transposed: its
// translation row is the eye in the transform's source space.
qvMatrix normalOf(const qvMatrix& full) {
    return transpose(inverse(full));
}

}  // namespace

int RenderStatistics::total(const int (&row)[kDrawKinds]) {
    int sum = 0;
    for (int n : row) sum += n;
    return sum;
}

RenderContext::RenderContext(Surface* target) : target_(target) {
    if (target_) {
        const Surface* parent = target_->parent();
        // A surface cut out of a device surface counts as one too, though only the direct parent
        // is looked at.
        if ((target_->flags() & kSurfaceDevice) || (parent && (parent->flags() & kSurfaceDevice)))
            hardwareMode_ = kDeviceMode;
        // Shifting by 19 instead of 20 halves the value on its way to 12.20: a width of 640 gives
        // 319.5 pixels, from which viewWidth() gets 640 back. An empty surface gives 0, not a
        // negative extent.
        viewport_.cx = std::max(target_->width() - 1, 0) << 19;
        viewport_.cy = std::max(target_->height() - 1, 0) << 19;
    }
    // Until setCamera fills the bottom entry, eyeInModel() reads the origin.
    for (qvMatrix& m : normal_) m = identityMatrix;
}

RenderContext::~RenderContext() = default;

void RenderContext::onTag(const void*) {}
void RenderContext::enterRoom(RoomOverlay*) {}
void RenderContext::setModule(qvModule*) {}
void RenderContext::pauseClock() {}
void RenderContext::resumeClock() {}

int RenderContext::hasUserClipPlanes() const {
    return userPlaneCount_ > 0 ? 1 : 0;
}

// Callers test this pointer rather than the mode, so kDeviceScreenMode also reaches the device,
// and a missing device leaves just the software state.
platform::GfxCommands* RenderContext::device() const {
    return hardwareMode_ != kSoftwareMode ? renderDevice() : nullptr;
}

const MaterialRecord* RenderContext::material(int index) const {
    if (!resources_.materials || index < 0 || index >= resources_.materialCount) return nullptr;
    // The substitute counts only while the table it was made for is the one bound; for another
    // module's table, or an index from substituteCount_ on, the bound record is used.
    if (substituteMaterials_ && resources_.materials == substituteBase_ && index < substituteCount_)
        return &substituteMaterials_[index];
    return &resources_.materials[index];
}

uint32_t RenderContext::transformSerial() {
    return sharedSerial;
}

void RenderContext::raiseSerial() {
    serial_ = ++sharedSerial;
}

void RenderContext::countDraw(bool strided, int primitives) {
    frame_.primitives += primitives;
    ++frame_.drawCalls;
    // The mask keeps the index within the eight kinds of a row.
    ++(strided ? frame_.stridedDraws : frame_.arrayDraws)[drawKind_ & (kDrawKinds - 1)];
}

// ---- Frames -------------------------------------------------------------

void RenderContext::beginFrame(int clearIndex) {
    ++frameNumber_;
    frame_ = RenderStatistics{};
    // The rasteriser counts spans for the whole program, so the count restarts here and endFrame
    // adds it to this frame's statistics.
    resetRasterSpanCount();
    // This only forgets the lights. The device's are switched off in endFrame, so a frame has to
    // be ended before the next begins.
    lightCount_ = 0;
    refusedLights_ = 0;
    intensityMap.texture = nullptr;
    forgetRememberedMaterial();
    currentMaterial_ = nullptr;
    culling_ = true;
    // A negative index keeps the pixels already there.
    if (clearIndex >= 0 && target_) target_->clear(clearIndex);
    if (platform::GfxCommands* dev = device()) {
        dev->setTextureStageState(0, platform::GfxStageState::AddressU, platform::kGfxAddressWrap);
        dev->setTextureStageState(0, platform::GfxStageState::AddressV, platform::kGfxAddressWrap);
    }
}

void RenderContext::endFrame() {
    frame_.spans += rasterCounters().spans;
    lastFrame_ = frame_;
    if (platform::GfxCommands* dev = device()) {
        // Device slots count from 0 and lights_ from 1, so light i sits in slot i - 1.
        for (int i = lightCount_; i >= 1; --i) dev->lightEnable(i - 1, false);
        lightCount_ = 0;
        refusedLights_ = 0;
    }
}

// ---- Camera and viewport ------------------------------------------------

void RenderContext::setCamera(const qvMatrix& camera, const qvMatrix& projection) {
    platform::GfxCommands* dev = device();
    camera_ = camera;
    invertMatrix(inverseCamera_, camera);
    // Everything still pushed is dropped, together with the refused pushes; pops owed from before
    // this call would now take entries of the new view.
    viewportDepth_ = 0;
    refusedPushes_ = refusedProjections_ = refusedViewports_ = 0;
    // In software the near plane moves to depth 1.
    qvMatrix p = projection;
    if (!dev) {
        // Scaling all three axes alike leaves x/y and z/y, and so the screen position, unchanged.
        // With the near plane at 4 the scale is 0.25, and a point at depth 4 lands at depth 1.
        const float s = nearPlane > 0 ? static_cast<float>(1.0 / nearPlane) : 1.0f;
        p = multiplyMatrix(projection, scaleMatrix(s, s, s));
    }
    full_[0] = multiplyMatrix(camera, p);
    normal_[0] = normalOf(full_[0]);
    projection_[0] = p;
    world_[0] = identityMatrix;
    worldDepth_ = projectionDepth_ = fullDepth_ = 1;
    // The current viewport becomes the bottom entry, which popViewport keeps. The depth was set to
    // 0 above, so this push is not refused.
    pushViewport();
    // cx >> 19 is the width less one. At a width of 640 with p(0, 0) = 1 and a coefficient of 1,
    // the factor is 2 / 639, about 0.0031.
    const float across = static_cast<float>(viewport_.cx >> 19) * p.at(0, 0);
    pixelFactor = across != 0.0f ? static_cast<float>(2.0 * distanceCoefficient) / across : 0.0f;
    detailFraction = std::clamp(detail * 0.01, 0.0, 1.0);
    raiseSerial();
    // It reads the top projection and the viewport, so both have to be in place by now.
    applyViewport();
    if (dev) {
        // Camera space (x right, y forward, z up) to the device's (x right,
        // y up, z forward).
        const qvMatrix view = multiplyMatrix(
            multiplyMatrix(camera, rotationX(-std::numbers::pi_v<float> / 2)), scaleMatrix(1, 1, -1));
        dev->setTransform(platform::GfxTransform::View, toDevice(view));
    }
}

void RenderContext::applyViewport() {
    platform::GfxCommands* dev = device();
    if (!dev || !target_) return;
    int left = 0, top = 0;
    // The device's viewport is measured from the root surface, so a child surface adds its own
    // offset.
    target_->rootOrigin(left, top);
    platform::GfxViewport v;
    v.x = left + (viewport_.x0 >> 20);
    v.y = top + (viewport_.y0 >> 20);
    // The fraction is cut off before doubling: a width of 640 has cx = 319.5, giving 2 · (319 + 1)
    // = 640. A width of 641 would give 642, hence the limit to the surface's size.
    v.width = std::min(2 * ((viewport_.cx >> 20) + 1), target_->width());
    v.height = std::min(2 * ((viewport_.cy >> 20) + 1), target_->height());
    v.minZ = 0.0f;
    v.maxZ = 1.0f;
    dev->setViewport(v);
    const qvMatrix& q = projectionTop();
    const float n = static_cast<float>(nearPlane), f = static_cast<float>(farPlane);
    // Depth runs from 0 at the near plane to 1 at the far one. With n = 1 and f = 101 this is
    // 1.01, and a point at 101 gets (101 · 1.01 - 1.01) / 101 = 1. Equal planes would divide by
    // zero.
    const float depth = f != n ? f / (f - n) : 1.0f;
    platform::GfxMatrix m;
    m.m[0][0] = q.at(0, 0);
    // The device's y is camera z and its z is camera y, so rows and columns 1 and 2 of q change
    // places.
    m.m[1][1] = q.at(2, 2);
    // These two terms shift the picture in proportion to depth, for projections that are off
    // centre.
    m.m[2][0] = q.at(1, 0);
    m.m[2][1] = q.at(1, 2);
    m.m[2][2] = depth;
    // Copies the forward distance into w, by which the device then divides.
    m.m[2][3] = 1.0f;
    m.m[3][2] = -n * depth;
    m.m[3][3] = 0.0f;
    dev->setTransform(platform::GfxTransform::Projection, m);
}

bool RenderContext::pushViewport() {
    if (viewportDepth_ >= kStackSize) {
        ++refusedViewports_;
        return false;
    }
    // The top entry stands for the viewport in use, so nested users set the new viewport first and
    // push it afterwards.
    viewportStack_[viewportDepth_++] = viewport_;
    return true;
}

void RenderContext::popViewport() {
    if (refusedViewports_ > 0) {
        --refusedViewports_;
        return;
    }
    if (viewportDepth_ < 2) return;
    --viewportDepth_;
    // Goes back to the entry beneath the one removed: with V0 at the bottom and V1 pushed, a pop
    // restores V0. The device is not told until applyViewport runs.
    viewport_ = viewportStack_[viewportDepth_ - 1];
}

// ---- Transforms ---------------------------------------------------------

void RenderContext::setDeviceWorld(platform::GfxCommands* dev) {
    if (!dev) return;
    const uint32_t rc = dev->setTransform(platform::GfxTransform::World, toDevice(worldTop()));
    // The top bit marks a failed call. It is only logged, and drawing goes on.
    if (rc & 0x80000000u) warning("set matr inv par", static_cast<long>(rc));
}

void RenderContext::pushMatrix(const qvMatrix& matrix, int relative) {
    if (worldDepth_ >= kPushLimit || fullDepth_ >= kPushLimit) {
        // Counted, so that the matching pop leaves the stacks alone.
        ++refusedPushes_;
        return;
    }
    // A relative matrix is applied before the parent's, taking child coordinates through the
    // parent to the world; otherwise it maps straight to the world.
    world_[worldDepth_] = relative ? multiplyMatrix(matrix, worldTop()) : matrix;
    ++worldDepth_;
    // worldDepth_ has already been raised, so worldTop() is the new entry. The projection is read
    // at this moment, so one pushed later shows only in matrices pushed after it.
    full_[fullDepth_] = multiplyMatrix(multiplyMatrix(worldTop(), camera_), projectionTop());
    setDeviceWorld(device());
    normal_[fullDepth_] = normalOf(full_[fullDepth_]);
    ++fullDepth_;
    raiseSerial();
}

void RenderContext::popMatrix() {
    // Refused pushes are the innermost ones, so their pops arrive first and have to be used up
    // before a real entry goes.
    if (refusedPushes_ > 0) {
        --refusedPushes_;
        return;
    }
    if (worldDepth_ < 2 || fullDepth_ < 2) return;
    --worldDepth_;
    --fullDepth_;
    // A pop takes a fresh serial rather than the earlier one, so results cached before the push
    // count as stale although the transform is the same again.
    raiseSerial();
    setDeviceWorld(device());
}

bool RenderContext::pushProjection(const qvMatrix& projection) {
    if (projectionDepth_ >= kPushLimit) {
        ++refusedProjections_;
        return false;
    }
    // Neither the full transform nor the serial changes here: the next pushMatrix takes the
    // projection up, and applyViewport hands it to the device.
    projection_[projectionDepth_++] = projection;
    return true;
}

void RenderContext::popProjection() {
    if (refusedProjections_ > 0) {
        --refusedProjections_;
        return;
    }
    if (projectionDepth_ >= 2) --projectionDepth_;
}

// ---- Lights, fog and ambient light --------------------------------------

void RenderContext::addLight(const LightSource& light) {
    if (lightCount_ >= kMaxLights) {
        ++refusedLights_;
        return;
    }
    const int n = lightCount_;
    LightSource l = light;
    // The light is given in the coordinates of the current world transform and moved to world
    // space once, so later pushes and pops do not shift it.
    l.position = worldTop().transformPoint(light.position);
    l.direction = rotate(light.direction, worldTop());
    platform::GfxCommands* dev = device();
    if (dev && l.kind >= kLightDirectional && l.kind <= kLightSpot) {
        platform::GfxLight d;
        if (l.kind == kLightDirectional) {
            d.type = platform::GfxLightType::Directional;
            d.range = kDirectionalRange;
        } else {
            // With a quadratic term of 0.04 the range is 4 / 0.2 = 20.
            d.type = l.kind == kLightPoint ? platform::GfxLightType::Point : platform::GfxLightType::Spot;
            // Without a quadratic term the light never fades: it reaches
            // as far as lights can.
            d.range =
                l.attenuation[2] > 0.0f ? 4.0f / std::sqrt(l.attenuation[2]) : platform::kGfxLightRangeMax;
        }
        const platform::GfxColour c{l.red * l.intensity, l.green * l.intensity, l.blue * l.intensity, 1.0f};
        d.diffuse = c;
        d.specular = c;
        d.ambient = {0, 0, 0, 1};
        d.position = toDevice(l.position);
        d.direction = toDevice(l.direction);
        d.falloff = 1.0f;
        d.attenuation0 = l.attenuation[0];
        d.attenuation1 = l.attenuation[1];
        d.attenuation2 = l.attenuation[2];
        d.theta = l.theta;
        // The outer cone is the inner one widened by the penumbra: 0.5 and 0.2 give 0.7.
        d.phi = l.theta + l.penumbra;
        dev->lightEnable(n, true);
        dev->setLight(n, d);
    }
    lights_[n + 1] = l;
    lastLight_ = l;
    lightCount_ = n + 1;
}

void RenderContext::removeLight() {
    if (refusedLights_ > 0) {
        --refusedLights_;
        return;
    }
    if (lightCount_ < 1) return;
    --lightCount_;
    // After the decrement the count equals the device slot of the light removed.
    if (platform::GfxCommands* dev = device()) dev->lightEnable(lightCount_, false);
    // When no light remains, lastLight_ keeps the one just removed.
    if (lightCount_ > 0) lastLight_ = lights_[lightCount_];
}

void RenderContext::setFog(double start, double end, int colourIndex) {
    // Software depths are divided by the near plane, as in setCamera, so nearPlane has to be set
    // before the fog. With it at 2, a start of 50 becomes 25; the device gets the undivided 50
    // below.
    const double s = nearPlane > 0 ? 1.0 / nearPlane : 1.0;
    fogStart = static_cast<float>(start * s);
    fogEnd = static_cast<float>(end * s);
    fogColourIndex = colourIndex;
    // A negative index leaves the rasteriser's fog range as it was.
    if (colourIndex >= 0) setFogRange(fogStart, fogEnd, colourIndex);
    platform::GfxCommands* dev = device();
    if (!dev) return;
    using platform::GfxRenderState;
    if (!(globalRenderFlags & kRenderFog)) {
        // The device keeps its fog until told otherwise: an environment
        // without fog, or the end of a fogged one, switches it off, as
        // software drawing stops fogging there.
        dev->setRenderState(GfxRenderState::FogEnable, 0);
        return;
    }
    uint32_t colour = 0xFF000000u;
    if (const Palette* p = target_ ? target_->palette() : nullptr) {
        // An index outside the palette falls back to entry 0; without a palette the fog is black.
        const int i = colourIndex >= 0 && colourIndex < Palette::kEntries ? colourIndex : 0;
        const uint8_t* e = p->rgb() + 3 * i;
        colour |= (uint32_t{e[0]} << 16) | (uint32_t{e[1]} << 8) | e[2];
    }
    dev->setRenderState(GfxRenderState::FogEnable, 1);
    dev->setRenderState(GfxRenderState::FogColour, colour);
    dev->setRenderState(GfxRenderState::FogVertexMode, platform::kGfxFogLinear);
    // Render states take 32-bit words, so the distance travels as the bit pattern of its float.
    dev->setRenderState(GfxRenderState::FogStart, platform::gfxFloatBits(static_cast<float>(start)));
    dev->setRenderState(GfxRenderState::FogEnd, platform::gfxFloatBits(static_cast<float>(end)));
}

void RenderContext::setAmbient(double red, double green, double blue) {
    ambientLevel = red;
    platform::GfxCommands* dev = device();
    if (!dev) return;
    auto byte = [](double v) { return static_cast<uint32_t>(std::clamp(v * 255.0, 0.0, 255.0)); };
    // A negative green or blue takes red's value: 0.3, -1, -1 gives 76 for each channel, a grey.
    const uint32_t r = byte(red), g = byte(green >= 0 ? green : red), b = byte(blue >= 0 ? blue : red);
    dev->setRenderState(platform::GfxRenderState::Ambient, 0xFF000000u | (r << 16) | (g << 8) | b);
}

int RenderContext::lightReach(const qvVector& centre, float radius) const {
    // The centre comes in model coordinates, but the radius is used unscaled.
    const qvVector c = worldTop().transformPoint(centre);
    int best = kReachNone;
    for (int i = lightCount_; i >= 1; --i) best = std::max(best, lights_[i].reach(c, radius));
    return best;
}

float RenderContext::lightingAt(const qvVector& point, const qvVector& normal, float ambient) const {
    float sum = 0;
    // The point and normal go to the lights untransformed, so they have to be in world space
    // already, unlike lightReach's centre.
    for (int i = 1; i <= lightCount_; ++i) sum += lights_[i].intensityAt(point, normal, 0.0f);
    // Lights fill only what ambient leaves: ambient 0.3 and a sum of 0.5 give 0.3 + 0.7 · 0.5 =
    // 0.65. The cap holds strong lights at 1.
    return std::min(ambient + (1.0f - ambient) * sum, 1.0f);
}

float RenderContext::directionalLighting(const qvVector& normal, float ambient) const {
    float sum = 0;
    for (int i = 1; i <= lightCount_; ++i) sum += lights_[i].directionalIntensity(normal, 0.0f);
    return std::min(ambient + (1.0f - ambient) * sum, 1.0f);
}

// ---- Visibility ---------------------------------------------------------

int RenderContext::clipSphere(const qvVector& centre, float radius) {
    // A sphere of radius 0 cannot be tested: everything drawn under it is
    // clipped against every view plane (flags left from the object before
    // would let software drawing skip planes its polygons cross).
    if (radius == 0.0f) {
        clipFlags_ = kClipViewPlanes;
        return kSphereUntested;
    }
    const qvMatrix& f = fullTop();
    // The columns of F that give view-space x, y and z, with their
    // translations: Y·p + Y.t is the depth of p.
    const qvVector X{f.at(0, 0), f.at(1, 0), f.at(2, 0)};
    const qvVector Y{f.at(0, 1), f.at(1, 1), f.at(2, 1)};
    const qvVector Z{f.at(0, 2), f.at(1, 2), f.at(2, 2)};
    const float xt = f.at(3, 0), yt = f.at(3, 1), zt = f.at(3, 2);
    const bool dev = device() != nullptr;
    const float nearDepth = dev ? static_cast<float>(nearPlane) : 1.0f;
    // Depths in software are in units of the near plane: near 2 and far 1000 put the far plane at
    // 500.
    const float farDepth = static_cast<float>(dev || nearPlane <= 0 ? farPlane : farPlane / nearPlane);
    struct Side {
        qvVector n;
        float d;
        uint32_t flag;
    };
    // Each view-space condition is rewritten as a plane in model space, so the centre needs no
    // transforming: -y ≤ x, for example, becomes (X + Y)·p + xt + yt ≥ 0.
    const Side sides[6] = {
        {-Y, farDepth - yt, kClipFar}, {Y, yt - nearDepth, kClipNear}, {X + Y, xt + yt, kClipLeft},
        {Y - X, yt - xt, kClipRight},  {Y + Z, yt + zt, kClipBottom},  {Y - Z, yt - zt, kClipTop},
    };
    uint32_t flags = 0;
    for (const Side& s : sides) {
        const float len = length(s.n);
        // Dividing by the normal's length turns the result into a distance in model units,
        // comparable with the radius even under a scaling matrix.
        const float dist = len > 0.0f ? (dot(s.n, centre) + s.d) / len : dot(s.n, centre) + s.d;
        // For radius 5, a distance of -6 is outside, 3 crosses the plane and 8 is clear of it. One
        // plane is enough to reject the sphere, and clipFlags_ then keeps its former value.
        if (dist < -radius) return kSphereOutside;
        if (dist < radius) flags |= s.flag;
    }
    clipFlags_ = flags;
    // No crossed plane cannot be answered with 0, which means outside, so it gets a value of its
    // own beyond the flags.
    return flags ? static_cast<int>(flags) : kSphereInside;
}

int RenderContext::facesEye(const qvPlane& plane) const {
    // Plane and eye are both in model coordinates, so nothing is transformed per face. A face seen
    // edge-on, or with the eye within 0.001 in front of it, counts as turned away.
    return dot(plane.n, *eyeInModel()) + plane.d > 0.001f ? 1 : 0;
}

void RenderContext::pushUserClipPlane(const qvPlane& plane) {
    if (userPlaneCount_ >= kMaxUserPlanes) {
        // Counted like refused matrices, so that the matching pop does not remove an outer user's
        // plane.
        ++refusedPlanes_;
        return;
    }
    userPlanes_[userPlaneCount_++] = plane;
}

void RenderContext::popUserClipPlane() {
    if (refusedPlanes_ > 0) {
        --refusedPlanes_;
        return;
    }
    if (userPlaneCount_ > 0) --userPlaneCount_;
}
