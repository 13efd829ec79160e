// Material and texture-stage state: a module's material turned into device
// render states, a device material and the texture stages of its chain of
// layers; the memory of the material set last, so that many faces of one
// material cost one change; the separate blended passes of devices that
// cannot blend layers in one pass; the intensity-map stage; the default
// render states and the probe of the device's multi-texture blends.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/display_device.h"
#include "engine/dx_errors.h"
#include "engine/warning_log.h"
#include "platform/gfx_commands.h"
#include "render/material.h"
#include "render/palette.h"
#include "render/render_context.h"
#include "render/render_device.h"
#include "render/render_flags.h"
#include "render/surface.h"
#include "render/texture.h"

using platform::GfxCommands;
using platform::GfxRenderState;
using platform::GfxStageState;

namespace {

// The key copies all that later comparisons need, so the remembered record itself is not read
// again. A null material gives a key that is not present, which matches nothing and makes
// bindLayer set the stage in full.
MaterialLayerKey keyOf(const MaterialRecord* m) {
    MaterialLayerKey k;
    if (!m) return k;
    k.present = true;
    k.flags = m->flags;
    // These flags choose the addressing and filters in bindLayerStages, so a layer with equal
    // material flags but other texture flags must not count as unchanged.
    k.textureFlags = m->texture ? m->texture->flags() : 0;
    k.nextLayer = m->nextLayer;
    return k;
}

// The material set last, for all contexts (one drawing thread).
struct Remembered {
    const MaterialRecord* material = nullptr;  // compared, never read
    MaterialLayerKey key;
    int32_t power = 0;
    int lit = 0;
    // What bindLayer returned last. A different result forces applyMaterialStates to run, because
    // the result takes part in switching alpha blending.
    int bindResult = 0;
    // Set by the layer at depth 0 in bindLayerStages and read by the layers above it. It lasts
    // between calls, so it still holds when an unchanged base layer is skipped.
    bool alphaMirror = false;
} remembered;

constexpr float kBumpScale = 0.04f;
constexpr double kBumpTurnRate = 9.0;  // radians per second

// Decides between the two ways of drawing a chain: when true, each layer takes the stage numbered
// by its depth; when false, every layer uses stage 0 and bindNextPass supplies the further ones
// one at a time.
bool multiStage() {
    return texOpBlendCurrentAlpha != 0;
}

void colourOp(GfxCommands& d, int stage, uint32_t op, uint32_t arg1, uint32_t arg2) {
    d.setTextureStageState(stage, GfxStageState::ColourOp, op);
    d.setTextureStageState(stage, GfxStageState::ColourArg1, arg1);
    d.setTextureStageState(stage, GfxStageState::ColourArg2, arg2);
}

void alphaOp(GfxCommands& d, int stage, uint32_t op, uint32_t arg1, uint32_t arg2) {
    d.setTextureStageState(stage, GfxStageState::AlphaOp, op);
    d.setTextureStageState(stage, GfxStageState::AlphaArg1, arg1);
    d.setTextureStageState(stage, GfxStageState::AlphaArg2, arg2);
}

// Alpha taken from one argument: by SELECTARG2 from the second where the
// device has it, else by SELECTARG1 with the same value as first argument.
void alphaSelect(GfxCommands& d, int stage, uint32_t arg) {
    if (texOpSelectArg2) {
        d.setTextureStageState(stage, GfxStageState::AlphaOp, platform::kGfxOpSelectArg2);
        d.setTextureStageState(stage, GfxStageState::AlphaArg2, arg);
    } else {
        d.setTextureStageState(stage, GfxStageState::AlphaOp, platform::kGfxOpSelectArg1);
        d.setTextureStageState(stage, GfxStageState::AlphaArg1, arg);
    }
}

void disableStage(GfxCommands& d, int stage) {
    d.setTextureStageState(stage, GfxStageState::ColourOp, platform::kGfxOpDisable);
    d.setTextureStageState(stage, GfxStageState::AlphaOp, platform::kGfxOpDisable);
}

void stageAddressing(GfxCommands& d, int stage, uint32_t address) {
    d.setTextureStageState(stage, GfxStageState::AddressU, address);
    d.setTextureStageState(stage, GfxStageState::AddressV, address);
}

void stageFilters(GfxCommands& d, int stage, uint32_t magMin, uint32_t mip) {
    d.setTextureStageState(stage, GfxStageState::MagFilter, magMin);
    d.setTextureStageState(stage, GfxStageState::MinFilter, magMin);
    d.setTextureStageState(stage, GfxStageState::MipFilter, mip);
}

platform::GfxColour paletteColour(const Palette& p, int index) {
    // An index outside the palette reads entry 0.
    const int i = index >= 0 && index < Palette::kEntries ? index : 0;
    // Three bytes per entry, so index 2 reads bytes 6 to 8. Dividing by 256 makes a full byte
    // 255/256, about 0.996, not 1.
    const uint8_t* e = p.rgb() + 3 * i;
    return {e[0] / 256.0f, e[1] / 256.0f, e[2] / 256.0f, 1.0f};
}

}  // namespace

// Needed whenever the device state no longer matches the remembered material. With the pointer
// null, setMaterial can neither return early nor keep the device material; power and lit may stay,
// as they count only together with the pointer.
void forgetRememberedMaterial() {
    remembered.material = nullptr;
    remembered.key = MaterialLayerKey{};
}

// ---- Setting a material -------------------------------------------------

void RenderContext::setMaterialByIndex(int index, int lit, int colourMode) {
    if (const MaterialRecord* m = material(index)) setMaterial(m, lit, colourMode, 0);
}

// Picks the record for the level of detail, returns early when it is already set, then binds the
// layers and, only if something besides the texture changed, applies the render states. The
// remembered values are replaced at the end, since the steps before compare against them.
void RenderContext::setMaterial(const MaterialRecord* m, int lit, int colourMode, int level) {
    if (!m) return;
    // Each step to an alternative raises level by one, so with materialLevel_ 2 and level 0 at
    // most two steps are taken. This also ends the loop when alternatives refer to each other in a
    // ring.
    while (materialLevel_ > level && m->alternative >= 0) {
        const MaterialRecord* coarser = material(m->alternative);
        if (!coarser) break;
        m = coarser;
        ++level;
    }
    // Stored before the early returns below, so the current material is right even when the device
    // needs no change.
    currentMaterial_ = m;
    currentLit_ = lit;
    // "usecol" materials are set again every time.
    if (m == remembered.material && lit == remembered.lit && !(m->flags & kMaterialUseColour)) return;
    GfxCommands* dev = device();
    const Palette* palette = target_ ? target_->palette() : nullptr;
    // Nothing is remembered on this path, so the next call tries again.
    if (!dev || !palette) return;

    const bool textured = m->textured();
    // A textured material like the last but for its texture keeps the
    // device material; "usecol" tints by the colour, so it is set again.
    bool changed =
        !(textured && remembered.material && remembered.key.flags == m->flags &&
          remembered.power == m->power && lit == remembered.lit && !(m->flags & kMaterialUseColour));

    // Material and global alpha multiply: transparency 0.25 gives 0.75 at globalAlpha 255, and
    // about 0.38 at 128.
    float alpha = (1.0f - m->transparency) * static_cast<float>(globalAlpha) / 255.0f;
    if (alpha > 0.99f) alpha = 1.0f;
    platform::GfxColour diffuse = paletteColour(*palette, m->colourIndex);
    // Stage 0 multiplies the texture by the diffuse colour, so white leaves the texture as it is.
    // Modes 1 to 3 tint it red, green or blue and take precedence over "usecol"; an untextured
    // material keeps its palette colour in every mode.
    if (textured) {
        switch (colourMode) {
            case 1:
                diffuse = {1, 0, 0, 1};
                break;
            case 2:
                diffuse = {0, 1, 0, 1};
                break;
            case 3:
                diffuse = {0, 0, 1, 1};
                break;
            default:
                if (!(m->flags & kMaterialUseColour)) diffuse = {1, 1, 1, 1};
                break;
        }
    }
    // Must follow the switch, whose colours all carry an alpha of 1.
    diffuse.a = alpha;
    platform::GfxMaterial dm;
    dm.diffuse = diffuse;
    dm.specular = {m->specular, m->specular, m->specular, 0};
    dm.power = static_cast<float>(m->power);
    if (lit) dm.ambient = diffuse;

    const MaterialLayerKey previous = remembered.material ? remembered.key : MaterialLayerKey{};
    // Runs even when changed is false, because the texture itself may differ; the keys then spare
    // the stage operations that stay the same.
    const int blendTexture = bindLayer(*dev, m, previous, 0);
    if (blendTexture != remembered.bindResult) changed = true;
    remembered.bindResult = blendTexture;
    // Must come after bindLayer, which switches off the stage behind the last layer. For a single
    // layer that is stage 1, the one the intensity map takes.
    bindIntensityMapStage(*dev, *m, lit);

    // The kinds are bits that combine into one index for the statistics. The mapped bit relies on
    // stageInUse, which bindIntensityMapStage has just set.
    drawKind_ = (textured ? kDrawKindTextured : 0) |
                (m->nextLayer >= 0 && !(m->flags & kMaterialChainEnd) ? kDrawKindLayered : 0) |
                (intensityMap.stageInUse ? kDrawKindMapped : 0);
    if (changed) {
        applyMaterialStates(*dev, *m, lit, blendTexture, dm);
        ++frame_.materialSets[drawKind_];
    }
    remembered.material = m;
    remembered.key = keyOf(m);
    remembered.power = m->power;
    remembered.lit = lit;
}

void RenderContext::applyMaterialStates(GfxCommands& dev, const MaterialRecord& m, int lit, int blendTexture,
                                        const platform::GfxMaterial& dm) {
    // Any one of three causes is enough: a transparent material, a global alpha other than 255, or
    // a bound layer whose texture alpha needs blending.
    const bool blend = (m.flags & kMaterialTransparent) || globalAlpha != 255 || blendTexture == 1;
    dev.setRenderState(GfxRenderState::AlphaBlendEnable, blend ? 1 : 0);
    dev.setMaterial(dm);
    // Lit faces take their colour from the device material, unlit ones from the colour in their
    // vertices.
    const uint32_t source = lit ? platform::kGfxSourceMaterial : platform::kGfxSourceColour1;
    dev.setRenderState(GfxRenderState::EmissiveMaterialSource, source);
    dev.setRenderState(GfxRenderState::DiffuseMaterialSource, source);
    if (globalRenderFlags & kRenderFog)
        dev.setRenderState(GfxRenderState::FogEnable, (m.flags & kMaterialNoFog) ? 0 : 1);
    if (globalRenderFlags & kRenderZBuffer) {
        if (m.flags & kMaterialNoZ) {
            const uint32_t rc = dev.setRenderState(GfxRenderState::ZWriteEnable, 0);
            // The top bit of a device result marks failure.
            if (rc & 0x80000000u) warning(ddErrorText(rc, "z.wr.en"), static_cast<long>(rc));
            // With the test always passing and writes off, the face covers whatever is drawn there
            // and leaves the depth buffer unchanged.
            dev.setRenderState(GfxRenderState::ZFunc, platform::kGfxCmpAlways);
        } else {
            dev.setRenderState(GfxRenderState::ZWriteEnable, (m.flags & kMaterialNoZWrite) ? 0 : 1);
            dev.setRenderState(GfxRenderState::ZFunc, platform::kGfxCmpLessEqual);
        }
    }
}

void RenderContext::bindIntensityMapStage(GfxCommands& dev, const MaterialRecord& m, int lit) {
    // The map occupies stage 1, so it can serve only a material whose chain ends with its first
    // layer.
    const bool endsHere = m.nextLayer < 0 || (m.flags & kMaterialChainEnd);
    intensityMap.stageInUse = lit && (globalRenderFlags & kRenderIntensityMap) && multiTexture &&
                              !(m.flags & kMaterialTextureAlpha) && endsHere && intensityMap.texture;
    if (!intensityMap.stageInUse) return;
    Texture& map = *intensityMap.texture;
    dev.setTexture(1, (map.flags() & kTextureHasSurface) ? map.deviceHandle() : 0);
    dev.setTextureStageState(1, GfxStageState::TexCoordIndex, 1);
    // The map's colour multiplies the result of stage 0, while the alpha passed on is the map's
    // own.
    colourOp(dev, 1, platform::kGfxOpModulate, platform::kGfxArgTexture, platform::kGfxArgCurrent);
    alphaOp(dev, 1, platform::kGfxOpSelectArg1, platform::kGfxArgTexture, platform::kGfxArgCurrent);
    stageFilters(dev, 1, platform::kGfxFilterLinear, platform::kGfxFilterNone);
    stageAddressing(dev, 1, platform::kGfxAddressClamp);
    // Emptying and disabling stage 2 ends the cascade after the map.
    dev.setTexture(2, 0);
    disableStage(dev, 2);
}

// ---- Binding layers -----------------------------------------------------

int RenderContext::bindMaterial(const MaterialRecord* m, const MaterialRecord* previous, int depth) {
    GfxCommands* dev = device();
    if (!dev || !m) return 0;
    return bindLayer(*dev, m, keyOf(previous), depth);
}

// Binds one layer and recurses into the next, pairing it with the layer at the same place in the
// previous chain so that each stage is compared with its own predecessor. The results are joined
// by OR: 1 if any bound layer asks for alpha blending.
int RenderContext::bindLayer(GfxCommands& dev, const MaterialRecord* m, const MaterialLayerKey& previous,
                             int depth) {
    // A bump layer the device cannot draw gives way to the layers after it
    // (a chain that loops back ends after as many steps as there are
    // materials).
    for (int steps = 0; (m->flags & kMaterialBumpLayer) && !texOpBumpEnvMap; ++steps) {
        if (!multiTexture || m->nextLayer < 0 || (m->flags & kMaterialChainEnd)) return 0;
        m = material(m->nextLayer);
        if (!m || steps > resources_.materialCount) return 0;
    }
    const bool multi = multiStage();
    // On a single stage depth no longer selects the stage, but it still tells bindLayerStages
    // whether this is the base or a further layer.
    const int stage = multi ? depth : 0;
    const int coordSet = multi ? m->coordSet : 0;
    // Restarts at depth 0 and then only grows, so a chain using sets 0, 2 and 1 ends with 2.
    if (depth == 0 || coordSet > maxCoordSet_) maxCoordSet_ = coordSet;

    if (!m->textured()) {
        // The layer's own stage: a further layer without a texture ends the
        // chain there instead of switching off the layers below it.
        dev.setTexture(stage, 0);
        disableStage(dev, stage);
        return 0;
    }
    const Texture* t = m->texture;
    // A 4444 texture asks for alpha blending, except where alpha mirroring is concerned.
    int result =
        t && t->kind() == kTextureKind4444 && !(m->flags & kMaterialAlphaMirror) && !remembered.alphaMirror
            ? 1
            : 0;
    uintptr_t handle = 0;
    if (t && (t->flags() & kTextureHasSurface)) {
        handle = t->deviceHandle();
    } else {
        char text[80];
        // The precision limits how much of the name is read.
        std::snprintf(text, sizeof text, "CMAT ddsf==NULL(%.*s)", kMaterialNameLength, m->name);
        warning(text, 0);
    }
    // Texture, coordinate set and reflection factor are set on every bind, because the layer key
    // does not contain them and could not reveal a change.
    dev.setTexture(stage, handle);
    dev.setTextureStageState(stage, GfxStageState::TexCoordIndex, static_cast<uint32_t>(coordSet));
    if ((m->flags & kMaterialReflect) && texOpBlendFactorAlpha) {
        // The amount goes into the alpha byte: 0.5 becomes 127, stored as 0x7F000000. Clamping
        // first keeps the conversion in range and the value within eight bits. The factor is one
        // render state, not one per stage, so a later reflecting layer of the chain replaces it.
        const auto amount = static_cast<uint32_t>(std::clamp(m->reflection * 255.0f, 0.0f, 255.0f));
        dev.setRenderState(GfxRenderState::TextureFactor, amount << 24);
    }
    const uint32_t textureFlags = t ? t->flags() : 0;
    if (!(previous.present && previous.flags == m->flags && previous.textureFlags == textureFlags))
        bindLayerStages(dev, *m, stage, depth);

    const int next = depth + 1;
    // With mirroring switched off globally, the chain stops at the alpha-mirror layer and the
    // layers above it are not bound.
    const bool alphaMirrorOff =
        (m->flags & kMaterialAlphaMirror) && !(globalRenderFlags & kRenderAlphaMirror);
    if (multi && !alphaMirrorOff && next < kMaxStages && m->nextLayer >= 0 &&
        !(m->flags & kMaterialChainEnd)) {
        if (const MaterialRecord* layer = material(m->nextLayer)) {
            const MaterialRecord* previousNext = previous.present ? material(previous.nextLayer) : nullptr;
            return result | bindLayer(dev, layer, keyOf(previousNext), next);
        }
    }
    // The stage after the last layer is switched off (there is none after
    // the eighth).
    const int after = multi ? next : 1;
    if (after < kMaxStages) disableStage(dev, after);
    return result;
}

// The base layer is multiplied by the diffuse colour. A further layer takes the first branch that
// fits: multiply with what lies below, bump it, replace it on a single stage, or blend over it.
// The order matters, as later branches rely on the earlier ones having failed.
void RenderContext::bindLayerStages(GfxCommands& dev, const MaterialRecord& m, int stage, int depth) {
    using namespace platform;
    const Texture* t = m.texture;
    const bool withAlpha = t && t->kind() == kTextureKind4444;
    const bool multi = multiStage();
    if (depth == 0) {
        colourOp(dev, stage, kGfxOpModulate, kGfxArgTexture, kGfxArgDiffuse);
        remembered.alphaMirror = false;
        if ((m.flags & kMaterialAlphaMirror) && multi && (globalRenderFlags & kRenderAlphaMirror)) {
            remembered.alphaMirror = true;
            // The texture's alpha is passed on unmixed, because the layers above use it as their
            // blend weight.
            alphaOp(dev, stage, kGfxOpSelectArg1, kGfxArgTexture, kGfxArgDiffuse);
        } else if (!(m.flags & kMaterialAlphaMirror) && (m.flags & kMaterialTextureAlpha)) {
            // Diffuse alpha is left out here, so the material's transparency does not scale the
            // texture's alpha.
            alphaOp(dev, stage, kGfxOpSelectArg1, kGfxArgTexture, kGfxArgDiffuse);
        } else {
            alphaOp(dev, stage, kGfxOpModulate, kGfxArgTexture, kGfxArgDiffuse);
        }
    } else if ((m.flags & kMaterialModulateBelow) && multiTexture) {
        colourOp(dev, stage, kGfxOpModulate, kGfxArgTexture, kGfxArgCurrent);
        if (withAlpha)
            alphaOp(dev, stage, kGfxOpModulate, kGfxArgTexture, kGfxArgCurrent);
        else
            alphaSelect(dev, stage, kGfxArgCurrent);
    } else if ((m.flags & kMaterialBumpLayer) && !(m.flags & kMaterialModulateBelow)) {
        colourOp(dev, stage, kGfxOpBumpEnvMap, kGfxArgTexture, kGfxArgCurrent);
        alphaSelect(dev, stage, kGfxArgCurrent);
        // The matrix is a rotation scaled to 0.04: at time 0 it is 0.04, 0, 0, 0.04, and a full
        // turn takes 2 pi / 9, about 0.7 seconds.
        const double a = kBumpTurnRate * time;
        const float c = kBumpScale * static_cast<float>(std::cos(a)),
                    s = kBumpScale * static_cast<float>(std::sin(a));
        // Stage states take 32-bit integers, so the float is handed over as its bit pattern.
        dev.setTextureStageState(stage, GfxStageState::BumpEnvMat00, gfxFloatBits(c));
        dev.setTextureStageState(stage, GfxStageState::BumpEnvMat01, gfxFloatBits(s));
        dev.setTextureStageState(stage, GfxStageState::BumpEnvMat10, gfxFloatBits(-s));
        dev.setTextureStageState(stage, GfxStageState::BumpEnvMat11, gfxFloatBits(c));
    } else if ((m.flags & kMaterialModulateBelow) || !multi) {
        // There is no stage below to combine with, so the texture is shown alone and its alpha, or
        // the constant factor when it has none, weighs the pass against the picture already drawn.
        colourOp(dev, stage, kGfxOpSelectArg1, kGfxArgTexture, kGfxArgCurrent);
        alphaOp(dev, stage, kGfxOpSelectArg1, withAlpha ? kGfxArgTexture : kGfxArgFactor, kGfxArgCurrent);
    } else {
        // The weight is the texture's own alpha by default, the alpha from below under a mirror
        // layer, and the constant factor for reflecting layers or textures without alpha.
        uint32_t op = kGfxOpBlendTextureAlpha;
        if (remembered.alphaMirror)
            op = kGfxOpBlendCurrentAlpha;
        else if (((m.flags & kMaterialReflect) && texOpBlendFactorAlpha) || !withAlpha)
            op = kGfxOpBlendFactorAlpha;
        // Environment mode 3 shows the texture alone.
        if (m.envMode == 3) op = kGfxOpSelectArg1;
        colourOp(dev, stage, op, kGfxArgTexture, kGfxArgCurrent);
        // Under a mirror layer the alpha from below served as blend weight, so the diffuse alpha
        // is put in its place for the result.
        alphaSelect(dev, stage, remembered.alphaMirror ? kGfxArgDiffuse : kGfxArgCurrent);
    }
    // Addressing and filters.
    const uint32_t textureFlags = t ? t->flags() : 0;
    stageAddressing(
        dev, stage,
        (textureFlags & kTextureClamp) || (m.flags & kMaterialNoTile) ? kGfxAddressClamp : kGfxAddressWrap);
    // Linear filtering would mix the black key colour into neighbouring texels, so keyed textures
    // are point sampled unless the new keying is on.
    const bool point = (textureFlags & kTextureBlackKey) && !(globalRenderFlags & kRenderNewKeying);
    const bool mip = trilinearFilter && t && t->levelCount() > 1;
    stageFilters(dev, stage, point ? kGfxFilterPoint : kGfxFilterLinear,
                 mip ? kGfxFilterLinear : kGfxFilterPoint);
}

// ---- Separate passes ----------------------------------------------------

const MaterialRecord* RenderContext::bindNextPass(const MaterialRecord* m) {
    GfxCommands* dev = device();
    if (!dev || !m || multiStage() || (globalRenderFlags & kRenderNoMultiTexture)) return nullptr;
    const MaterialRecord* layer = m;
    // The bound on steps ends a chain that loops back through bump layers, which are skipped here.
    for (int steps = 0; steps <= resources_.materialCount; ++steps) {
        layer = material(layer->nextLayer);
        if (!layer || (layer->flags & kMaterialAlphaMirror)) break;
        if (layer->flags & kMaterialBumpLayer) continue;
        // The empty key forces all stage operations to be set, and depth 1 selects the
        // further-layer branches although the stage is 0.
        bindLayer(*dev, layer, MaterialLayerKey{}, 1);
        dev->setRenderState(GfxRenderState::AlphaBlendEnable, 1);
        // The device now holds this layer's state. Without forgetting, setting the base material
        // again would return early and leave the layer bound.
        forgetRememberedMaterial();
        return layer;
    }
    dev->setRenderState(GfxRenderState::AlphaBlendEnable, 0);
    return nullptr;
}

// ---- Device set-up ------------------------------------------------------

void setDefaultRenderStates() {
    GfxCommands* dev = renderDevice();
    if (!dev) return;
    using namespace platform;
    dev->setRenderState(GfxRenderState::CullMode, kGfxCullCw);
    dev->setRenderState(GfxRenderState::TexturePerspective, 1);
    dev->setRenderState(GfxRenderState::ColourKeyEnable, 1);
    dev->setRenderState(GfxRenderState::ZEnable, (globalRenderFlags & kRenderZBuffer) ? 1 : 0);
    dev->setRenderState(GfxRenderState::ShadeMode, kGfxShadeGouraud);
    dev->setRenderState(GfxRenderState::DitherEnable, 1);
    // The usual mix: a source alpha of 0.75 takes three quarters of the new colour and one quarter
    // of the old. It has no effect until applyMaterialStates enables blending.
    dev->setRenderState(GfxRenderState::SrcBlend, kGfxBlendSrcAlpha);
    dev->setRenderState(GfxRenderState::DestBlend, kGfxBlendInvSrcAlpha);
    dev->setRenderState(GfxRenderState::AlphaBlendEnable, 0);
    dev->setRenderState(GfxRenderState::SpecularEnable, 1);
    dev->setRenderState(GfxRenderState::ColourVertex, 1);
    dev->setRenderState(GfxRenderState::AmbientMaterialSource, kGfxSourceMaterial);
    dev->setRenderState(GfxRenderState::SpecularMaterialSource, kGfxSourceMaterial);
    if (globalRenderFlags & kRenderShadow) {
        // With reference 1 and a strict comparison, pixels of alpha 0 and 1 are dropped and 2 is
        // the first to be drawn.
        dev->setRenderState(GfxRenderState::AlphaRef, 1);
        dev->setRenderState(GfxRenderState::AlphaTestEnable, 1);
        dev->setRenderState(GfxRenderState::AlphaFunc, kGfxCmpGreater);
    } else {
        dev->setRenderState(GfxRenderState::AlphaTestEnable, 0);
    }
}

// Sets up trial blends of two textures and asks the device whether it accepts them. It only ever
// clears capability variables, so they must already hold the candidate values when it is called.
void probeTextureStages(const MaterialRecord& first, const MaterialRecord& second) {
    GfxCommands* dev = renderDevice();
    if (!dev) return;
    using namespace platform;
    setDefaultRenderStates();
    dev->setRenderState(GfxRenderState::ColourKeyEnable, 0);
    dev->setTextureStageState(0, GfxStageState::TexCoordIndex, 0);
    dev->setTextureStageState(1, GfxStageState::TexCoordIndex, 1);
    stageFilters(*dev, 0, kGfxFilterLinear, kGfxFilterNone);
    stageFilters(*dev, 1, kGfxFilterLinear, kGfxFilterNone);
    if (globalRenderFlags & kRenderNoMultiTexture) {
        // Clearing these makes multiStage() false, and as bindNextPass also returns null under
        // this flag, only the first layer of a chain is drawn.
        multiTexture = texOpBlendCurrentAlpha = texOpModulate = texOpBlendFactorAlpha = texOpBumpEnvMap = 0;
        return;
    }
    auto handle = [](const MaterialRecord& m) {
        const Texture* t = m.texture;
        return t && (t->flags() & kTextureHasSurface) ? t->deviceHandle() : uintptr_t{0};
    };
    auto validates = [&] {
        uint32_t passes = 0;
        // Only success or failure counts; the number of passes reported is ignored.
        return !(dev->validateDevice(&passes) & 0x80000000u);
    };
    if (multiTexture) {
        dev->setTexture(0, handle(first));
        colourOp(*dev, 0, kGfxOpModulate, kGfxArgTexture, kGfxArgDiffuse);
        alphaOp(*dev, 0, kGfxOpModulate, kGfxArgTexture, kGfxArgDiffuse);
        dev->setTexture(1, handle(second));
        colourOp(*dev, 1, kGfxOpBlendTextureAlpha, kGfxArgTexture, kGfxArgCurrent);
        alphaSelect(*dev, 1, kGfxArgCurrent);
        // This result decides what multiStage() answers from now on.
        if (!validates()) texOpBlendCurrentAlpha = 0;
        if (texOpBlendFactorAlpha) {
            // Only the colour operation changes; the textures, arguments and alpha set-up of the
            // previous trial stay in place.
            dev->setTextureStageState(1, GfxStageState::ColourOp, kGfxOpBlendFactorAlpha);
            if (!validates()) texOpBlendFactorAlpha = 0;
        }
        colourOp(*dev, 1, kGfxOpModulate, kGfxArgTexture, kGfxArgCurrent);
        alphaOp(*dev, 1, kGfxOpModulate, kGfxArgTexture, kGfxArgCurrent);
        if (!validates()) texOpModulate = 0;
        // Either blending or multiplying is enough to keep multi-texturing; it is given up only
        // when both were refused.
        if (!texOpBlendCurrentAlpha && !texOpModulate) multiTexture = 0;
    }
    dev->setRenderState(GfxRenderState::ColourKeyEnable, 1);
}
