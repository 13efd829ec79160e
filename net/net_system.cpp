// The networked system view: queue, sends, the frame's exchange and the
// applying of received and replayed records.
#include "net/net_system.h"

#include <cmath>
#include <cstring>

#include "engine/pos_angles.h"
#include "engine/sys_appl.h"
#include "net/net_hooks.h"
#include "net/net_station.h"
#include "net/network_gate.h"
#include "net/replica_table_file.h"
#include "net/replicated_object.h"
#include "platform/profile.h"
#include "render/group_nodes.h"
#include "render/world_module.h"

namespace {

// Used when the settings file's ENV section has no table entry.
constexpr const char* kDefaultTable = "net.cfg";

// The angle `current` moved by t towards `received` the short way round.
double blendAngle(double current, double received, float t) {
    // The two ifs add or take one full turn, which is enough while the angles differ by less than
    // three half turns. From 3.0 towards -3.0, d is -6.0 and becomes about 0.283, so t = 0.5 gives
    // about 3.14 instead of swinging back through 0. The result is not wrapped and may lie
    // slightly beyond pi.
    double d = received - current;
    if (d > qvNetSystem::kPi) d -= qvNetSystem::kTwoPi;
    if (d < -qvNetSystem::kPi) d += qvNetSystem::kTwoPi;
    return current + t * d;
}

}  // namespace

qvNetSystem::qvNetSystem(NetStation* station, const char* settingsFile, qvView* parent,
                         const SurfaceRect& rect)
    : NetSystemBase(parent, rect, settingsFile),
      station_(station ? station : networkApplication()),
      receiveBuffer_(std::make_unique<uint8_t[]>(kReceiveBufferSize)) {
    // The base has already been given the caller's pointer, so this fallback serves the table name
    // alone. With the network off the name stays empty, and readReplicationTable then does
    // nothing.
    if (!settingsFile && application()) settingsFile = application()->settingsPath();
    if (networkOn() && settingsFile)
        tableName_ = platform::profileGetString(settingsFile, "ENV", "table", kDefaultTable, kTableNameSize);
}

qvNetSystem::~qvNetSystem() {
    // The history refers to this view as its player, so it is closed while the view's members
    // still exist.
    history.closeHistory();
    dropQueued();
    sendList.clearList();
    replicas.clear();
    tableEntries_.forget();
}

bool qvNetSystem::networkOn() const {
    return station_ && station_->networkOn();
}

void qvNetSystem::dropQueued() {
    // Slots from queuedCount_ upwards are already empty, because sendFrame moves a packet out as
    // it lowers the count.
    for (int i = 0; i < queuedCount_; ++i) queued_[static_cast<size_t>(i)].reset();
    queuedCount_ = 0;
}

void qvNetSystem::resetReplication() {
    replicas.clear();
    sendList.clearList();
    // The entries the last table reading made are gone by now, so their record is dropped too.
    // Otherwise the next reading would try to take back entries that no longer exist.
    tableEntries_.forget();
    if (modules()) readReplicationTable();
}

void qvNetSystem::resetCamera() {
    resetReplication();
    NetSystemBase::resetCamera();
}

void qvNetSystem::restart() {
    dropQueued();
    history.replayTime = 0;
    // Both switches come back on, so a restarted view exchanges frames even if they were turned
    // off before.
    exchangeEnabled = 1;
    sendListEnabled = 1;
    NetSystemBase::restart();
}

void qvNetSystem::readReplicationTable() {
    if (tableName_.empty()) return;
    TableFileResult r =
        readReplicaTableFile(tableName_.c_str(), replicas, sendList, viewerSpace, tableEntries_);
    if (r.viewerSpaceReplicated) renderFlags |= kCameraTakesViewerSpace;
}

qvModule* qvNetSystem::loadModuleAt(const char* folder, const char* sceneFile, const char* resourceFile) {
    qvModule* module = NetSystemBase::loadModuleAt(folder, sceneFile, resourceFile);
    // Read after the base has loaded the module, because the table's entries need the new nodes to
    // exist. It is read even when the load gave no module.
    readReplicationTable();
    return module;
}

void qvNetSystem::unloadModules() {
    NetSystemBase::unloadModules();
    // Entries hold bare pointers to their targets, so none may outlive the modules whose nodes
    // they name.
    replicas.clear();
    sendList.clearList();
    tableEntries_.forget();
}

namespace {

// Walks one sibling chain without descending, so it finds top-level nodes and nothing deeper. That
// is why moduleNameOf climbs to the root first.
bool treeHolds(qvNode* first, const qvNode* root) {
    for (qvNode* n = first; n; n = n->nextSibling())
        if (n == root) return true;
    return false;
}

}  // namespace

const char* qvNetSystem::moduleNameOf(const qvNode* node) const {
    if (!node) return "";
    const qvNode* root = const_cast<qvNode*>(node)->root();
    // A name set by hand wins even when it is empty: the lookup ends here and the modules are not
    // searched.
    if (auto it = moduleNames_.find(root); it != moduleNames_.end()) return it->second.c_str();
    for (qvModule* m = modules(); m; m = static_cast<qvModule*>(m->next()))
        if (treeHolds(m->nodes(), root) || treeHolds(m->spaces(), root)) return m->name();
    return "";
}

void qvNetSystem::setModuleName(const qvNode* root, const char* name) {
    moduleNames_[root] = name ? name : "";
}

void qvNetSystem::drawForeground() {
    NetSystemBase::drawForeground();
    sendFrame();
}

int qvNetSystem::handleGateMessage(int, const void*, int) {
    return 0;
}

void qvNetSystem::queuePacket(std::unique_ptr<EventPacket> packet) {
    // Nulls are kept out here because sendFrame dereferences each queued packet unchecked. When
    // the queue is full, the packet is destroyed as the parameter goes out of scope.
    if (!packet) return;
    if (queuedCount_ < kMaxQueued) queued_[static_cast<size_t>(queuedCount_++)] = std::move(packet);
}

void qvNetSystem::sendPacket(const EventPacket& packet) {
    if (networkOn()) station_->gate().sendAll(packet.bytes(), packet.size());
    history.writePacket(packet.bytes(), packet.size());
}

void qvNetSystem::sendReplicas() {
    // With the send list disabled the frame packet is neither sent nor reset, so what it holds
    // stays in it.
    if (!sendListEnabled) return;
    // sendList is itself the head of the chain and carries no value, so the walk begins at the
    // entry after it.
    for (ReplicaEntry* e = sendList.nextEntry(); e; e = e->nextEntry()) e->writeTo(&framePacket);
    if (networkOn()) station_->gate().sendAll(framePacket.bytes(), framePacket.size());
    history.writePacket(framePacket.bytes(), framePacket.size());
    // Emptied once both the gate and the history have had its bytes, so that the next frame does
    // not send these values again.
    framePacket.reset();
}

void qvNetSystem::sendFrame() {
    // Clearing exchangeEnabled stops everything below: sending, queued packets, receiving and the
    // replay step. Packets queued meanwhile wait for a later frame.
    if (!exchangeEnabled) return;
    const bool network = networkOn();
    if (network || history.recording) {
        sendReplicas();
        history.writeFrameHeader(totalTime);
    }
    // The most recently queued first.
    while (queuedCount_ > 0) {
        std::unique_ptr<EventPacket> p = std::move(queued_[static_cast<size_t>(--queuedCount_)]);
        sendPacket(*p);
    }
    if (network) {
        NetGate& gate = station_->gate();
        ByteBuffer message;
        // The switch is tested again for each message, so applying one can end the loop by
        // clearing it.
        while (exchangeEnabled && gate.receive(&message) == 0) {
            // Set for player-created and player-destroyed notices as well, before they are
            // skipped.
            station_->lastSender = message.player;
            if (message.kind != ByteBuffer::kMessage) continue;
            applyMessage(message);
        }
        net::flushPeerRefusals();
    }
    if (history.playback && history.file) history.replayStep(frameStep);
}

void qvNetSystem::applyMessage(const ByteBuffer& message) {
    NetGate& gate = station_->gate();
    net::PeerScope scope(message.player);
    if (received_.assign(message.data.data(), message.length) != 0) {
        // The decision must be made explicitly: the gate passes an undecided message on whole at
        // its next receive.
        gate.relayNothing();
        return;
    }
    received_.rewind();
    // Entries made while this message is applied belong to its sender. A
    // record whose applying raised a refusal is neither passed on to the
    // other stations nor recorded: both get what this station accepted.
    applyingPeer_ = message.player;
    replicas.setAnnouncer(message.player);
    accepted_.reset();
    bool anyRefused = false;
    while (received_.recordType() == EventPacket::kRecord) {
        // applyRecord's result does not tell a refusal from a record nobody took, so the refusal
        // count is compared before and after. If the second of three records raises a refusal,
        // accepted_ ends up with the first and third.
        const long before = net::peerRefusalCount();
        applyRecord(&received_, 0, 0);
        if (net::peerRefusalCount() == before)
            accepted_.addRecordFrom(received_);
        else
            anyRefused = true;
        if (received_.next() != EventPacket::kRecord) break;
    }
    // Reset to no peer, so that entries made later by this station or a replay are not credited to
    // the last sender.
    replicas.setAnnouncer(ReplicaEntry::kAnyPeer);
    applyingPeer_ = ReplicaEntry::kAnyPeer;
    if (!anyRefused) {
        gate.relayWhole();
        history.writePacket(message.data.data(), message.length);
        return;
    }
    // Called even when nothing was accepted: the gate then sends nothing, but the waiting message
    // is settled.
    gate.relayOnly(accepted_.bytes(), accepted_.size());
    if (accepted_.recordCount() > 0) history.writePacket(accepted_.bytes(), accepted_.size());
}

int qvNetSystem::applyObjectState(EventPacket* packet, int interpolate, float t) {
    int id = 0, flag = 0;
    float six[6];
    if (packet->readObjectState(&id, six, &flag) != EventPacket::kRecord) return 0;
    // Position, then the angles c, b, a.
    double x = six[0], y = six[1], z = six[2];
    double a = six[5], b = six[4], c = six[3];
    if (interpolate) {
        ReplicaEntry* e = replicas.find(id);
        // While interpolating, an unknown id or an entry without a target counts as handled, since
        // there is no current position to blend from.
        if (!e || !e->target) return 1;
        if (e->kind != ReplicaEntry::kSpace) return 0;
        qvSpace* space = asSpace(static_cast<qvNode*>(e->target));
        if (!space) return 0;
        qvMatrix world;
        space->worldMatrix(world);
        double cx, cy, cz, ca, cb, cc;
        matrixToPosAngles(world, cx, cy, cz, ca, cb, cc);
        // Position is blended linearly: from 10 towards 20 with t = 0.25 gives 12.5. The angles go
        // through blendAngle instead, because they wrap at a full turn.
        x = (1 - t) * cx + t * x;
        y = (1 - t) * cy + t * y;
        z = (1 - t) * cz + t * z;
        a = blendAngle(ca, a, t);
        b = blendAngle(cb, b, t);
        c = blendAngle(cc, c, t);
    }
    const qvMatrix m = matrixFromPosAngles(x, y, z, a, b, c);
    return replicas.apply(id, ReplicaEntry::kSpace, &m, ReplicaEntry::kMatrixValueSize, applyingPeer_);
}

// Returns 1 when the record was taken and 0 when it was unreadable, of unknown type or wanted by
// nobody. Of the record types, object states alone use interpolate and t; the others are applied
// as they stand.
int qvNetSystem::applyRecord(EventPacket* packet, int interpolate, float t) {
    int type = 0;
    if (!packet || packet->recordType(&type) != EventPacket::kRecord) return 0;
    switch (type) {
        case EventPacket::kObjectState:
            return applyObjectState(packet, interpolate, t);
        case EventPacket::kFloatRecord: {
            int id = 0;
            float f = 0;
            if (packet->readFloat(&id, &f) != EventPacket::kRecord) return 0;
            // The record carries a float but the table's entry holds a double, so the value is
            // widened before its address is passed.
            const double value = f;
            return replicas.apply(id, ReplicaEntry::kDouble, &value, ReplicaEntry::kDoubleValueSize,
                                  applyingPeer_);
        }
        case EventPacket::kIntRecord: {
            int id = 0, value = 0;
            if (packet->readInt(&id, &value) != EventPacket::kRecord) return 0;
            if (history.playback) {
                // A replay does not release replicated objects: their animated
                // objects are unloaded and the objects stay.
                ReplicaEntry* e = replicas.find(id);
                if (e && e->kind == ReplicaEntry::kObject) {
                    if (e->target) {
                        const int anmId = static_cast<ReplicatedObject*>(e->target)->anmObjectId();
                        if (NetAnmObject* object = anmRegistry()->getObject(anmId))
                            object->unload(*anmRegistry());
                    }
                    return 1;
                }
            }
            return replicas.apply(id, ReplicaEntry::kInt, &value, ReplicaEntry::kIntValueSize, applyingPeer_);
        }
        case EventPacket::kDataRecord: {
            int id = 0, n = 0;
            const int r = packet->readData(&id, receiveBuffer_.get(), &n, kReceiveBufferSize);
            if (r == EventPacket::kTooLong) {
                net::netWarning("Data record longer than the receive buffer dropped", n);
                return 0;
            }
            if (r != EventPacket::kRecord) return 0;
            // Entries come first, and handleGateMessage sees what none of them took. Both read
            // from the shared receive buffer, which the next data record overwrites, so a handler
            // that needs the bytes later must copy them.
            if (replicas.apply(id, ReplicaEntry::kData, receiveBuffer_.get(), n, applyingPeer_)) return 1;
            return handleGateMessage(id, receiveBuffer_.get(), n);
        }
        default:
            return 0;
    }
}
