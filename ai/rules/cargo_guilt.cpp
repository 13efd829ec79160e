// Suspicion from the cargo.
#include "ai/rules/cargo_guilt.h"

#include "ai/rules/market_share.h"
#include "ai/world/ai_cycle.h"
#include "ai/world/player_cargo.h"
#include "ai/world/player_list.h"
#include "ai/world/trace_buffer.h"
#include "ai/world/world_registries.h"

namespace {

// Turns a player's loads and truck into three marks in its violations: illegal cargo, goods the
// racketeers want and a stolen truck. accountForGuilt() walks the loads in order with two running
// flags, so what one load sets carries over into the draws for the next. Each draw comes from the
// world generator and is compared with one of these thresholds out of 1,000,000. The marks are
// written afresh at every call.
constexpr uint32_t kGuiltDrawRange = 1000000;
// Below these a draw lets the load pass.
constexpr uint32_t kDisguisePasses = 200000;
constexpr uint32_t kDearLoadPasses = 200000;
constexpr uint32_t kCheapLoadPasses = 500000;
constexpr double kDearLoadPrice = 10000.0;
constexpr uint32_t kStolenNoticed = 500000;

bool forMafia(MerchandiseId id) {
    return (merchandiseAt(id).flags & kMerchandiseForMafia) != 0;
}

}  // namespace

void accountForGuilt(PlayerId player) {
    TraceScope trace("accountForGuilt(PlayerId player)");
    AI_Player& p = playerRecord(player);
    SubtractiveRandom& draw = worldRandom();
    const bool shareHigh = liveShareAbove15();
    bool disguised = false, wanted = false;
    if (VehicleInstance* vehicle = loadedVehicle(p)) {
        for (AI_Order& load : vehicle->cargo) {
            if (!load.hiddenMerchandise.isNone()) {
                disguised = true;
                if (forMafia(load.hiddenMerchandise) && shareHigh) wanted = true;
            }
            if (forMafia(load.merchandise) && shareHigh) wanted = true;
            // Once a hidden load is met, later open loads take this branch too, until a draw
            // clears both flags.
            if (disguised) {
                if (draw(kGuiltDrawRange) < kDisguisePasses) {
                    disguised = wanted = false;
                    continue;
                }
                // Only a load still at -1 takes the extra draw, so the next call on the same load
                // uses one number fewer.
                if (wanted && load.guiltMark == -1) {
                    draw(kGuiltDrawRange);  // drawn to keep the sequence; its value is not used
                    load.guiltMark = 0;
                }
            } else if (wanted) {
                // A load priced at exactly 10,000 counts as dear and passes about one time in
                // five, a cheaper one about every second time.
                const uint32_t passes = load.price >= kDearLoadPrice ? kDearLoadPasses : kCheapLoadPasses;
                if (draw(kGuiltDrawRange) < passes) wanted = false;
            }
        }
    }
    // A disguise outranks the racketeers' interest, so the two marks are never set together.
    if (disguised) wanted = false;
    p.violations.illegalCargo = disguised ? 1 : 0;
    p.violations.racketeerMark = wanted ? 1 : 0;
    const bool stolen = p.truck && (p.truck->flags & kVehicleStolen);
    // The draw is made only for a stolen truck; otherwise the generator does not advance.
    p.violations.stolenVehicle = stolen && draw(kGuiltDrawRange) < kStolenNoticed ? 1 : 0;
}
