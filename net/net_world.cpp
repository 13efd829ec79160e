// The networked world view: id slots and the world-object records.
#include "net/net_world.h"

#include "engine/warning_log.h"
#include "net/net_hooks.h"
#include "net/net_station.h"
#include "net/replicated_object.h"
#include "net/world_object_record.h"
#include "platform/byte_reader.h"
#include "render/node.h"

namespace {

void setHidden(qvNode* node, bool hidden) {
    if (node) node->setShown(!hidden);
}

}  // namespace

qvNetWorld::qvNetWorld(NetStation* station, const char* settingsFile, qvView* parent, const SurfaceRect& rect)
    : qvNetSystem(station, settingsFile, parent, rect) {
    updateNetIdBase();
}

qvNetWorld::~qvNetWorld() {
    taskManager().releaseAll();
}

void qvNetWorld::restart() {
    updateNetIdBase();
    slots_.fill(0);
    qvNetSystem::restart();
}

void qvNetWorld::updateNetIdBase() {
    const int index = station() ? station()->stationIndex : 0;
    idBase_ = index * kIdsPerStation + kFirstId;
}

int qvNetWorld::allocNetIndex() {
    for (int i = 0; i < kSlotCount; ++i) {
        if (!slots_[static_cast<size_t>(i)]) {
            slots_[static_cast<size_t>(i)] = 1;
            return idBase_ + kIdsPerSlot * i;
        }
    }
    fatalError("anmindex limit");
}

void qvNetWorld::releaseNetIndex(int id) {
    if (id >= kPresetBase) return;
    const int slot = (id - idBase_) / kIdsPerSlot;
    // An id from another station's range (or another base) has no slot here.
    if (id < idBase_ || slot >= kSlotCount) return;
    slots_[static_cast<size_t>(slot)] = 0;
}

int qvNetWorld::makeObject(const char*, const char*, const char*, int, float, int, qvMatrix, int) {
    return 0;
}

int qvNetWorld::makeObjectRecord(const char*, const char*, const char*, int, float, int, qvMatrix, int) {
    return 0;
}

// The replay's rules: an object that exists already is hidden rather than
// made again, and 904 shows or hides objects.
int qvNetWorld::handlePlaybackRecord(int id, const void* data, int length, bool* handled) {
    *handled = true;
    if (id == WorldObjectRecord::kVisibility) {
        platform::ByteReader r(static_cast<const uint8_t*>(data), static_cast<size_t>(length));
        const int netId = r.i32();
        const bool visible = r.u8() != 0;
        ReplicaEntry* e = replicas.find(netId);
        if (!e || e->kind != ReplicaEntry::kObject) return 0;
        if (e->target) setHidden(static_cast<ReplicatedObject*>(e->target)->sceneNode(), !visible);
        return 1;
    }
    WorldObjectRecord record;
    record.decode(data, length);
    ReplicaEntry* e = replicas.find(record.netId);
    if (e && e->kind == ReplicaEntry::kObject) {
        if (e->target) setHidden(static_cast<ReplicatedObject*>(e->target)->sceneNode(), true);
        return 1;
    }
    *handled = false;
    return 0;
}

int qvNetWorld::handleGateMessage(int id, const void* data, int length) {
    const bool create = id == WorldObjectRecord::kCreate || id == WorldObjectRecord::kCreateByReference;
    if (!create && id != WorldObjectRecord::kVisibility) return 0;
    if (create && length < WorldObjectRecord::kMinSize) {
        net::netWarning("World object record too short, refused", length);
        return 1;
    }
    if (id == WorldObjectRecord::kVisibility && length < WorldObjectRecord::kVisibilitySize) {
        net::netWarning("Visibility record too short, refused", length);
        return 1;
    }
    if (history.playback) {
        bool handled = false;
        const int r = handlePlaybackRecord(id, data, length, &handled);
        if (handled) return r;
    }
    if (!create) return 0;
    WorldObjectRecord record;
    record.decode(data, length);
    if (id == WorldObjectRecord::kCreate)
        makeObject(record.module, record.room, record.object, record.priority, record.pushFactor,
                   record.preset, record.matrix, record.netId);
    else
        makeObjectRecord(record.module, record.room, record.object, record.priority, record.pushFactor,
                         record.preset, record.matrix, record.netId);
    return 1;
}
