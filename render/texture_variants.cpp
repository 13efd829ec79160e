// The texture sets of a model: the dressed copies of its module's
// materials, and the scope that draws one of them.
#include "render/texture_variants.h"

#include "render/overlay.h"
#include "render/render_context.h"
#include "render/world_module.h"

// Builds, for each set that changes something, a material array with the textures of set 0
// exchanged for its own, and lends it to a render context for the life of a scope. The constructor
// fills the arrays; dresses() tells whether a variant has one, and both materials() and the scope
// rest on that answer. The base array is borrowed from the module, so it must stay in place while
// the table is used.
TextureVariants::TextureVariants(const qvModule& module, const std::vector<std::vector<Texture*>>& sets)
    : base_(module.materials()), count_(module.materialCount()), sets_(sets.size()) {
    if (sets.empty() || sets[0].empty()) return;
    const std::vector<Texture*>& own = sets[0];
    for (size_t v = 1; v < sets.size(); ++v) {
        const std::vector<Texture*>& dress = sets[v];
        if (dress.empty()) continue;
        std::vector<MaterialRecord> copy(base_, base_ + count_);
        bool changed = false;
        for (MaterialRecord& m : copy) {
            if (!m.texture) continue;
            // The first match in set 0 decides, so a texture listed there twice takes the image at
            // its lower index. With 3 own images and 2 in the dress, a material on image 2 keeps
            // its texture, as it does where the dress holds null.
            for (size_t i = 0; i < own.size() && i < dress.size(); ++i) {
                if (m.texture != own[i]) continue;
                if (dress[i] && dress[i] != m.texture) {
                    m.texture = dress[i];
                    changed = true;
                }
                break;
            }
        }
        // A set that replaces nothing draws as set 0 and keeps no copy.
        if (changed) sets_[v] = std::move(copy);
    }
}

std::vector<std::vector<Texture*>> TextureVariants::clusterImages(OverlayItem* const* clusters, int count) {
    std::vector<std::vector<Texture*>> sets(count > 0 ? count : 0);
    for (int v = 0; v < count; ++v)
        if (const auto* c = dynamic_cast<const Cluster*>(clusters[v])) sets[v] = c->images();
    return sets;
}

bool TextureVariants::dresses(int variant) const {
    return variant > 0 && variant < variantCount() && !sets_[variant].empty();
}

const MaterialRecord* TextureVariants::materials(int variant) const {
    return dresses(variant) ? sets_[variant].data() : nullptr;
}

TextureVariantScope::TextureVariantScope(RenderContext* ctx, const TextureVariants* variants, int variant)
    : ctx_(ctx) {
    if (!ctx_ || !variants || !variants->dresses(variant)) return;
    // The substitute in force is saved first, so scopes can nest as long as they end in reverse
    // order.
    savedBase_ = ctx_->substituteBase();
    savedReplaced_ = ctx_->substituteMaterials();
    savedCount_ = ctx_->substituteCount();
    ctx_->setMaterialSubstitute(variants->baseMaterials(), variants->materials(variant),
                                variants->materialCount());
    set_ = true;
}

TextureVariantScope::~TextureVariantScope() {
    if (set_) ctx_->setMaterialSubstitute(savedBase_, savedReplaced_, savedCount_);
}
