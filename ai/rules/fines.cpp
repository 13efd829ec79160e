// Police stops and fines.
#include "ai/rules/fines.h"

#include <array>
#include <vector>

#include "ai/rules/ambushes.h"
#include "ai/rules/capital.h"
#include "ai/rules/chases.h"
#include "ai/rules/competition.h"
#include "ai/rules/order_dropping.h"
#include "ai/rules/order_loading.h"
#include "ai/world/ai_player.h"
#include "ai/world/game_link_tasks.h"
#include "ai/world/law_values.h"
#include "ai/world/message_format.h"
#include "ai/world/message_tables.h"
#include "ai/world/player_list.h"
#include "ai/world/player_values.h"
#include "ai/world/trace_buffer.h"
#include "ai/world/vehicle_records.h"

namespace {

// The message keys of the violation bits, lowest bit first.
constexpr std::array<const char*, 6> kViolationKeys = {
    "VIOLATION_WRONG_SIDE",         "VIOLATION_REVERSE_GEAR",  "VIOLATION_ILLEGAL_PARKING",
    "VIOLATION_CROSSING_FULL_LINE", "VIOLATION_CHANGING_LANE", "VIOLATION_NEGLIGENCE"};

// One line of the bill. The amount is copied, so it outlasts the clearing of the record;
// withViolations marks the accident, whose banner also carries the text of the traffic violations.
struct Offence {
    double amount = 0.0;
    const char* key = nullptr;
    int banner = 0;
    bool withViolations = false;
};

// The offences present in the record, in charging order.
std::vector<Offence> offencesOf(PlayerId player, const AI_Player& p) {
    const ViolationRecord& v = p.violations;
    std::vector<Offence> out;
    if (v.illegalCargo) out.push_back({cargoLawValue(player), "FINE_IM", kBannerIllegalCargo});
    if (v.accident.amount > 0.0) out.push_back({v.accident.amount, "FINE_ACCIDENT", kBannerAccident, true});
    if (v.speeding > 0.0) out.push_back({v.speeding, "FINE_SPEEDING", kBannerSpeeding});
    if (v.redLight > 0.0) out.push_back({v.redLight, "FINE_RED_LIGHT", kBannerRedLight});
    if (v.bribery > 0.0) out.push_back({v.bribery, "FINE_BRIBERY", kBannerBribery});
    if (v.stolenVehicle) {
        // A truck worth 50000 costs 40000. Without a truck model the fine is 0, but the offence is
        // still listed and shows its banner or line.
        const bool hasTruck = p.truck && !p.truck->model.isNone();
        out.push_back({hasTruck ? kStolenVehicleShare * virtualCapitalOf(player) : 0.0, "FINE_STOLEN",
                       kBannerStolenVehicle});
    }
    return out;
}

}  // namespace

std::string violationText(int32_t bits) {
    std::string text;
    for (size_t i = 0; i < kViolationKeys.size(); ++i) {
        // Bits 0 and 2 (value 5) give the wrong side and illegal parking texts. Bits beyond the
        // six known kinds are ignored.
        if (!(bits & (1 << i))) continue;
        const bool last = i + 1 == kViolationKeys.size();
        text += last ? findMessage(kViolationKeys[i]) : findMessageWithSuffix(kViolationKeys[i]);
    }
    return text;
}

// Works out every fine from the untouched record first, then announces, charges, and only at the
// end clears the record and brings the player's state up to date.
int cleanBeforeLaw(PlayerId player) {
    TraceScope trace("cleanBeforeLaw(PlayerId player)");
    AI_Player& p = playerRecord(player);
    const int n = countViolations(p.violations);
    if (n == 0) return 0;
    // Gathered before anything changes: the stolen vehicle's fine depends on the player's capital
    // and the cargo fine on what he carries.
    const std::vector<Offence> offences = offencesOf(player, p);
    std::string combined;
    double total = 0.0;
    for (const Offence& offence : offences) {
        total += offence.amount;
        if (n == 1) {
            addToPenaltyTotal(total);
            // The text is held in a local because the banner is given a pointer into it, which
            // must stay valid during the call.
            std::string text =
                offence.withViolations ? violationText(p.violations.accident.violationBits) : std::string();
            eventBanner(offence.banner, offence.withViolations ? text.data() : nullptr);
        } else {
            combined += formatMessage(findMessage(offence.key), offence.amount);
            combined += '\n';
        }
        // Once charged, the truck no longer counts as stolen; otherwise the same vehicle could be
        // charged for again.
        if (offence.banner == kBannerStolenVehicle && p.truck && !p.truck->model.isNone())
            p.truck->flags &= ~kVehicleStolen;
    }
    // With several offences the loop only collected lines, so the sum enters the penalty total
    // once and a single banner shows them all.
    if (n >= 2) {
        addToPenaltyTotal(total);
        eventBanner(kBannerSeveralFines, combined.data());
    }
    if (total != 0.0) p.money -= total;
    // The loads go before the competition, town flag and player flags are refreshed below, so that
    // those see the remaining cargo.
    cancelIllegalOrders(player);
    p.violations.clear();
    switchOffPoliceAmbushes();
    dropFromCompetitionIfIdle(player);
    releaseChasers(player);
    updateTownAAFlag(p);
    p.updateFlags();
    scheduleBankruptcyCheck(player);
    return 0;
}

int fineForSpeeding(PlayerId player, double degree) {
    TraceScope trace("fineForSpeeding(PlayerId player, double degree )");
    AI_Player& p = playerRecord(player);
    // A degree of 0 shows no banner and costs nothing, but the player's state is still refreshed
    // and the bankruptcy check scheduled. Unlike cleanBeforeLaw, this releases no chasers and
    // leaves the cargo alone.
    if (degree != 0.0) {
        addToPenaltyTotal(degree);
        eventBanner(kBannerSpeedingOnTheSpot, nullptr);
        p.money -= degree;
    }
    dropFromCompetitionIfIdle(player);
    updateTownAAFlag(p);
    p.updateFlags();
    scheduleBankruptcyCheck(player);
    return 0;
}
