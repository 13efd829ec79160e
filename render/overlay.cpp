// Clusters, overlays and the overlay system: loading by room, surfaces,
// shared blocks and the palette request.
#include "render/overlay.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <new>

#include "engine/name_table.h"
#include "render/group_nodes.h"
#include "render/load_fatal.h"
#include "render/mask.h"
#include "render/palette.h"
#include "render/render_context.h"
#include "render/surface.h"
#include "render/texture.h"
#include "render/world_module.h"
#include "sound/sound_layer.h"
#include "sound/sound_lib.h"

namespace {

// Lets groups of resources take turns in shared memory by passing load and surface calls up and
// down a tree of items. An item loads its children and then tells its parent: a cluster above
// loads itself as well, while an overlay above unloads the child that was active before. The state
// flags end the recursion this causes. The tree must be complete before blocks are allocated and
// placed. After that each room entered loads its cluster and narrows one palette request, which is
// applied and reset after the scene.
void progressOf(qvModule* module) {
    if (module) module->progress();
}

// True while the sound table holds this entry (its pointer is only
// compared: the table may have gone with the sound layer).
bool inSoundTable(const SoundFile* sample) {
    for (int i = 0; i < soundTableSize(); ++i)
        if (soundTableEntry(i) == sample) return true;
    return false;
}

}  // namespace

// ---- items --------------------------------------------------------------

OverlayItem::OverlayItem(qvModule* module, const char* name, int childCapacity)
    : module_(module), capacity_(childCapacity), name_(name ? name : "") {}

// Trees are built from the bottom up: the child's size and height are taken here once, and an item
// that grows later does not update the parent it already has.
int OverlayItem::addChild(OverlayItem* child) {
    if (!child || static_cast<int>(children_.size()) >= capacity_ || child->parent_ || child == this)
        return 0;
    // A child of height 63 still fits and makes this item 64 high; one of height 64 is refused.
    if (child->height_ + 1 > kMaxNesting) return 0;
    child->parent_ = this;
    children_.push_back(child);
    height_ = std::max(height_, child->height_ + 1);
    countChild(*child);
    return 1;
}

void OverlayItem::attach(uint8_t*, const uint8_t*) {}

int OverlayItem::load() {
    if (state_ & kLoaded) return 0;
    // Set before the children load, because each of them reports back through childLoaded; a
    // cluster then finds itself loaded and the recursion ends.
    state_ |= kLoaded;
    for (OverlayItem* child : children_) child->load();
    if (parent_) parent_->childLoaded(this);
    return 1;
}

// The parent is not told, so an overlay keeps pointing at a child that is already unloaded.
// Unloading that child once more just returns 0.
int OverlayItem::unload() {
    if (!(state_ & kLoaded)) return 0;
    state_ &= ~kLoaded;
    for (OverlayItem* child : children_) child->unload();
    return 1;
}

void OverlayItem::makeSurfaces() {
    if (state_ & kSurfacesMade) return;
    for (OverlayItem* child : children_) child->makeSurfaces();
    if (parent_) parent_->childSurfaces(this);
    // Set last: an overlay above answers childSurfaces by releasing the surfaces of all its
    // children, and this item is passed over only while it is not marked yet.
    state_ |= kSurfacesMade;
}

void OverlayItem::releaseSurfaces() {
    if (!(state_ & kSurfacesMade)) return;
    state_ &= ~kSurfacesMade;
    for (OverlayItem* child : children_) child->releaseSurfaces();
}

// ---- clusters -----------------------------------------------------------

Cluster::Cluster(qvModule* module, const char* name, std::vector<Texture*> images, std::vector<Mask*> masks,
                 std::vector<SoundFile*> sounds, int childCapacity)
    : OverlayItem(module, name, childCapacity),
      images_(std::move(images)),
      masks_(std::move(masks)),
      sounds_(std::move(sounds)) {
    // The rounding must match the steps attach takes through the block: 13 bytes count as 16. A
    // negative sound size counts as 0.
    for (const Texture* t : images_) size_ += placed(t->dataSize());
    for (const Mask* m : masks_) size_ += placed(m->dataSize());
    for (const SoundFile* s : sounds_) size_ += placed(static_cast<size_t>(std::max(s->size, 0)));
}

Cluster::~Cluster() {
    if (!placedInBlock_) return;
    // Only the cluster's own objects: its children may be gone already.
    const bool wasLoaded = loaded();
    for (Texture* t : images_) {
        // Gives back the use taken by load, so it is done only when the cluster is loaded.
        if (wasLoaded) t->unuse();
        t->setData(nullptr, 0, nullptr, 0, false);
        t->clearFlags(kTextureLoaded);
    }
    for (Mask* m : masks_) {
        m->release();
        m->dropData();
    }
    for (SoundFile* s : sounds_) {
        // The sample's fields are read only once the table is known to hold it.
        if (!inSoundTable(s)) continue;
        soundLibFreeSample(s->index);
        s->release();
        s->data = nullptr;
    }
}

void Cluster::attach(uint8_t* block, const uint8_t* end) {
    // Without a block, textures and masks let go of their data and the children do the same;
    // sounds are left as they are.
    if (!block) {
        for (Texture* t : images_) t->setData(nullptr, 0, nullptr, 0, false);
        for (Mask* m : masks_) m->setData(nullptr, 0, false);
        for (OverlayItem* child : children_) child->attach(nullptr, nullptr);
        return;
    }
    // The children are already counted in size_, so this one test covers everything placed below.
    if (size_ > static_cast<size_t>(end - block)) {
        loadFatal("Incorrect attach.");
        return;
    }
    char text[160];
    // Set before the first object is placed, so that the destructor detaches the data even when a
    // failure ends the placing halfway.
    placedInBlock_ = true;
    uint8_t* at = block;
    for (size_t i = 0; i < images_.size(); ++i) {
        const size_t bytes = images_[i]->dataSize();
        if (!images_[i]->setData(at, bytes, nullptr, 0, false)) {
            std::snprintf(text, sizeof text, "Twice mapped image.Image %d in cluster %s.",
                          static_cast<int>(i), name_.c_str());
            return loadFatal(text);
        }
        // Images of 10 and 20 bytes take up 16 and 24, so the first mask then starts at offset 40.
        at += placed(bytes);
    }
    for (size_t i = 0; i < masks_.size(); ++i) {
        if (!masks_[i]->setData(at, masks_[i]->dataSize(), false)) {
            std::snprintf(text, sizeof text, "Twice mapped mask.Mask %d in cluster %s.", static_cast<int>(i),
                          name_.c_str());
            return loadFatal(text);
        }
        at += placed(masks_[i]->dataSize());
    }
    for (size_t i = 0; i < sounds_.size(); ++i) {
        if (!sounds_[i]->setData(at)) {
            std::snprintf(text, sizeof text, "Twice mapped wav.Wav %d in cluster %s.", static_cast<int>(i),
                          name_.c_str());
            return loadFatal(text);
        }
        at += placed(static_cast<size_t>(std::max(sounds_[i]->size, 0)));
    }
    for (OverlayItem* child : children_) {
        // A nested overlay puts all its children at this one address and takes up only the size of
        // its largest.
        child->attach(at, end);
        at += child->size();
    }
}

void Cluster::childLoaded(OverlayItem* child) {
    if (child) load();
}

// Only passed upwards: unlike childLoaded, this does not make the cluster's own surfaces.
void Cluster::childSurfaces(OverlayItem*) {
    if (parent_) parent_->childSurfaces(this);
}

int Cluster::load() {
    // The base call has to come first: through it an overlay above unloads the cluster being
    // replaced before this one's data goes into the same block.
    if (!OverlayItem::load()) return 0;
    for (Texture* t : images_) {
        t->use();
        progressOf(module_);
    }
    for (Mask* m : masks_) {
        m->ensureLoaded();
        progressOf(module_);
    }
    for (SoundFile* s : sounds_) {
        s->ensureLoaded();
        progressOf(module_);
    }
    return 1;
}

int Cluster::unload() {
    if (!OverlayItem::unload()) return 0;
    for (Texture* t : images_) t->unuse();
    for (Mask* m : masks_) m->release();
    for (SoundFile* s : sounds_) s->release();
    return 1;
}

void Cluster::makeSurfaces() {
    // The base method returns nothing, so the flag is tested here too; otherwise a second call
    // would create the surfaces again.
    if (surfacesMade()) return;
    OverlayItem::makeSurfaces();
    // A deferred texture has no pixels in memory: its surface is filled
    // from the resource file.
    for (Texture* t : images_) t->createSurface((t->flags() & kTextureDeferred) ? kSurfaceFromFile : 0);
}

void Cluster::releaseSurfaces() {
    if (!surfacesMade()) return;
    OverlayItem::releaseSurfaces();
    for (Texture* t : images_) t->releaseSurface();
}

// ---- overlays -----------------------------------------------------------

Overlay::Overlay(qvModule* module, const char* name, int childCapacity)
    : OverlayItem(module, name, childCapacity) {}

void Overlay::attach(uint8_t* block, const uint8_t* end) {
    for (OverlayItem* child : children_) child->attach(block, end);
}

void Overlay::childLoaded(OverlayItem* child) {
    // The clusters share the block: the one active before gives it up.
    if (active_ && active_ != child) active_->unload();
    active_ = child;
    // Marked directly, not through load, which would load every child in turn. A parent cluster
    // that now loads finds the overlay loaded and leaves the chosen child active.
    state_ |= kLoaded;
    if (parent_) parent_->childLoaded(this);
}

void Overlay::childSurfaces(OverlayItem*) {
    for (OverlayItem* child : children_) child->releaseSurfaces();
    state_ |= kSurfacesMade;
    if (parent_) parent_->childSurfaces(this);
}

bool Overlay::allocateBlock() {
    // The size must be final by now. Children of 104 and 64 bytes give a block of 104.
    block_.reset(new (std::nothrow) uint8_t[std::max<size_t>(size_, 1)]);
    return block_ != nullptr;
}

// ---- the system ---------------------------------------------------------

OverlaySystem::~OverlaySystem() {
    NameTable::removeOwner(static_cast<const void*>(this));
    // A later record may have taken this one's place in the room, so only a pointer to this very
    // record is cleared.
    for (const auto& record : rooms_)
        if (record->room && record->room->overlayItem == record.get()) record->room->overlayItem = nullptr;
}

int OverlaySystem::allocate(int mode) {
    if (mode == 0) return 1;
    // All blocks are obtained before any is attached, so when one fails nothing has been placed.
    if (mode == 1) {
        for (Overlay* root : roots_) {
            if (!root->allocateBlock()) {
                loadFatal("Not enough memory for overlay system.");
                return 1;
            }
        }
    }
    for (Overlay* root : roots_) {
        uint8_t* block = mode == 1 ? root->block() : nullptr;
        root->attach(block, block ? block + std::max<size_t>(root->size(), 1) : nullptr);
    }
    return 1;
}

int OverlaySystem::enterRoom(RoomOverlay* record, RenderContext* ctx) {
    if (!record) return 1;
    // Rooms entered in one scene intersect their masks: 0110 and 0011 leave 0010, which is palette
    // 1. When nothing is left, the current palette stays.
    paletteRequest_ &= record->paletteMask;
    if (ctx) ctx->pauseClock();
    if (record->cluster) record->cluster->load();
    if (ctx) ctx->resumeClock();
    return 1;
}

void OverlaySystem::applyPalette(RenderContext* ctx) {
    if (rooms_.empty()) return;
    const uint32_t request = paletteRequest_;
    // Reset ahead of the early returns, so the next scene starts with every palette allowed even
    // if none is set now.
    paletteRequest_ = 0xFFFFFFFFu;
    if (request == 0 || !module_ || !ctx || !ctx->target()) return;
    const int i = std::countr_zero(request);
    if (i == module_->currentPalette || i >= module_->paletteCount()) return;
    module_->currentPalette = i;
    ctx->target()->setPalette(module_->palette(i));
}

// The value is only compared, so a name standing for another kind of object gives null.
OverlayItem* OverlaySystem::namedItem(const void* value) const {
    for (OverlayItem* item : named_)
        if (item == value) return item;
    return nullptr;
}

Cluster* OverlaySystem::addCluster(std::unique_ptr<Cluster> cluster) {
    Cluster* c = cluster.get();
    clusters_.push_back(c);
    named_.push_back(c);
    items_.push_back(std::move(cluster));
    return c;
}

Overlay* OverlaySystem::addOverlay(std::unique_ptr<Overlay> overlay, bool root) {
    Overlay* o = overlay.get();
    // A root overlay stays out of named_, so no block can take it as a child or as a room's
    // cluster.
    if (root)
        roots_.push_back(o);
    else
        named_.push_back(o);
    items_.push_back(std::move(overlay));
    return o;
}

RoomOverlay* OverlaySystem::addRoom(std::unique_ptr<RoomOverlay> record) {
    RoomOverlay* r = record.get();
    rooms_.push_back(std::move(record));
    return r;
}
