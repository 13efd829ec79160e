// Opaque draws kept back and drawn together by state. A frame's scene
// changes texture, material or world transform every few triangles; each
// change would end a GL draw. Draws that test and write depth and do not
// blend give the same picture in any order (but where two of them meet at
// exactly the same depth), so they are gathered by the state they need and
// drawn with one GL draw call a state, each before anything else that
// reaches the target: a draw of any other kind, a fill, a copy, a clear, a
// read-back or a present.
#include <cmath>
#include <cstring>

#include "platform/app.h"
#include "platform/gfx.h"
#include "platform/gfx_pipeline.h"

namespace platform {

namespace gfxgl {

namespace {

// The state's bytes that decide its group: from the view transform up to
// the clip status, which the drawing never reads.
const uint8_t* keyBegin(const FixedState& s) {
    return reinterpret_cast<const uint8_t*>(&s.view);
}
size_t keyBytes(const FixedState& s) {
    return static_cast<size_t>(reinterpret_cast<const uint8_t*>(&s.clipStatus) - keyBegin(s));
}

bool isIdentity(const GfxMatrix& m) {
    static const GfxMatrix identity;
    return std::memcmp(&m, &identity, sizeof m) == 0;
}

constexpr uint64_t kFnvOffset = 1469598103934665603ull;
constexpr uint64_t kFnvPrime = 1099511628211ull;

// FNV-1a over 64-bit words, then the bytes left over.
uint64_t hashBytes(const void* data, size_t bytes) {
    const auto* at = static_cast<const uint8_t*>(data);
    uint64_t hash = kFnvOffset;
    size_t i = 0;
    for (; i + 8 <= bytes; i += 8) {
        uint64_t word;
        std::memcpy(&word, at + i, 8);
        hash = (hash ^ word) * kFnvPrime;
    }
    for (; i < bytes; ++i) hash = (hash ^ at[i]) * kFnvPrime;
    return hash;
}

template <typename First, typename End>
uint64_t hashBetween(const First* first, const End* end) {
    const auto* from = reinterpret_cast<const uint8_t*>(first);
    return hashBytes(from, static_cast<size_t>(reinterpret_cast<const uint8_t*>(end) - from));
}

// The hash of one part of the key: the bytes from its first field up to
// the next part's (a stage: its own bytes).
uint64_t partHash(const FixedState& s, int part) {
    switch (part) {
        case kKeyTransforms:
            return hashBetween(&s.view, &s.viewport);
        case kKeyViewport:
            return hashBetween(&s.viewport, &s.lights[0]);
        case kKeyLights:
            return hashBetween(&s.lights[0], &s.material);
        case kKeyMaterial:
            return hashBetween(&s.material, &s.render[0]);
        case kKeyRender:
            return hashBetween(&s.render[0], &s.stages[0]);
        default:
            return hashBytes(&s.stages[part - kKeyFirstStage], sizeof(Stage));
    }
}

uint64_t combineParts(const uint64_t (&parts)[kKeyParts]) {
    return hashBytes(parts, sizeof parts);
}

}  // namespace

uint64_t stateKey(const FixedState& s) {
    uint64_t parts[kKeyParts];
    for (int part = 0; part < kKeyParts; ++part) parts[part] = partHash(s, part);
    return combineParts(parts);
}

uint64_t StateKeyCache::key(const FixedState& s) {
    for (int part = 0; stale_ != 0 && part < kKeyParts; ++part)
        if (stale_ & keyPartBit(part)) parts_[part] = partHash(s, part);
    stale_ = 0;
    return combineParts(parts_);
}

bool sameBesideWorld(const FixedState& a, const FixedState& b) {
    return std::memcmp(keyBegin(a), keyBegin(b), keyBytes(a)) == 0;
}

void intoWorld(uint8_t* vertices, const Layout& layout, int count, const GfxMatrix& world) {
    if (isIdentity(world)) return;
    const auto& m = world.m;
    // Normals go with the inverse transpose of the 3×3 part (its cofactors
    // over its determinant), so that the view's own normal matrix after it
    // gives what the world-and-view one would have.
    float n[3][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            const int r1 = (r + 1) % 3, r2 = (r + 2) % 3, c1 = (c + 1) % 3, c2 = (c + 2) % 3;
            n[r][c] = m[r1][c1] * m[r2][c2] - m[r1][c2] * m[r2][c1];
        }
    const float det = m[0][0] * n[0][0] + m[0][1] * n[0][1] + m[0][2] * n[0][2];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) n[r][c] = std::fabs(det) > 1e-20f ? n[r][c] / det : m[r][c];
    const size_t stride = static_cast<size_t>(layout.size);
    for (int i = 0; i < count; ++i) {
        uint8_t* vertex = vertices + stride * static_cast<size_t>(i);
        float v[3], out[3];
        std::memcpy(v, vertex, sizeof v);
        for (int c = 0; c < 3; ++c) out[c] = v[0] * m[0][c] + v[1] * m[1][c] + v[2] * m[2][c] + m[3][c];
        std::memcpy(vertex, out, sizeof out);
        if (layout.normal < 0) continue;
        std::memcpy(v, vertex + layout.normal, sizeof v);
        for (int c = 0; c < 3; ++c) out[c] = v[0] * n[0][c] + v[1] * n[1][c] + v[2] * n[2][c];
        std::memcpy(vertex + layout.normal, out, sizeof out);
    }
}

}  // namespace gfxgl

bool GfxDevice::sortable(uint32_t format) const {
    const gfxgl::FixedState& s = gl_->state;
    if (!(format & kGfxFvfXyz) || zDepth_ == 0) return false;
    if (!s.rs(GfxRenderState::ZEnable) || !s.rs(GfxRenderState::ZWriteEnable) ||
        s.rs(GfxRenderState::AlphaBlendEnable))
        return false;
    const uint32_t test = s.rs(GfxRenderState::ZFunc);
    return test == kGfxCmpLess || test == kGfxCmpLessEqual;
}

void GfxDevice::deferTriangles(GfxPrimitive primitive, uint32_t format, const void* vertices,
                               const GfxStridedData* strided, int vertexCount, const uint16_t* indices,
                               int indexCount) {
    Gl& gl = *gl_;
    if (gl.lastSorted < 0 || gl.lastSortedSerial != gl.stateSerial || gl.lastSortedFormat != format) {
        const uint64_t key = gl.stateKey.key(gl.state);
        int found = -1;
        for (int i = 0; i < gl.sortedUsed && found < 0; ++i) {
            const Gl::SortedGroup& g = gl.sorted[static_cast<size_t>(i)];
            if (g.format == format && g.key == key && gfxgl::sameBesideWorld(*g.state, gl.state)) found = i;
        }
        if (found < 0) {
            if (gl.sortedUsed == static_cast<int>(gl.sorted.size())) gl.sorted.emplace_back();
            found = gl.sortedUsed++;
            Gl::SortedGroup& g = gl.sorted[static_cast<size_t>(found)];
            g.format = format;
            g.key = key;
            if (g.state)
                *g.state = gl.state;
            else
                g.state = std::make_unique<gfxgl::FixedState>(gl.state);
            g.state->world = GfxMatrix();
        }
        gl.lastSorted = found;
        gl.lastSortedSerial = gl.stateSerial;
        gl.lastSortedFormat = format;
    }
    Gl::SortedGroup& group = gl.sorted[static_cast<size_t>(gl.lastSorted)];
    const gfxgl::Layout layout(format);
    const size_t stride = static_cast<size_t>(layout.size);
    const size_t at = group.vertices.size();
    group.vertices.resize(at + stride * static_cast<size_t>(vertexCount));
    uint8_t* out = group.vertices.data() + at;
    gfxgl::packVertices(out, layout, vertices, strided, vertexCount);
    gfxgl::intoWorld(out, layout, vertexCount, gl.state.world);
    gfxgl::appendTriangles(group.indices, primitive, indexCount > 0 ? indices : nullptr,
                           indexCount > 0 ? indexCount : vertexCount,
                           static_cast<uint32_t>(group.vertexCount));
    group.vertexCount += vertexCount;
}

void GfxDevice::switchState(const gfxgl::FixedState& next) {
    Gl& gl = *gl_;
    const gfxgl::FixedState& now = gl.state;
    auto differ = [](const auto& a, const auto& b) { return std::memcmp(&a, &b, sizeof a) != 0; };
    uint32_t uniforms = 0;
    // Lights are kept in eye space: a new view moves them.
    if (differ(now.world, next.world) || differ(now.view, next.view) || differ(now.projection, next.projection))
        uniforms |= gfxgl::kDirtyTransform | gfxgl::kDirtyLights;
    if (differ(now.viewport, next.viewport)) {
        uniforms |= gfxgl::kDirtyViewport;
        gl.fixedDirty = true;
    }
    if (differ(now.lights, next.lights) || differ(now.lightOn, next.lightOn)) {
        uniforms |= gfxgl::kDirtyLights;
        gl.lightsChanged = true;
    }
    if (differ(now.material, next.material)) uniforms |= gfxgl::kDirtyMaterial;
    if (differ(now.render, next.render)) {
        uniforms |= gfxgl::kDirtyMaterial | gfxgl::kDirtyFog | gfxgl::kDirtyStages;
        gl.fixedDirty = true;
    }
    for (int i = 0; i < kGfxMaxStages; ++i) {
        const uint32_t bit = 1u << i;
        if (differ(now.stages[i].state, next.stages[i].state)) {
            uniforms |= gfxgl::kDirtyStages;
            gl.samplerDirty |= bit;
        }
        if (now.stages[i].texture != next.stages[i].texture) {
            uniforms |= gfxgl::kDirtyStages;
            gl.textureDirty |= bit;
        }
    }
    gl.state = next;
    gl.stateKey.changed(gfxgl::kKeyAllParts);
    gl.markDirty(uniforms);
}

void GfxDevice::drawSorted() {
    Gl& gl = *gl_;
    if (gl.sortedUsed == 0) return;
    const int used = gl.sortedUsed;
    gl.sortedUsed = 0;
    gl.lastSorted = -1;
    const bool drawing = !window_.destroyed() && window_.makeGlCurrent();
    // Each group is drawn with its own state; the device's is put back
    // after. Only what differs from one state to the next is given to GL
    // again: each GL state change costs a software GL its checks at the
    // next draw.
    const gfxgl::FixedState kept = gl.state;
    // Every group's triangles go to GL's buffers in one copy: a mapping of
    // a buffer costs a software GL some work of its own each time.
    const bool uploaded = drawing && !discardPixels_ && uploadSorted(used);
    for (int i = 0; i < used; ++i) {
        Gl::SortedGroup& group = gl.sorted[static_cast<size_t>(i)];
        if (drawing && !group.indices.empty()) {
            switchState(*group.state);
            if (uploaded)
                drawUploaded(group.format, group.vertexAt, group.indexAt, group.indices.size());
            else
                drawTriangles(group.format, group.vertices, group.indices);
        }
        group.vertexCount = 0;
        group.vertices.clear();
        group.indices.clear();
    }
    if (!drawing) return;
    switchState(kept);
}

}  // namespace platform
