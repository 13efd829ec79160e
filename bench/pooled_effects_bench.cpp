// The pooled animated effects. Goals: one UnManager run over 7,500 live
// effects (every pool full) under 0.5 ms; one replayed effect record
// under 1 µs; the sort node ordering 1,000 children under 0.1 ms.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "effects/effect_event.h"
#include "effects/effect_materials.h"
#include "effects/effect_pools.h"
#include "effects/effect_switches.h"
#include "effects/room_effects.h"
#include "effects/sort_node.h"
#include "net/system_view.h"
#include "render/leaf_nodes.h"
#include "render/render_context.h"
#include "testkit/effect_event_writer.h"
#include "testkit/effect_world.h"
#include "testkit/recording_effects_link.h"
#include "testkit/recording_view.h"

namespace {

// Long enough that no effect runs out of life during the timed runs, which would shrink the number
// of live effects.
constexpr float kForever = 1e9f;

// Every object of the pool taken, made to live through the benchmark.
template <class T, class Make>
void fill(EffectPool<T>* pool, Make make) {
    // A pool with nothing left to give returns null, which ends the loop; a make function must
    // therefore pass that null on.
    while (T* e = make(pool)) {
        e->life = kForever;
        e->braking = 0;
    }
}

}  // namespace

static void BM_UnManagerRunOverEveryPoolFull(benchmark::State& state) {
    testkit::EffectWorld world;
    testkit::RecordingEffectsLink link;
    // The materials are loaded before the pools are filled, as the take calls below read the
    // families' material lists and counts.
    loadEffectMaterials(world.common.get(), world.trucks.get());
    SortNode sort;
    NetSystemBase room;
    room.frameStep = 0.02;
    // The room and the sort node are locals put into shared state, so both pointers are cleared
    // again at the end of the function.
    roomEffects().room = &room;
    roomEffects().sortNode = &sort;
    createEffectPools(&room);
    // The two lamp pools that join these (motes and flares), stood in for
    // by two more pools of puffs.
    std::unique_ptr<EffectPool<SmokePuff>> extra[2] = {std::make_unique<EffectPool<SmokePuff>>(),
                                                       std::make_unique<EffectPool<SmokePuff>>()};
    // Plain pointers are kept because the loop below moves both pools into the manager and leaves
    // extra empty, while the pools still have to be filled afterwards.
    EffectPool<SmokePuff>* extraPools[2] = {extra[0].get(), extra[1].get()};
    for (auto& p : extra) {
        p->createObjects();
        effectUnManager()->addPool(std::move(p));
    }
    // This life belongs to the class and not to one puff, so it is set here besides the life that
    // fill gives each object.
    DustPuff::setSharedLife(kForever);
    const MaterialFamily& s = effectMaterials.smoke;
    const MaterialFamily& v = effectMaterials.vapour;
    const MaterialFamily& d = effectMaterials.dust;
    const qvVector p(0, 20, 1), up(0.3f, 0.2f, 1);
    // Shared by the smoke pool and the two extra pools, whose take calls have the same arguments.
    auto puffs = [&](auto* pool) { return pool->take(&room, p, up, s.materials, s.count, kForever); };
    fill(vapourPool, [&](auto* pool) { return pool->take(&room, p, up, v.materials, v.count, kForever); });
    fill(smokePool, puffs);
    for (EffectPool<SmokePuff>* pool : extraPools) fill(pool, puffs);
    fill(smokeTrailPool,
         [&](auto* pool) { return pool->take(&room, p, up, 1.0f, 2.0f, s.materials, s.count); });
    fill(flamePool,
         [&](auto* pool) { return pool->take(&room, p, up, s.materials, s.count, 0.5f, kForever); });
    fill(smokeCloudPool, [&](auto* pool) { return pool->take(&room, p, up, 1.0f, s.materials, s.count); });
    fill(wheelVapourPuffPool, [&](auto* pool) { return pool->take(&room, p, up, up, 1.0f, v.materials, 1); });
    fill(wheelVapourCloudPool,
         [&](auto* pool) { return pool->take(&room, p, up, up, 1.0f, v.materials, 1); });
    fill(steamPool, [&](auto* pool) { return pool->take(&room, p, 1.0f, s.materials, s.count); });
    fill(dustPool,
         [&](auto* pool) { return pool->take(&room, p, up, 1.0f, 2.0f, d.materials, d.count, 0, kForever); });
    fill(carPartPool, [&](auto* pool) {
        return pool->take(&room, p, up, 0.3f, effectMaterials.carParts.materials,
                          effectMaterials.carParts.count);
    });
    fill(leafPool, [&](auto* pool) {
        return pool->take(&room, p, up, 0.3f, effectMaterials.leaves.materials, effectMaterials.leaves.count);
    });
    fill(groundDustPool, [&](auto* pool) { return pool->take(&room, p, up, 3.0f, d.materials, 1, 1); });
    fill(blastPool, [&](auto* pool) {
        BlastPiece* b = pool->take(&room, p, up, 0.25f, s.materials, 1);
        // The last call gets null from the full pool: the fields are then left alone and the null
        // goes back to fill to end its loop.
        if (b) {
            b->origin.z = -kForever;
            b->trail = 0;
        }
        return b;
    });
    // Summed over the manager's own list, so the two extra pools are counted too. It is taken
    // once, before the timed runs.
    int live = 0;
    for (int i = 0; i < effectUnManager()->poolCount(); ++i) live += effectUnManager()->pool(i)->usedCount();
    for (auto _ : state) effectUnManager()->run();
    state.counters["live"] = live;
    // Its own activations go with the room's tasks.
    roomEffects().room = nullptr;
    // The node is a local that ends with this function, and later benchmarks use the same shared
    // state.
    roomEffects().sortNode = nullptr;
}
BENCHMARK(BM_UnManagerRunOverEveryPoolFull)->Unit(benchmark::kMicrosecond);

static void BM_ReplayedSparksRecord(benchmark::State& state) {
    // The switches are shared by the whole program; they are put back to their defaults after the
    // loop.
    effectSwitches = effectLevelsFor(100, 100);
    const std::vector<uint8_t> record = testkit::sparksEvent(qvVector(1, 2, 3), qvVector(0, 10, 0));
    for (auto _ : state)
        benchmark::DoNotOptimize(
            replayEffectEvent(kEffectEventMessage, record.data(), static_cast<int>(record.size())));
    effectSwitches = {};
}
BENCHMARK(BM_ReplayedSparksRecord)->Unit(benchmark::kNanosecond);

static void BM_SortingAThousandChildren(benchmark::State& state) {
    testkit::RecordingView view;
    view.context->setCamera(qvMatrix(), qvMatrix());
    SortNode sort;
    std::vector<std::unique_ptr<SpriteSetNode>> nodes;
    // Fills the sort node exactly to the number of children it can order.
    for (int i = 0; i < SortNode::kOrderCapacity; ++i) {
        nodes.push_back(std::make_unique<SpriteSetNode>("n"));
        // The node list keeps ownership while the sort node only links the children, hence the
        // detach at the end.
        sort.pushChild(0, nodes.back().get());
    }
    uint32_t round = 0;
    for (auto _ : state) {
        // A new order every frame, as the camera and the effects move.
        ++round;
        uint32_t i = 0;
        // In round 1 the first child gets (7919 + 104729) % 1000 = 648 and the second 567. As 7919
        // shares no factor with 1000, a thousand children get a thousand different values, and
        // each round shifts them by 729 modulo 1000. The sum is unsigned, so its overflow in a
        // long run is well defined. This loop is part of the time measured.
        for (auto& n : nodes) n->position.y = static_cast<float>((++i * 7919u + round * 104729u) % 1000u);
        benchmark::DoNotOptimize(sort.render(0, view.context.get()));
    }
    // Takes the children out of the tree before the list deletes them, so that the sort node is
    // not left with links to dead nodes.
    for (auto& n : nodes) n->detach();
}
BENCHMARK(BM_SortingAThousandChildren)->Unit(benchmark::kMicrosecond);
