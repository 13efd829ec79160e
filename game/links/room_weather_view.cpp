// The weather's questions to the world room.
#include "game/links/room_weather_view.h"

#include <algorithm>
#include <cstring>

#include "engine/world/module_pump.h"
#include "engine/world/system_view.h"
#include "render/camera.h"
#include "render/material.h"
#include "render/surface.h"
#include "render/world_module.h"

namespace {

// The road slots a module names: 0 for "mat_road", 1 to 5 for "mat_road0"
// to "mat_road4".
constexpr int kRoadSlots = 6;
// The name test compares this prefix alone, so the bare name and the numbered names all pass it.
constexpr const char* kRoadMaterialPrefix = "mat_road";

}  // namespace

// The far plane is the larger of the weather's distance and the one kept by keepFarPlane: with 800
// kept, a weather value of 500 gives 800 and 1200 stays 1200. Until a distance is kept, the floor
// is 0 and any positive weather value passes unchanged. The fog distances are copied without that
// floor.
void RoomWeatherView::setViewParams(const WeatherViewParams& p) {
    qvViewParams& view = room_.viewParams();
    view.fogEnd = p.fogEnd;
    view.fogStart = p.fogStart;
    view.farPlane = std::max(p.farPlane, cameraFar_);
    view.ambient = p.light[0];
    view.ambientGreen = p.light[1];
    view.ambientBlue = p.light[2];
    view.fogColour = p.fogLevels;
    view.backdrop = p.background;
}

Palette* RoomWeatherView::fogPalette() {
    qvModule* first = room_.baseModule();
    return first && first->paletteCount() > 0 ? first->palette(0) : nullptr;
}

// The cast gives null both when the room has no surface and when its surface is of another kind,
// so callers must accept null.
Palette* RoomWeatherView::surfacePalette() {
    auto* surface = dynamic_cast<Surface*>(room_.surface());
    return surface ? surface->palette() : nullptr;
}

// Walks the room's linked list from its head, so index 2 follows next() twice. An index past the
// end runs into the null link and gives null. An index names a position, not a module, and holds
// only while the list stays unchanged.
qvModule* RoomWeatherView::moduleAt(int index) const {
    if (index < 0) return nullptr;
    qvObject* m = room_.modules();
    for (int i = 0; m && i < index; ++i) m = m->next();
    return static_cast<qvModule*>(m);
}

int RoomWeatherView::moduleCount() {
    int count = 0;
    for (qvObject* m = room_.modules(); m; m = m->next()) ++count;
    return count;
}

MaterialRecord* RoomWeatherView::roadMaterial(int module, int slot) {
    qvModule* m = moduleAt(module);
    if (!m || slot < 0 || slot >= kRoadSlots) return nullptr;
    const int index = m->roadMaterial(slot);
    if (index < 0 || index >= m->materialCount()) return nullptr;
    // Slot values of unnamed slots are 0, which is also a real material:
    // only a road material's name makes it the slot's.
    MaterialRecord* record = &m->materials()[index];
    // Eight characters are compared: "mat_road3" passes, while "mat_roof" fails at the seventh.
    // The digit is not checked against the slot.
    return std::strncmp(record->name, kRoadMaterialPrefix, std::strlen(kRoadMaterialPrefix)) == 0 ? record
                                                                                                  : nullptr;
}

int RoomWeatherView::materialCount(int module) {
    qvModule* m = moduleAt(module);
    return m ? m->materialCount() : 0;
}

MaterialRecord* RoomWeatherView::material(int module, int index) {
    qvModule* m = moduleAt(module);
    if (!m || index < 0 || index >= m->materialCount()) return nullptr;
    return &m->materials()[index];
}

Texture* RoomWeatherView::moduleTexture(qvModule* module, int index) {
    return module ? module->textures()[index] : nullptr;
}

// A room without a pump counts as having nothing pending.
bool RoomWeatherView::moduleLoadPending() {
    const ModulePump* pump = room_.modulePump();
    return pump && pump->busy();
}

qvNode* RoomWeatherView::backgroundNode() {
    return room_.backgroundObject;
}

qvNode* RoomWeatherView::cameraRoom() {
    qvCamera* camera = room_.camera();
    return camera ? camera->root : nullptr;
}

// On false both outputs keep the caller's values, so the result must be tested before they are
// read.
bool RoomWeatherView::cameraExtents(float& horizontal, float& vertical) {
    qvCamera* camera = room_.camera();
    if (!camera) return false;
    horizontal = camera->xpyramid;
    vertical = camera->ypyramid;
    return true;
}

int RoomWeatherView::bytesPerPixel() {
    const ViewSurface* surface = room_.surface();
    return surface ? surface->depth() : 2;
}
