// The networked system view's per-frame work: applying a busy frame's
// records to a large replication table, writing the send list of a busy
// station (without packing or sending), and a replay seeking a thousand
// frames back through a recording.
#include <benchmark/benchmark.h>

#include "bench_passes.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/pos_angles.h"
#include "net/net_hooks.h"
#include "net/net_station.h"
#include "net/net_system.h"
#include "net/network_gate.h"
#include "render/group_nodes.h"

namespace {

// 1000 networked objects as a station mirrors them: a space, an int and a
// double each (ids as the objects take them: base + 10 i + 1, + 3, + 4).
struct MirroredWorld {
    static constexpr int kObjects = 1000;
    NetGate gate;
    NetStation station{gate};
    qvNetSystem system{&station};
    std::vector<std::unique_ptr<qvSpace>> spaces;
    std::vector<int> ints = std::vector<int>(kObjects);
    std::vector<double> doubles = std::vector<double>(kObjects);

    MirroredWorld() {
        for (int i = 0; i < kObjects; ++i) {
            spaces.push_back(std::make_unique<qvSpace>(""));
            const int id = 1000 + 10 * i;
            system.replicas.add(id + 1, ReplicaEntry::kSpace, spaces.back().get());
            system.replicas.add(id + 3, ReplicaEntry::kInt, &ints[static_cast<size_t>(i)]);
            system.replicas.add(id + 4, ReplicaEntry::kDouble, &doubles[static_cast<size_t>(i)]);
        }
    }
};

void BM_ApplyTwoThousandRecordsToThreeThousandEntries(benchmark::State& state) {
    MirroredWorld world;
    EventPacket p;
    for (int i = 0; i < MirroredWorld::kObjects; ++i) {
        const float six[6] = {100.0f + i, 200.5f - i, 3.25f, 0.01f * i, 0.02f, -0.3f};
        p.addObjectState(1000 + 10 * i + 1, six, 0);
        if (i % 2)
            p.addInt(1000 + 10 * i + 3, i);
        else
            p.addFloat(1000 + 10 * i + 4, i * 0.5);
    }
    for (auto _ : state) {
        p.rewind();
        int applied = 0;
        do {
            applied += world.system.applyRecord(&p, 0, 0);
        } while (p.next() == EventPacket::kRecord);
        benchmark::DoNotOptimize(applied);
    }
    state.counters["records"] = p.recordCount();
}
BENCHMARK(BM_ApplyTwoThousandRecordsToThreeThousandEntries)->Unit(benchmark::kMicrosecond);

void fillRoomName(void*, void* buffer, int size) {
    static const char name[] = "room1\0md\0";
    std::memcpy(buffer, name, size < 9 ? static_cast<size_t>(size) : 9);
}

// 500 objects of this station: a space and a room name channel each.
void BM_SendReplicasOfAThousandEntries(benchmark::State& state) {
    NetGate gate;
    NetStation station(gate);  // network off: nothing is packed or sent
    qvNetSystem system(&station);
    std::vector<std::unique_ptr<qvSpace>> spaces;
    for (int i = 0; i < 500; ++i) {
        spaces.push_back(std::make_unique<qvSpace>(""));
        spaces.back()->setMatrix(matrixFromPosAngles(i, -i, 2, 0.01 * i, 0.1, -0.2), qvSpace::kAbsolute);
        const int id = 1000 + 10 * i;
        system.sendList.linkNew(id + 1, ReplicaEntry::kSpace, spaces.back().get());
        system.sendList.linkNewCallbackChannel(id + 2, &system, fillRoomName, 20);
    }
    for (auto _ : state) system.sendReplicas();
}
BENCHMARK(BM_SendReplicasOfAThousandEntries)->Unit(benchmark::kMicrosecond);

// A recording of 1100 frames of 20 moving objects, replayed into their
// spaces: from the end, one search back a thousand frames.
void BM_BackwardSeekOverAThousandFrames(benchmark::State& state) {
    const std::string path = "bench_backward_seek.tr";
    constexpr int kFrames = 1100, kObjects = 20;
    {
        NetGate gate;
        NetStation station(gate);
        qvNetSystem recorder(&station);
        std::vector<std::unique_ptr<qvSpace>> spaces;
        for (int i = 0; i < kObjects; ++i) {
            spaces.push_back(std::make_unique<qvSpace>(""));
            recorder.sendList.linkNew(1001 + 10 * i, ReplicaEntry::kSpace, spaces.back().get());
        }
        recorder.history.openForRecording(path.c_str());
        recorder.writeHistoryHeader();
        for (int k = 1; k <= kFrames; ++k) {
            for (int i = 0; i < kObjects; ++i)
                spaces[static_cast<size_t>(i)]->setMatrix(
                    matrixFromPosAngles(k * 0.1 + i, i, 0, 0.01 * k, 0, 0), qvSpace::kAbsolute);
            recorder.totalTime = k * 0.02;
            recorder.sendFrame();
        }
        recorder.closeHistory();
    }
    NetGate gate;
    NetStation station(gate);
    qvNetSystem player(&station);
    std::vector<std::unique_ptr<qvSpace>> spaces;
    for (int i = 0; i < kObjects; ++i) {
        spaces.push_back(std::make_unique<qvSpace>(""));
        player.replicas.add(1001 + 10 * i, ReplicaEntry::kSpace, spaces.back().get());
    }
    const int lastTime = kFrames * 20;
    const int target = lastTime - 1000 * 20;
    for (auto _ : state) {
        state.PauseTiming();
        player.history.openForPlayback(path.c_str());
        int next = 0;
        player.history.findFrames(lastTime, &next);  // to the end
        player.history.playFrame(0, 0);
        state.ResumeTiming();
        const int found = player.history.findFrames(target, &next);
        benchmark::DoNotOptimize(found);
    }
    player.closeHistory();
    std::remove(path.c_str());
}
BENCHMARK(BM_BackwardSeekOverAThousandFrames)->Unit(benchmark::kMillisecond)->Iterations(benchPasses(20));

}  // namespace
