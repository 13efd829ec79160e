// qvView3D: a view that draws world modules in 3-D. It keeps the list of
// loaded modules (the head is the base module, the first one with a
// palette), loads modules from their scene, resource and overlay files,
// links the portals of a new module to the rooms of those already loaded and
// unlinks them again, switches the camera into a room of another module, and
// draws from its camera through its render context.
//
// Loading is split in two halves: the files (scene, resource map, overlay)
// and the device work (geometry for the device, texture and mask surfaces,
// colour keys). GL objects belong to the main thread, so a background load
// reads the files on the module pump's worker and does the device half when
// the main thread completes it. Every loading failure is fatal.
#pragma once

#include <memory>

#include "engine/view.h"
#include "render/camera.h"

class AnmRegistry;
class ModulePump;
class RenderContext;
class Surface;
class qvModule;
class qvNode;
struct qvMatrix;

// What a background load hands between its three steps (see
// qvView3D::loadModuleStep): the module read, the view, and the modules the
// first step dropped, which the second deletes.
struct ModuleLoadRecord {
    static constexpr int kDropCapacity = 100;
    qvModule* module = nullptr;
    class qvView3D* view = nullptr;
    qvModule* dropped[kDropCapacity] = {};
    int dropWrite = 0;
    int dropRead = 0;
};

class qvView3D : public qvView {
public:
    static constexpr int kPostedCapacity = 100;
    // The longest scene file name the loader takes (quotes included).
    static constexpr int kSceneNameBuffer = 84;
    // Folder and file name together stay below this length.
    static constexpr int kPathLimit = 128;

    // Over the parent's rectangle (0, 0, 0 for the whole parent), drawing
    // from `camera` (may be null) with `params` (may be null: defaults).
    qvView3D(qvView* parent, const SurfaceRect& rect, qvCamera* camera, const qvViewParams* params);
    ~qvView3D() override;

    // qvView.
    void setMode(int width, int height, int depth, uint32_t displayFlags) override;
    void setRect(const SurfaceRect& rect) override;
    void execute() override { render(); }
    void prepare() override;
    int drawStatistics(qvView* baseView, int y) override;

    // Draws one frame from the camera; nothing without one.
    virtual void render();
    virtual void onPosted(int value) { (void)value; }
    int dispatchPosted();
    virtual void onModuleLoaded(qvModule* module);
    // One step of a background load: 0 and 2 on the main thread, 1 on the
    // pump's worker. Steps 1 and 2 return the record's module.
    virtual qvModule* loadModuleStep(const char* name, int step, ModuleLoadRecord* record);
    // The files of module `name`: folder ".\", "<name>.b3d", "<name>.res".
    // Each out buffer holds kPathLimit characters.
    virtual void moduleFileNames(const char* name, char* folder, char* sceneFile, char* resourceFile);
    virtual void onModuleReady(qvModule* module) { (void)module; }
    virtual void matrixToAngles(const qvMatrix& m, float& a, float& b, float& c);
    virtual void drawScene();
    virtual void updateCamera();
    virtual void drawForeground();
    // The registry told about modules coming and going; none here.
    virtual AnmRegistry* anmRegistry() { return nullptr; }

    // Posted values: a ring of 100 that keeps at most 99.
    int postValue(int value);
    int takeValue();

    // Modules.
    qvModule* modules() const { return modules_; }
    qvModule* baseModule() const { return modules_; }
    qvModule* findModule(const char* name) const;
    void addModule(qvModule* module);
    // Draws someone else's module list; the view never unloads it.
    void useModule(qvModule* module);
    void findViewNodes();
    // Reads a module's files and prepares it for the device.
    qvModule* loadModule(const char* folder, const char* sceneFile, const char* resourceFile);
    // The file half of loadModule (any thread) and its device half (main
    // thread only).
    qvModule* readModuleFiles(const char* folder, const char* sceneFile, const char* resourceFile);
    void prepareModuleForDevice(qvModule* module);
    // The resource map beside `path` in the first form that opens; its kind
    // (3 "rmp", 2 "res", 1 "PRO"/"pro"), or 0 when the path has no '.'.
    int readResourceFile(qvModule* module, const char* folder, const char* path);
    // A module of a resource file alone; it replaces the module list.
    qvModule* loadResourceModule(const char* folder, const char* fileName);
    // A module made in code with a camera on a space "r_obs"; it replaces
    // the module list. A palette count of 0 or less builds a default palette.
    qvModule* createEmptyModule(int palettes, int materials, int textures, int backdrops, int masks,
                                int soundFiles, int soundSources);
    // Unlinks the module's portals (the module is not deleted).
    void unloadModule(qvModule* module);
    void unloadAllModules();
    // Ends the modules of a world that was left, as `unloadAllModules`
    // does, but leaves the sound layer and the names others defined (a
    // front end's clusters) alone: each module takes only its own names
    // with it. The view's nodes found by name are forgotten.
    void unloadOwnModules();
    // Drops the modules around the camera's room, loads `moduleName` and
    // puts the camera into its room `roomName`.
    qvModule* switchRoom(const char* moduleName, const char* roomName);

    // Background loading.
    void createModulePump();
    ModulePump* modulePump() const { return pump_.get(); }

    qvCamera* camera() const { return camera_; }
    void setCamera(qvCamera* camera) { camera_ = camera; }
    qvViewParams& viewParams() { return params_; }
    RenderContext* renderContext() const { return context_.get(); }
    void setLoadProgressHook(void (*hook)()) { loadProgress_ = hook; }

    qvNode* skySpace = nullptr;
    qvNode* skyKey = nullptr;
    qvNode* foregroundObject = nullptr;
    qvNode* backgroundObject = nullptr;
    qvNode* viewerObject = nullptr;
    double treeTime = 0, geometryTime = 0, fillTime = 0;

protected:
    Surface* renderSurface() const;
    void remakeContext();
    // Replaces the render context (views whose context reports to them).
    void setRenderContext(std::unique_ptr<RenderContext> context);
    // Drops the modules the portals of the camera's room lead to, then
    // (with `dropRoomModule`) that room's own: each is told to the registry
    // and unlinked; handed to `drop`.
    void dropModulesAroundCamera(void (*drop)(qvModule*, void*), void* data, bool dropRoomModule);
    void unlinkModule(qvModule* module);

private:
    void stopModulePump();
    void deleteModuleList();

    int posted_[kPostedCapacity] = {};
    int postedRead_ = 0, postedWrite_ = 0;
    std::unique_ptr<RenderContext> context_;
    qvModule* modules_ = nullptr;
    qvViewParams params_;
    qvCamera* camera_ = nullptr;
    std::unique_ptr<ModulePump> pump_;
    void (*loadProgress_)() = nullptr;
};
