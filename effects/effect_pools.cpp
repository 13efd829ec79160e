// The effect pools of a room and the globals the spawners read.
#include "effects/effect_pools.h"

#include <memory>

#include "effects/room_effects.h"

// Gives each room a fresh set of fifteen effect pools and publishes them through plain global
// pointers. A room entry step calls createEffectPools, which builds the pools, fills them and
// moves them into a new manager. That manager owns the pools; the globals only borrow them and
// must not outlive it. The file-local current names the manager whose pools the globals show, and
// a dying manager compares itself with it before clearing them.
EffectPool<VapourPuff>* vapourPool = nullptr;
EffectPool<SmokePuff>* smokePool = nullptr;
EffectPool<SmokeTrailPuff>* smokeTrailPool = nullptr;
EffectPool<FlamePuff>* flamePool = nullptr;
EffectPool<SmokeCloud>* smokeCloudPool = nullptr;
EffectPool<WheelVapourPuff>* wheelVapourPuffPool = nullptr;
EffectPool<WheelVapourCloud>* wheelVapourCloudPool = nullptr;
EffectPool<SteamPuff>* steamPool = nullptr;
EffectPool<DustPuff>* dustPool = nullptr;
EffectPool<CarPartPiece>* carPartPool = nullptr;
EffectPool<WindLeaf>* leafPool = nullptr;
EffectPool<GroundDust>* groundDustPool = nullptr;
EffectPool<BlastPiece>* blastPool = nullptr;
EffectPool<LampMote>* lampMotePool = nullptr;
EffectPool<LampFlare>* lampFlarePool = nullptr;

namespace {

// Drops the borrowed pointers and frees nothing. A pool global added above has to be added here
// too, or it would keep pointing at a pool that died with its manager.
void forgetPools() {
    vapourPool = nullptr;
    smokePool = nullptr;
    smokeTrailPool = nullptr;
    flamePool = nullptr;
    smokeCloudPool = nullptr;
    wheelVapourPuffPool = nullptr;
    wheelVapourCloudPool = nullptr;
    steamPool = nullptr;
    dustPool = nullptr;
    carPartPool = nullptr;
    leafPool = nullptr;
    groundDustPool = nullptr;
    blastPool = nullptr;
    lampMotePool = nullptr;
    lampFlarePool = nullptr;
}

// The room's UnManager; when it goes, so do its pools and the globals that
// point at them.
class EffectUnManager : public UnManager {
public:
    EffectUnManager(TaskManager& manager) : UnManager(manager, kEffectManagerPriority) {}
    ~EffectUnManager() override;
};

EffectUnManager* current = nullptr;

EffectUnManager::~EffectUnManager() {
    // Only the manager still named by current may clear the globals: if B has replaced A, a late
    // destruction of A leaves B's pools published.
    if (current == this) {
        current = nullptr;
        forgetPools();
    }
}

template <class T>
std::unique_ptr<EffectPool<T>> makePool(EffectPool<T>*& global) {
    // The caller gets the ownership and the global the bare address. Moving the unique_ptr later
    // does not move the pool itself, so the address stays valid after addPool.
    auto pool = std::make_unique<EffectPool<T>>();
    global = pool.get();
    return pool;
}

void poolsStep(RoomEffects& fx) {
    createEffectPools(fx.room);
}
void dustColourStep(RoomEffects& fx) {
    startDustColor(fx.room);
}

}  // namespace

UnManager* effectUnManager() {
    return current;
}

void createEffectPools(NetSystemBase* room) {
    if (!room) return;
    // The previous manager went with the previous room's tasks.
    current = nullptr;
    // With current null as well, an old manager that is destroyed late no longer matches it and
    // cannot wipe the pointers set below.
    forgetPools();
    auto* manager = new EffectUnManager(room->taskManager());
    manager->activateDirect(1);

    auto vapour = makePool(vapourPool);
    auto smoke = makePool(smokePool);
    auto smokeTrail = makePool(smokeTrailPool);
    auto flame = makePool(flamePool);
    auto smokeCloud = makePool(smokeCloudPool);
    auto wheelPuff = makePool(wheelVapourPuffPool);
    auto wheelCloud = makePool(wheelVapourCloudPool);
    auto steam = makePool(steamPool);
    auto dust = makePool(dustPool);
    auto carPart = makePool(carPartPool);
    auto leaf = makePool(leafPool);
    auto groundDust = makePool(groundDustPool);
    auto blast = makePool(blastPool);
    auto mote = makePool(lampMotePool);
    auto flare = makePool(lampFlarePool);
    // The casts give the list one element type, since each EffectPool instance is a different
    // class.
    for (Pool* p :
         {static_cast<Pool*>(vapourPool), static_cast<Pool*>(smokePool), static_cast<Pool*>(smokeTrailPool),
          static_cast<Pool*>(flamePool), static_cast<Pool*>(smokeCloudPool),
          static_cast<Pool*>(wheelVapourPuffPool), static_cast<Pool*>(wheelVapourCloudPool),
          static_cast<Pool*>(steamPool), static_cast<Pool*>(dustPool), static_cast<Pool*>(carPartPool),
          static_cast<Pool*>(leafPool), static_cast<Pool*>(groundDustPool), static_cast<Pool*>(blastPool),
          static_cast<Pool*>(lampMotePool), static_cast<Pool*>(lampFlarePool)})
        p->createObjects();

    manager->addPool(std::move(blast));
    manager->addPool(std::move(vapour));
    manager->addPool(std::move(smoke));
    manager->addPool(std::move(smokeTrail));
    manager->addPool(std::move(flame));
    manager->addPool(std::move(smokeCloud));
    manager->addPool(std::move(wheelPuff));
    manager->addPool(std::move(wheelCloud));
    manager->addPool(std::move(steam));
    manager->addPool(std::move(dust));
    manager->addPool(std::move(carPart));
    manager->addPool(std::move(leaf));
    manager->addPool(std::move(groundDust));
    manager->addPool(std::move(mote));
    manager->addPool(std::move(flare));
    // Set last, so effectUnManager() gives null until all the pools are registered.
    current = manager;
}

void installEffectPoolSteps() {
    installRoomStep(RoomStep::EffectPools, &poolsStep);
    installRoomStep(RoomStep::DustColourTask, &dustColourStep);
}
