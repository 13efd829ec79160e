// qvModule: one loaded world module. A module is what one set of model files
// brought: the scene graph of its ".b3d" file (the module is the scene
// reader's target), the tables its resource map fills (materials, textures,
// backdrop pictures, palettes, masks, sound sources, effect texts), its
// cameras, its overlay system, and the open resource file from which
// resources marked for later loading are read. The module owns all of it
// and every name its readers defined.
//
// It draws its scene from a camera with a set of view parameters, and its
// backdrop picture behind the scene.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/qv_object.h"
#include "render/b3d_reader.h"
#include "render/material.h"
#include "render/node.h"

class Mask;
class OverlaySystem;
class Palette;
class RenderContext;
class SoundSource;
class Texture;
class qvCamera;
struct ModuleResourceFile;
struct qvViewParams;

// The forms of a resource map.
constexpr int kResourceMapText = 1;    // "PRO", "pro": text lines, entries in files of their own
constexpr int kResourceMapBinary = 2;  // "res": entries embedded
constexpr int kResourceMapMapped = 3;  // "rmp": entries embedded, used in place through a mapping

// A table of objects the module owns, also readable as a plain array of
// pointers (the render context walks textures and masks that way).
template <class T>
class ModuleTable {
public:
    int size() const { return static_cast<int>(view_.size()); }
    // Null outside the table.
    T* operator[](int i) const { return i >= 0 && i < size() ? view_[static_cast<size_t>(i)] : nullptr; }
    T* const* data() const { return view_.data(); }
    void set(int i, std::unique_ptr<T> item) {
        view_[static_cast<size_t>(i)] = item.get();
        owned_[static_cast<size_t>(i)] = std::move(item);
    }
    // Adds an entry at the end; its index.
    int append(std::unique_ptr<T> item) {
        view_.push_back(item.get());
        owned_.push_back(std::move(item));
        return size() - 1;
    }
    // Makes `count` empty entries. Objects of an earlier table stay alive
    // with the module: names in the name table may still refer to them.
    void resize(int count) {
        for (auto& item : owned_)
            if (item) retired_.push_back(std::move(item));
        owned_.clear();
        owned_.resize(static_cast<size_t>(count));
        view_.assign(static_cast<size_t>(count), nullptr);
    }
    void clear() {
        view_.clear();
        owned_.clear();
        retired_.clear();
    }

private:
    std::vector<T*> view_;
    std::vector<std::unique_ptr<T>> owned_;
    std::vector<std::unique_ptr<T>> retired_;
};

class qvModule : public qvObject, public B3dTarget {
public:
    static constexpr int kRoadMaterialSlots = 6;
    using ProgressFn = void (*)();

    // An empty module with a copy of the name (none for null).
    explicit qvModule(const char* name = nullptr);
    // A module whose tables have the given counts, for a world generated in
    // code: zero-filled materials, empty pointer tables, and a sound table
    // of `soundFiles` entries. Palettes are added with addPalette; a palette
    // count of 0 is fatal ("Palettes may be 1 or more!").
    qvModule(int palettes, int materials, int textures, int backdrops, int masks, int soundFiles,
             int soundSources);
    ~qvModule() override;

    const char* name() const { return name_.c_str(); }
    // Run once per section keyword and every tenth texture of the resource
    // map, and every fifth record of the scene file.
    void setProgress(ProgressFn fn) { progress_ = fn; }
    ProgressFn progressCallback() const { return progress_; }

    // The frames drawn of this module by every view: each view's frame
    // takes the next number, so that two views drawing it never share one.
    uint32_t takeFrameNumber() { return frameCounter_++; }

    // The scene file: 1 on success, 0 when it does not follow the layout
    // (what was read stays with the module) or is too large to read (said
    // in the log under `path`).
    int readB3d(std::FILE* file, const char* path = "scene file");
    // The resource map in the given form (the file positioned at its start;
    // `path` opens the mapping and the sector reader of the binary forms, and
    // may be null for a "res" map). Names of text-form entries are opened in
    // `folder` (".\" meaning the working folder). The binary forms hand the
    // file to the module, which keeps it open; the caller closes a text map.
    // Null on success, else the error text: "illegal keyword %s", "num
    // materials", or the name of the entry that could not be made (the
    // picture-file error code tells why).
    const char* readResourceMap(const char* folder, std::FILE* file, int form, const char* path);

    // B3dTarget.
    qvModule* module() override { return this; }
    void setMaterialNames(std::vector<std::string> names) override;
    void addTopLevelNode(qvNode* node) override;
    void addCamera(const char* name, const char* spaceName, const char* treeName) override;
    void progress() override;

    // Top-level nodes: spaces, and everything else.
    qvNode* nodes() const { return forest_.nodes(); }
    qvNode* spaces() const { return forest_.spaces(); }
    // Each top-level node's traverse: the node list, then the spaces.
    void traverse(NodeVisitor visitor, void* data) { forest_.traverse(visitor, data); }
    // The last node of that name among all top-level trees.
    qvNode* findNode(const char* name) { return forest_.findNode(name); }
    // Joins the road paths of every room with those of the rooms its
    // portals lead to; run once the module's links are resolved.
    void connectRoomRoads();

    // The current camera (the last one the scene file gave, or the one the
    // program set); null without one.
    qvCamera* camera() const { return cameras_.empty() ? nullptr : cameras_.back().get(); }
    void setCamera(std::unique_ptr<qvCamera> camera);

    // Tables.
    int materialCount() const { return static_cast<int>(materials_.size()); }
    MaterialRecord* materials() { return materials_.data(); }
    const MaterialRecord* materials() const { return materials_.data(); }
    ModuleTable<Texture>& textures() { return textures_; }
    ModuleTable<Texture>& backdrops() { return backdrops_; }
    ModuleTable<Mask>& masks() { return masks_; }
    ModuleTable<SoundSource>& soundSources() { return soundSources_; }
    const ModuleTable<Texture>& textures() const { return textures_; }
    const ModuleTable<Texture>& backdrops() const { return backdrops_; }
    const ModuleTable<Mask>& masks() const { return masks_; }
    const ModuleTable<SoundSource>& soundSources() const { return soundSources_; }
    int paletteCount() const { return palettes_.size(); }
    Palette* palette(int i) const { return palettes_[i]; }
    // Stores the palette in the next slot of a module made from counts and
    // returns its index; beyond the declared count it is fatal ("Palettes
    // more then declared.").
    int addPalette(std::unique_ptr<Palette> palette);

    // EFFECTS: names and value texts (a value may be missing: null).
    int effectCount() const { return static_cast<int>(effects_.size()); }
    const char* effectName(int i) const;
    const char* effectValue(int i) const;

    // The material index in road slot 0..5 (0 when not named).
    int roadMaterial(int slot) const;
    // True while the resource map is read from a mapped file.
    bool mapped() const { return mapped_; }

    OverlaySystem* overlaySystem() const { return overlay_.get(); }
    void setOverlaySystem(std::unique_ptr<OverlaySystem> overlay);
    // The palette the overlay system applied last (−1 none yet).
    int currentPalette = -1;

    // Gives the context this module's material, texture and mask tables.
    void bindResources(RenderContext* ctx) const;
    // Draws the camera's tree from the camera, then lets the overlay system
    // switch the target's palette to the one the rooms drawn asked for.
    void drawScene(qvCamera* camera, const qvViewParams& params, int flags, RenderContext* ctx);
    // Draws the backdrop picture chosen by the parameters for a camera
    // turned by yaw, pitch and roll (radians).
    void drawBackdrop(const qvCamera* camera, float yaw, float pitch, float roll, RenderContext* ctx,
                      const qvViewParams& params) const;

private:
    friend class ResourceMapReader;
    struct Effect {
        std::string name;
        bool hasValue = false;
        std::string value;
    };

    std::string name_;
    ProgressFn progress_ = nullptr;
    SceneForest forest_;
    std::vector<std::unique_ptr<qvCamera>> cameras_;
    std::vector<MaterialRecord> materials_;
    ModuleTable<Texture> textures_;
    ModuleTable<Texture> backdrops_;
    ModuleTable<Palette> palettes_;
    int declaredPalettes_ = 0;
    uint32_t frameCounter_ = 0;
    ModuleTable<Mask> masks_;
    ModuleTable<SoundSource> soundSources_;
    std::vector<Effect> effects_;
    std::unique_ptr<OverlaySystem> overlay_;
    bool mapped_ = false;
    int roadMaterials_[kRoadMaterialSlots] = {};
    // The open files of binary maps (a module normally reads one).
    std::vector<std::unique_ptr<ModuleResourceFile>> resourceFiles_;
    std::string error_;
};

// Draws `root` as seen from the camera: the parameters go to the context,
// the camera's view is loaded, the context is told the root's module, and
// the root's render pass runs. Nothing without a camera, context or root.
void renderFromCamera(qvCamera* camera, qvNode* root, const qvViewParams& params, int flags,
                      RenderContext* ctx);

// The first material of the module with exactly that name, its position in
// `index`; null (and `index` untouched) when there is none.
MaterialRecord* findMaterial(const char* name, qvModule* module, int& index);
// The same without the position: how the effects and the landscape find
// their materials by name (case counts).
MaterialRecord* findEffectMaterial(const char* name, qvModule* module);
