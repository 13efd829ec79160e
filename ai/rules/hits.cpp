// Hits on players' vehicles and the cargo they destroy.
#include "ai/rules/hits.h"

#include <cmath>

#include "ai/rules/capital.h"
#include "ai/rules/competition.h"
#include "ai/rules/driving.h"
#include "ai/rules/economy_tasks.h"
#include "ai/rules/order_loading.h"
#include "ai/world/ai_player.h"
#include "ai/world/ai_report.h"
#include "ai/world/game_link.h"
#include "ai/world/game_link_tasks.h"
#include "ai/world/goods_records.h"
#include "ai/world/message_format.h"
#include "ai/world/message_tables.h"
#include "ai/world/player_cargo.h"
#include "ai/world/player_list.h"
#include "ai/world/trace_buffer.h"
#include "ai/world/vehicle_records.h"
#include "ai/world/world_registries.h"

namespace {

constexpr double kShareOfImpact = 0.02;
constexpr double kLeastShare = 0.01;

}  // namespace

// A robustness of 0.5 and an impact of 40 give 0.5 x 40 x 0.02 = 0.4. With an impact of 0.9 the
// result is 0.009, which is under the least share and becomes 0, as it does for goods of
// robustness 1 at any finite impact.
double hitShare(double robustness, double impact) {
    const double f = (1.0 - robustness) * impact * kShareOfImpact;
    if (f > 1.0) return 1.0;
    if (f < kLeastShare) return 0.0;
    return f;
}

void hitPlayer(PlayerId id, double impact, int index) {
    TraceScope trace("hitPlayer(PlayerId player, double impact, int index)");
    (void)index;
    AI_Player& p = playerRecord(id);
    if (impact <= kLeastHarmfulImpact) return;
    VehicleInstance* vehicle = loadedVehicle(p);
    if (!vehicle) {
        reportInternalError("9012", kAiSeverityFatalError);
        return;
    }
    const bool local = isLocalLive(p);
    for (AI_Order& order : vehicle->cargo) {
        // A load without a merchandise class has no robustness and takes the full share of the
        // impact.
        const double robustness =
            order.merchandise.isNone() ? 0.0 : merchandiseAt(order.merchandise).robustness;
        // Hits multiply: two shares of 0.4 leave 0.6 and then 0.36 of the load, not 0.2.
        order.integrity *= 1.0 - hitShare(robustness, impact);
        if (local && order.integrity != 1.0) {
            // The loss is counted from the intact load and cut to whole percent, so an integrity
            // of 0.75 shows 25 and one of 0.996 shows 0.
            const double lost = static_cast<double>(static_cast<long long>((1.0 - order.integrity) * 100.0));
            displayScreenMessage(formatMessage(findMessage("X_DAMAGED"), lost).c_str());
        }
    }
    double total = 0.0;
    // Destroyed loads are taken out after the loop, since removing them inside it would disturb
    // the iteration. The total receives the value to forfeit, and without a destroyed load no
    // money moves.
    if (!removeDestroyedCargo(vehicle->cargo, total)) return;
    p.money -= total;
    p.updateFlags();
    // Messages, load state and the penalty total concern the driver of this station alone; the
    // money above is taken from any player.
    if (local) {
        GameLink* link = gameLink();
        if (link) link->pagerPrint(findMessage("ORDER_LOST"));
        accountForChangeInLoadState(id);
        if (link) {
            link->pagerPrint(formatMessage(findMessage("FORFEIT"), total).c_str());
            link->updatePlayerCargoMass();
        }
        addToPenaltyTotal(total);
        eventBanner(kBannerCargoLost, nullptr);
    }
    scheduleBankruptcyCheck(id);
    // The cargo is asked for after the removal, so a competitor drops out only when no load is
    // left to deliver.
    if (p.isCompeting() && !p.getCargo()) takeOutOfCompetition(id);
}
