// TextureVariants: one model dressed in several texture sets. The sets
// hold parallel images: image i of set v stands for image i of set 0, the
// set the model's materials use. A reference node drawn with variant v
// draws every material whose texture is image i of set 0 with image i of
// set v instead; everything else about the material stays.
//
// The table keeps, per set, a copy of the module's materials with those
// textures replaced, made once when the table is built, so drawing a
// variant costs one pointer swap and allocates nothing.
#pragma once

#include <vector>

#include "render/material.h"

class OverlayItem;
class RenderContext;
class Texture;
class qvModule;

class TextureVariants {
public:
    // The module whose materials are dressed, and the image lists of the
    // sets (set 0 the model's own; an empty list is a set that is missing).
    TextureVariants(const qvModule& module, const std::vector<std::vector<Texture*>>& sets);

    // The sets of a row of clusters (a missing cluster, or an item that is
    // no cluster, is a missing set).
    static std::vector<std::vector<Texture*>> clusterImages(OverlayItem* const* clusters, int count);

    int variantCount() const { return static_cast<int>(sets_.size()); }
    // Whether variant v draws differently from set 0.
    bool dresses(int variant) const;
    // The materials variant v draws with, parallel to the module's; null
    // for set 0, for a missing set and outside the sets.
    const MaterialRecord* materials(int variant) const;
    const MaterialRecord* baseMaterials() const { return base_; }
    int materialCount() const { return count_; }

private:
    const MaterialRecord* base_ = nullptr;
    int count_ = 0;
    std::vector<std::vector<MaterialRecord>> sets_;  // empty: as set 0
};

// While it lives, the context draws the table's variant: materials looked
// up while the table's module is bound are the variant's. A scope without
// a table, or with variant 0 or a missing set, changes nothing.
class TextureVariantScope {
public:
    TextureVariantScope(RenderContext* ctx, const TextureVariants* variants, int variant);
    ~TextureVariantScope();
    TextureVariantScope(const TextureVariantScope&) = delete;
    TextureVariantScope& operator=(const TextureVariantScope&) = delete;

private:
    RenderContext* ctx_;
    const MaterialRecord* savedBase_ = nullptr;
    const MaterialRecord* savedReplaced_ = nullptr;
    int savedCount_ = 0;
    bool set_ = false;
};
