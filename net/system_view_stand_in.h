// A stand-in for the engine's system view and its animated-object registry,
// holding exactly what the networked views and the motion objects use of
// them: the world clock (frame step and total time, seconds), the flags word
// whose bit 30 makes the camera take the viewer space's matrix unchanged, the
// task manager, the registry's objects by id, the viewer object's space, the
// camera's matrix, the modules that hold nodes, the render query and the
// virtual operations the networked views override.
//
// It goes when the engine's system view is built: net/system_view.h names
// the base the networked views derive from, and switching it to the engine's
// system view and registry is a change of those names alone.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "engine/matrix.h"
#include "engine/task_manager.h"

class qvNode;
class AnmRegistryStandIn;

// An animated object of the world, as far as replay and the motion objects
// use one: its id, whether it is loaded, and the module it belongs to.
class AnmObjectStandIn {
public:
    static constexpr int kNew = 0;
    static constexpr int kLoaded = 1;
    static constexpr int kHasData = 2;

    // Loaded → has data; any other state is left alone. 0.
    int unload(AnmRegistryStandIn& registry);
    const char* moduleName() const { return module.c_str(); }

    int id = 0;
    int state = kNew;
    std::string module;  // empty: bound to no module
    int unloads = 0;     // how often it was unloaded (for tests)
};

class AnmRegistryStandIn {
public:
    // Null for an id that holds no object.
    AnmObjectStandIn* getObject(int id) const;
    // A new object (state new) bound to the module; null when the id is taken
    // or negative.
    AnmObjectStandIn* createObject(int id, const char* module);
    // Binds the object to the module (none for null); with the release flag
    // an object bound to no module is unloaded. 1, or -1 for a null object.
    int bindObject(const char* module, AnmObjectStandIn* object, int release);

private:
    std::map<int, std::unique_ptr<AnmObjectStandIn>> objects_;
};

class SystemViewStandIn {
public:
    // The camera takes the viewer space's matrix unchanged: another station
    // or a replay places it.
    static constexpr uint32_t kCameraTakesViewerSpace = 0x40000000;
    // The render query that answers 1 in the simple render mode.
    static constexpr int kRenderQuerySimpleMode = 7;

    SystemViewStandIn();
    virtual ~SystemViewStandIn();
    SystemViewStandIn(const SystemViewStandIn&) = delete;
    SystemViewStandIn& operator=(const SystemViewStandIn&) = delete;

    virtual void resetCamera() {}
    // Resets the clock, then resetCamera.
    virtual void resetRoomState();
    virtual void loadWorld(const char* folder, const char* name);
    virtual void loadDefaultWorld(const char* name);
    virtual void unloadWorld() {}
    virtual void createViewerObject() {}
    virtual int renderQuery(int operation);
    // The room's foreground pass, the last drawing step of a frame.
    virtual void drawForeground() {}

    // The base folder followed by the name; the name alone when the base
    // folder is ".\" (in a static buffer).
    const char* homePath(const char* name) const;

    // One frame: the clock advances by `step` seconds, the tasks run, then
    // the foreground pass.
    void runFrame(double step);

    // The name of the module that holds a node (through the root of its
    // tree); "" when none is known.
    const char* moduleNameOf(const qvNode* node) const;
    void setModuleName(const qvNode* root, const char* name);

    AnmRegistryStandIn& anmRegistry() { return registry_; }
    TaskManager& taskManager() { return tasks_; }

    double frameStep = 0.1;  // seconds
    double totalTime = 0;    // seconds since the world began
    uint32_t renderFlags = 0;
    qvNode* viewerSpace = nullptr;  // the space of the room's viewer object
    std::string baseFolder = ".\\";
    int simpleRenderMode = 0;  // what render query 7 answers
    qvMatrix cameraMatrix;     // the camera's placement; its translation is the camera position

private:
    std::map<const qvNode*, std::string> moduleNames_;
    AnmRegistryStandIn registry_;
    TaskManager tasks_;
};
