// Lamp streaks on the wet road: the deferred lamp call, the items it builds
// and the node that draws them.
#include "effects/lamp_reflections.h"

#include <algorithm>
#include <cmath>

#include "effects/effect_materials.h"
#include "effects/effect_switches.h"
#include "effects/effects_link.h"
#include "effects/frame_tasks.h"
#include "effects/ground_heights.h"
#include "effects/weather.h"
#include "engine/display_device.h"
#include "engine/warning_log.h"
#include "physics/collision_query.h"
#include "physics/hit_records.h"
#include "platform/gfx_commands.h"
#include "render/collision_shape.h"
#include "render/material.h"
#include "render/render_context.h"
#include "render/world_module.h"
#include "terrain/terrain.h"

namespace {

// Turns a lamp call into two road-hugging triangles and draws them later in one batch.
// makeLampReflection checks the lamp's angle to the camera, probes the road under both ends of the
// streak and hands each triangle to addReflection, which takes a slot of a fixed array, has build
// subdivide and drape it, and gives the slot back on failure. Reflection::render empties the
// array. All of this goes through activeReflection, so lamp calls do nothing until
// createReflection has run.
Reflection* activeReflection = nullptr;

constexpr qvVector kReflectionUp(0, 0, 1);
constexpr float kProbe = 30.0f;  // the ground is looked for this far above and below
// The material flags the set-up changes.
constexpr uint32_t kNoDepth = 0x80;
constexpr uint32_t kBlendedFlags = 0x40040;
constexpr uint32_t kNoiseFlags = 0x40;
constexpr uint32_t kPlainFlags = 0x40000;

// Road surfaces a streak may lie on.
constexpr int kStreakSurfaceKinds[] = {1, 5, 8, 9};

bool streakSurface(const NodeQuery& q) {
    const SurfaceRecord r = surfaceRecordOf(q.hitTag);
    if (r.type != 1) return false;
    return std::find(std::begin(kStreakSurfaceKinds), std::end(kStreakSurfaceKinds), r.kind) !=
           std::end(kStreakSurfaceKinds);
}

uint8_t channel(uint32_t c, int shift) {
    return static_cast<uint8_t>(c >> shift);
}

ReflectionVertex midpoint(const ReflectionVertex& a, const ReflectionVertex& b) {
    ReflectionVertex m;
    m.x = 0.5f * (a.x + b.x);
    m.y = 0.5f * (a.y + b.y);
    m.z = 0.5f * (a.z + b.z);
    uint32_t c = 0;
    // Each byte is averaged by itself so that no carry reaches the next channel; the sum is an
    // int, so 255 + 254 = 509 gives 254.
    for (int shift = 0; shift < 32; shift += 8)
        c |= static_cast<uint32_t>((channel(a.diffuse, shift) + channel(b.diffuse, shift)) / 2) << shift;
    m.diffuse = c;
    m.u1 = 0.5f * (a.u1 + b.u1);
    m.v1 = 0.5f * (a.v1 + b.v1);
    m.u2 = 0.5f * (a.u2 + b.u2);
    m.v2 = 0.5f * (a.v2 + b.v2);
    return m;
}

// Appends the triangle split `level` times by its edge midpoints.
void subdivide(const ReflectionVertex& a, const ReflectionVertex& b, const ReflectionVertex& c, int level,
               ReflectionItem& out) {
    if (level <= 0) {
        // Every final triangle gets its own three vertices. Level 2 makes 16 · 3 = 48 of them,
        // which fits the arrays; level 3 would need 192, so callers must keep the level at 2 or
        // less.
        for (const ReflectionVertex* v : {&a, &b, &c}) {
            out.indices[out.indexCount++] = static_cast<uint16_t>(out.vertexCount);
            out.vertices[out.vertexCount++] = *v;
        }
        return;
    }
    const ReflectionVertex ab = midpoint(a, b), bc = midpoint(b, c), ca = midpoint(c, a);
    subdivide(a, ab, ca, level - 1, out);
    subdivide(ab, b, bc, level - 1, out);
    subdivide(ca, bc, c, level - 1, out);
    subdivide(ab, bc, ca, level - 1, out);
}

qvVector worldHit(const NodeQuery& q) {
    return contactInfoFrom(&q).position;
}

bool isZero(const qvVector& v) {
    return v.x == 0 && v.y == 0 && v.z == 0;
}

// The distance by which the streak's subdivision is chosen: from the
// player's vehicle, or from the viewer when it follows none.
float distanceFromPlayer(const qvVector& p) {
    EffectViewerVehicle vehicle;
    const qvVector from =
        effectsLink().followedVehicle(vehicle) ? vehicle.body.row[3] : effectsLink().viewerPosition();
    return length(p - from);
}

qvVector horizontalUnit(const qvVector& v) {
    const qvVector h(v.x, v.y, 0);
    const float l = length(h);
    // A vector straight up or down has no heading and gives zero, which leaves the streak of such
    // a lamp without skew.
    return l > 0 ? h / l : qvVector();
}

}  // namespace

// ---- items --------------------------------------------------------------------------------------

int reflectionLevel(float distance) {
    // Each limit belongs to the next band: 20 gives 1, 50 gives 0 and 90 gives 2.
    if (distance < 20) return 2;
    if (distance < 50) return 1;
    if (distance < 90) return 0;
    return 2;
}

bool ReflectionItem::build(const NodeQuery* queries, int n, const ReflectionVertex triangle[3], int level) {
    indexCount = vertexCount = 0;
    if (!queries || n <= 0 || n >= kReflectionQueries) return false;
    // The surfaces hit, each once, with what is known of their frames.
    ContactInfo surfaces[kReflectionQueries];
    int surfaceCount = 0;
    const ContactInfo* terrain = nullptr;
    const ContactInfo* plane = nullptr;
    ContactInfo hits[kReflectionQueries];
    for (int i = 0; i < n; ++i) {
        const NodeQuery& q = queries[i];
        hits[i] = contactInfoFrom(&q);
        bool seen = false;
        for (int k = 0; k < surfaceCount && !seen; ++k)
            seen = surfaces[k].shape == hits[i].shape && surfaces[k].polygon == hits[i].polygon;
        if (seen) continue;
        // One unsuitable surface is enough to give up the whole triangle, before any vertex is
        // written.
        if (!streakSurface(q)) return false;
        surfaces[surfaceCount] = hits[i];
        const ContactInfo& s = surfaces[surfaceCount++];
        if (s.kind == kSurfaceTerrain && s.terrain) terrain = &s;
        if (s.kind == kSurfacePlane) plane = &s;
    }
    GroundTriangles triangles;
    for (int k = 0; k < surfaceCount; ++k)
        if (!triangles.addPolygonOf(surfaces[k])) break;

    subdivide(triangle[0], triangle[1], triangle[2], std::clamp(level, 0, 2), *this);
    for (int i = 0; i < vertexCount; ++i) {
        ReflectionVertex& v = vertices[i];
        // Each source is asked only when those before it found no height. Only x and y of the
        // vertex are used, so the copies of a shared corner get the same height and the pieces
        // meet.
        float h = triangles.firstTriangleHeight(v.x, v.y);
        if (h == kNoHeight && terrain) h = terrain->terrain->terrainHeight(v.x, v.y);
        if (h == kNoHeight && plane) h = heightOnSurface(v.x, v.y, *plane);
        if (h == kNoHeight) h = nearestContactHeight(hits, n, v.x, v.y);
        // A vertex with no ground under it at all would hang the streak in
        // the sky: the triangle is dropped instead.
        if (h == kNoHeight) {
            indexCount = vertexCount = 0;
            return false;
        }
        v.z = h + kReflectionLift;
    }
    return true;
}

// ---- the node -----------------------------------------------------------------------------------

Reflection::Reflection(MaterialRecord* blended, MaterialRecord* plain, qvModule* trucks)
    : CallbackNode("Reflection"), blended_(blended), plain_(plain), trucks_(trucks) {}

Reflection::~Reflection() {
    // A node deleted by other means than releaseReflection must not stay the current one.
    if (activeReflection == this) activeReflection = nullptr;
}

ReflectionItem* Reflection::pushReflection() {
    if (count_ >= kReflectionCapacity) {
        warning("Reflection stack overflow", 0);
        return nullptr;
    }
    return &items_[count_++];
}

ReflectionItem* Reflection::popReflection() {
    return count_ > 0 ? &items_[--count_] : nullptr;
}

void Reflection::addReflection(const NodeQuery* queries, int n, const ReflectionVertex triangle[3]) {
    ReflectionItem* item = pushReflection();
    if (!item) return;
    const int level =
        reflectionLevel(distanceFromPlayer(qvVector(triangle[0].x, triangle[0].y, triangle[0].z)));
    // Built in place in the slot just taken; nothing is pushed in between, so the pop gives back
    // that very slot.
    if (!item->build(queries, n, triangle, level)) popReflection();
}

int Reflection::render(int, RenderContext* ctx) {
    if (count_ == 0) return 0;
    platform::GfxCommands* device = ctx ? ctx->device() : nullptr;
    if (device) {
        device->setRenderState(platform::GfxRenderState::Clipping, 1);
        // The device cannot be asked for its cull mode; the context keeps
        // clockwise culling outside such passes, so that is what is put back.
        device->setRenderState(platform::GfxRenderState::CullMode, platform::kGfxCullNone);
        // The materials come from this module, so it is set first, and the node's own is put back
        // after the drawing.
        ctx->setModule(trucks_);
        ctx->setMaterial(twoTexturesInOnePass() ? blended_ : plain_, 0, 0, 0);
        // The last queued is drawn first.
        while (const ReflectionItem* item = popReflection())
            device->drawIndexedPrimitive(platform::GfxPrimitive::TriangleList, kReflectionVertexFormat,
                                         item->vertices, item->vertexCount, item->indices, item->indexCount);
        ctx->setModule(module);
        device->setRenderState(platform::GfxRenderState::CullMode, platform::kGfxCullCw);
    }
    // Already empty after drawing; without a device this drops the items, so they do not pile up
    // over the frames toward the limit of 100.
    clearReflections();
    return 1;
}

Reflection* createReflection() {
    qvModule* trucks = effectsLink().findModule("trucks");
    MaterialRecord* blended = findEffectMaterial("effect_Refl3", trucks);
    MaterialRecord* plain = findEffectMaterial("effect_Refl32", trucks);
    MaterialRecord* noise = findEffectMaterial("effect_ReflNoise", trucks);
    // The writes below need all three materials, so this report must not return.
    if (!blended || !plain || !noise) reportEffectNotFound(__FILE__, __LINE__);
    blended->flags = (blended->flags & ~kNoDepth) | kBlendedFlags;
    noise->flags |= kNoiseFlags;
    plain->flags = (plain->flags & ~kNoDepth) | kPlainFlags;
    releaseReflection();
    auto* node = new Reflection(blended, plain, trucks);
    if (qvNode* foreground = effectsLink().foregroundNode()) foreground->pushChild(0, node);
    activeReflection = node;
    return node;
}

Reflection* currentReflection() {
    return activeReflection;
}

void releaseReflection() {
    if (!activeReflection) return;
    Reflection* node = activeReflection;
    // Cleared before the delete, so the destructor finds nothing to do; the detach comes first
    // too, so that no parent keeps a pointer to the deleted node.
    activeReflection = nullptr;
    node->detach();
    delete node;
}

bool twoTexturesInOnePass() {
    return multiTexture != 0 && texOpBlendCurrentAlpha != 0;
}

// ---- the lamp call ------------------------------------------------------------------------------

void makeLampReflection(const LampReflectionCall& call, const NodeQuery* ground) {
    qvNode* room = call.room;
    if (!room || effectSwitches.reflectionSwitch < 0.5f || !activeReflection) return;
    const qvVector p = call.position;
    const qvVector c = effectsLink().viewerPosition();
    const float toCamera = length(c - p);
    // Written as a negation so that NaN is refused too, besides the zero that would spoil the
    // division.
    if (!(toCamera > 0)) return;
    const qvVector n = (c - p) / toCamera;
    const float k = dot(n, call.direction);
    // Beyond about 84° off the camera there is no streak; the limit also keeps w / k below 10 · w.
    if (!(k > 0.1f)) return;
    const qvVector across = cross(n, kReflectionUp);
    const qvVector beamAcross = cross(call.direction, kReflectionUp);
    const float sigma = cross(horizontalUnit(call.direction), viewerHeadingDirection()).z;

    const weatherandtime* weather = currentWeather();
    const float intensity = k * (weather ? weather->roadWetness : 0.0f);
    // Never more than halfway to the camera: 3 for a lamp 6 away, 5 from 10 on.
    const float len = std::min(0.5f * toCamera, kReflectionMaxLength);
    const float w = 0.5f * call.size;
    const float spread = twoTexturesInOnePass() ? 2.5f : 1.0f;
    // For a level beam and line of sight, beamAcross seen from the camera is shortened by k, and
    // dividing by k makes up for it: size 2, k = 0.5 and spread 2.5 give 5 near and 2.5 far.
    const float nearHalf = spread * w / k, farHalf = spread * w;
    const float skew = -w * sigma;

    // The road under the lamp and under the far end, with nothing between.
    NodeQuery queries[2];
    if (ground && !isZero(ground->hitPoint)) {
        queries[0] = *ground;
    } else if (!segment_road_collision(room, p + kReflectionUp * kProbe, p - kReflectionUp * kProbe, queries[0])) {
        return;
    }
    const qvVector far = p + n * len;
    char portal[kQueryTextSize] = {};
    qvNode* farRoom = roomAfterMoveNamed(room, p, far, portal, sizeof portal);
    if (portal[0] != 0 || !farRoom) return;
    if (!segment_road_collision(farRoom, far + kReflectionUp * kProbe, far - kReflectionUp * kProbe, queries[1])) return;
    const qvVector farGround = worldHit(queries[1]);
    NodeQuery blocker;
    // Anything hit between the lamp and the far end drops the streak. The search starts from one
    // room, so a streak that crosses into another is tested from both.
    if (segment_obj_collision(farRoom, p, farGround, blocker)) return;
    if (farRoom != room && segment_obj_collision(room, p, farGround, blocker)) return;

    const qvVector r(p.x, p.y, worldHit(queries[0]).z);
    // Near pair, then far pair, so that the triangles 0-1-2 and 1-3-2 below share an edge. Their z
    // only feeds the distance from the player; build replaces it with the road height.
    const qvVector corners[4] = {r - beamAcross * nearHalf, r + beamAcross * nearHalf,
                                 r + n * len - across * farHalf, r + n * len + across * farHalf};
    // Clamped as a float, because converting one outside the unsigned range is undefined; an
    // intensity of 0.5 gives 127.
    const uint32_t alpha = static_cast<uint32_t>(std::clamp(255.0f * intensity, 0.0f, 255.0f));
    const uint32_t colour = (alpha << 24) | 0xFFFFFF;
    // The first texture is split into three columns: kind 1 takes u from 1/3 to 2/3, and a kind
    // out of range takes the nearest column.
    const float band = static_cast<float>(std::clamp(call.kind, 0, 2));
    const float phase = 0.2f * call.phase;
    ReflectionVertex v[4];
    const float u1[4] = {band / 3, (band + 1) / 3, band / 3, (band + 1) / 3};
    const float v1[4] = {0, 0, 1, 1};
    const float u2[4] = {0, 1, 0, 1};
    // The second texture advances 0.2 per unit of length: phase 10 and len 5 run from 2 to 3. The
    // skew moves the two near corners in opposite ways.
    const float v2[4] = {phase - skew, phase + skew, 0.2f * (call.phase + len), 0.2f * (call.phase + len)};
    for (int i = 0; i < 4; ++i)
        v[i] = {corners[i].x, corners[i].y, corners[i].z, colour, u1[i], v1[i], u2[i], v2[i]};
    const ReflectionVertex first[3] = {v[0], v[1], v[2]};
    const ReflectionVertex second[3] = {v[1], v[3], v[2]};
    activeReflection->addReflection(queries, 2, first);
    activeReflection->addReflection(queries, 2, second);
}
