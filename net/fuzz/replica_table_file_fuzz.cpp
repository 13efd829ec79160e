// Replication table files ("net.cfg") of any content, read as a station
// reads them after each module load (twice: the second read takes the
// entries of the first), then every entry sends its value and applies the
// values of a peer and of a replay: a space, a switch and a plain node are
// named, so a line may give any kind for any node.
#include <cstddef>
#include <cstdint>

#include "engine/matrix.h"
#include "engine/name_table.h"
#include "net/event_packet.h"
#include "net/net_hooks.h"
#include "net/replica_table.h"
#include "net/replica_table_file.h"
#include "render/group_nodes.h"
#include "render/leaf_nodes.h"
#include "testkit/temp_dir.h"

namespace {

void quiet(const char*, long) {}

struct Nodes {
    qvSpace space{"space"};
    qvCaseNode lamp{"lamp"};
    qvObjectRef plain{"plain"};
    Nodes() {
        NameTable::define("space", &space);
        NameTable::define("lamp", &lamp);
        NameTable::define("plain", &plain);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    net::setWarningHook(quiet);
    if (size > (1u << 16)) return 0;
    static testkit::TempDir dir;
    static Nodes nodes;
    const std::string path = dir.write("net.cfg", data, size);
    ReplicaTable table;
    ReplicaEntry sendList;
    TableFileEntries made;
    readReplicaTableFile(path.c_str(), table, sendList, &nodes.space, made);
    readReplicaTableFile(path.c_str(), table, sendList, &nodes.space, made);

    EventPacket packet;
    for (ReplicaEntry* e = sendList.nextEntry(); e; e = e->nextEntry()) e->writeTo(&packet);
    const qvMatrix m = translationMatrix(1, 2, 3);
    for (int id = 0; id < 64; ++id) {
        const int value = id - 2;
        const double d = id;
        for (int peer : {ReplicaEntry::kAnyPeer, 7}) {
            table.apply(id, ReplicaEntry::kSpace, &m, ReplicaEntry::kMatrixValueSize, peer);
            table.apply(id, ReplicaEntry::kInt, &value, ReplicaEntry::kIntValueSize, peer);
            table.apply(id, ReplicaEntry::kDouble, &d, ReplicaEntry::kDoubleValueSize, peer);
        }
    }
    return 0;
}
