// World modules: construction and destruction, the scene file's target,
// the tables, and drawing the scene from a camera.
#include "render/world_module.h"

#include <algorithm>
#include <cstring>

#include "engine/name_table.h"
#include "platform/gfx_commands.h"
#include "render/camera.h"
#include "render/display_format.h"
#include "render/face_drawing.h"
#include "render/group_nodes.h"
#include "render/load_fatal.h"
#include "render/mask.h"
#include "render/overlay.h"
#include "render/palette.h"
#include "render/picture_file.h"
#include "render/rasteriser.h"
#include "render/render_context.h"
#include "render/resource_map.h"
#include "render/sector_reader.h"
#include "render/texture.h"
#include "sound/sound_layer.h"
#include "sound/sound_source.h"

// Builds and tears down a module, fills its tables from counts or from what the scene reader hands
// over, and draws its node tree. Drawing runs from drawScene() to renderFromCamera(), which loads
// the parameters into the context, applies the camera, names the module and renders the root; the
// overlay system then applies the palette. The context receives plain pointers to the module's
// arrays, so a table that is rebuilt must be bound again.
ModuleResourceFile::~ModuleResourceFile() {
    if (sectors) sectors->close();
    sectors.reset();
    pictures.reset();
    mapping.close();
    if (stream) std::fclose(stream);
}

qvModule::qvModule(const char* name) : name_(name ? name : "") {}

qvModule::qvModule(int palettes, int materials, int textures, int backdrops, int masks, int soundFiles,
                   int soundSources) {
    if (palettes <= 0) loadFatal("Palettes may be 1 or more!");
    // Should loadFatal() return, the clamp still keeps the declared count from being negative, and
    // the other counts are clamped the same way.
    declaredPalettes_ = std::max(palettes, 0);
    materials_.resize(static_cast<size_t>(std::max(materials, 0)));
    textures_.resize(std::max(textures, 0));
    backdrops_.resize(std::max(backdrops, 0));
    masks_.resize(std::max(masks, 0));
    soundSources_.resize(std::max(soundSources, 0));
    soundCreateTable(std::max(soundFiles, 0));
}

qvModule::~qvModule() {
    // Names go before the objects they stand for, so that no lookup reaches a destroyed one.
    NameTable::removeOwner(static_cast<const void*>(this));
    // First, while the rooms and resources it points at are alive: they
    // forget the overlay records and the blocks that go with the system.
    overlay_.reset();
    materials_.clear();
    textures_.clear();
    backdrops_.clear();
    palettes_.clear();
    masks_.clear();
    soundSources_.clear();
    effects_.clear();
    cameras_.clear();
    forest_.clear();
    resourceFiles_.clear();
}

int qvModule::readB3d(std::FILE* file, const char* path) {
    // The leading :: picks the free reader; without it the name would find this member.
    return ::readB3d(file, *this, displayFormat().direct3D, path);
}

// Replaces the whole table, so pointers to earlier records go stale. A longer name is cut to
// kMaterialNameLength characters and the end mark follows them, so the name array needs one
// element more than that.
void qvModule::setMaterialNames(std::vector<std::string> names) {
    materials_.assign(names.size(), MaterialRecord{});
    for (size_t i = 0; i < names.size(); ++i) {
        const size_t n = std::min(names[i].size(), static_cast<size_t>(kMaterialNameLength));
        std::memcpy(materials_[i].name, names[i].data(), n);
        materials_[i].name[n] = 0;
    }
}

void qvModule::addTopLevelNode(qvNode* node) {
    forest_.addTopLevelNode(node, this);
}

void qvModule::addCamera(const char* name, const char* spaceName, const char* treeName) {
    auto camera = std::make_unique<qvCamera>();
    // The name is defined with this module as owner, so that the destructor's removeOwner() covers
    // it; the previous owner is put back afterwards. Moving the pointer into cameras_ does not
    // move the camera, so the defined address stays good.
    const void* previous = NameTable::owner();
    NameTable::setOwner(static_cast<const void*>(this));
    NameTable::define(name, camera.get());
    camera->readBody(spaceName, treeName);
    NameTable::setOwner(previous);
    cameras_.push_back(std::move(camera));
}

void qvModule::progress() {
    if (progress_) progress_();
}

// Adds to the list rather than replacing: earlier cameras stay alive until the module goes, and
// null leaves the current one in place.
void qvModule::setCamera(std::unique_ptr<qvCamera> camera) {
    if (camera) cameras_.push_back(std::move(camera));
}

// Walks only the top level of the node list; a room nested under another node is not reached from
// here.
void qvModule::connectRoomRoads() {
    for (qvNode* n = forest_.nodes(); n; n = n->nextSibling())
        if (n->getType() == ntRoom) static_cast<RoomNode*>(n)->connectRoads();
}

int qvModule::addPalette(std::unique_ptr<Palette> palette) {
    // With 2 palettes declared, the third call finds a size of 2 and is refused.
    if (palettes_.size() >= declaredPalettes_) {
        loadFatal("Palettes more then declared.");
        return -1;
    }
    return palettes_.append(std::move(palette));
}

const char* qvModule::effectName(int i) const {
    if (i < 0 || i >= effectCount()) return nullptr;
    return effects_[static_cast<size_t>(i)].name.c_str();
}

// Null stands for a bad index or an effect without a value; a value that is present but empty
// gives a pointer to an empty text.
const char* qvModule::effectValue(int i) const {
    if (i < 0 || i >= effectCount() || !effects_[static_cast<size_t>(i)].hasValue) return nullptr;
    return effects_[static_cast<size_t>(i)].value.c_str();
}

int qvModule::roadMaterial(int slot) const {
    return slot >= 0 && slot < kRoadMaterialSlots ? roadMaterials_[slot] : 0;
}

void qvModule::setOverlaySystem(std::unique_ptr<OverlaySystem> overlay) {
    overlay_ = std::move(overlay);
}

// ---- drawing ------------------------------------------------------------

void qvModule::bindResources(RenderContext* ctx) const {
    if (!ctx) return;
    // Starting from the context's present tables keeps the fields that are not set here.
    ResourceTables tables = ctx->resources();
    tables.materials = materials_.data();
    tables.materialCount = materialCount();
    tables.textures = textures_.data();
    tables.textureCount = textures_.size();
    tables.masks = masks_.data();
    tables.maskCount = masks_.size();
    ctx->bindResources(tables);
}

void qvModule::drawScene(qvCamera* camera, const qvViewParams& params, int flags, RenderContext* ctx) {
    if (!camera) return;
    renderFromCamera(camera, camera->root, params, flags, ctx);
    // This has to follow the drawing, because the rooms drawn make the palette request. It also
    // runs when the camera has no root and nothing was drawn.
    if (overlay_ && ctx) overlay_->applyPalette(ctx);
}

void renderFromCamera(qvCamera* camera, qvNode* root, const qvViewParams& params, int flags,
                      RenderContext* ctx) {
    if (!camera || !ctx || !root) return;
    // The scale is turned round: a params.detail of 30 becomes 70, and values outside 0..100 end
    // at 100 or 0.
    ctx->detail = std::clamp(100 - params.detail, 0, 100);
    ctx->distanceCoefficient = params.distanceCoefficient;
    ctx->farPlane = params.farPlane;
    ctx->nearPlane = params.nearPlane;
    ctx->setFog(params.fogStart, params.fogEnd, params.fogColour);
    ctx->setAmbient(params.ambient, params.ambientGreen, params.ambientBlue);
    ctx->intensityMapSlot = params.contextIndex;
    ctx->pendingMapReload = params.contextValue;
    // Stopping here leaves the mirror parity and the device states untouched, though the
    // parameters above stay in the context.
    if (!camera->apply(ctx)) return;
    // A mirrored picture turns the faces' winding round, as a mirror in
    // the scene does.
    const bool mirrored = camera->mirror != 0;
    // The parity is toggled, not set, so a mirrored camera within an already mirrored state
    // cancels out. The second toggle below restores it, so nothing may return between the two.
    if (mirrored) setRasterMirrorParity(!rasterMirrorParity());
    platform::GfxCommands* device = ctx->device();
    if (device) {
        setDefaultRenderStates();
        device->setRenderState(platform::GfxRenderState::CullMode, deviceCullMode(false));
    }
    // Must come before the render: a ViewRenderContext has the module bind its tables in this
    // call. With a null module it keeps the tables bound before.
    ctx->setModule(root->module);
    root->render(flags, ctx);
    if (mirrored) setRasterMirrorParity(!rasterMirrorParity());
    if (device) device->setRenderState(platform::GfxRenderState::ZEnable, 0);
}

MaterialRecord* findEffectMaterial(const char* name, qvModule* module) {
    int index = 0;
    return findMaterial(name, module, index);
}

// The result points into the module's own array, so it lasts only until setMaterialNames() or
// another rebuild of the table.
MaterialRecord* findMaterial(const char* name, qvModule* module, int& index) {
    if (!name || !module) return nullptr;
    MaterialRecord* m = module->materials();
    for (int i = 0; i < module->materialCount(); ++i) {
        if (std::strcmp(m[i].name, name) == 0) {
            index = i;
            return &m[i];
        }
    }
    return nullptr;
}
