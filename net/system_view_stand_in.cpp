// The stand-in system view and registry.
#include "net/system_view_stand_in.h"

#include <cstdio>

#include "render/node.h"

// The counter goes up only on the step from loaded to has data, so a second call in a row changes
// nothing.
int AnmObjectStandIn::unload(AnmRegistryStandIn&) {
    if (state == kLoaded) {
        state = kHasData;
        ++unloads;
    }
    return 0;
}

AnmObjectStandIn* AnmRegistryStandIn::getObject(int id) const {
    auto it = objects_.find(id);
    return it == objects_.end() ? nullptr : it->second.get();
}

AnmObjectStandIn* AnmRegistryStandIn::createObject(int id, const char* module) {
    if (id < 0 || objects_.count(id)) return nullptr;
    auto object = std::make_unique<AnmObjectStandIn>();
    object->id = id;
    object->module = module ? module : "";
    // The plain pointer is taken before the move, which leaves `object` null.
    AnmObjectStandIn* made = object.get();
    objects_[id] = std::move(object);
    return made;
}

int AnmRegistryStandIn::bindObject(const char* module, AnmObjectStandIn* object, int release) {
    if (!object) return -1;
    object->module = module ? module : "";
    // The argument is tested, not the stored name: an empty string also leaves the object without
    // a module but does not unload it.
    if (!module && release) object->unload(*this);
    return 1;
}

SystemViewStandIn::SystemViewStandIn() = default;

SystemViewStandIn::~SystemViewStandIn() = default;

void SystemViewStandIn::resetRoomState() {
    totalTime = 0;
    frameStep = 0.1;
    // Called last, so an override finds the clock already reset.
    resetCamera();
}

void SystemViewStandIn::loadWorld(const char*, const char*) {}

void SystemViewStandIn::loadDefaultWorld(const char* name) {
    // Goes through the virtual loadWorld, so an override of that one also serves the default
    // world.
    loadWorld(".\\", name);
}

int SystemViewStandIn::renderQuery(int operation) {
    return operation == kRenderQuerySimpleMode ? simpleRenderMode : 0;
}

const char* SystemViewStandIn::homePath(const char* name) const {
    // One buffer serves all calls: the next call overwrites the text returned before, and a result
    // over 259 characters is cut.
    static char buffer[260];
    if (baseFolder == ".\\")
        std::snprintf(buffer, sizeof buffer, "%s", name ? name : "");
    else
        std::snprintf(buffer, sizeof buffer, "%s%s", baseFolder.c_str(), name ? name : "");
    return buffer;
}

void SystemViewStandIn::runFrame(double step) {
    frameStep = step;
    // The clock moves before the tasks run, so at a total of 2.0 a step of 0.5 shows tasks and
    // foreground 2.5.
    totalTime += step;
    tasks_.tick();
    drawForeground();
}

const char* SystemViewStandIn::moduleNameOf(const qvNode* node) const {
    if (!node) return "";
    // Names are stored under the pointer given to setModuleName, so only a name set for the tree's
    // root is found here.
    auto it = moduleNames_.find(const_cast<qvNode*>(node)->root());
    return it == moduleNames_.end() ? "" : it->second.c_str();
}

void SystemViewStandIn::setModuleName(const qvNode* root, const char* name) {
    moduleNames_[root] = name ? name : "";
}
