// Networked objects: ids, announcements and the room name channel.
#include "moving/net_object.h"

#include <cstring>
#include <memory>

#include "engine/warning_log.h"
#include "net/event_packet.h"
#include "net/net_hooks.h"
#include "net/net_world.h"
#include "net/world_object_record.h"
#include "render/group_nodes.h"

// Gives a motion object its identity on the network and keeps its copies on other stations in
// step. The owner's constructor picks an id, links the space and the room name into the send list,
// then sends a creation record; the replica's constructor registers the same offsets from a
// received id, so both ends match. Afterwards packRoomName fills the room channel at the owner and
// receiveRoomName moves the replica. The two indices below carry a loader's choice into the next
// owner constructor, so they must be set before the object is made. The destructor undoes the
// links, and an owner also announces the end.
int presetNetIndex = -1;
int announcedNetIndex = -1;

namespace {

// A null name is written as an empty one, and strncpy fills the unused rest with zeros, so no
// leftover stack bytes go out with the record.
void copyName(char* out, const char* name) {
    std::strncpy(out, name ? name : "", WorldObjectRecord::kNameSize);
}

// Shows or hides the object on the other stations with the next frame.
void queueVisibility(qvNetWorld* world, int netId, bool visible) {
    // The packet is on the heap because the world takes it over and keeps it past this call,
    // unlike the creation and end packets, which are sent from the stack.
    auto packet = std::make_unique<EventPacket>();
    uint8_t bytes[WorldObjectRecord::kVisibilitySize];
    encodeVisibility(bytes, netId, visible);
    packet->addData(WorldObjectRecord::kVisibility, bytes, WorldObjectRecord::kVisibilitySize);
    world->queuePacket(std::move(packet));
}

}  // namespace

qvNetObject::qvNetObject(qvNetWorld* world_, qvNode* room, qvNode* node, int priority, float pushFactor_,
                         const qvMatrix& matrix, int mode)
    : _MotionObject(world_, room, node, priority, pushFactor_, matrix, mode) {
    qvMatrix placement = matrix;
    // A scene object that is taken over already has its place, so the announced room and matrix
    // come from the object itself, not from the arguments.
    if (mode == AO_BY_OBJECT) {
        room = refNode.root();
        ownSpace->worldMatrix(placement);
    }
    isReplica = 0;
    objectNetId = nextNetId = 0;
    // Read before the reset below: only a preset index leads to a computed id, while an announced
    // index still gets one from the station's own range.
    const bool ownRange = presetNetIndex == -1;
    if (presetNetIndex != -1) {
        anmIndex = presetNetIndex;
    } else if (announcedNetIndex != -1) {
        anmIndex = announcedNetIndex;
    }
    // Cleared before the early return too; otherwise an object made with the network off would
    // leave its index to the next one.
    presetNetIndex = announcedNetIndex = -1;
    // From here on objectNetId stays 0 for an unannounced object, and the destructor takes that 0
    // as nothing to announce.
    if (!announces()) return;
    // With preset index 7 the id is kPresetBase + 7 * kIdsPerSlot, which depends on the index
    // alone and takes nothing from the allocator.
    objectNetId = anmIndex == -1 || ownRange ? world_->allocNetIndex()
                                             : qvNetWorld::kPresetBase + qvNetWorld::kIdsPerSlot * anmIndex;
    spaceEntry = world_->sendList.linkNew(objectNetId + kSpaceOffset, ReplicaEntry::kSpace, ownSpace.get());
    roomNameEntry = world_->sendList.linkNewCallbackChannel(objectNetId + kRoomNameOffset, this, packRoomName,
                                                            kRoomNameSize);
    nextNetId = objectNetId + 3;

    WorldObjectRecord record;
    copyName(record.module, world_->moduleNameOf(room));
    copyName(record.room, room ? room->getName() : "");
    copyName(record.object, refNode.object ? refNode.object->getName() : "");
    record.matrix = placement;
    record.pushFactor = pushFactor_;
    record.priority = priority;
    record.preset = anmIndex;
    record.netId = objectNetId;
    uint8_t bytes[WorldObjectRecord::kSize];
    record.encode(bytes);
    EventPacket creation;
    creation.addData(
        mode == AO_BY_OBJECT ? WorldObjectRecord::kCreateByReference : WorldObjectRecord::kCreate, bytes,
        WorldObjectRecord::kSize);
    world_->sendPacket(creation);

    // The creation record is handed over directly, whereas the visibility waits in the queue, so
    // it is issued after the object has been announced.
    queueVisibility(world_, objectNetId, true);
}

qvNetObject::qvNetObject(qvNetWorld* world_, qvNode* room, qvNode* node, int priority, float pushFactor_,
                         const qvMatrix& matrix, int netId, int mode)
    : _MotionObject(world_, room, node, priority, pushFactor_, matrix, mode) {
    registerReplication(world_, netId);
}

// The cast is unchecked; it holds because both constructors accept only a qvNetWorld. A null world
// stays null, which announces() tests for.
qvNetWorld* qvNetObject::netWorld() const {
    return static_cast<qvNetWorld*>(world);
}

bool qvNetObject::announces() const {
    const qvNetWorld* w = netWorld();
    return w && (w->networkOn() || w->history.recording);
}

// The offsets must equal those the owner links in its constructor, since a channel is matched by
// its id alone. Setting isReplica also keeps the destructor from announcing an end that belongs to
// the owner.
void qvNetObject::registerReplication(qvNetWorld* world_, int netId) {
    objectNetId = netId;
    nextNetId = netId + 1;
    objectEntry = world_->replicas.addObject(netId, this);
    spaceEntry = world_->replicas.add(netId + kSpaceOffset, ReplicaEntry::kSpace, ownSpace.get());
    roomNameEntry = world_->replicas.addCallbackChannel(netId + kRoomNameOffset, this, receiveRoomName,
                                                        kRoomNameChannelSize);
    nextNetId = netId + 3;
    isReplica = 1;
    touchFlags |= kReplicaFlags;
}

qvNetObject::~qvNetObject() {
    // The entries hold plain pointers to this object and its space, so they go first, while the
    // base class is still whole. An owner has no objectEntry, and deleting null does nothing.
    for (ReplicaEntry** e : {&spaceEntry, &roomNameEntry, &objectEntry}) {
        delete *e;
        *e = nullptr;
    }
    if (!isReplica && objectNetId != 0 && announces()) {
        qvNetWorld* w = netWorld();
        EventPacket gone;
        gone.addInt(objectNetId, 0);
        // The end is sent before the id is given back, so a later object with the same number
        // cannot be announced ahead of it.
        w->sendPacket(gone);
        w->releaseNetIndex(objectNetId);
        queueVisibility(w, objectNetId, false);
    }
}

void qvNetObject::packRoomName(void* object, void* buffer, int size) {
    auto* self = static_cast<qvNetObject*>(object);
    qvNode* room = self->refNode.root();
    const char* roomName = room && room->getName() ? room->getName() : "";
    const char* moduleName = self->netWorld()->moduleNameOf(room);
    const size_t roomLength = std::strlen(roomName), moduleLength = std::strlen(moduleName);
    // The 2 counts both closing zeros. Names of 10 and 8 characters need 20 bytes and just fit
    // kRoomNameSize; 10 and 9 need 21 and are refused.
    if (roomLength + moduleLength + 2 > static_cast<size_t>(kRoomNameSize) ||
        roomLength + moduleLength + 2 > static_cast<size_t>(size)) {
        char detail[96];
        std::snprintf(detail, sizeof detail, "%.40s in module %.40s", roomName, moduleName);
        fatalError("name of the room too long for inserting by net", detail);
    }
    char* out = static_cast<char*>(buffer);
    std::memcpy(out, roomName, roomLength + 1);
    std::memcpy(out + roomLength + 1, moduleName, moduleLength + 1);
}

void qvNetObject::receiveRoomName(void* object, void* data, int size) {
    auto* self = static_cast<qvNetObject*>(object);
    const char* bytes = static_cast<const char*>(data);
    if (!bytes || size <= 0) return;
    // Both names must end within the record.
    const void* firstEnd = std::memchr(bytes, 0, static_cast<size_t>(size));
    if (!firstEnd) {
        net::netWarning("Room name record without its end refused", size);
        return;
    }
    // For "yard", 0, "town", 0 in 10 bytes the module name starts at byte 5 with 5 bytes left. If
    // the first zero is the last byte, nothing is left, the search finds no end and the record is
    // refused.
    const char* moduleName = static_cast<const char*>(firstEnd) + 1;
    const size_t left = static_cast<size_t>(bytes + size - moduleName);
    if (!std::memchr(moduleName, 0, left)) {
        net::netWarning("Room name record without its end refused", size);
        return;
    }
    // A room this station cannot find by name leaves the replica where it is.
    qvNode* room = findNodeIn(nullptr, bytes);
    // The owner sends its room every frame; only a change moves the copy.
    if (!room || self->refNode.parent == room) return;
    self->refNode.updateBounds();
    self->reparent(room, moduleName);
}
