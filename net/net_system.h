// The networked system view: the system view extended by replication. It
// owns the replication table and the send list, the frame's outgoing event
// packet, the packets other code queues during the frame and the animation
// history. Once per frame, from the room's foreground step, sendFrame sends
// this station's replicated values and the queued packets to every station,
// applies what the others sent and advances a replay; applyRecord is the one
// place where a received or replayed record changes the world.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <string>

#include "net/event_packet.h"
#include "net/net_history.h"
#include "net/replica_table.h"
#include "net/replica_table_file.h"
#include "net/system_view.h"

class NetStation;

class qvNetSystem : public NetSystemBase, public NetHistory::Player {
public:
    static constexpr int kMaxQueued = 999;
    // Received data records are examined in a buffer of this size; longer
    // ones are dropped with a warning.
    static constexpr int kReceiveBufferSize = 10 * 1024;
    static constexpr int kTableNameSize = 50;
    static constexpr double kPi = 3.1415926;
    static constexpr double kTwoPi = 6.2831852;

    // A view of the station (the process's network application when none is
    // given) whose table file name comes from the settings file (the
    // application's when none is given), read only when the network is on.
    // Over `rect` of `parent` (see qvSystem; no parent: a surface of its own).
    explicit qvNetSystem(NetStation* station = nullptr, const char* settingsFile = nullptr,
                         qvView* parent = nullptr, const SurfaceRect& rect = {});
    // Closes the history; the entries and queued packets go with the view.
    ~qvNetSystem() override;

    // The system view's operations. A restart empties the replication
    // entries (resetCamera); each module load reads the replication table
    // again, so entries naming the new module's nodes are made.
    void resetCamera() override;
    void restart() override;
    qvModule* loadModuleAt(const char* folder, const char* sceneFile, const char* resourceFile) override;
    void unloadModules() override;
    // The foreground pass, then the frame's exchange.
    void drawForeground() override;

    // Reads the replication table file (when the network names one) into
    // the entries and the send list.
    void readReplicationTable();
    // Empties the entries and the send list, then reads the table again for
    // the modules already loaded (a world entered after its modules were
    // loaded keeps their entries).
    void resetReplication();
    // The name of the module that holds a node (through the root of its
    // tree); "" when none is known. Names given with setModuleName come
    // first, then the view's modules.
    const char* moduleNameOf(const qvNode* node) const;
    void setModuleName(const qvNode* root, const char* name);

    // A data record that no entry took: 1 when handled.
    virtual int handleGateMessage(int id, const void* data, int length);
    // The per-frame exchange.
    virtual void sendFrame();
    // Applies the record at the packet's cursor.
    int applyRecord(EventPacket* packet, int interpolate, float t) override;

    // Queues a packet for the end of the frame (the view owns it now); a
    // full queue drops it.
    void queuePacket(std::unique_ptr<EventPacket> packet);
    int queuedCount() const { return queuedCount_; }
    // Sends a packet at once to every station (and records it).
    void sendPacket(const EventPacket& packet);
    // Writes the send list into the frame packet and sends it.
    void sendReplicas();

    void writeHistoryHeader() { history.writeHistoryHeader(); }
    void closeHistory() { history.closeHistory(); }

    NetStation* station() const { return station_; }
    bool networkOn() const;
    // The peer whose message is being applied (0: this station or a replay).
    int applyingPeer() const { return applyingPeer_; }
    const std::string& tableName() const { return tableName_; }

    // The space of the room's viewer object, which the table may replicate.
    qvNode* viewerSpace = nullptr;
    ReplicaTable replicas;
    ReplicaEntry sendList;
    EventPacket framePacket;
    NetHistory history{*this};
    int exchangeEnabled = 1;
    int sendListEnabled = 1;

private:
    void dropQueued();
    // Applies one received message, passes on and records what was taken.
    void applyMessage(const ByteBuffer& message);
    int applyObjectState(EventPacket* packet, int interpolate, float t);

    NetStation* station_;
    std::array<std::unique_ptr<EventPacket>, kMaxQueued> queued_;
    int queuedCount_ = 0;
    std::string tableName_;
    // What the last reading of the table file made, taken back by the next.
    TableFileEntries tableEntries_;
    std::map<const qvNode*, std::string> moduleNames_;
    int applyingPeer_ = ReplicaEntry::kAnyPeer;
    std::unique_ptr<uint8_t[]> receiveBuffer_;
    EventPacket received_;
    EventPacket accepted_;
};
