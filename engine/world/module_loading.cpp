// Module loading: the file half (scene file, resource map, overlay file),
// which any thread may run, and the device half, which the main thread runs.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "engine/display_device.h"
#include "engine/dx_errors.h"
#include "engine/name_table.h"
#include "engine/pixel_formats.h"
#include "engine/sys_appl.h"
#include "engine/task_trace.h"
#include "engine/warning_log.h"
#include "engine/world/view3d.h"
#include "platform/fs.h"
#include "platform/result_codes.h"
#include "render/display_format.h"
#include "render/group_nodes.h"
#include "render/mask.h"
#include "render/mesh_preparation.h"
#include "render/overlay.h"
#include "render/palette.h"
#include "render/picture_file.h"
#include "render/pixel_colour.h"
#include "render/render_flags.h"
#include "render/surface.h"
#include "render/texture.h"
#include "render/world_module.h"
#include "sound/sound_layer.h"

namespace {

// Consulted after a scene file fails to read: with less than this available the failure is
// reported as a lack of memory, otherwise as a bad file.
constexpr long kLowMemory = 500000;
constexpr size_t kMemoryProbe = 50000;
const char* const kWorkingFolder = ".\\";

// Without an application object the answer is false, and the loaders below then skip soundInit.
bool soundWanted() {
    qvSysAppl* app = application();
    return app && app->soundFlag;
}

uint32_t appDisplayFlags() {
    qvSysAppl* app = application();
    return app ? app->displayFlags : 0;
}

// Folder and name joined; the working folder is left out.
std::string joinPath(const char* folder, const char* name) {
    // No separator is inserted, so a folder has to end in one: "maps\" and "aa.b3d" give
    // "maps\aa.b3d". A null folder counts as the working folder.
    if (!folder || std::strcmp(folder, kWorkingFolder) == 0) return name;
    return std::string(folder) + name;
}

void checkPathLength(const char* folder, const char* name) {
    // The 1 stands for the terminating null. The folder counts in full even when it is ".\", which
    // joinPath leaves out.
    if (std::strlen(folder ? folder : "") + std::strlen(name) + 1 >= qvView3D::kPathLimit)
        fatalError("The path is too long.");
}

// The path without its extension, ending in '.': the extension begins at
// the first '.' of the file name (after the last separator), so that a
// folder such as "..\" keeps its dots.
std::string pathStem(const std::string& path) {
    const size_t slash = path.find_last_of("\\/");
    // The search starts behind the last separator: "..\maps\aa.b3d" gives "..\maps\aa.". A name
    // with two dots is cut at the first, and one without a dot just gains the final '.'.
    const size_t dot = path.find('.', slash == std::string::npos ? 0 : slash + 1);
    return (dot == std::string::npos ? path : path.substr(0, dot)) + ".";
}

// Takes and frees one block, so that a heap exhausted by the load ends the process here with a
// clear message rather than at some later allocation.
void probeMemory() {
    void* block = std::malloc(kMemoryProbe);
    if (!block) fatalError("Not enough memory\n");
    std::free(block);
}

// Texture flags the materials ask for.
void markMaterialTextures(qvModule& module) {
    for (int i = 0; i < module.materialCount(); ++i) {
        MaterialRecord& m = module.materials()[i];
        if (!m.texture) continue;
        // The black key is set first because the next test reads it back: a material with both
        // flags gets a keyed texture and does not ask for intensity. prepareModuleForDevice later
        // picks the textures to key by the same flag, so this has to run before it.
        if (m.flags & kMaterialTextureAlpha) m.texture->setFlags(kTextureBlackKey);
        if ((m.flags & kMaterialModulateBelow) && !(m.texture->flags() & kTextureBlackKey))
            m.texture->setFlags(kTextureIntensity);
    }
}

void readOverlay(qvModule& module, const std::string& stem, int kind) {
    // The flag is 0 for a mapped resource file, and for a binary one when Direct3D draws. A binary
    // file without Direct3D and the text form give 1.
    const int allocate =
        kind == kResourceMapMapped || (kind == kResourceMapBinary && displayFormat().direct3D) ? 0 : 1;
    const std::string path = stem + "ovl";
    module.setOverlaySystem(readOverlayFile(path.c_str(), &module, allocate));
}

// A keyed texture's key is the palette colour of its material, as a 5-6-5
// pixel; a device that cannot key it is worth a warning, not a stop.
void keyTexture(Texture& texture, const Palette& palette, int colourIndex) {
    // The palette holds three bytes per colour, and the mask keeps the index within its 256
    // entries: index 258 becomes 2 and reads from byte 6.
    const uint8_t* rgb = palette.rgb() + (colourIndex & 0xff) * 3;
    const uint32_t result = texture.setColourKey(packRgb(kPixelFormat565, rgb[0], rgb[1], rgb[2]));
    if (!platform::failed(result)) return;
    char name[64];
    dxErrorName(result, name, sizeof name);
    warning(name, static_cast<long>(result));
}

// Touches just the first backdrop, and that one only when the application's display flags ask for
// it. With no application the flags are 0 and no surface is made here.
void createBackdropSurface(qvModule& module) {
    if (module.backdrops().size() > 0 && module.backdrops()[0] && (appDisplayFlags() & kSurfaceBlitTextures))
        module.backdrops()[0]->createSurface(0);
}

}  // namespace

// Runs in one go what loadModuleStep splits between its steps 1 and 2. The module is added before
// it is prepared, as in step 2, because the preparation looks up the base module. Failures in the
// file half end the process instead of returning null.
qvModule* qvView3D::loadModule(const char* folder, const char* sceneFile, const char* resourceFile) {
    qvModule* module = readModuleFiles(folder, sceneFile, resourceFile);
    addModule(module);
    prepareModuleForDevice(module);
    return module;
}

qvModule* qvView3D::readModuleFiles(const char* folder, const char* sceneFile, const char* resourceFile) {
    if (!sceneFile || std::strlen(sceneFile) >= kSceneNameBuffer) fatalError("Incorrect b3d file name");
    std::string fileName = sceneFile;
    // A quoted name loses its first and last characters; a lone quote becomes empty and is refused
    // by the length test below.
    if (!fileName.empty() && fileName[0] == '"')
        fileName = fileName.size() >= 2 ? fileName.substr(1, fileName.size() - 2) : "";
    // Four characters are cut off as the extension, so at least one must remain for the module's
    // name.
    if (fileName.size() < 5) fatalError("Incorrect b3d file name");
    // "aa.b3d" gives the module name "aa". Portals refer to the module by this name, and
    // onModuleLoaded compares it exactly when it links them.
    auto module = std::make_unique<qvModule>(fileName.substr(0, fileName.size() - 4).c_str());

    checkPathLength(folder, fileName.c_str());
    const std::string scenePath = joinPath(folder, fileName.c_str());
    std::FILE* file = platform::openFile(scenePath, "rb");
    if (!file) fatalError((scenePath + " is not found").c_str());

    // In a background load this half runs on the pump's worker thread, so the callback is called
    // there too.
    if (loadProgress_) {
        loadProgress_();
        module->setProgress(loadProgress_);
    }
    // The owner stays set while the scene, resource and overlay files are read, and is cleared
    // just before the module is handed over.
    NameTable::setOwner(module.get());
    const int read = module->readB3d(file, scenePath.c_str());
    std::fclose(file);
    if (!read) fatalError(availableMemory() < kLowMemory ? "Not enough memory\n" : "*.b3d is bad");

    // Without a resource file name the scene's own path supplies the stem, so "maps\aa.b3d" leads
    // to "maps\aa.res" and "maps\aa.ovl".
    const std::string stem = pathStem(resourceFile ? joinPath(folder, resourceFile) : scenePath);
    if (soundWanted()) soundInit();
    // The form of resource file found decides how the overlay is read, so this comes before
    // readOverlay. The textures have to be there before their materials mark them.
    const int kind = readResourceFile(module.get(), folder, (stem + "res").c_str());
    readOverlay(*module, stem, kind);
    markMaterialTextures(*module);
    probeMemory();
    NameTable::setOwner(nullptr);
    // Ownership passes to the caller, which hands the module to addModule.
    return module.release();
}

void qvView3D::prepareModuleForDevice(qvModule* module) {
    createBackdropSurface(*module);
    qvModule* base = baseModule();
    // A missing base palette is tolerated at first. It becomes fatal when the module has masks to
    // convert, or when Direct3D draws.
    Palette* basePalette = base && base->paletteCount() > 0 ? base->palette(0) : nullptr;
    if (module->masks().size() > 0) {
        if (!basePalette) fatalError("Module has masks and has not palette");
        for (int i = 0; i < module->masks().size(); ++i)
            if (Mask* mask = module->masks()[i]) mask->convertToDisplay(basePalette->rgb());
    }
    // Without a device the faces are drawn in software as they were read.
    if (!displayFormat().direct3D) return;
    if (!basePalette) fatalError("Base module have not palette");
    // A module without its own colour table (the vehicles') colours its
    // plain faces from the one the world is drawn with.
    prepareModuleMeshes(*module, (globalRenderFlags & kRenderIntensity) != 0, true, basePalette);
    // Surfaces come in three passes: textures used by textured materials, then masks, then the
    // textures still without one. The first pass can set the clamp flag from the material before
    // the surface is made.
    for (int i = 0; i < module->materialCount(); ++i) {
        MaterialRecord& m = module->materials()[i];
        Texture* t = m.texture;
        if (!(m.flags & kMaterialTextured) || !t) continue;
        // A size exponent of 0 is accepted only when the width or the height is 1.
        if (t->levelSizeExponent() == 0 && t->width() != 1 && t->height() != 1)
            fatalError("check format(resolution) of ", m.name);
        if (m.flags & kMaterialNoTile) t->setFlags(kTextureClamp);
        // A texture shared by several materials gets its surface at the first of them; the flag
        // test skips it afterwards. A failure is logged with the material's name and index, and
        // loading goes on.
        if ((t->flags() & kTextureLoaded) && !(t->flags() & kTextureHasSurface) &&
            !t->createSurface(t->flags() & kTextureDeferred))
            warning(m.name, i);
        if (t->kind() == kTextureKindBump) m.flags |= kMaterialBumpLayer;
        if ((m.flags & kMaterialBumpLayer) && !texOpBumpEnvMap) t->setKind(kTextureKind4444);
    }
    for (int i = 0; i < module->masks().size(); ++i)
        if (Mask* mask = module->masks()[i]; mask && (mask->flags() & kMaskLoaded)) mask->createSurface();
    for (int i = 0; i < module->textures().size(); ++i) {
        Texture* t = module->textures()[i];
        if (t && (t->flags() & kTextureLoaded) && !(t->flags() & kTextureHasSurface))
            t->createSurface((t->flags() & kTextureDeferred) ? 3 : 2);
    }
    // Keys once every surface is made.
    for (int i = 0; i < module->materialCount(); ++i) {
        // The colour comes from the base module's palette even if this module has its own. A
        // texture shared by several materials is keyed once for each, in material order.
        const MaterialRecord& m = module->materials()[i];
        if ((m.flags & kMaterialTextured) && m.texture && (m.texture->flags() & kTextureBlackKey))
            keyTexture(*m.texture, *basePalette, m.colourIndex);
    }
}

// Replaces the extension of the path and opens the first form that exists. Returns that form's
// kind, or 0 for a path without any '.'; finding no file at all is fatal.
int qvView3D::readResourceFile(qvModule* module, const char* folder, const char* path) {
    std::string base = path;
    const size_t dot = base.rfind('.');
    if (dot == std::string::npos) return 0;
    base.resize(dot + 1);
    static const struct {
        const char* extension;
        int kind;
    } kForms[] = {{"rmp", kResourceMapMapped},
                  {"res", kResourceMapBinary},
                  {"PRO", kResourceMapText},
                  {"pro", kResourceMapText}};
    // The order is the priority: for "maps\aa.res", an existing "maps\aa.rmp" is taken and the
    // .res file is not opened.
    for (const auto& form : kForms) {
        const std::string candidate = base + form.extension;
        std::FILE* file = platform::openFile(candidate, "rb");
        if (!file) continue;
        const std::string resolved = platform::resolvePath(candidate);
        const char* error = module->readResourceMap(folder, file, form.kind, resolved.c_str());
        // The stream is closed here for the text form alone; for the other two this function
        // leaves it open.
        if (form.kind == kResourceMapText) std::fclose(file);
        if (error) {
            char text[512];
            std::snprintf(text, sizeof text,
                          "A problem was found in the resource file of %s module. (%s)(%s)", module->name(),
                          error, pictureErrorText(pictureError()));
            fatalError(text);
        }
        return form.kind;
    }
    fatalError("*.pro/*.res file is absent", path);
}

// Loads a module from a resource file alone, with no scene. Its name is the file name as given,
// extension included.
qvModule* qvView3D::loadResourceModule(const char* folder, const char* fileName) {
    auto module = std::make_unique<qvModule>(fileName);
    checkPathLength(folder, fileName);
    const std::string path = joinPath(folder, fileName);
    if (loadProgress_) {
        loadProgress_();
        module->setProgress(loadProgress_);
    }
    if (soundWanted()) soundInit();
    const int kind = readResourceFile(module.get(), folder, path.c_str());
    // Reached only when the path has no '.', since a missing file has already ended the process.
    // The new module is deleted on return.
    if (kind == 0) {
        modules_ = nullptr;
        return nullptr;
    }
    // Cuts at the last '.', as readResourceFile does, so both files share one base name.
    readOverlay(*module, path.substr(0, path.rfind('.') + 1), kind);
    modules_ = module.release();
    createBackdropSurface(*modules_);
    probeMemory();
    return modules_;
}

qvModule* qvView3D::createEmptyModule(int palettes, int materials, int textures, int backdrops, int masks,
                                      int soundFiles, int soundSources) {
    if (soundWanted()) soundInit();
    std::unique_ptr<Palette> palette;
    // A caller that asks for no palette gets a default one. The count becomes 1 so that the module
    // is constructed for it, and the palette itself is added at the end.
    if (palettes <= 0) {
        palette = std::make_unique<Palette>();
        palette->setGreyRamp();
        palette->setBasicColours();
        palette->buildOpacityTables(4, 8);
        palette->buildIntensityTables(32);
        palette->buildFogTables(32, 4);
        palettes = 1;
    }
    auto* module = new qvModule(palettes, materials, textures, backdrops, masks, soundFiles, soundSources);
    modules_ = module;
    if (const char* unresolved = NameTable::resolveLinks()) fatalError(unresolved);
    // One space serves as the camera's position and as its root, so the view has a room to start
    // from although no scene was read.
    auto* space = new qvSpace("r_obs");
    space->setMatrix(translationMatrix(0, -10, 0), qvSpace::kAbsolute);
    module->addTopLevelNode(space);
    auto camera = std::make_unique<qvCamera>();
    camera->space = space;
    camera->root = space;
    module->setCamera(std::move(camera));
    NameTable::define("r_obs", space);
    if (palette) module->addPalette(std::move(palette));
    return module;
}
