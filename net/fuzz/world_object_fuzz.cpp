// World-object records from a peer or a recording: the creation records
// 900 and 903 and the visibility record 904, live and in a replay, with an
// object that exists already; and whether a peer may create the record's
// object, as the world asks while it applies a peer's message.
#include <cstddef>
#include <cstdint>

#include "net/net_hooks.h"
#include "net/net_station.h"
#include "net/net_world.h"
#include "net/network_gate.h"
#include "net/replicated_object.h"
#include "net/world_object_record.h"
#include "render/leaf_nodes.h"

namespace {

void quiet(const char*, long) {}

struct Object : ReplicatedObject {
    qvObjectRef node{""};
    void releaseReplica() override {}
    int anmObjectId() const override { return -1; }
    qvNode* sceneNode() override { return &node; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    net::setWarningHook(quiet);
    if (size < 1 || size > (1u << 16)) return 0;
    static NetGate gate;
    static NetStation station(gate);
    qvNetWorld world(&station);
    Object object;
    world.replicas.addObject(1000, &object);
    world.replicas.addObject(1010, nullptr);
    const int ids[] = {900, 903, 904};
    const int id = ids[data[0] % 3];
    for (int playback : {0, 1}) {
        world.history.playback = playback;
        world.handleGateMessage(id, data + 1, static_cast<int>(size - 1));
    }
    world.history.playback = 0;
    WorldObjectRecord record;
    if (record.decode(data + 1, static_cast<int>(size - 1)))
        world.creationAllowed(record.netId, 2 + data[0] % 5, record.preset);
    return 0;
}
