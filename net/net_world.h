// The networked system view as a world: it owns the range of replication
// ids this station hands out to the objects it creates, and turns the
// world-object records (900 and 903 create an object, 904 shows or hides
// one) into calls of its two factories and changes of an object's
// visibility. The game's room derives from it and supplies the factories.
//
// Station n hands out ids from n × 10000 + 1000 in steps of 10, at most 1000
// objects at a time; objects placed in a module take 1000000 + 10 × their
// registry index instead, the same on every station. Neither range meets
// the message numbers 950 … 999 of the game's own records.
#pragma once

#include <array>
#include <map>

#include "engine/matrix.h"
#include "net/net_system.h"

class qvNetWorld : public qvNetSystem {
public:
    static constexpr int kSlotCount = 1000;
    static constexpr int kIdsPerSlot = 10;
    static constexpr int kIdsPerStation = 10000;
    static constexpr int kFirstId = 1000;
    static constexpr int kPresetBase = 1000000;

    explicit qvNetWorld(NetStation* station = nullptr, const char* settingsFile = nullptr,
                        qvView* parent = nullptr, const SurfaceRect& rect = {});
    // Releases the tasks of the view's task manager first.
    ~qvNetWorld() override;

    // The id base is taken again and every slot freed, then the room
    // restarts.
    void restart() override;
    int handleGateMessage(int id, const void* data, int length) override;

    // The factories of records 900 and 903; 0 here.
    virtual int makeObject(const char* module, const char* room, const char* object, int priority,
                           float pushFactor, int preset, qvMatrix matrix, int netId);
    virtual int makeObjectRecord(const char* module, const char* room, const char* object, int priority,
                                 float pushFactor, int preset, qvMatrix matrix, int netId);

    // The id base of the station's current index.
    void updateNetIdBase();
    int netIdBase() const { return idBase_; }
    // The first free slot's id (the slot is taken); "anmindex limit" is
    // fatal when all are taken.
    int allocNetIndex();
    // Frees the slot of an id of this station's range; other ids are left
    // alone.
    void releaseNetIndex(int id);
    bool slotTaken(int slot) const { return slots_[static_cast<size_t>(slot)] != 0; }

    // Whether a peer may create an object under `netId`: the id is one a
    // station hands out, from the sender's own range, no live object has it,
    // and the sender has fewer than kSlotCount live objects. An id of the
    // range of placed objects must be the one of the record's `preset`
    // index (from a recording too), belong to the peer that announced it
    // first, and the peer may announce at most kSlotCount of them. A
    // refusal is reported.
    bool creationAllowed(int netId, int peer, int preset = -1);
    // The peer that announced the placed object of that net id first
    // (ReplicaEntry::kAnyPeer: none has).
    int presetOwner(int netId) const;

private:
    bool presetAllowed(int netId, int peer, int preset);

    int handlePlaybackRecord(int id, const void* data, int length, bool* handled);

    int idBase_ = kFirstId;
    std::array<uint8_t, kSlotCount> slots_{};
    // The peer that first created an object in each other station's range,
    // for the ranges whose station this one does not know.
    std::map<int, int> rangeOwners_;
    // The peer that announced each placed object first, and how many each
    // peer announced.
    std::map<int, int> presetOwners_;
    std::map<int, int> presetCounts_;
};
