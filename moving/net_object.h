// A motion object known to the other stations of a network game and to the
// recording: it takes a block of ten net ids from the world, announces its
// creation, replicates its space and its room, and announces its end. The
// owner (the station that made it) sends its state; the replicas, made on
// the other stations from the owner's announcement, follow it.
//
// Within the block, id is the object, id + 1 its space, id + 2 the name of
// its room; the moving item built on it uses id + 3 and id + 4.
#pragma once

#include "moving/motion_object.h"
#include "net/replicated_object.h"

class ReplicaEntry;
class qvNetWorld;

// The registry index of the next object a module's loader makes (-1: none);
// the owner's constructor takes it and sets it back to -1.
extern int presetNetIndex;
// The registry index the next object a loader makes announces while its net
// id comes from the station's own range, as an object this station made
// (-1: none): another station's copy, or a replay's, is made from that
// index, and no two stations' objects share a net id. The owner's
// constructor takes it and sets it back to -1.
extern int announcedNetIndex;

class qvNetObject : public _MotionObject, public ReplicatedObject {
public:
    static constexpr int kSpaceOffset = 1;
    static constexpr int kRoomNameOffset = 2;
    static constexpr int kRoomNameSize = 20;
    static constexpr int kRoomNameChannelSize = 64;

    // The owner: announces the object (record 900 for AO_BY_NODE, 903 for
    // AO_BY_OBJECT) when the network is on or a recording is made.
    qvNetObject(qvNetWorld* world, qvNode* room, qvNode* node, int priority, float pushFactor,
                const qvMatrix& matrix, int mode);
    // A replica of another station's object with that net id.
    qvNetObject(qvNetWorld* world, qvNode* room, qvNode* node, int priority, float pushFactor,
                const qvMatrix& matrix, int netId, int mode);
    // Drops the entries; an owner announces the end.
    ~qvNetObject() override;

    void registerReplication(qvNetWorld* world, int netId);
    // The room name channel: the owner writes "room", 0, "module", 0; a
    // replica moves into the named room.
    static void packRoomName(void* object, void* buffer, int size);
    static void receiveRoomName(void* object, void* data, int size);

    // What replication asks of a replica.
    void releaseReplica() override { releaseLater(0); }
    int anmObjectId() const override { return anmIndex; }
    qvNode* sceneNode() override { return &refNode; }

    qvNetWorld* netWorld() const;

    ReplicaEntry* spaceEntry = nullptr;
    ReplicaEntry* roomNameEntry = nullptr;
    ReplicaEntry* objectEntry = nullptr;
    int objectNetId = 0;
    int nextNetId = 0;
    int isReplica = 0;

private:
    bool announces() const;
};
