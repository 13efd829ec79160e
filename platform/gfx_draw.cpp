// The fixed-function commands of the GL device. Commands only record state
// (drawing first what is pending when they change it). A draw of triangles
// joins the pending batch; the batch, and any other draw, brings the
// program's uniforms and GL's own state up to date with what changed since,
// copies the vertices into the streaming buffer and draws them.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/app.h"
#include "platform/gfx.h"
#include "platform/gfx_pipeline.h"
#include "platform/result_codes.h"
#include "platform/sdl_support.h"

namespace platform {

namespace gfxgl {

// Writes the starting values straight into the arrays, so no dirty flag is set here. `hasZBuffer`
// decides ZEnable and nothing else. setTexture also builds one of these as a table of starting
// sampler values, so a change here also changes what a stage without a texture goes back to.
FixedState::FixedState(bool hasZBuffer) {
    // Every slot is a plain 32-bit word, whatever the state means. Float states such as the fog
    // distances go in as their bit pattern through gfxFloatBits and must be read back with
    // gfxBitsFloat; an ordinary cast would give a wrong number.
    auto set = [&](GfxRenderState s, uint32_t v) { render[static_cast<int>(s)] = v; };
    set(GfxRenderState::ZEnable, hasZBuffer ? 1 : 0);
    set(GfxRenderState::FillMode, kGfxFillSolid);
    set(GfxRenderState::ShadeMode, kGfxShadeGouraud);
    set(GfxRenderState::ZWriteEnable, 1);
    set(GfxRenderState::SrcBlend, kGfxBlendOne);
    set(GfxRenderState::DestBlend, kGfxBlendZero);
    set(GfxRenderState::CullMode, kGfxCullCcw);
    set(GfxRenderState::ZFunc, kGfxCmpLessEqual);
    set(GfxRenderState::AlphaFunc, kGfxCmpAlways);
    set(GfxRenderState::FogStart, gfxFloatBits(0.0f));
    set(GfxRenderState::FogEnd, gfxFloatBits(1.0f));
    set(GfxRenderState::FogDensity, gfxFloatBits(1.0f));
    set(GfxRenderState::TextureFactor, 0xFFFFFFFFu);
    set(GfxRenderState::TexturePerspective, 1);
    set(GfxRenderState::Clipping, 1);
    set(GfxRenderState::Lighting, 1);
    set(GfxRenderState::ColourVertex, 1);
    set(GfxRenderState::LocalViewer, 1);
    set(GfxRenderState::DiffuseMaterialSource, kGfxSourceColour1);
    set(GfxRenderState::SpecularMaterialSource, kGfxSourceColour2);
    set(GfxRenderState::AmbientMaterialSource, kGfxSourceMaterial);
    set(GfxRenderState::EmissiveMaterialSource, kGfxSourceMaterial);
    // Stage 0 starts by modulating the texture with the current colour and takes its alpha from
    // the texture alone. The later stages start disabled, so activeStages() gives 1 for a fresh
    // state.
    for (int i = 0; i < kGfxMaxStages; ++i) {
        auto st = [&](GfxStageState s, uint32_t v) { stages[i].state[static_cast<int>(s)] = v; };
        st(GfxStageState::ColourOp, i == 0 ? kGfxOpModulate : kGfxOpDisable);
        st(GfxStageState::ColourArg1, kGfxArgTexture);
        st(GfxStageState::ColourArg2, kGfxArgCurrent);
        st(GfxStageState::AlphaOp, i == 0 ? kGfxOpSelectArg1 : kGfxOpDisable);
        st(GfxStageState::AlphaArg1, kGfxArgTexture);
        st(GfxStageState::AlphaArg2, kGfxArgCurrent);
        // Each stage starts by reading the coordinate set of its own number: stage 2 reads set 2.
        st(GfxStageState::TexCoordIndex, static_cast<uint32_t>(i));
        st(GfxStageState::AddressU, kGfxAddressWrap);
        st(GfxStageState::AddressV, kGfxAddressWrap);
        st(GfxStageState::MagFilter, kGfxFilterPoint);
        st(GfxStageState::MinFilter, kGfxFilterPoint);
        st(GfxStageState::MipFilter, kGfxFilterNone);
    }
}

// Counts stages from 0 up to the first whose ColourOp is disabled. Later stages do not count even
// when they are enabled: modulate, disable, modulate gives 1. AlphaOp has no say. The result, 0 to
// kGfxMaxStages, becomes the low bits of the shader variant.
int FixedState::activeStages() const {
    int n = 0;
    while (n < kGfxMaxStages && ss(n, GfxStageState::ColourOp) != kGfxOpDisable) ++n;
    return n;
}

}  // namespace gfxgl

namespace {

using gfxgl::FixedState;
using gfxgl::Layout;
using gfxgl::Program;

// 4 MiB to start with. reserve() raises the recorded capacity when one request is larger than the
// whole buffer; uploadSorted() does not, and reports failure instead.
constexpr size_t kVertexRingBytes = size_t{4} << 20;
// 1 MiB, room for 262144 indices of 32 bits or 524288 of 16 bits.
constexpr size_t kIndexRingBytes = size_t{1} << 20;

// Vectors are rows here, so in the product `a` acts first and `b` second: multiply(world, view)
// takes a point from object space to eye space. Swapping the arguments gives a different
// transform.
GfxMatrix multiply(const GfxMatrix& a, const GfxMatrix& b) {
    GfxMatrix c;
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k) {
            float sum = 0;
            for (int j = 0; j < 4; ++j) sum += a.m[r][j] * b.m[j][k];
            c.m[r][k] = sum;
        }
    return c;
}

// The matrix that takes normals along with `m` (row vectors): the inverse
// transpose of its 3×3 part, i.e. its cofactors over its determinant.
void normalMatrix(const GfxMatrix& m, float out[9]) {
    const auto& a = m.m;
    float cof[3][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            // Taking the other two rows and columns in cyclic order puts the sign into the
            // cofactor, so no separate plus and minus pattern is needed. For r=0, c=1 this gives
            // a[1][2]*a[2][0] - a[1][0]*a[2][2], which is already the signed value.
            const int r1 = (r + 1) % 3, r2 = (r + 2) % 3, c1 = (c + 1) % 3, c2 = (c + 2) % 3;
            cof[r][c] = a[r1][c1] * a[r2][c2] - a[r1][c2] * a[r2][c1];
        }
    // Expansion along the first row, using the cofactors just found. The sign is kept, so a
    // mirroring matrix still turns its normals the right way.
    const float det = a[0][0] * cof[0][0] + a[0][1] * cof[0][1] + a[0][2] * cof[0][2];
    // A scale of 2 along x alone has determinant 2 and cofactor 1 at [0][0], so x of the normal is
    // scaled by 0.5 while y and z keep 2/2 = 1. When the determinant is nearly zero there is no
    // usable inverse, and the 3×3 part is copied as it is rather than divided by almost nothing.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) out[3 * r + c] = std::fabs(det) > 1e-20f ? cof[r][c] / det : a[r][c];
}

void colour4(const GfxColour& c, float* out) {
    out[0] = c.r;
    out[1] = c.g;
    out[2] = c.b;
    out[3] = c.a;
}

// Splits a packed 0xAARRGGBB word into red, green, blue, alpha from 0 to 1. 0x80FF0000 gives 1, 0,
// 0 and 128/255, about 0.502. Alpha needs no mask, as the unsigned shift by 24 leaves just its
// eight bits.
void argb4(uint32_t argb, float* out) {
    out[0] = static_cast<float>((argb >> 16) & 0xFF) / 255.0f;
    out[1] = static_cast<float>((argb >> 8) & 0xFF) / 255.0f;
    out[2] = static_cast<float>(argb & 0xFF) / 255.0f;
    out[3] = static_cast<float>(argb >> 24) / 255.0f;
}

// setRenderState stores values without checking them, so this has to accept every number. Those
// without a case of their own, kGfxCmpAlways among them, pass every pixel.
GLenum glCompare(uint32_t f) {
    switch (f) {
        case kGfxCmpNever:
            return GL_NEVER;
        case kGfxCmpLess:
            return GL_LESS;
        case kGfxCmpEqual:
            return GL_EQUAL;
        case kGfxCmpLessEqual:
            return GL_LEQUAL;
        case kGfxCmpGreater:
            return GL_GREATER;
        case kGfxCmpNotEqual:
            return GL_NOTEQUAL;
        case kGfxCmpGreaterEqual:
            return GL_GEQUAL;
        default:
            return GL_ALWAYS;
    }
}

// Used for both the source and the destination factor. kGfxBlendOne has no case of its own and
// shares the default with values that are not listed.
GLenum glBlendFactor(uint32_t f) {
    switch (f) {
        case kGfxBlendZero:
            return GL_ZERO;
        case kGfxBlendSrcColour:
            return GL_SRC_COLOR;
        case kGfxBlendInvSrcColour:
            return GL_ONE_MINUS_SRC_COLOR;
        case kGfxBlendSrcAlpha:
            return GL_SRC_ALPHA;
        case kGfxBlendInvSrcAlpha:
            return GL_ONE_MINUS_SRC_ALPHA;
        case kGfxBlendDestAlpha:
            return GL_DST_ALPHA;
        case kGfxBlendInvDestAlpha:
            return GL_ONE_MINUS_DST_ALPHA;
        case kGfxBlendDestColour:
            return GL_DST_COLOR;
        case kGfxBlendInvDestColour:
            return GL_ONE_MINUS_DST_COLOR;
        case kGfxBlendSrcAlphaSat:
            return GL_SRC_ALPHA_SATURATE;
        default:
            return GL_ONE;
    }
}

// Wrapping is the default, so kGfxAddressWrap and unlisted modes both repeat the texture.
GLenum glAddress(uint32_t a) {
    switch (a) {
        case kGfxAddressMirror:
            return GL_MIRRORED_REPEAT;
        case kGfxAddressClamp:
            return GL_CLAMP_TO_EDGE;
        default:
            return GL_REPEAT;
    }
}

// GL has one minification setting where the stage has two, so the filter within a level and the
// one between levels are combined. Min point with mip linear gives GL_NEAREST_MIPMAP_LINEAR. When
// `mip` is neither point nor linear, the result is one of the two filters that read the base level
// alone.
GLenum glMinFilter(uint32_t min, uint32_t mip) {
    const bool linear = min == kGfxFilterLinear;
    if (mip == kGfxFilterPoint) return linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    if (mip == kGfxFilterLinear) return linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    return linear ? GL_LINEAR : GL_NEAREST;
}

// Returns false for a value outside the enum and then leaves `mode` as it was. submit relies on
// this to refuse a bad primitive before it looks at the vertices.
bool glPrimitive(GfxPrimitive p, GLenum& mode) {
    switch (p) {
        case GfxPrimitive::PointList:
            mode = GL_POINTS;
            return true;
        case GfxPrimitive::LineList:
            mode = GL_LINES;
            return true;
        case GfxPrimitive::LineStrip:
            mode = GL_LINE_STRIP;
            return true;
        case GfxPrimitive::TriangleList:
            mode = GL_TRIANGLES;
            return true;
        case GfxPrimitive::TriangleStrip:
            mode = GL_TRIANGLE_STRIP;
            return true;
        case GfxPrimitive::TriangleFan:
            mode = GL_TRIANGLE_FAN;
            return true;
    }
    return false;
}

bool validFormat(uint32_t format) {
    // A vertex has either an untransformed position or one already in screen space. The test `xyz
    // != rhw` below refuses formats with both and formats with neither.
    const bool xyz = (format & kGfxFvfXyz) != 0, rhw = (format & kGfxFvfXyzRhw) != 0;
    // The whole texture count field is among the known bits, so a count that is too large passes
    // the mask test and needs the separate comparison at the end.
    const uint32_t known = kGfxFvfXyz | kGfxFvfXyzRhw | kGfxFvfNormal | kGfxFvfReserved | kGfxFvfDiffuse |
                           kGfxFvfSpecular | kGfxFvfTexCountMask;
    return xyz != rhw && (format & ~known) == 0 &&
           ((format & kGfxFvfTexCountMask) >> kGfxFvfTexCountShift) <= kGfxMaxTexCoordSets;
}

// Copies `count` elements of `bytes` each from a strided array into every
// `size`-byte vertex of `out` at `offset`.
void scatter(uint8_t* out, int size, int offset, const GfxStridedElement& e, int bytes, int count) {
    // The source advances by its own stride and the destination by the packed vertex size. A
    // source stride of 0 gives every vertex the same element. Copying bytes means that neither
    // side has to be aligned for floats.
    const auto* in = static_cast<const uint8_t*>(e.data);
    for (int i = 0; i < count; ++i)
        std::memcpy(out + static_cast<size_t>(i) * size + offset, in + size_t{e.stride} * i, bytes);
}

}  // namespace

// ---- State commands -------------------------------------------------------

namespace {
// Bytewise, as a value set again is set from the same bytes.
template <typename T>
bool sameBytes(const T& a, const T& b) {
    // 0.0f and -0.0f count as different here, although they compare equal as floats. That costs no
    // more than a needless draw of the batch; a real change is not missed.
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}
}  // namespace

// The steps here are the pattern for the state commands below: compare with the stored value, draw
// what is pending, store, then mark what has to be brought up to date. Pending triangles are drawn
// with whatever gl_->state holds at that moment, so storing first would draw them with the new
// value.
uint32_t GfxDevice::setTransform(GfxTransform which, const GfxMatrix& matrix) {
    FixedState& s = gl_->state;
    // The same matrix again changes nothing the pending draws need.
    const GfxMatrix* current = which == GfxTransform::World        ? &s.world
                               : which == GfxTransform::View       ? &s.view
                               : which == GfxTransform::Projection ? &s.projection
                                                                   : nullptr;
    // `current` is null for a transform that is not one of the three; such a call goes on to the
    // switch and is refused there.
    if (current && sameBytes(*current, matrix)) return kResultOk;
    // A new world matrix draws the batch but does not advance stateSerial, and below it does not
    // mark the state key either. View and projection do both, as they are part of the key.
    stateChanging(which != GfxTransform::World);
    switch (which) {
        case GfxTransform::World:
            s.world = matrix;
            break;
        case GfxTransform::View:
            s.view = matrix;
            break;
        case GfxTransform::Projection:
            s.projection = matrix;
            break;
        default:
            return kErrInvalidParams;
    }
    if (which != GfxTransform::World) gl_->stateKey.changed(gfxgl::keyPartBit(gfxgl::kKeyTransforms));
    // Lights are kept in eye space, so a new view moves them.
    gl_->markDirty(gfxgl::kDirtyTransform | (which == GfxTransform::View ? gfxgl::kDirtyLights : 0));
    return kResultOk;
}

uint32_t GfxDevice::setViewport(const GfxViewport& v) {
    return setViewport(v.x, v.y, v.width, v.height, v.minZ, v.maxZ);
}

uint32_t GfxDevice::setLight(int index, const GfxLight& light) {
    // Both light commands accept 0 to kGfxMaxLights - 1. The index must be checked before it is
    // used, as the comparison further down already reads the stored light.
    if (index < 0 || index >= kGfxMaxLights) return kErrInvalidParams;
    if (light.type != GfxLightType::Point && light.type != GfxLightType::Spot &&
        light.type != GfxLightType::Directional)
        return kErrInvalidParams;
    // The range test is written with a negation so that NaN, for which every comparison is false,
    // is refused along with negative ranges.
    if (!(light.range >= 0.0f) || light.attenuation0 < 0.0f || light.attenuation1 < 0.0f ||
        light.attenuation2 < 0.0f)
        return kErrInvalidParams;
    if (sameBytes(gl_->state.lights[index], light)) return kResultOk;
    stateChanging();
    gl_->state.lights[index] = light;
    gl_->stateKey.changed(gfxgl::keyPartBit(gfxgl::kKeyLights));
    // Makes variantFor count the lights again. That is separate from the dirty bit, which has the
    // light uniforms uploaded: a light that changes its type needs another shader variant as well
    // as new values.
    gl_->lightsChanged = true;
    gl_->markDirty(gfxgl::kDirtyLights);
    return kResultOk;
}

uint32_t GfxDevice::lightEnable(int index, bool on) {
    if (index < 0 || index >= kGfxMaxLights) return kErrInvalidParams;
    // Switching a light on twice ends here, so it neither breaks up the batch nor causes a new
    // count.
    if (gl_->state.lightOn[index] == on) return kResultOk;
    stateChanging();
    gl_->state.lightOn[index] = on;
    gl_->stateKey.changed(gfxgl::keyPartBit(gfxgl::kKeyLights));
    gl_->lightsChanged = true;
    gl_->markDirty(gfxgl::kDirtyLights);
    return kResultOk;
}

// Besides its uniforms, the material's specular colour helps to choose the shader variant.
// variantFor reads it afresh for each lit draw, so no extra flag is needed for that.
uint32_t GfxDevice::setMaterial(const GfxMaterial& material) {
    if (sameBytes(gl_->state.material, material)) return kResultOk;
    stateChanging();
    gl_->state.material = material;
    gl_->stateKey.changed(gfxgl::keyPartBit(gfxgl::kKeyMaterial));
    gl_->markDirty(gfxgl::kDirtyMaterial);
    return kResultOk;
}

// The state is checked but the value is not. Values with no meaning are stored and get a fallback
// when they are translated, for example in glCompare or glBlendFactor.
uint32_t GfxDevice::setRenderState(GfxRenderState state, uint32_t value) {
    const int i = static_cast<int>(state);
    if (i < 0 || i >= gfxgl::kRenderStateCount) return kErrInvalidParams;
    // States that change nothing here (geometry is always clipped, always
    // drawn in perspective, its normals always normalised, never dithered)
    // are not kept: a scene turns clipping on and off from object to
    // object, and each change would end the pending draws and part the
    // held-back ones that share everything else.
    if (state == GfxRenderState::Clipping || state == GfxRenderState::TexturePerspective ||
        state == GfxRenderState::NormalizeNormals || state == GfxRenderState::DitherEnable)
        return kResultOk;
    uint32_t& slot = gl_->state.render[i];
    if (slot == value) return kResultOk;
    stateChanging();
    slot = value;
    gl_->stateKey.changed(gfxgl::keyPartBit(gfxgl::kKeyRender));
    // A changed state reaches GL by one of two ways. fixedDirty has applyFixedState set GL's own
    // state again; the bits in `dirty` have uploadUniforms send groups of uniforms. A state in the
    // wrong group would be stored but would not show until something else in the right group
    // changed.
    uint32_t dirty = 0;
    switch (state) {
        case GfxRenderState::ZEnable:
        case GfxRenderState::ZWriteEnable:
        case GfxRenderState::ZFunc:
        case GfxRenderState::SrcBlend:
        case GfxRenderState::DestBlend:
        case GfxRenderState::AlphaBlendEnable:
        case GfxRenderState::CullMode:
        case GfxRenderState::FillMode:
            gl_->fixedDirty = true;
            break;
        case GfxRenderState::Lighting:
        case GfxRenderState::Ambient:
        case GfxRenderState::ColourVertex:
        case GfxRenderState::LocalViewer:
        case GfxRenderState::DiffuseMaterialSource:
        case GfxRenderState::SpecularMaterialSource:
        case GfxRenderState::AmbientMaterialSource:
        case GfxRenderState::EmissiveMaterialSource:
            dirty = gfxgl::kDirtyMaterial;
            break;
        case GfxRenderState::FogEnable:
        case GfxRenderState::FogColour:
        case GfxRenderState::FogTableMode:
        case GfxRenderState::FogVertexMode:
        case GfxRenderState::FogStart:
        case GfxRenderState::FogEnd:
        case GfxRenderState::FogDensity:
        case GfxRenderState::RangeFogEnable:
            dirty = gfxgl::kDirtyFog;
            break;
        case GfxRenderState::SpecularEnable:
            // Specular output belongs to two groups, the lighting of the vertices and the
            // combining of the pixels, so both are marked.
            dirty = gfxgl::kDirtyMaterial | gfxgl::kDirtyStages;
            break;
        case GfxRenderState::AlphaTestEnable:
        case GfxRenderState::AlphaRef:
        case GfxRenderState::AlphaFunc:
        case GfxRenderState::ColourKeyEnable:
        case GfxRenderState::TextureFactor:
        case GfxRenderState::ShadeMode:
            dirty = gfxgl::kDirtyStages;
            break;
        default:
            break;
    }
    gl_->markDirty(dirty);
    return kResultOk;
}

// `texture` is a GL texture name, with 0 for none. Nothing is bound here: the stage's bit in
// textureDirty has applyFixedState bind it at the next draw.
uint32_t GfxDevice::setTexture(int stage, uintptr_t texture) {
    if (stage < 0 || stage >= kGfxMaxStages) return kErrInvalidParams;
    gfxgl::Stage& st = gl_->state.stages[stage];
    // The same texture again leaves the pending draws as they are: a texture
    // draws them before it changes or goes. It is bound again all the same,
    // as a texture made since may have taken the name of one deleted while
    // bound.
    if (st.texture != texture) stateChanging();
    gl_->textureDirty |= 1u << stage;
    // Only a step between no texture and some texture gets here. Exchanging one texture for
    // another leaves the stage's sampler settings and the stage uniforms as they are.
    if ((st.texture != 0) != (texture != 0)) {
        gl_->markDirty(gfxgl::kDirtyStages);
        // The addressing and filters asked come with a texture and wait
        // aside without one.
        static const gfxgl::FixedState first(true);
        // Suppose the filter is set to linear while the stage has no texture: the wish goes to
        // samplerAsked and the stage keeps point. When a texture arrives, linear is copied from
        // there; when it goes, point comes back from `first`. The `true` given to `first` affects
        // ZEnable alone, which is not read here.
        for (int k = 0; k < gfxgl::kSamplerStateCount; ++k) {
            const int at = gfxgl::kFirstSamplerState + k;
            st.state[at] = texture ? gl_->samplerAsked[stage][k] : first.stages[stage].state[at];
        }
        gl_->samplerDirty |= 1u << stage;
    }
    st.texture = texture;
    gl_->stateKey.changed(gfxgl::keyStageBit(stage));
    return kResultOk;
}

// Stage states fall into three kinds: sampler settings, which go to GL sampler objects; the
// coordinate set, which changes the vertex attributes; and the rest, which concern the fragment
// program and its uniforms. Each kind has its own way of being marked below.
uint32_t GfxDevice::setTextureStageState(int stage, GfxStageState state, uint32_t value) {
    const int i = static_cast<int>(state);
    if (stage < 0 || stage >= kGfxMaxStages || i < 0 || i >= gfxgl::kStageStateCount)
        return kErrInvalidParams;
    // The sampler states are a contiguous run of the enum, so this is the position within the run.
    // It is negative for states before the run, which is why both ends are tested.
    const int sampler = i - gfxgl::kFirstSamplerState;
    if (sampler >= 0 && sampler < gfxgl::kSamplerStateCount) {
        gl_->samplerAsked[stage][sampler] = value;
        // Without a texture the wish is only remembered. Returning here leaves the pending batch
        // undrawn, as nothing it depends on has changed.
        if (gl_->state.stages[stage].texture == 0) return kResultOk;
    }
    uint32_t& slot = gl_->state.stages[stage].state[i];
    if (slot == value) return kResultOk;
    stateChanging();
    slot = value;
    gl_->stateKey.changed(gfxgl::keyStageBit(stage));
    switch (state) {
        case GfxStageState::AddressU:
        case GfxStageState::AddressV:
        case GfxStageState::MagFilter:
        case GfxStageState::MinFilter:
        case GfxStageState::MipFilter:
            gl_->samplerDirty |= 1u << stage;
            break;
        case GfxStageState::TexCoordIndex:
            // Zero cannot equal a real layout key, because prepareProgram sets the top bit in each
            // one. The next draw therefore sets up the attributes again.
            gl_->layout = 0;  // the stage reads another set: the attributes change
            break;
        default:
            gl_->markDirty(gfxgl::kDirtyStages);
            break;
    }
    return kResultOk;
}

// Checks the operations of the active stages alone, so bad values in stages behind a disabled one
// do not matter. The draw needs one pass whenever every operation lies in the known range; with no
// active stage the answer is also one. `passes` may be null.
uint32_t GfxDevice::validateDevice(uint32_t* passes) {
    const FixedState& s = gl_->state;
    const int n = s.activeStages();
    for (int i = 0; i < n; ++i) {
        for (GfxStageState which : {GfxStageState::ColourOp, GfxStageState::AlphaOp}) {
            const uint32_t op = s.ss(i, which);
            // An active stage cannot have its ColourOp disabled, but its AlphaOp can be, so the
            // lower end of the range has to be allowed.
            if (op < kGfxOpDisable || op > kGfxOpBlendCurrentAlpha) {
                if (passes) *passes = 0;
                return kErrUnsupportedColourOperation;
            }
        }
    }
    if (passes) *passes = 1;
    return kResultOk;
}

uint32_t GfxDevice::setClipStatus(const GfxClipStatus& status) {
    // Geometry is always clipped to the view volume; the status is only kept.
    gl_->state.clipStatus = status;
    return kResultOk;
}

const GfxClipStatus& GfxDevice::clipStatus() const {
    return gl_->state.clipStatus;
}

// Call this after GL state has been changed by other means than the draws here. Everything
// remembered about GL is declared unknown, so the next draw sets it all again. Uniforms are left
// out because their values belong to the program objects and outlast changes of binding and state.
void GfxDevice::touchedGlState() {
    gl_->fixedDirty = true;
    // One bit for each stage, with all eight low bits set. The loops in applyFixedState stop at
    // kGfxMaxStages, so bits beyond the last stage have no effect.
    gl_->textureDirty = 0xFF;
    gl_->samplerDirty = 0xFF;
    gl_->currentProgram = 0;
    gl_->layout = 0;
}

// ---- Drawing --------------------------------------------------------------

bool GfxDevice::prepareDrawing() {
    Gl& gl = *gl_;
    // The set-up runs once. After that each draw and fill passes through here at the cost of a
    // single test.
    if (gl.drawingReady) return true;
    if (gl.drawingFailed) return false;
    // Set before the work and cleared only at the very end, so each early return leaves it set. A
    // failed set-up is then refused at once by later calls instead of compiling the same programs
    // at every draw.
    gl.drawingFailed = true;
    std::string log;
    gl.fillProgram = gfxgl::buildProgram(gfxgl::fillVertexSource(), gfxgl::fillFragmentSource(), &log);
    if (!gl.fillProgram) {
        sdl::setError("GL fill program: " + log);
        return false;
    }
    gl.fillTarget = glGetUniformLocation(gl.fillProgram, "uTarget");
    gl.fillColour = glGetUniformLocation(gl.fillProgram, "uColour");
    gl.keyedProgram =
        gfxgl::buildProgram(gfxgl::keyedBlitVertexSource(), gfxgl::keyedBlitFragmentSource(), &log);
    if (!gl.keyedProgram) {
        sdl::setError("GL keyed copy program: " + log);
        return false;
    }
    gl.keyedTarget = glGetUniformLocation(gl.keyedProgram, "uTarget");
    gl.keyedPicture = glGetUniformLocation(gl.keyedProgram, "uPicture");
    // Three vertex arrays, because triangles, fills and keyed copies read the same buffer with
    // different attributes. Having their own arrays lets fills and copies leave the layout
    // remembered in gl.layout untouched.
    glGenVertexArrays(1, &gl.vao);
    glGenVertexArrays(1, &gl.fillVao);
    glGenVertexArrays(1, &gl.keyedVao);
    glGenBuffers(1, &gl.vertexBuffer);
    glGenBuffers(1, &gl.indexBuffer);
    // The vertex array comes first because GL stores the index buffer binding inside it. Binding
    // the index buffer with another array bound would attach it there.
    glBindVertexArray(gl.vao);
    glBindBuffer(GL_ARRAY_BUFFER, gl.vertexBuffer);
    // Storage without contents. The draws fill it piece by piece through reserve() and mapRange().
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(kVertexRingBytes), nullptr, GL_STREAM_DRAW);
    gl.vertexCapacity = kVertexRingBytes;
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gl.indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(kIndexRingBytes), nullptr, GL_STREAM_DRAW);
    gl.indexCapacity = kIndexRingBytes;
    // The fill and keyed arrays get their attributes enabled once. Their pointers are set at each
    // use, since the data lies at another offset every time.
    glBindVertexArray(gl.fillVao);
    glBindBuffer(GL_ARRAY_BUFFER, gl.vertexBuffer);
    glEnableVertexAttribArray(0);
    glBindVertexArray(gl.keyedVao);
    glBindBuffer(GL_ARRAY_BUFFER, gl.vertexBuffer);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glBindVertexArray(0);
    glGenSamplers(kGfxMaxStages, gl.samplers);
    // Each sampler stays bound to the unit of its stage, and applyFixedState changes just its
    // parameters. A bound sampler object takes precedence over the filter and wrap settings of the
    // texture itself.
    for (int i = 0; i < kGfxMaxStages; ++i) glBindSampler(static_cast<GLuint>(i), gl.samplers[i]);
    // D3D's flat shading takes the first vertex of each triangle.
    glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
    glDisable(GL_DITHER);
    gl.layout = 0;
    gl.drawingFailed = false;
    gl.drawingReady = true;
    return true;
}

gfxgl::Program* GfxDevice::programFor(uint32_t variant) {
    Gl& gl = *gl_;
    // The low bits of the variant are the number of active stages, which tells the key how many of
    // them to describe.
    const gfxgl::FragmentKey key =
        gfxgl::FragmentKey::of(gl.state, static_cast<int>(variant & gfxgl::kVariantStagesMask));
    // Looks in three places, cheapest first: the program of the previous draw, then the map, then
    // a fresh build. Successive draws often share one program, and this comparison spares them
    // building the name.
    if (gl.lastProgram && gl.lastVariant == variant && gl.lastKey == key) return gl.lastProgram;
    // The name is raw bytes, the variant followed by the key, and may hold zeros. It works as a
    // map key because the length is given; a C string would be cut short at the first zero.
    std::string name(reinterpret_cast<const char*>(&variant), sizeof variant);
    name += key.bytes();
    auto it = gl.programs.find(name);
    gfxgl::Program* found = nullptr;
    if (it != gl.programs.end()) {
        // An entry whose id is 0 is a build that failed earlier. It gives null without trying
        // again.
        found = it->second.id ? &it->second : nullptr;
    } else {
        found = buildProgram(name, variant, key);
    }
    // lastProgram points into gl.programs, so the entries there must keep their addresses when
    // others are added. After a failure it is null, which makes the next call skip the shortcut
    // and find the failed entry in the map.
    gl.lastProgram = found;
    gl.lastVariant = variant;
    gl.lastKey = key;
    return found;
}

gfxgl::Program* GfxDevice::buildProgram(const std::string& name, uint32_t variant,
                                        const gfxgl::FragmentKey& key) {
    Gl& gl = *gl_;
    // The entry is created before compiling, so it exists even if the build fails.
    gfxgl::Program& p = gl.programs[name];
    std::string log;
    p.id = gfxgl::buildProgram(gfxgl::vertexSource(variant), gfxgl::fragmentSource(variant, key), &log);
    if (!p.id) {
        // Remembered as failed: not compiled again at every draw.
        sdl::setError("GL drawing program: " + log);
        return nullptr;
    }
    gfxgl::locateUniforms(p);
    // Recorded as the program in use, so prepareProgram will not call glUseProgram for it. This
    // relies on locateUniforms leaving the program bound.
    gl.currentProgram = p.id;
    return &p;
}

// Chooses the vertex program's features for one draw. With two active stages, lighting on, one
// directional light and no highlights, the result is 2 combined with kVariantLighting and
// kVariantDirectional. Each distinct result may need a program of its own, so bits are set only
// when a feature is needed.
uint32_t GfxDevice::variantFor(uint32_t format) {
    Gl& gl = *gl_;
    const FixedState& s = gl.state;
    uint32_t variant = static_cast<uint32_t>(s.activeStages());
    // Vertices in screen space are already transformed and are not lit, so none of the lighting
    // bits apply, whatever the Lighting state says.
    if (format & kGfxFvfXyzRhw) return variant | gfxgl::kVariantScreen;
    if (!s.rs(GfxRenderState::Lighting)) return variant;
    // The counts are kept between draws and renewed only after a light has changed. Unlit and
    // screen-space draws return before this point, so the flag waits for the next lit draw.
    if (gl.lightsChanged) {
        gl.lightsChanged = false;
        gl.directionalLights = gl.pointLights = gl.spotLights = 0;
        gl.spotFalloff = false;
        for (int i = 0; i < kGfxMaxLights; ++i) {
            if (!s.lightOn[i]) continue;
            switch (s.lights[i].type) {
                case GfxLightType::Directional:
                    ++gl.directionalLights;
                    break;
                case GfxLightType::Point:
                    ++gl.pointLights;
                    break;
                case GfxLightType::Spot:
                    ++gl.spotLights;
                    // One spot light with a falloff other than 1 is enough to need the falloff
                    // variant. With a falloff of 1 in all of them the plainer variant is used.
                    gl.spotFalloff = gl.spotFalloff || s.lights[i].falloff != 1.0f;
                    break;
            }
        }
    }
    variant |= gfxgl::kVariantLighting;
    if (gl.directionalLights) variant |= gfxgl::kVariantDirectional;
    if (gl.pointLights) variant |= gfxgl::kVariantPoint;
    if (gl.spotLights) variant |= gfxgl::kVariantSpot;
    if (gl.spotFalloff) variant |= gfxgl::kVariantSpotFalloff;
    // Highlights only where they can show: a material without specular
    // colour has none.
    const GfxColour& sc = s.material.specular;
    // If the specular colour does not come from the material, its value is not known here and has
    // to be taken as visible. Otherwise one component other than zero is enough.
    const bool specularColour = s.rs(GfxRenderState::SpecularMaterialSource) != kGfxSourceMaterial ||
                                sc.r != 0.0f || sc.g != 0.0f || sc.b != 0.0f;
    if (s.rs(GfxRenderState::SpecularEnable) && specularColour &&
        gl.directionalLights + gl.pointLights + gl.spotLights > 0)
        variant |= gfxgl::kVariantSpecular;
    return variant;
}

// Brings GL's own state up to date in three independent parts: the fixed settings all together,
// then sampler parameters and texture bindings stage by stage. Each part clears its own flags, so
// a draw with nothing changed makes no GL calls here.
void GfxDevice::applyFixedState() {
    Gl& gl = *gl_;
    const FixedState& s = gl.state;
    if (gl.fixedDirty) {
        gl.fixedDirty = false;
        // The target is bound again along with the rest, as whoever set fixedDirty may have bound
        // another framebuffer.
        glBindFramebuffer(GL_FRAMEBUFFER, gl.fbo);
        const GfxViewport& v = s.viewport;
        // The viewport counts rows from the top, GL from the bottom. In a target 480 high, y = 100
        // and height 200 end at row 300, so GL's lower edge is 480 - 300 = 180.
        glViewport(v.x, height_ - (v.y + v.height), v.width, v.height);
        glDepthRange(v.minZ, v.maxZ);
        glDisable(GL_SCISSOR_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        // A zDepth_ of 0 keeps the depth test off even when ZEnable asks for it. With the test off
        // GL does not write depth either, so the mask set below then has no effect.
        if (s.rs(GfxRenderState::ZEnable) && zDepth_ != 0) {
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(glCompare(s.rs(GfxRenderState::ZFunc)));
        } else {
            glDisable(GL_DEPTH_TEST);
        }
        glDepthMask(s.rs(GfxRenderState::ZWriteEnable) ? GL_TRUE : GL_FALSE);
        if (s.rs(GfxRenderState::AlphaBlendEnable)) {
            glEnable(GL_BLEND);
            glBlendFunc(glBlendFactor(s.rs(GfxRenderState::SrcBlend)),
                        glBlendFactor(s.rs(GfxRenderState::DestBlend)));
        } else {
            glDisable(GL_BLEND);
        }
        // Screen winding: our picture is GL's, rows only counted from the
        // other end, so a clockwise triangle on screen is clockwise for GL.
        const uint32_t cull = s.rs(GfxRenderState::CullMode);
        if (cull == kGfxCullCw || cull == kGfxCullCcw) {
            glEnable(GL_CULL_FACE);
            // Counter-clockwise is fixed as the front, so culling clockwise triangles means
            // culling GL's back faces, and culling counter-clockwise ones its front faces. A cull
            // mode that is neither draws both sides.
            glFrontFace(GL_CCW);
            glCullFace(cull == kGfxCullCw ? GL_BACK : GL_FRONT);
        } else {
            glDisable(GL_CULL_FACE);
        }
        const uint32_t fill = s.rs(GfxRenderState::FillMode);
        glPolygonMode(GL_FRONT_AND_BACK, fill == kGfxFillPoint       ? GL_POINT
                                         : fill == kGfxFillWireframe ? GL_LINE
                                                                     : GL_FILL);
    }
    // The loop also ends as soon as no bit is left, so a change to stage 0 alone does not walk
    // through the others.
    for (int i = 0; i < kGfxMaxStages && gl.samplerDirty; ++i) {
        if (!(gl.samplerDirty & (1u << i))) continue;
        gl.samplerDirty &= ~(1u << i);
        const GLuint sm = gl.samplers[i];
        glSamplerParameteri(sm, GL_TEXTURE_WRAP_S,
                            static_cast<GLint>(glAddress(s.ss(i, GfxStageState::AddressU))));
        glSamplerParameteri(sm, GL_TEXTURE_WRAP_T,
                            static_cast<GLint>(glAddress(s.ss(i, GfxStageState::AddressV))));
        // Magnification has no mip levels to choose from, so there are just two outcomes, and
        // everything but linear counts as point.
        glSamplerParameteri(sm, GL_TEXTURE_MAG_FILTER,
                            s.ss(i, GfxStageState::MagFilter) == kGfxFilterLinear ? GL_LINEAR : GL_NEAREST);
        glSamplerParameteri(sm, GL_TEXTURE_MIN_FILTER,
                            static_cast<GLint>(glMinFilter(s.ss(i, GfxStageState::MinFilter),
                                                           s.ss(i, GfxStageState::MipFilter))));
    }
    for (int i = 0; i < kGfxMaxStages && gl.textureDirty; ++i) {
        if (!(gl.textureDirty & (1u << i))) continue;
        gl.textureDirty &= ~(1u << i);
        // The active unit is left at the last stage bound here. Code that binds a texture
        // afterwards has to choose its unit first.
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(i));
        // A texture of 0 unbinds whatever the unit held before.
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(s.stages[i].texture));
    }
}

namespace {

// `p` must be the program in use, as glUniform calls act on that one. GL ignores a uniform
// location of -1, so values a variant does not use can be sent without a test. Each program has
// its own dirty bits, because each keeps its own copy of the uniforms.
void uploadUniforms(Program& p, const FixedState& s) {
    const uint32_t dirty = p.dirty;
    p.dirty = 0;
    if (dirty & gfxgl::kDirtyTransform) {
        const GfxMatrix wv = multiply(s.world, s.view);
        // No transposing is asked for. A row-vector matrix stored by rows has the same memory
        // layout as the column-vector matrix stored by columns that GL expects.
        glUniformMatrix4fv(p.worldView, 1, GL_FALSE, &wv.m[0][0]);
        glUniformMatrix4fv(p.projection, 1, GL_FALSE, &s.projection.m[0][0]);
        float n[9];
        normalMatrix(wv, n);
        glUniformMatrix3fv(p.normalMatrix, 1, GL_FALSE, n);
    }
    if (dirty & gfxgl::kDirtyViewport) {
        const GfxViewport& v = s.viewport;
        // Half a pixel in clip units. The view spans 2 units over its width, so a pixel of a
        // 640-wide viewport is 2/640 and half of it 1/640. The sign of y is reversed because rows
        // count downwards. The maximum with 1 avoids dividing by zero for an empty viewport.
        glUniform2f(p.halfPixel, 1.0f / static_cast<float>(std::max(v.width, 1)),
                    -1.0f / static_cast<float>(std::max(v.height, 1)));
        glUniform4f(p.viewport, static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.width),
                    static_cast<float>(v.height));
    }
    // Every lighting variant with lights reads their ambient colours.
    if ((dirty & gfxgl::kDirtyLights) && p.lightAmbient >= 0) {
        // Sized for all lights, but filled without gaps: `n` advances only for lights that are
        // switched on, so the shader can loop over the first `n`.
        float pos[4 * kGfxMaxLights], dir[4 * kGfxMaxLights], att[4 * kGfxMaxLights], cone[2 * kGfxMaxLights];
        float dif[4 * kGfxMaxLights], spe[4 * kGfxMaxLights], amb[4 * kGfxMaxLights];
        // `ends` holds running totals, not the count of each kind. One directional, two point and
        // one spot light give 1, 3 and 4: entry 0 is directional, 1 and 2 are point lights and 3
        // is the spot.
        int n = 0, ends[3] = {0, 0, 0};
        const auto& v = s.view.m;
        // Directional lights first, then point lights, then spot lights.
        const GfxLightType kinds[3] = {GfxLightType::Directional, GfxLightType::Point, GfxLightType::Spot};
        for (int kind = 0; kind < 3; ++kind) {
            for (int i = 0; i < kGfxMaxLights; ++i) {
                if (!s.lightOn[i] || s.lights[i].type != kinds[kind]) continue;
                const GfxLight& l = s.lights[i];
                const GfxVec3 P = l.position, D = l.direction;
                // A position takes on the view's translation, its last row. The direction below
                // uses the 3×3 part alone, since moving the eye does not turn a direction.
                pos[4 * n + 0] = P.x * v[0][0] + P.y * v[1][0] + P.z * v[2][0] + v[3][0];
                pos[4 * n + 1] = P.x * v[0][1] + P.y * v[1][1] + P.z * v[2][1] + v[3][1];
                pos[4 * n + 2] = P.x * v[0][2] + P.y * v[1][2] + P.z * v[2][2] + v[3][2];
                pos[4 * n + 3] = l.range;
                float dx = D.x * v[0][0] + D.y * v[1][0] + D.z * v[2][0];
                float dy = D.x * v[0][1] + D.y * v[1][1] + D.z * v[2][1];
                float dz = D.x * v[0][2] + D.y * v[1][2] + D.z * v[2][2];
                // The view may scale, and the caller's direction need not have length 1, so it is
                // normalised after the transform. A zero direction has nothing to normalise and
                // becomes +z instead of dividing by zero.
                const float len = std::sqrt(dx * dx + dy * dy + dz * dz);
                if (len > 0.0f) {
                    dx /= len, dy /= len, dz /= len;
                } else {
                    dx = 0, dy = 0, dz = 1;
                }
                dir[4 * n + 0] = dx;
                dir[4 * n + 1] = dy;
                dir[4 * n + 2] = dz;
                dir[4 * n + 3] = 0;
                att[4 * n + 0] = l.attenuation0;
                att[4 * n + 1] = l.attenuation1;
                att[4 * n + 2] = l.attenuation2;
                // The spot falloff travels in the spare fourth component, next to the three
                // attenuation factors.
                att[4 * n + 3] = l.falloff;
                // theta and phi are the full angles of the inner and outer cone, while a shader
                // compares with the angle from the axis, hence the halves. A theta of 90 degrees
                // gives cos 45°, about 0.707.
                cone[2 * n + 0] = std::cos(l.theta * 0.5f);
                cone[2 * n + 1] = std::cos(l.phi * 0.5f);
                colour4(l.diffuse, dif + 4 * n);
                colour4(l.specular, spe + 4 * n);
                colour4(l.ambient, amb + 4 * n);
                ++n;
            }
            ends[kind] = n;
        }
        glUniform1i(p.directionalEnd, ends[0]);
        glUniform1i(p.pointEnd, ends[1]);
        glUniform1i(p.lightCount, n);
        // With no lights on there is nothing to send. The three counts above have already been set
        // to 0, so values left from earlier lights are outside the shader's range.
        if (n > 0) {
            glUniform4fv(p.lightPosition, n, pos);
            glUniform4fv(p.lightDirection, n, dir);
            glUniform4fv(p.lightAttenuation, n, att);
            glUniform2fv(p.lightCone, n, cone);
            glUniform4fv(p.lightDiffuse, n, dif);
            glUniform4fv(p.lightSpecular, n, spe);
            glUniform4fv(p.lightAmbient, n, amb);
        }
    }
    if (dirty & gfxgl::kDirtyMaterial) {
        // One small array serves all the colours in turn, as glUniform4fv copies the values before
        // it returns.
        float c[4];
        colour4(s.material.diffuse, c);
        glUniform4fv(p.matDiffuse, 1, c);
        colour4(s.material.ambient, c);
        glUniform4fv(p.matAmbient, 1, c);
        colour4(s.material.specular, c);
        glUniform4fv(p.matSpecular, 1, c);
        colour4(s.material.emissive, c);
        glUniform4fv(p.matEmissive, 1, c);
        glUniform1f(p.matPower, s.material.power);
        // The scene's ambient light is a render state in packed form, yet goes out with the
        // material. That is why setRenderState marks the material group when Ambient changes.
        argb4(s.rs(GfxRenderState::Ambient), c);
        glUniform4fv(p.globalAmbient, 1, c);
        glUniform1i(p.colourVertex, s.rs(GfxRenderState::ColourVertex) ? 1 : 0);
        glUniform1i(p.localViewer, s.rs(GfxRenderState::LocalViewer) ? 1 : 0);
        glUniform4i(p.sources, static_cast<GLint>(s.rs(GfxRenderState::DiffuseMaterialSource)),
                    static_cast<GLint>(s.rs(GfxRenderState::SpecularMaterialSource)),
                    static_cast<GLint>(s.rs(GfxRenderState::AmbientMaterialSource)),
                    static_cast<GLint>(s.rs(GfxRenderState::EmissiveMaterialSource)));
    }
    if (dirty & gfxgl::kDirtyFog) {
        const bool on = s.rs(GfxRenderState::FogEnable) != 0;
        // Per-pixel (table) fog is drawn as vertex fog.
        uint32_t mode = s.rs(GfxRenderState::FogVertexMode);
        // The vertex mode wins, and the table mode is used only when there is none. A number above
        // the last known mode turns into no fog.
        if (mode == kGfxFogNone) mode = s.rs(GfxRenderState::FogTableMode);
        if (mode > kGfxFogLinear) mode = kGfxFogNone;
        // One integer carries both choices: the mode in the low bits and 4 for fog by distance
        // from the eye. The modes must therefore stay below 4. With fog switched off it is 0,
        // whatever modes are set.
        const int vertexFog =
            on ? static_cast<int>(mode) | (s.rs(GfxRenderState::RangeFogEnable) ? 4 : 0) : 0;
        glUniform1i(p.fogVertex, vertexFog);
        // These states hold float bit patterns, as written by gfxFloatBits. A conversion from
        // integer would turn 1.0 into 1065353216.
        glUniform3f(p.fogParams, gfxBitsFloat(s.rs(GfxRenderState::FogStart)),
                    gfxBitsFloat(s.rs(GfxRenderState::FogEnd)),
                    gfxBitsFloat(s.rs(GfxRenderState::FogDensity)));
        float c[4];
        argb4(s.rs(GfxRenderState::FogColour), c);
        // The alpha of the fog colour is dropped; the uniform has three components.
        glUniform3f(p.fogColour, c[0], c[1], c[2]);
    }
    if (dirty & gfxgl::kDirtyStages) {
        // The stages' operations and switches are the program's own
        // constants (FragmentKey); the factor and the reference stay uniforms.
        float c[4];
        argb4(s.rs(GfxRenderState::TextureFactor), c);
        glUniform4fv(p.factor, 1, c);
        // Only the low byte counts, and it is sent on the scale 0 to 255, not 0 to 1. A reference
        // of 0x1FF becomes 255.
        glUniform1f(p.alphaRef, static_cast<float>(s.rs(GfxRenderState::AlphaRef) & 0xFF));
    }
}

}  // namespace

// Describes a packed vertex to GL, measured from the start of the buffer. Where a draw's vertices
// lie is given later as a base or first vertex, so draws of the same format can share one setting.
// glVertexAttribPointer ties each attribute to the vertex buffer bound at that time and stores it
// in the bound vertex array.
void gfxgl::setLayout(uint32_t format, const FixedState& s) {
    const Layout l(format);
    const GLsizei stride = l.size;
    auto at = [](int offset) { return reinterpret_cast<const void*>(static_cast<uintptr_t>(offset)); };
    glEnableVertexAttribArray(gfxgl::kAttribPosition);
    glVertexAttribPointer(gfxgl::kAttribPosition, l.positionFloats, GL_FLOAT, GL_FALSE, stride, at(0));
    if (l.normal >= 0) {
        glEnableVertexAttribArray(gfxgl::kAttribNormal);
        glVertexAttribPointer(gfxgl::kAttribNormal, 3, GL_FLOAT, GL_FALSE, stride, at(l.normal));
    } else {
        // An attribute the format lacks is switched off and reads one constant for all vertices.
        // The constant has to be given too, since GL would otherwise use whatever was last set: a
        // zero normal, white diffuse, black specular.
        glDisableVertexAttribArray(gfxgl::kAttribNormal);
        glVertexAttrib4f(gfxgl::kAttribNormal, 0, 0, 0, 0);
    }
    // 0xAARRGGBB words lie in memory as blue, green, red, alpha.
    if (l.diffuse >= 0) {
        // GL_BGRA restores the order red, green, blue for the shader, and GL_TRUE scales the bytes
        // from 0..255 to 0..1.
        glEnableVertexAttribArray(gfxgl::kAttribDiffuse);
        glVertexAttribPointer(gfxgl::kAttribDiffuse, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                              at(l.diffuse));
    } else {
        glDisableVertexAttribArray(gfxgl::kAttribDiffuse);
        glVertexAttrib4f(gfxgl::kAttribDiffuse, 1, 1, 1, 1);
    }
    if (l.specular >= 0) {
        glEnableVertexAttribArray(gfxgl::kAttribSpecular);
        glVertexAttribPointer(gfxgl::kAttribSpecular, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                              at(l.specular));
    } else {
        glDisableVertexAttribArray(gfxgl::kAttribSpecular);
        glVertexAttrib4f(gfxgl::kAttribSpecular, 0, 0, 0, 0);
    }
    for (int i = 0; i < kGfxMaxStages; ++i) {
        const GLuint loc = gfxgl::kAttribTexCoord0 + static_cast<GLuint>(i);
        // The low three bits name the coordinate set; higher bits are masked off. Several stages
        // may read the same set: with TexCoordIndex 0 on stages 0 and 1, both point at the first
        // pair of floats.
        const int set = static_cast<int>(s.ss(i, GfxStageState::TexCoordIndex) & 7);
        if (set < l.texCount) {
            glEnableVertexAttribArray(loc);
            // A set is two floats, 8 bytes, so set 2 starts 16 bytes after the first. A stage that
            // asks for a set the format does not have reads the constant 0, 0, 0, 1 instead.
            glVertexAttribPointer(loc, 2, GL_FLOAT, GL_FALSE, stride, at(l.tex + 8 * set));
        } else {
            glDisableVertexAttribArray(loc);
            glVertexAttrib4f(loc, 0, 0, 0, 1);
        }
    }
}

namespace {

// Space for `bytes` in a streaming buffer, starting at a multiple of
// `align`: after the last write, or at the start of fresh storage when the
// buffer is full (the old storage stays with the draws that use it).
size_t reserve(GLenum target, size_t& offset, size_t& capacity, size_t bytes, size_t align) {
    // Rounds up by division because `align` need not be a power of two; it is often a vertex size.
    // An offset of 100 with a vertex size of 36 gives 135 / 36 = 3, so the data starts at 108,
    // which is vertex 3.
    size_t at = (offset + align - 1) / align * align;
    if (at + bytes > capacity) {
        // A request larger than the whole buffer enlarges it. The buffer must be bound to
        // `target`, since glBufferData replaces the storage of whatever is bound there.
        capacity = std::max(capacity, bytes);
        glBufferData(target, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
        at = 0;
    }
    // The space counts as used from here on, even if the caller then fails to map it. It is
    // skipped, not handed out again.
    offset = at + bytes;
    return at;
}

// Unsynchronised mapping means GL does not wait for earlier draws that may still read the buffer.
// That holds only because callers write to ranges not yet used since the storage was last renewed.
// The result is null on failure, and the buffer must be unmapped before it is drawn from.
void* mapRange(GLenum target, size_t at, size_t bytes) {
    return glMapBufferRange(target, static_cast<GLintptr>(at), static_cast<GLsizeiptr>(bytes),
                            GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT);
}

}  // namespace

// Gives both kinds of input the same packed form, so that one attribute layout serves them. `out`
// needs layout.size * count bytes. The elements are not checked for null here: submit has already
// refused a strided draw that lacks one its format calls for.
void gfxgl::packVertices(uint8_t* out, const Layout& layout, const void* vertices,
                         const GfxStridedData* strided, int count) {
    if (!strided) {
        std::memcpy(out, vertices, static_cast<size_t>(layout.size) * static_cast<size_t>(count));
        return;
    }
    const int size = layout.size;
    scatter(out, size, 0, strided->position, 4 * layout.positionFloats, count);
    // Sizes in bytes: a normal is three floats, 12; a colour one packed word, 4; a coordinate pair
    // two floats, 8.
    if (layout.normal >= 0) scatter(out, size, layout.normal, strided->normal, 12, count);
    if (layout.diffuse >= 0) scatter(out, size, layout.diffuse, strided->diffuse, 4, count);
    if (layout.specular >= 0) scatter(out, size, layout.specular, strided->specular, 4, count);
    for (int i = 0; i < layout.texCount; ++i)
        scatter(out, size, layout.tex + 8 * i, strided->texCoords[i], 8, count);
}

// Turns all three triangle kinds into a plain list, so lists, strips and fans can share one batch
// and one draw. `base` is the number of vertices already there. The sum may pass 65535, so the
// output has 32 bits although the input has 16.
void gfxgl::appendTriangles(std::vector<uint32_t>& out, GfxPrimitive primitive, const uint16_t* indices,
                            int count, uint32_t base) {
    auto at = [&](int i) { return base + (indices ? indices[i] : static_cast<uint32_t>(i)); };
    switch (primitive) {
        case GfxPrimitive::TriangleList:
            // Left-over vertices are dropped: a count of 7 gives two triangles, and fewer than 3
            // give none.
            for (int i = 0; i + 2 < count; i += 3)
                for (int k = 0; k < 3; ++k) out.push_back(at(i + k));
            break;
        case GfxPrimitive::TriangleStrip:
            // Every second triangle of a strip runs the other way, so its last two corners are
            // exchanged to keep the winding the same for culling. Five vertices give 0,1,2 then
            // 1,3,2 then 2,3,4. The first corner stays first, because flat shading takes its
            // colour from it.
            for (int i = 0; i + 2 < count; ++i) {
                out.push_back(at(i));
                out.push_back(at(i % 2 ? i + 2 : i + 1));
                out.push_back(at(i % 2 ? i + 1 : i + 2));
            }
            break;
        case GfxPrimitive::TriangleFan:
            // Four vertices give 1,2,0 and 2,3,0. The hub comes last so that corner `i` leads, the
            // one GL's first-vertex convention uses for a fan drawn directly; starting with the
            // hub would give every flat triangle the same colour.
            for (int i = 1; i + 1 < count; ++i) {
                out.push_back(at(i));
                out.push_back(at(i + 1));
                out.push_back(at(0));
            }
            break;
        default:
            break;
    }
}

namespace {

bool triangles(GfxPrimitive p) {
    return p == GfxPrimitive::TriangleList || p == GfxPrimitive::TriangleStrip ||
           p == GfxPrimitive::TriangleFan;
}

}  // namespace

// Every draw command ends here. The arguments are all checked before GL is touched, and then the
// draw takes one of three ways: held back for sorting, added to the batch, or drawn at once. For
// the first two, kResultOk means accepted; the drawing comes later. Vertices come from either
// `vertices` or `strided`, with the other one null.
uint32_t GfxDevice::submit(GfxPrimitive primitive, uint32_t format, const void* vertices,
                           const GfxStridedData* strided, int vertexCount, const uint16_t* indices,
                           int indexCount) {
    // Counts every call, including those refused or empty.
    ++submits_;
    GLenum mode = GL_TRIANGLES;
    if (!glPrimitive(primitive, mode)) return kErrInvalidPrimitiveType;
    if (!validFormat(format)) return kErrInvalidVertexType;
    if (vertexCount < 0 || indexCount < 0) return kErrInvalidParams;
    // A null index pointer with a count still counts as indexed, so it is refused two lines
    // further on and not drawn as plain vertices.
    const bool indexed = indices != nullptr || indexCount > 0;
    // An empty draw succeeds before the pointers are looked at, so null data is fine with a count
    // of 0. The count that matters is that of the indices if there are any.
    if ((indexed ? indexCount : vertexCount) == 0) return kResultOk;
    if (indexed && !indices) return kErrInvalidParams;
    if (vertexCount == 0) return kErrInvalidParams;
    const Layout layout(format);
    if (strided) {
        // Only the elements the format names have to be present; the others may be null.
        auto missing = [](const GfxStridedElement& e) { return e.data == nullptr; };
        if (missing(strided->position) || (layout.normal >= 0 && missing(strided->normal)) ||
            (layout.diffuse >= 0 && missing(strided->diffuse)) ||
            (layout.specular >= 0 && missing(strided->specular)))
            return kErrInvalidParams;
        for (int i = 0; i < layout.texCount; ++i)
            if (missing(strided->texCoords[i])) return kErrInvalidParams;
    } else if (!vertices) {
        return kErrInvalidParams;
    }
    // An index past the draw's own vertices would reach another draw's vertices once they share a
    // buffer, so a single bad one refuses the whole call.
    if (indexed)
        for (int i = 0; i < indexCount; ++i)
            if (indices[i] >= vertexCount) return kErrInvalidParams;
    if (!window_.makeGlCurrent()) return kErrGeneric;
    if (!prepareDrawing()) return kErrGeneric;
    if (capture_ && triangles(primitive))
        captureTriangles(primitive, format, vertices, strided, vertexCount, indices,
                         indexed ? indexCount : 0);
    Gl& gl = *gl_;
    Gl::Batch& batch = gl.batch;

    // Triangles join the pending batch when nothing changed since its last
    // draw (every command that changes state draws the batch first).
    if (triangles(primitive) && vertexCount <= Gl::kBatchVertices) {
        // Batch and held-back draws are not both filled from here: each way draws the other's
        // content before adding its own. Without that, triangles could appear in a different order
        // from the one in which they were given.
        if (sortable(format)) {
            drawBatch();
            deferTriangles(primitive, format, vertices, strided, vertexCount, indices,
                           indexed ? indexCount : 0);
            return kResultOk;
        }
        drawSorted();
        // A batch has one format and a limited size. A draw that does not fit starts a new one
        // after the old one is drawn.
        if (batch.vertexCount > 0 &&
            (batch.format != format || batch.vertexCount + vertexCount > Gl::kBatchVertices))
            flushDraws();
        batch.format = format;
        const size_t stride = static_cast<size_t>(layout.size);
        const size_t at = batch.vertices.size();
        batch.vertices.resize(at + stride * static_cast<size_t>(vertexCount));
        gfxgl::packVertices(batch.vertices.data() + at, layout, vertices, strided, vertexCount);
        // The base is the vertex count before this draw, so it must be read before the count is
        // raised below. With 100 vertices in the batch, this draw's index 2 becomes 102.
        gfxgl::appendTriangles(batch.indices, primitive, indices, indexed ? indexCount : vertexCount,
                               static_cast<uint32_t>(batch.vertexCount));
        batch.vertexCount += vertexCount;
        return kResultOk;
    }

    // Points, lines and triangle draws too large for the batch get here. What is pending was given
    // earlier, so it has to be drawn first.
    flushDraws();
    glBindVertexArray(gl.vao);
    if (discardPixels_) {
        // Nothing will be drawn: the vertices stay where they are (see
        // flushDraws), the program and its state are made ready as for a draw.
        ++drawCalls_;
        return prepareProgram(format) ? kResultOk : kErrGeneric;
    }
    glBindBuffer(GL_ARRAY_BUFFER, gl.vertexBuffer);
    const size_t stride = static_cast<size_t>(layout.size);
    const size_t bytes = stride * static_cast<size_t>(vertexCount);
    // Aligning to the vertex size makes at / stride a whole number, which is passed to GL as the
    // position of the first vertex.
    const size_t at = reserve(GL_ARRAY_BUFFER, gl.vertexOffset, gl.vertexCapacity, bytes, stride);
    auto* out = static_cast<uint8_t*>(mapRange(GL_ARRAY_BUFFER, at, bytes));
    if (!out) return kErrOutOfMemory;
    gfxgl::packVertices(out, layout, vertices, strided, vertexCount);
    glUnmapBuffer(GL_ARRAY_BUFFER);
    if (!prepareProgram(format)) return kErrGeneric;
    const GLint first = static_cast<GLint>(at / stride);
    if (indexed) {
        // The 16-bit indices are copied unchanged and count from this draw's own first vertex. GL
        // adds `first` to each, so the vertices may lie beyond the 65535th in the buffer.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gl.indexBuffer);
        const size_t indexBytes = sizeof(uint16_t) * static_cast<size_t>(indexCount);
        const size_t indexAt =
            reserve(GL_ELEMENT_ARRAY_BUFFER, gl.indexOffset, gl.indexCapacity, indexBytes, 4);
        void* dst = mapRange(GL_ELEMENT_ARRAY_BUFFER, indexAt, indexBytes);
        if (!dst) return kErrOutOfMemory;
        std::memcpy(dst, indices, indexBytes);
        glUnmapBuffer(GL_ELEMENT_ARRAY_BUFFER);
        ++drawCalls_;
        if (!discardPixels_)
            glDrawElementsBaseVertex(mode, indexCount, GL_UNSIGNED_SHORT,
                                     reinterpret_cast<const void*>(static_cast<uintptr_t>(indexAt)), first);
    } else {
        ++drawCalls_;
        if (!discardPixels_) glDrawArrays(mode, first, vertexCount);
    }
    return kResultOk;
}

// Makes everything ready for a draw of `format`, with gl.vao already bound. The order matters: the
// program is chosen before its uniforms are sent, and it must be in use for them to reach it.
// Returns false when the program could not be built; the caller must then not draw.
bool GfxDevice::prepareProgram(uint32_t format) {
    Gl& gl = *gl_;
    // The layout key: the format and the coordinate set of every stage.
    uint64_t layoutKey = uint64_t{format} | (uint64_t{1} << 63);
    // Three bits for each stage above the format: stage 0 in bits 16 to 18, stage 1 in 19 to 21.
    // The top bit keeps the key from being 0, the value that stands for an unknown layout.
    for (int i = 0; i < kGfxMaxStages; ++i)
        layoutKey |= uint64_t{gl.state.ss(i, GfxStageState::TexCoordIndex) & 7} << (16 + 3 * i);
    if (gl.layout != layoutKey) {
        gfxgl::setLayout(format, gl.state);
        gl.layout = layoutKey;
    }
    Program* program = programFor(variantFor(format));
    if (!program) return false;
    if (gl.currentProgram != program->id) {
        glUseProgram(program->id);
        gl.currentProgram = program->id;
    }
    // Bit 1 says the vertices have a diffuse colour, bit 2 a specular one; both give 3. This
    // depends on the format and not on device state, so it is compared for each draw and
    // remembered per program.
    const int colours = ((format & kGfxFvfDiffuse) ? 1 : 0) | ((format & kGfxFvfSpecular) ? 2 : 0);
    if (program->vertexColours != colours) {
        glUniform1i(program->vertexColoursAt, colours);
        program->vertexColours = colours;
    }
    // The dirty bits wait until the program is next used, so a program left idle catches up then
    // with all the changes since.
    if (program->dirty) uploadUniforms(*program, gl.state);
    applyFixedState();
    return true;
}

// Draws everything pending. Call it before drawing by other means, so that what was given earlier
// lies underneath.
void GfxDevice::flushDraws() {
    drawBatch();
    drawSorted();
}

void GfxDevice::drawBatch() {
    Gl::Batch& batch = gl_->batch;
    if (batch.vertexCount == 0) return;
    // Emptied before drawing, so a call that comes back here while the batch is being drawn finds
    // nothing to do.
    batch.vertexCount = 0;
    // A batch can have vertices but no triangles, for example after a strip of two vertices.
    // Without a window or a current context the triangles are dropped; the batch is cleared either
    // way. Clearing a vector keeps its memory for the next batch.
    if (!batch.indices.empty() && !window_.destroyed() && window_.makeGlCurrent())
        // The device's own state has not changed since the batch's draws.
        drawTriangles(batch.format, batch.vertices, batch.indices);
    batch.vertices.clear();
    batch.indices.clear();
}

// Must be called before gl_->state is changed, since the batch is drawn with the state as it
// stands. It leaves the held-back draws alone; `keyChanged` advances stateSerial for a change that
// counts in their state key.
void GfxDevice::stateChanging(bool keyChanged) {
    drawBatch();
    if (keyChanged) ++gl_->stateSerial;
}

// Draws one list of triangles from packed vertices in `format`. The indices count from the start
// of `vertices`, and GL adds the place in the buffer. There is no result: if the buffer cannot be
// mapped, the triangles are not drawn.
void GfxDevice::drawTriangles(uint32_t format, const std::vector<uint8_t>& vertices,
                              const std::vector<uint32_t>& indices) {
    Gl& gl = *gl_;
    const size_t vertexBytes = vertices.size();
    const size_t stride = static_cast<size_t>(gfxVertexSize(format));
    const size_t indexBytes = sizeof(uint32_t) * indices.size();
    const GLsizei count = static_cast<GLsizei>(indices.size());
    glBindVertexArray(gl.vao);
    if (discardPixels_) {
        // Nothing will be drawn, so the vertices are not copied to GL either:
        // each time a streaming buffer fills, GL gives it fresh storage, which
        // the software GL clears byte by byte, and a drive's frames fill it
        // again and again. The program and its state are made ready as for a
        // draw, so the next drawn frame starts from the same state.
        ++drawCalls_;
        prepareProgram(format);
        return;
    }
    glBindBuffer(GL_ARRAY_BUFFER, gl.vertexBuffer);
    const size_t at = reserve(GL_ARRAY_BUFFER, gl.vertexOffset, gl.vertexCapacity, vertexBytes, stride);
    void* out = mapRange(GL_ARRAY_BUFFER, at, vertexBytes);
    if (!out) return;
    std::memcpy(out, vertices.data(), vertexBytes);
    glUnmapBuffer(GL_ARRAY_BUFFER);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gl.indexBuffer);
    const size_t indexAt = reserve(GL_ELEMENT_ARRAY_BUFFER, gl.indexOffset, gl.indexCapacity, indexBytes, 4);
    void* dst = mapRange(GL_ELEMENT_ARRAY_BUFFER, indexAt, indexBytes);
    if (!dst) return;
    std::memcpy(dst, indices.data(), indexBytes);
    glUnmapBuffer(GL_ELEMENT_ARRAY_BUFFER);
    ++drawCalls_;
    if (prepareProgram(format) && !discardPixels_)
        glDrawElementsBaseVertex(GL_TRIANGLES, count, GL_UNSIGNED_INT,
                                 reinterpret_cast<const void*>(static_cast<uintptr_t>(indexAt)),
                                 static_cast<GLint>(at / stride));
}

// Copies the first `used` groups into the streaming buffers with one mapping for each buffer, and
// records in vertexAt and indexAt where each group went, for drawUploaded. Returns false if they
// do not all fit or a mapping fails; the recorded places must not be used then.
bool GfxDevice::uploadSorted(int used) {
    Gl& gl = *gl_;
    // Each group's vertices start at a multiple of its vertex size, so that
    // its first vertex has a whole number; its indices at a multiple of 4.
    auto placeVertices = [&](size_t from) {
        size_t at = from;
        for (int k = 0; k < used; ++k) {
            Gl::SortedGroup& g = gl.sorted[static_cast<size_t>(k)];
            if (g.indices.empty()) continue;
            const size_t stride = static_cast<size_t>(gfxVertexSize(g.format));
            // From offset 100, a group of three 36-byte vertices starts at 108 and ends at 216; a
            // following group with 32-byte vertices starts at 224. The few bytes between them stay
            // unused.
            at = (at + stride - 1) / stride * stride;
            g.vertexAt = at;
            at += g.vertices.size();
        }
        return at;
    };
    auto placeIndices = [&](size_t from) {
        // Rounding once is enough: every index is 4 bytes, so each group ends where the next may
        // start.
        size_t at = (from + 3) / 4 * 4;
        for (int k = 0; k < used; ++k) {
            Gl::SortedGroup& g = gl.sorted[static_cast<size_t>(k)];
            if (g.indices.empty()) continue;
            g.indexAt = at;
            at += sizeof(uint32_t) * g.indices.size();
        }
        return at;
    };
    // After what the buffers hold, or from the start of fresh storage.
    size_t vertexStart = gl.vertexOffset, indexStart = gl.indexOffset;
    // Placing only computes offsets, so it can be tried twice. If the groups run past the end,
    // they are all placed again from 0 and the first result is overwritten. Vertices and indices
    // decide this separately, so one buffer may start afresh while the other goes on.
    size_t vertexEnd = placeVertices(vertexStart);
    if (vertexEnd > gl.vertexCapacity) vertexEnd = placeVertices(vertexStart = 0);
    size_t indexEnd = placeIndices(indexStart);
    if (indexEnd > gl.indexCapacity) indexEnd = placeIndices(indexStart = 0);
    // Too large even for an empty buffer. Nothing has been written yet and the offsets are
    // unchanged.
    if (vertexEnd > gl.vertexCapacity || indexEnd > gl.indexCapacity) return false;
    glBindVertexArray(gl.vao);
    // Maps the span from `start` to `end` once. The mapped pointer stands for `start`, not for the
    // beginning of the buffer, so each group subtracts it from its own place.
    auto copy = [&](GLenum target, GLuint buffer, size_t start, size_t end, size_t capacity, bool fresh,
                    auto&& each) {
        glBindBuffer(target, buffer);
        // Starting again at 0 would overwrite data that earlier draws may still read, and the
        // mapping does not wait for them. New storage leaves the old to those draws.
        if (fresh) glBufferData(target, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
        if (end == start) return true;
        auto* out = static_cast<uint8_t*>(mapRange(target, start, end - start));
        if (!out) return false;
        for (int k = 0; k < used; ++k) {
            const Gl::SortedGroup& g = gl.sorted[static_cast<size_t>(k)];
            if (!g.indices.empty()) each(out, start, g);
        }
        glUnmapBuffer(target);
        return true;
    };
    // Fresh storage is needed only when the placing went back to 0 from somewhere else. If the
    // offset was 0 to begin with, nothing has been written to the present storage.
    if (!copy(GL_ARRAY_BUFFER, gl.vertexBuffer, vertexStart, vertexEnd, gl.vertexCapacity,
              vertexStart == 0 && gl.vertexOffset != 0, [](uint8_t* out, size_t start, const Gl::SortedGroup& g) {
                  std::memcpy(out + (g.vertexAt - start), g.vertices.data(), g.vertices.size());
              }))
        return false;
    // Moved on only after the copy succeeded. If the indices fail afterwards, the vertex space
    // remains used up and is not written again.
    gl.vertexOffset = vertexEnd;
    if (!copy(GL_ELEMENT_ARRAY_BUFFER, gl.indexBuffer, indexStart, indexEnd, gl.indexCapacity,
              indexStart == 0 && gl.indexOffset != 0, [](uint8_t* out, size_t start, const Gl::SortedGroup& g) {
                  std::memcpy(out + (g.indexAt - start), g.indices.data(), sizeof(uint32_t) * g.indices.size());
              }))
        return false;
    gl.indexOffset = indexEnd;
    return true;
}

// Draws one group at the places uploadSorted recorded. The group's indices count from its own
// first vertex, so vertexAt / stride goes to GL as the base; the division is exact because of how
// the groups were placed.
void GfxDevice::drawUploaded(uint32_t format, size_t vertexAt, size_t indexAt, size_t indexCount) {
    Gl& gl = *gl_;
    const size_t stride = static_cast<size_t>(gfxVertexSize(format));
    glBindVertexArray(gl.vao);
    glBindBuffer(GL_ARRAY_BUFFER, gl.vertexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gl.indexBuffer);
    ++drawCalls_;
    if (prepareProgram(format))
        glDrawElementsBaseVertex(GL_TRIANGLES, static_cast<GLsizei>(indexCount), GL_UNSIGNED_INT,
                                 reinterpret_cast<const void*>(static_cast<uintptr_t>(indexAt)),
                                 static_cast<GLint>(vertexAt / stride));
}

uint32_t GfxDevice::drawPrimitive(GfxPrimitive primitive, uint32_t format, const void* vertices,
                                  int vertexCount) {
    // No indices and an index count of 0 is what tells submit that the draw is not indexed.
    return submit(primitive, format, vertices, nullptr, vertexCount, nullptr, 0);
}

uint32_t GfxDevice::drawIndexedPrimitive(GfxPrimitive primitive, uint32_t format, const void* vertices,
                                         int vertexCount, const uint16_t* indices, int indexCount) {
    // Has to be caught here: submit would take a null pointer with a count of 0 for a draw without
    // indices and draw all the vertices in order.
    if (!indices && indexCount == 0) return kResultOk;
    return submit(primitive, format, vertices, nullptr, vertexCount, indices, indexCount);
}

uint32_t GfxDevice::drawPrimitiveStrided(GfxPrimitive primitive, uint32_t format, const GfxStridedData& data,
                                         int vertexCount) {
    return submit(primitive, format, nullptr, &data, vertexCount, nullptr, 0);
}

uint32_t GfxDevice::drawIndexedPrimitiveStrided(GfxPrimitive primitive, uint32_t format,
                                                const GfxStridedData& data, int vertexCount,
                                                const uint16_t* indices, int indexCount) {
    // As in drawIndexedPrimitive, an indexed draw without indices must not reach submit, where it
    // would look like a plain one.
    if (!indices && indexCount == 0) return kResultOk;
    return submit(primitive, format, nullptr, &data, vertexCount, indices, indexCount);
}

// ---- Fills ----------------------------------------------------------------

uint32_t GfxDevice::fillRects(const PixelRect* rects, int count, uint32_t colour) {
    // A null array is accepted only together with a count of 0.
    if (count < 0 || (count > 0 && !rects)) return kErrInvalidParams;
    if (count == 0) return kResultOk;
    if (!window_.makeGlCurrent()) return kErrGeneric;
    if (!prepareDrawing()) return kErrGeneric;
    // Fills are drawn at once, so the triangles given before them have to come first.
    flushDraws();
    Gl& gl = *gl_;
    // Two triangles of three corners with two floats each, 48 bytes for a rectangle. Space is
    // taken for all of them, including empty ones that are skipped below and leave the end of it
    // unused.
    const size_t bytes = sizeof(float) * 12 * static_cast<size_t>(count);
    glBindVertexArray(gl.fillVao);
    glBindBuffer(GL_ARRAY_BUFFER, gl.vertexBuffer);
    const size_t at = reserve(GL_ARRAY_BUFFER, gl.vertexOffset, gl.vertexCapacity, bytes, 8);
    auto* out = static_cast<float*>(mapRange(GL_ARRAY_BUFFER, at, bytes));
    if (!out) return kErrOutOfMemory;
    int quads = 0;
    for (int i = 0; i < count; ++i) {
        const PixelRect& r = rects[i];
        // Empty and inverted rectangles draw nothing. `quads` counts the ones kept, so they are
        // stored without gaps and the draw can use one continuous range.
        if (r.right <= r.left || r.bottom <= r.top) continue;
        const float l = static_cast<float>(r.left), t = static_cast<float>(r.top);
        const float rt = static_cast<float>(r.right), b = static_cast<float>(r.bottom);
        const float quad[12] = {l, t, rt, t, rt, b, l, t, rt, b, l, b};
        std::memcpy(out + 12 * quads++, quad, sizeof quad);
    }
    glUnmapBuffer(GL_ARRAY_BUFFER);
    // The pointer starts at this call's own data, so the draw below begins at vertex 0. It is
    // stored in fillVao and leaves the triangle layout alone.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 8,
                          reinterpret_cast<const void*>(static_cast<uintptr_t>(at)));
    glUseProgram(gl.fillProgram);
    // Keeps the record true, so the next triangle draw notices that it has to switch programs.
    gl.currentProgram = gl.fillProgram;
    glUniform2f(gl.fillTarget, static_cast<float>(width_), static_cast<float>(height_));
    float c[4];
    argb4(colour, c);
    glUniform4fv(gl.fillColour, 1, c);
    glBindFramebuffer(GL_FRAMEBUFFER, gl.fbo);
    // Rectangles are given in pixels of the whole target, so the viewport set for triangles does
    // not apply to them.
    glViewport(0, 0, width_, height_);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // Full alpha replaces the pixels, and anything less is blended: 0x80FF0000 lays roughly
    // half-strength red over what is there.
    if ((colour >> 24) < 0xFF) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        glDisable(GL_BLEND);
    }
    ++drawCalls_;
    if (!discardPixels_) glDrawArrays(GL_TRIANGLES, 0, 6 * quads);
    glBindVertexArray(0);
    // The viewport, depth test, culling, blending and fill mode were changed behind the recorded
    // state. This has the next triangle draw set them again.
    gl.fixedDirty = true;
    return kResultOk;
}

// Draws the picture bound at the scratch texture unit into a w by h rectangle at x, y. It neither
// prepares the programs nor draws what is pending, so the caller has to have done the first, and
// the second where the order matters. If the buffer cannot be mapped, nothing is drawn.
void GfxDevice::drawScratchKeyed(int x, int y, int w, int h) {
    Gl& gl = *gl_;
    // Each vertex: its pixel position and the texel it shows.
    const float l = static_cast<float>(x), t = static_cast<float>(y);
    const float r = static_cast<float>(x + w), b = static_cast<float>(y + h);
    const float tw = static_cast<float>(w), th = static_cast<float>(h);
    // Six vertices of four floats, 16 bytes each. For x = 10, y = 20, w = 64, h = 32 the top left
    // corner is (10, 20) with texel (0, 0) and the bottom right (74, 52) with texel (64, 32), so
    // each pixel gets one texel without scaling.
    const float quad[24] = {l, t, 0, 0, r, t, tw, 0, r, b, tw, th, l, t, 0, 0, r, b, tw, th, l, b, 0, th};
    glBindVertexArray(gl.keyedVao);
    glBindBuffer(GL_ARRAY_BUFFER, gl.vertexBuffer);
    const size_t at = reserve(GL_ARRAY_BUFFER, gl.vertexOffset, gl.vertexCapacity, sizeof quad, 16);
    void* out = mapRange(GL_ARRAY_BUFFER, at, sizeof quad);
    if (!out) {
        glBindVertexArray(0);
        return;
    }
    std::memcpy(out, quad, sizeof quad);
    glUnmapBuffer(GL_ARRAY_BUFFER);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 16,
                          reinterpret_cast<const void*>(static_cast<uintptr_t>(at)));
    // The texel follows the two floats of the position, hence the 8 bytes.
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 16,
                          reinterpret_cast<const void*>(static_cast<uintptr_t>(at + 8)));
    glUseProgram(gl.keyedProgram);
    gl.currentProgram = gl.keyedProgram;
    glUniform2f(gl.keyedTarget, static_cast<float>(width_), static_cast<float>(height_));
    // A sampler uniform takes the number of the unit, not the GL_TEXTURE constant, so the base is
    // subtracted.
    glUniform1i(gl.keyedPicture, static_cast<GLint>(gfxgl::kScratchTextureUnit - GL_TEXTURE0));
    glBindFramebuffer(GL_FRAMEBUFFER, gl.fbo);
    glViewport(0, 0, width_, height_);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    ++drawCalls_;
    if (!discardPixels_) glDrawArrays(GL_TRIANGLES, 0, 6);
    glBindVertexArray(0);
    // As after a fill, GL's settings no longer match the recorded state and must be set again
    // before the next triangles.
    gl.fixedDirty = true;
}

}  // namespace platform
