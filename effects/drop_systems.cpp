// The drop systems, their rings of sources and their drawing nodes.
#include "effects/drop_systems.h"

#include <algorithm>
#include <cmath>

#include "effects/effect_random.h"
#include "effects/effects_link.h"
#include "effects/hls_colour.h"
#include "effects/triangle_point.h"
#include "marine/marine_task.h"
#include "render/collision_shape.h"
#include "render/material.h"
#include "terrain/terrain.h"

namespace {

// Keeps splashes and snow sprites in fixed pools of records and turns them into upright triangles.
// On each update a system prepares its colour and its ring of sources, ages the live drops,
// returns the dead ones to the free list and then emits new ones as often as its interval fits
// into the frame. An emission asks a ring for a random point near a remembered source and fails
// when the ring has none to give. Building walks the active list and changes no record, so it
// shows the state the last update left.
constexpr qvVector kUp{0, 0, 1};
constexpr float kPlaneSpread = 5.0f;
constexpr float kTerrainSpread = 5.0f;
constexpr float kPointSpread = 15.0f;
constexpr float kRoadShare = 0.05f;
constexpr float kWaterSizeFactor = 1.5f;
constexpr float kSnowSpriteSize = 0.19f;
constexpr float kSnowSpriteRise = 0.25f;
constexpr float kSnowInterval = 0.01f;
constexpr int kDropPaletteEntry = 8;
constexpr float kSurfaceLift = 0.17f;
constexpr float kWaterLift = 0.305f;
constexpr float kFadeAlpha = 191.25f;
constexpr uint32_t kDropMaterialFlags = 0x40000;
constexpr uint32_t kDropMaterialOwnAlpha = 0x2;

// A new splash at a point of the ring; false without one.
bool splashFrom(SourceRing& ring, DropRecord& d, float size) {
    qvVector normal;
    if (!ring.pick(d.position, normal)) return false;
    d.size = size;
    d.age = 0;
    return true;
}

// The side axis of the drop triangles: across the camera heading.
qvVector sideAxis() {
    // Level and at right angles to the heading, so the triangles stand facing the camera. A
    // heading along +y gives -x.
    return cross(kUp, viewerHeadingDirection());
}

}  // namespace

// ---- rings ------------------------------------------------------------------------------------

int SourceRing::slotFor(int r) const {
    // k is the last slot filled so far. With counter 5 it is 4: r 0 gives slot 0, and only r at
    // kCrtRandMax gives slot 4. The product is taken in 64 bits so it can't overflow. A counter of
    // 0 would make k -1, which is why pick tests for it first.
    const int k = counter > kDropRingSlots - 1 ? kDropRingSlots - 1 : static_cast<int>(counter) - 1;
    return static_cast<int>(static_cast<int64_t>(r) * k / platform::kCrtRandMax);
}

bool SourceRing::pick(qvVector& point, qvVector& normal) {
    if (counter == 0) return false;
    return pointAt(slotFor(platform::crtRand()), point, normal);
}

void SurfacePointRing::add(const SurfaceSource& source) {
    slots[nextSlot()] = source;
    ++counter;
}

bool SurfacePointRing::pointAt(int i, qvVector& point, qvVector& normal) {
    if (i < 0 || i >= kDropRingSlots) return false;
    const SurfaceSource& s = slots[i];
    if (!s.node) return false;
    EffectViewerVehicle vehicle;
    // Without a followed vehicle here is null, so only sources recorded with a null module pass.
    // With one, only sources of that same module do.
    const void* here = effectsLink().followedVehicle(vehicle) ? vehicle.module : nullptr;
    if (s.module != here) return false;
    const ContactInfo& c = s.contact;
    // Measured to the recorded contact, before the spread below moves the point, so a splash can
    // land a little beyond the reach.
    if (length(c.position - effectsLink().viewerPosition()) >= kSourceReach) return false;
    point = c.position;
    normal = c.normal;
    switch (c.kind) {
        case kSurfacePlane: {
            const float a = kPlaneSpread * unitDraw();
            const float b = kPlaneSpread * unitDraw();
            // Both cross products lie in the plane, so the point stays on it. For an upright
            // normal they are -y and +x: draws of 0.5 and 0.2 move the point by (1, -2.5, 0).
            point =
                c.position + cross(qvVector(1, 0, 0), c.normal) * a + cross(qvVector(0, 1, 0), c.normal) * b;
            break;
        }
        case kSurfacePolygons: {
            // A polygon number outside the shape's table keeps the point
            // the contact recorded.
            const CollisionShape* shape = c.shape;
            if (!shape || !shape->polygons || c.polygon < 1 || c.polygon > shape->count) break;
            const PolygonRecord& polygon = shape->polygons[c.polygon - 1];
            const int n = polygon.vertexCount;
            if (n < 3 || !polygon.vertices) break;
            // Picks a triangle of the fan around vertex 0. With 5 vertices a draw of 0.6 gives d 2
            // and the corners 0, 2, 3; with 3 vertices d can only be 1.
            const int d = static_cast<int>(unitDraw() * static_cast<float>(n - 3)) + 1;
            qvVector a = polygon.vertices[0], b = polygon.vertices[d],
                     e = polygon.vertices[std::min(d + 1, n - 1)];
            // The corners are copies, so the shape's table stays in its own frame while these move
            // to the world.
            a.transform(c.placement);
            b.transform(c.placement);
            e.transform(c.placement);
            randomPointInTriangle(point, a, b, e);
            break;
        }
        case kSurfaceTerrain: {
            if (!c.terrain) break;
            const float x = c.position.x + kTerrainSpread * unitDraw();
            const float y = c.position.y + kTerrainSpread * unitDraw();
            // The height is read at the shifted x and y, so the point lies on the ground there and
            // not at the contact's level.
            point = qvVector(x, y, c.terrain->terrainHeight(x, y));
            normal = kUp;
            break;
        }
        default:
            break;
    }
    return true;
}

void PointRing::add(const qvVector& point) {
    slots[nextSlot()] = point;
    ++counter;
}

bool PointRing::pointAt(int i, qvVector& point, qvVector& normal) {
    if (i < 0 || i >= kDropRingSlots) return false;
    normal = kUp;
    const float a = kPointSpread * unitDraw();
    const float b = kPointSpread * unitDraw();
    // Only x and y are spread; the height stays that of the stored point. Draws of 0.2 and 0.4
    // shift it by 3 and 6.
    point = slots[i] + qvVector(a, b, 0);
    return true;
}

bool SeaRing::pointAt(int i, qvVector& point, qvVector& normal) {
    if (i < 0 || i >= kDropRingSlots) return false;
    normal = kUp;
    const float x = slots[i].x + kPointSpread * unitDraw();
    const float y = slots[i].y + kPointSpread * unitDraw();
    // The wave height is added to the slot's own z. With no sea the rise is 0 and the stored
    // height stands.
    const float rise = sea && sea->hasSea() ? sea->heightAt(qvVector(x, y, 0)) : 0.0f;
    point = qvVector(x, y, slots[i].z + rise);
    return true;
}

// ---- the base system -------------------------------------------------------------------------

DropSystem::DropSystem(int records)
    : capacity(std::max(0, records)), drops_(std::make_unique<DropRecord[]>(static_cast<size_t>(capacity))) {
    // Strings all records into the free list. From here on they only move between the free and the
    // active list, and nothing more is allocated.
    for (int i = 0; i + 1 < capacity; ++i) drops_[i].next = &drops_[i + 1];
    free_ = capacity > 0 ? &drops_[0] : nullptr;
}

bool DropSystem::isAlive(DropRecord&, float) {
    return false;
}

bool DropSystem::emit(DropRecord&) {
    return false;
}

// Switching off stops new drops, while those in the air still age out in update. The cleared timer
// lets the first drop come at once after switching on again.
void DropSystem::setEnabled(bool on) {
    enabled = on;
    if (on) return;
    timer = 0;
    clearRings();
}

void DropSystem::update(float dt) {
    count = 0;
    prepare();
    // link points at the pointer that leads to the current record, so the first and later records
    // are unlinked in the same way. It must not advance after a removal, as it already leads to
    // the next record.
    DropRecord** link = &active_;
    while (DropRecord* d = *link) {
        if (isAlive(*d, dt)) {
            ++count;
            link = &d->next;
            continue;
        }
        *link = d->next;
        d->next = free_;
        free_ = d;
    }
    if (!enabled || !(dt > 0) || !(interval > 0)) return;
    // Spends the frame on emissions. With interval 0.01, timer 0.004 and dt 0.025, three drops are
    // emitted and the timer is left at 0.009. When no record is free the turn passes without a
    // drop, but the timer runs on.
    float t = dt;
    // However long the frame, no more emissions are tried than there are
    // records: a long pause must not stall the frame.
    for (int tries = 0; tries <= capacity; ++tries) {
        if (!(t > timer)) {
            timer -= t;
            return;
        }
        t -= timer;
        timer = interval;
        if (DropRecord* d = free_) {
            // emit fills the record while it still heads the free list, so it must leave next
            // alone. On failure the record simply stays there, and timer 0 makes the next frame
            // try again at once.
            if (!emit(*d)) {
                timer = 0;
                return;
            }
            free_ = d->next;
            d->next = active_;
            active_ = d;
            ++count;
        }
        if (!(t > 0)) return;
    }
}

void DropSystem::build(CRenderer& node) {
    const qvVector s = sideAxis();
    for (const DropRecord* d = active_; d; d = d->next) {
        const float e = d->size;
        // The two base corners are fixed at opposite corners of the texture square, so moving the
        // top from (1, 1) to (0, 0) at half the lifetime switches to the square's other half.
        const float top = d->age <= lifetime / 2 ? 1.0f : 0.0f;
        node.addVertex(d->position + kUp * e, colour, top, top);
        node.addVertex(d->position + s * (0.5f * e), colour, 1, 0);
        node.addVertex(d->position - s * (0.5f * e), colour, 0, 1);
    }
}

void DropSystem::colourFromPalette(float lift) {
    colour = liftedPaletteColour(effectsLink().surfacePalette(), kDropPaletteEntry, lift);
}

int DropSystem::liveCount() const {
    int n = 0;
    for (const DropRecord* d = active_; d; d = d->next) ++n;
    return n;
}

int DropSystem::freeCount() const {
    int n = 0;
    for (const DropRecord* d = free_; d; d = d->next) ++n;
    return n;
}

// ---- the four systems ------------------------------------------------------------------------

bool SplashSystem::isAlive(DropRecord& d, float dt) {
    d.age += dt * ageRate;
    // The size does not change here, so a drop emitted at or above sizeLimit goes on its first
    // step.
    return d.size < sizeLimit && d.age < lifetime;
}

bool SurfaceSplashes::emit(DropRecord& d) {
    // About one splash in twenty comes from contacts. If the chosen ring yields no point the other
    // is not tried.
    SurfacePointRing& ring = unitDraw() > kRoadShare ? road : contacts;
    return splashFrom(ring, d, size);
}

void SurfaceSplashes::prepare() {
    colourFromPalette(kSurfaceLift);
    road.collect();
}

void SurfaceSplashes::clearRings() {
    road.clear();
    contacts.clear();
}

bool LeafSplashes::emit(DropRecord& d) {
    return splashFrom(points, d, kWaterSizeFactor * kDropSize);
}

void LeafSplashes::prepare() {
    colourFromPalette(kWaterLift);
    points.collect();
}

void LeafSplashes::clearRings() {
    points.clear();
}

bool SeaSplashes::isAlive(DropRecord& d, float dt) {
    // Keeps the splash riding on the waves. Without a sea it stays at the height it was emitted
    // at.
    if (points.sea && points.sea->hasSea()) d.position.z = points.sea->heightAt(d.position);
    return SplashSystem::isAlive(d, dt);
}

bool SeaSplashes::emit(DropRecord& d) {
    return splashFrom(points, d, kWaterSizeFactor * kDropSize);
}

void SeaSplashes::prepare() {
    colourFromPalette(kWaterLift);
    points.collect();
}

void SeaSplashes::clearRings() {
    points.clear();
}

SnowSprites::SnowSprites() {
    // Age runs backwards for snow: emit sets it to 1 and this rate brings it to 0, so a sprite
    // lasts 1 s and its age serves buildFading as the fade factor.
    ageRate = -1.0f;
    lifetime = 0;
    colour = 0xFFFFFFFFu;
    size = kSnowSpriteSize;
    interval = kSnowInterval;
}

bool SnowSprites::isAlive(DropRecord& d, float dt) {
    d.age += dt * ageRate;
    return d.age > 0;
}

bool SnowSprites::emit(DropRecord& d) {
    qvVector normal;
    if (!road.pick(d.position, normal)) return false;
    d.position.z += kSnowSpriteRise;
    d.size = kSnowSpriteSize;
    d.age = 1.0f;
    return true;
}

void SnowSprites::prepare() {
    road.collect();
}

void SnowSprites::clearRings() {
    road.clear();
}

void SnowSprites::buildFading(CRenderer& node, float sceneLight) {
    // Scene light 0.5 gives g 0.625 and grey 159; the limits keep grey between 63 and 193.
    const float g = std::clamp(sceneLight * 1.25f, 0.25f, 0.76f);
    const uint32_t grey = static_cast<uint32_t>(255 * g);
    const qvVector s = sideAxis();
    for (const DropRecord* d = active(); d; d = d->next) {
        const float e = d->size;
        // The alpha falls with the age, from 191 at age 1 to 95 at age 0.5.
        const uint32_t alpha = static_cast<uint32_t>(std::clamp(kFadeAlpha * d->age, 0.0f, 255.0f));
        const uint32_t c = alpha << 24 | grey << 16 | grey << 8 | grey;
        node.addVertex(d->position + kUp * e, c, 0, 0);
        node.addVertex(d->position + s * (0.5f * e), c, 0.5f, 1);
        node.addVertex(d->position - s * (0.5f * e), c, 1, 0);
    }
}

// ---- the nodes ----------------------------------------------------------------------------------

int TransparentDropRenderer::render(int flags, RenderContext* ctx) {
    // Must be set before the base class draws. The values stay in the record afterwards, so other
    // users of this material would see them too.
    if (MaterialRecord* m = material()) {
        m->transparency = 1.0f;
        m->flags |= kDropMaterialFlags;
        m->flags &= ~kDropMaterialOwnAlpha;
        m->flags |= kMaterialTransparent;
    }
    return DropRenderer::render(flags, ctx);
}
