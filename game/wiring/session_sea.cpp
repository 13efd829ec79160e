// The session's sea over the game room, and the action monitor's side of it.
#include "game/wiring/session_sea.h"

#include "effects/weather.h"
#include "engine/world/view3d.h"
#include "game/links/monitor_link.h"
#include "game/world/game_world.h"
#include "marine/marine_task.h"
#include "render/camera.h"
#include "render/node.h"
#include "render/world_module.h"
#include "sound/sound_source.h"

namespace {

constexpr int kSeaSoundPriority = 10;

// The game room as the sea reads it; the room is the session's world at
// the time of each question (none between games).
class GameMarineRoom : public MarineRoom {
public:
    TaskManager* taskManager() override {
        GameWorld* room = gameWorld();
        return room ? &room->tasks() : nullptr;
    }
    qvMatrix cameraMatrix() override {
        GameWorld* room = gameWorld();
        return room ? room->cameraMatrix() : qvMatrix();
    }
    float frameStep() override {
        GameWorld* room = gameWorld();
        return room ? static_cast<float>(room->frameStep) : 0.0f;
    }
    RenderContext* renderContext() override {
        GameWorld* room = gameWorld();
        return room ? room->renderContext() : nullptr;
    }
    qvCamera* camera() override {
        GameWorld* room = gameWorld();
        return room ? room->camera() : nullptr;
    }
    bool hasForeground() override {
        GameWorld* room = gameWorld();
        return room && room->foregroundObject;
    }
    qvModule* findModule(const char* name) override {
        GameWorld* room = gameWorld();
        return room ? room->findModule(name) : nullptr;
    }
    // The sea is drawn among the camera room's module's resources, which
    // stay current after it.
    qvModule* cameraModule() override { return cameraRoomModule(); }
    qvModule* currentModule() override { return cameraRoomModule(); }
    float wind() override {
        const weatherandtime* weather = currentWeather();
        return weather ? weather->wind : 0.0f;
    }
    const NetHistory* replay() override {
        GameWorld* room = gameWorld();
        return room && room->history.playback ? &room->history : nullptr;
    }

private:
    static qvModule* cameraRoomModule() {
        GameWorld* room = gameWorld();
        qvCamera* camera = room ? room->camera() : nullptr;
        if (!camera || !camera->root) return nullptr;
        const char* name = room->moduleNameOf(camera->root);
        return name ? room->findModule(name) : nullptr;
    }
};

GameMarineRoom theRoom;

const MaterialRecord* materialOf(qvModule* module, const char* name) {
    int index = 0;
    return module ? findMaterial(name, module, index) : nullptr;
}

}  // namespace

bool worldHasSea() {
    qvModule* common = theRoom.findModule("common");
    if (!common || !materialOf(common, "zero")) return false;
    return !theRoom.hasForeground() || common->findNode("rain_node");
}

void startSessionSea() {
    if (worldHasSea())
        startMarineWorld(theRoom);
    else
        endMarineWorld();
}

void endSessionSea() {
    endMarineWorld();
}

void setSessionSeaMaterials(qvModule* module) {
    if (!marineTask) return;
    // Without its material the sea has an empty list (drawn with none).
    const MaterialRecord* sea = materialOf(module, "mat_sea0");
    marineTask->setMaterial(sea ? 1 : 0, sea ? &sea : nullptr);
    marineTask->setHorizonMaterial(materialOf(module, "mat_horizon"));
}

// ---- the action monitor's side

bool GameMonitorLink::hasSeaTask() {
    return marineTask != nullptr;
}

void GameMonitorLink::seaDisable(int first) {
    if (marineTask) marineTask->disable(first);
}

void GameMonitorLink::seaEnable(int first) {
    if (marineTask) marineTask->enable(first);
}

void GameMonitorLink::seaMaterials(const void* module) {
    setSessionSeaMaterials(const_cast<qvModule*>(static_cast<const qvModule*>(module)));
}

// The named sound "seaSound" of the loaded modules, or null.
static SoundSource* seaSoundSource() {
    return static_cast<SoundSource*>(findObject("seaSound"));
}

bool GameMonitorLink::hasSeaSound() {
    return seaSoundSource() != nullptr;
}

void GameMonitorLink::playSeaSound(float volume) {
    if (SoundSource* sound = seaSoundSource()) sound->playLooped(volume, volume, kSeaSoundPriority);
}
