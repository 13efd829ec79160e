// Foam patches: making, drawing and ageing them.
#include "marine/sea_foam.h"

#include <algorithm>
#include <cmath>

#include "marine/sea_waves.h"
#include "platform/clock.h"
#include "platform/crt.h"
#include "platform/gfx_commands.h"
#include "render/render_context.h"

namespace {

// Builds one random cloud of points and draws it once for each foam patch, with the patch's own
// turn and place. Patches enter through add() until the capacity is reached, and draw() both shows
// them and ages them, so foam neither moves nor dies unless it is drawn. Times come from the
// wrapping millisecond timer.
float unitRandom() {
    return static_cast<float>(platform::crtRand()) / platform::kCrtRandMax;
}

// The clamp keeps the conversion to a byte in range, and fractions are cut off: 255 at 0.5 gives
// 127.
uint8_t scaled(uint32_t colour, int shift, float s) {
    const float byte = static_cast<float>((colour >> shift) & 0xFF) * s;
    return static_cast<uint8_t>(std::clamp(byte, 0.0f, 255.0f));
}

// The offsets along a crest, in the order patches are laid.
constexpr int kCrestOffsets[] = {0, -1, 1, 2, -2, 3, -3, 4, -4, -5, 5, 6, -6, 7, -7, 8, -8};

}  // namespace

SeaFoam::SeaFoam(int capacity, int cloudPoints, uint32_t colour) : capacity_(std::max(capacity, 0)) {
    platform::crtSrand(platform::millisecondTimer());
    cloud_.resize(static_cast<size_t>(std::max(cloudPoints, 0)));
    for (SeaFoamPoint& p : cloud_) {
        // The difference of two random numbers lies within -1 and 1 and gathers near 0, so the
        // cloud is densest at its middle.
        p.x = 2 * (unitRandom() - unitRandom());
        p.y = 2 * (unitRandom() - unitRandom());
        p.z = 0.25f * (unitRandom() - unitRandom());
        const float s = 0.5f + static_cast<float>(platform::crtRand()) / 65534.0f;
        p.colour = static_cast<uint32_t>(scaled(colour, 16, s)) << 16 |
                   static_cast<uint32_t>(scaled(colour, 8, s)) << 8 | scaled(colour, 0, s);
    }
    patches_.reserve(static_cast<size_t>(capacity_));
}

void SeaFoam::add(const qvVector& p, const qvVector& velocity) {
    if (full()) return;
    SeaFoamPatch patch;
    patch.position = patch.start = p;
    patch.velocity = velocity;
    patch.birth = platform::millisecondTimer();
    // Fixed at birth: a later setLifetime() affects new patches only.
    patch.lifetime = lifetime_;
    patch.death = patch.birth + lifetime_;
    patch.angle = kSeaTwoPi * static_cast<float>(platform::crtRand()) / platform::kCrtRandMax;
    patch.spin = 0.1f * kSeaTwoPi * static_cast<float>(platform::crtRand()) / platform::kCrtRandMax;
    patches_.push_back(patch);
}

void SeaFoam::addAlongCrest(float x, float y, const qvVector& velocity) {
    // Works outwards from the crest point, so a nearly full foam still gets the middle: with three
    // places left, x, x - 1 and x + 1 are laid.
    for (int k : kCrestOffsets) {
        if (full()) return;
        add(qvVector(x + static_cast<float>(k), y, 0), velocity);
    }
}

void SeaFoam::draw(RenderContext& context, const MaterialRecord* material,
                   const std::function<float(float, float)>& heightAt) {
    platform::GfxCommands* device = context.device();
    for (const SeaFoamPatch& p : patches_) {
        // Without a device nothing is drawn, but the ageing below still runs.
        if (!device) break;
        // Turned about the vertical, then placed on the surface.
        platform::GfxMatrix world;
        const float c = std::cos(p.angle), s = std::sin(p.angle);
        world.m[0][0] = c, world.m[0][1] = s;
        world.m[1][0] = -s, world.m[1][1] = c;
        world.m[3][0] = p.position.x;
        world.m[3][1] = p.position.y;
        world.m[3][2] = heightAt(p.position.x, p.position.y);
        device->setTransform(platform::GfxTransform::World, world);
        context.setMaterial(material, 0, 0, 0);
        device->setRenderState(platform::GfxRenderState::Clipping, 1);
        device->drawPrimitive(platform::GfxPrimitive::PointList, kSeaFoamVertexFormat, cloud_.data(),
                              static_cast<int>(cloud_.size()));
    }
    const uint32_t now = platform::millisecondTimer();
    for (size_t i = 0; i < patches_.size();) {
        SeaFoamPatch& p = patches_[i];
        // Times wrap with the timer; compare their difference.
        if (static_cast<int32_t>(now - p.death) > 0 || p.position.z < lowest_) {
            // The last patch fills the gap and i stays put, so the moved patch is checked next;
            // order is not kept.
            p = patches_.back();
            patches_.pop_back();
            continue;
        }
        // Computed from the start, not added up per frame, so drift does not depend on frame rate:
        // velocity 2 after 1500 ms gives 3 units. The turn below is per frame.
        p.position = p.start + p.velocity * (static_cast<float>(now - p.birth) / 1000.0f);
        p.angle += p.spin;
        ++i;
    }
    if (device) device->setTransform(platform::GfxTransform::World, platform::GfxMatrix());
}
