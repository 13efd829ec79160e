// Overlays: a module's on-demand resources grouped so that only what the
// current room needs is in memory, as its ".ovl" file describes them.
//
// A Cluster is a named group of textures, masks, sounds and nested groups,
// loaded and unloaded together. An Overlay is a set of clusters of which
// only one is loaded at a time; a root overlay (one without a name) owns one
// memory block, sized for its largest cluster, that all its clusters place
// their data in. A RoomOverlay ties a room to the cluster it needs, the
// palettes it may use and its backdrop. The OverlaySystem owns all of these:
// entering a room loads its cluster (unloading the cluster it replaces) and
// narrows the palette request that the module applies after the scene.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

class Mask;
class RenderContext;
class RoomNode;
class SoundFile;
class Texture;
class qvModule;

// Loading, making surfaces and placing data in a shared block, for clusters
// and overlays alike.
class OverlayItem {
public:
    // The most entries of each kind a block may name.
    static constexpr int kMaxEntries = 500;
    // Items nest at most this deep.
    static constexpr int kMaxNesting = 64;

    OverlayItem(qvModule* module, const char* name, int childCapacity);
    virtual ~OverlayItem() = default;
    OverlayItem(const OverlayItem&) = delete;
    OverlayItem& operator=(const OverlayItem&) = delete;

    // Refused (0) when full, when the child already has a parent, or when
    // it would nest too deep; the child's size counts as the kind says.
    virtual int addChild(OverlayItem* child);
    // Places the data of the item's objects in the block, up to `end`.
    virtual void attach(uint8_t* block, const uint8_t* end);
    virtual void childLoaded(OverlayItem* child) = 0;
    virtual void childSurfaces(OverlayItem* child) = 0;
    // 1 when the item changed state, 0 when it was already so.
    virtual int unload();
    virtual int load();
    virtual void releaseSurfaces();
    virtual void makeSurfaces();

    const std::string& name() const { return name_; }
    OverlayItem* parent() const { return parent_; }
    const std::vector<OverlayItem*>& children() const { return children_; }
    // Bytes the item's data needs in a block.
    size_t size() const { return size_; }
    bool loaded() const { return (state_ & kLoaded) != 0; }
    bool surfacesMade() const { return (state_ & kSurfacesMade) != 0; }
    // 1 for an item without children, else one more than its deepest child.
    int height() const { return height_; }

protected:
    enum State { kLoaded = 1, kSurfacesMade = 2 };
    virtual void countChild(const OverlayItem& child) = 0;

    qvModule* module_;
    size_t size_ = 0;
    int state_ = 0;
    int capacity_;
    std::vector<OverlayItem*> children_;  // owned by the overlay system
    std::string name_;
    OverlayItem* parent_ = nullptr;
    int height_ = 1;
};

class Cluster : public OverlayItem {
public:
    // Every object's data starts on a boundary of this many bytes in a
    // block; sizes count the padding.
    static constexpr size_t kPlacement = 8;

    Cluster(qvModule* module, const char* name, std::vector<Texture*> images, std::vector<Mask*> masks,
            std::vector<SoundFile*> sounds, int childCapacity);
    // Objects placed in a block stop using it: the block goes with the
    // system, the objects stay with the module.
    ~Cluster() override;

    void attach(uint8_t* block, const uint8_t* end) override;
    void childLoaded(OverlayItem* child) override;
    void childSurfaces(OverlayItem* child) override;
    int unload() override;
    int load() override;
    void releaseSurfaces() override;
    void makeSurfaces() override;

    const std::vector<Texture*>& images() const { return images_; }
    const std::vector<Mask*>& masks() const { return masks_; }
    const std::vector<SoundFile*>& sounds() const { return sounds_; }

    static size_t placed(size_t bytes) { return (bytes + kPlacement - 1) / kPlacement * kPlacement; }

protected:
    void countChild(const OverlayItem& child) override { size_ += child.size(); }

private:
    std::vector<Texture*> images_;
    std::vector<Mask*> masks_;
    std::vector<SoundFile*> sounds_;
    bool placedInBlock_ = false;
};

class Overlay : public OverlayItem {
public:
    Overlay(qvModule* module, const char* name, int childCapacity);

    void attach(uint8_t* block, const uint8_t* end) override;
    void childLoaded(OverlayItem* child) override;
    void childSurfaces(OverlayItem* child) override;

    OverlayItem* activeChild() const { return active_; }
    // A root overlay's block of its size: false when memory runs out.
    bool allocateBlock();
    uint8_t* block() const { return block_.get(); }

protected:
    void countChild(const OverlayItem& child) override {
        if (child.size() > size_) size_ = child.size();
    }

private:
    OverlayItem* active_ = nullptr;
    std::unique_ptr<uint8_t[]> block_;
};

// What a room needs: its cluster, the palettes it may show (bit i for the
// module's palette i) and its backdrop (an index into the module's
// backdrops; −1 when the room's picture is none of them, −2 when the
// module has no backdrops).
struct RoomOverlay {
    RoomNode* room = nullptr;
    uint32_t paletteMask = 0;
    OverlayItem* cluster = nullptr;
    int backdrop = -2;
};

class OverlaySystem {
public:
    explicit OverlaySystem(qvModule* module) : module_(module) {}
    // The rooms forget their records; the names of the clusters and
    // overlays (defined with the system as their owner) are removed.
    ~OverlaySystem();
    OverlaySystem(const OverlaySystem&) = delete;
    OverlaySystem& operator=(const OverlaySystem&) = delete;

    // Mode 0 does nothing; mode 1 gives every root overlay a block of its
    // size (fatal "Not enough memory for overlay system." when that fails);
    // then, for any mode but 0, every root overlay attaches its block (none
    // outside mode 1). Always 1.
    int allocate(int mode);
    // A room is drawn: its palettes narrow the request, and its cluster
    // loads with the context's clock paused. Always 1.
    int enterRoom(RoomOverlay* record, RenderContext* ctx);
    // After the scene: the lowest palette still requested (palette 0 when no
    // room narrowed the request) is set on the context's target when it is
    // not the module's current one. Nothing without room records.
    void applyPalette(RenderContext* ctx);

    qvModule* module() const { return module_; }
    uint32_t paletteRequest() const { return paletteRequest_; }
    const std::vector<Overlay*>& rootOverlays() const { return roots_; }
    const std::vector<Cluster*>& clusters() const { return clusters_; }
    const std::vector<std::unique_ptr<RoomOverlay>>& rooms() const { return rooms_; }
    // An item of this system that a block may name (a cluster or a named
    // overlay), or null.
    OverlayItem* namedItem(const void* value) const;

    // Building, for the reader.
    Cluster* addCluster(std::unique_ptr<Cluster> cluster);
    Overlay* addOverlay(std::unique_ptr<Overlay> overlay, bool root);
    RoomOverlay* addRoom(std::unique_ptr<RoomOverlay> record);

private:
    qvModule* module_;
    std::vector<std::unique_ptr<OverlayItem>> items_;
    std::vector<Overlay*> roots_;
    std::vector<Cluster*> clusters_;
    std::vector<OverlayItem*> named_;
    std::vector<std::unique_ptr<RoomOverlay>> rooms_;
    uint32_t paletteRequest_ = 0xFFFFFFFFu;
};

// Kinds of the lines of an overlay file.
constexpr int kOverlayEnd = 0;
constexpr int kOverlayImage = 1;
constexpr int kOverlayMask = 2;
constexpr int kOverlaySound = 3;
constexpr int kOverlayEndOfFile = 4;
constexpr int kOverlayBlank = 5;
constexpr int kOverlayName = 6;
constexpr int kOverlayPalette = 7;
constexpr int kOverlayUnknown = 8;

// Lines are read in pieces of at most this many characters.
constexpr int kOverlayLineLimit = 69;

struct OverlayLine {
    char text[kOverlayLineLimit + 1] = {};
    const char* word = nullptr;  // the line's first word (in `text`)
    char* rest = nullptr;        // what follows it, or null
};
// Reads one line and classifies its first word by the text after its last
// dot: "END", an image ("txr", "tga"), a mask ("msk"), a sound ("wav"), a
// palette ("plm"), a cluster or overlay name (no dot, or only a leading
// one), an unknown extension, a blank line, or the end of the file.
int readOverlayLine(std::FILE* file, OverlayLine& line);
int classifyOverlayWord(const char* word);

// Reads the module's overlay file (an empty system when it cannot be
// opened) and allocates with the given mode. Every fault in the file is
// fatal; when the fatal handler returns, reading stops with what was
// built so far.
std::unique_ptr<OverlaySystem> readOverlayFile(const char* path, qvModule* module, int allocate);
