// How modules meet: portals that lead into another module are linked to
// their target rooms when that module is loaded and unlinked when it goes;
// switching rooms and the steps of a background load drop the modules
// around the camera's room and bring in the next one.
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/anm_registry.h"
#include "engine/name_table.h"
#include "engine/warning_log.h"
#include "engine/world/module_pump.h"
#include "engine/world/view3d.h"
#include "render/leaf_nodes.h"
#include "render/texture.h"
#include "render/world_module.h"

namespace {

// Collects the portals that lead into another module.
int collectExternalPortal(qvNode* node, void* data) {
    if (node->getType() == ntPortal && (node->flags & kNodeExternalPortal))
        static_cast<std::vector<PortalNode*>*>(data)->push_back(static_cast<PortalNode*>(node));
    return -1;
}

// Those of a tree, and those of a whole module.
std::vector<PortalNode*> externalPortals(qvNode* root) {
    std::vector<PortalNode*> found;
    root->traverse(collectExternalPortal, &found);
    return found;
}

std::vector<PortalNode*> externalPortals(qvModule& module) {
    std::vector<PortalNode*> found;
    module.traverse(collectExternalPortal, &found);
    return found;
}

// The room of that name in the module, or null. The name table finds it
// at once when the module defined it; otherwise the module is searched.
qvNode* roomOf(qvModule* module, const char* name) {
    if (!module) return nullptr;
    auto* named = static_cast<qvNode*>(NameTable::find(name));
    qvNode* node = named && named->module == module ? named : module->findNode(name);
    return node && node->getType() == ntRoom ? node : nullptr;
}

// Device surfaces belong to the main thread: a module deleted elsewhere has
// them released here first.
void releaseDeviceSurfaces(qvModule& module) {
    for (ModuleTable<Texture>* table : {&module.textures(), &module.backdrops()})
        for (int i = 0; i < table->size(); ++i)
            if (Texture* t = (*table)[i]) t->releaseSurface();
}

}  // namespace

void qvView3D::onModuleLoaded(qvModule* module) {
    if (!module || module == baseModule()) return;
    // The portals of each room reached that lead back into this module, by
    // the room they name: each room is walked once however many portals
    // lead into it.
    std::unordered_map<qvNode*, std::unordered_multimap<std::string_view, PortalNode*>> backLinks;
    for (PortalNode* portal : externalPortals(*module)) {
        qvNode* room = roomOf(findModule(portal->externalModule), portal->externalNode);
        if (!room) continue;
        portal->target = room;
        auto [entry, fresh] = backLinks.try_emplace(room);
        if (fresh)
            for (PortalNode* back : externalPortals(room))
                if (std::strcmp(back->externalModule, module->name()) == 0)
                    entry->second.emplace(back->externalNode, back);
        qvNode* home = portal->root();
        if (!home->getName()) continue;
        auto [first, last] = entry->second.equal_range(home->getName());
        for (auto it = first; it != last; ++it) it->second->target = home;
    }
}

void qvView3D::unloadModule(qvModule* module) {
    qvModule* base = baseModule();
    if (!module || module == base) return;
    if (camera() && camera()->root && camera()->root->module == base)
        fatalError("Try to unload module with viewer", module->name());
    std::unordered_set<qvNode*> cleared;
    for (PortalNode* portal : externalPortals(*module)) {
        qvNode* room = roomOf(findModule(portal->externalModule), portal->externalNode);
        if (room && cleared.insert(room).second)
            for (PortalNode* back : externalPortals(room))
                if (std::strcmp(back->externalModule, module->name()) == 0) back->target = nullptr;
        portal->target = nullptr;
    }
}

void qvView3D::dropModulesAroundCamera(void (*drop)(qvModule*, void*), void* data, bool dropRoomModule) {
    if (!camera() || !camera()->root) return;
    // The viewer object stands in the camera's room (the system view's
    // camera move adopts it there every frame), and a dropped room deletes
    // its children: it leaves before any room goes.
    if (viewerObject) viewerObject->detach();
    qvModule* home = camera()->root->module;
    if (!home) return;
    AnmRegistry* registry = anmRegistry();
    for (PortalNode* portal : externalPortals(*home)) {
        qvModule* next = portal->target ? portal->target->module : nullptr;
        // Two portals into one module drop it once.
        if (!next || next == home || !findModule(next->name()) || next != findModule(next->name())) continue;
        if (registry) registry->unloadModule(next->name());
        unloadModule(next);
        unlinkModule(next);
        drop(next, data);
    }
    if (dropRoomModule) {
        if (registry) registry->unloadModule(home->name());
        unloadModule(home);
        unlinkModule(home);
        drop(home, data);
    }
}

qvModule* qvView3D::switchRoom(const char* moduleName, const char* roomName) {
    struct Dropped {
        std::vector<qvModule*> modules;
    } dropped;
    dropModulesAroundCamera(
        [](qvModule* m, void* data) {
            auto& list = static_cast<Dropped*>(data)->modules;
            if (static_cast<int>(list.size()) >= ModuleLoadRecord::kDropCapacity)
                fatalError("DL Module to delete too many");
            list.push_back(m);
        },
        &dropped, true);
    if (camera()) camera()->root = nullptr;
    for (qvModule* m : dropped.modules) delete m;

    char folder[kPathLimit], scene[kPathLimit], resource[kPathLimit];
    moduleFileNames(moduleName, folder, scene, resource);
    qvModule* module = loadModule(folder, scene, resource);
    if (!module) fatalError("Incorrect module name", moduleName);
    if (const char* unresolved = NameTable::resolveLinks()) fatalError(unresolved);
    if (AnmRegistry* registry = anmRegistry()) {
        registry->createStateMod(moduleName);
        onModuleReady(module);
        registry->loadModule(moduleName);
    }
    onModuleLoaded(module);
    qvNode* room = module->findNode(roomName);
    if (!room) fatalError("Module has not needed room");
    if (camera()) camera()->root = room;
    if (modulePump()) modulePump()->resetLastName();
    return module;
}

qvModule* qvView3D::loadModuleStep(const char* name, int step, ModuleLoadRecord* record) {
    switch (step) {
        case 0:
            record->view = this;
            dropModulesAroundCamera(
                [](qvModule* m, void* data) {
                    auto* r = static_cast<ModuleLoadRecord*>(data);
                    const int next = (r->dropWrite + 1) % ModuleLoadRecord::kDropCapacity;
                    if (next == r->dropRead) fatalError("DL Module to delete too many");
                    releaseDeviceSurfaces(*m);
                    r->dropped[r->dropWrite] = m;
                    r->dropWrite = next;
                },
                record, false);
            return nullptr;
        case 1: {
            while (record->dropRead != record->dropWrite) {
                delete record->dropped[record->dropRead];
                record->dropRead = (record->dropRead + 1) % ModuleLoadRecord::kDropCapacity;
            }
            char folder[kPathLimit], scene[kPathLimit], resource[kPathLimit];
            moduleFileNames(name, folder, scene, resource);
            record->module = readModuleFiles(folder, scene, resource);
            if (!record->module) fatalError("Incorrect module name ", name);
            return record->module;
        }
        case 2:
            addModule(record->module);
            prepareModuleForDevice(record->module);
            if (const char* unresolved = NameTable::resolveLinks()) fatalError(unresolved);
            if (AnmRegistry* registry = anmRegistry()) {
                registry->createStateMod(name);
                onModuleReady(record->module);
                registry->loadModule(name);
            }
            onModuleLoaded(record->module);
            return record->module;
        default:
            return nullptr;
    }
}
