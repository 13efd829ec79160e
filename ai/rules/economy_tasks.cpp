// The economy's periodic tasks.
#include "ai/rules/economy_tasks.h"

#include <algorithm>

#include "ai/rules/capital.h"
#include "ai/rules/competition.h"
#include "ai/rules/driving.h"
#include "ai/rules/hiring.h"
#include "ai/rules/order_loading.h"
#include "ai/rules/order_prices.h"
#include "ai/rules/present_taking.h"
#include "ai/rules/vehicle_capacity.h"
#include "ai/world/ai_clock.h"
#include "ai/world/ai_cycle.h"
#include "ai/world/ai_player.h"
#include "ai/world/ai_report.h"
#include "ai/world/game_link.h"
#include "ai/world/game_link_tasks.h"
#include "ai/world/message_format.h"
#include "ai/world/message_tables.h"
#include "ai/world/player_cargo.h"
#include "ai/world/player_company.h"
#include "ai/world/player_list.h"
#include "ai/world/player_messages.h"
#include "ai/world/simulation_state.h"
#include "ai/world/world_registries.h"

namespace {

constexpr double kDestroyedIntegrity = 0.01;

// Adds up what the doomed loads are worth while it takes them out. The two callables let expiry
// and damage share one loop: the first picks the loads, the second prices them.
template <class Doomed, class Worth>
bool removeCargo(std::vector<AI_Order>& cargo, double& total, Doomed doomed, Worth worth) {
    bool removed = false;
    // The worth is read before the erase, since the reference dies with the element. erase returns
    // the next load, so the iterator moves on only when nothing was removed; otherwise the load
    // after a removed one would be skipped.
    for (auto it = cargo.begin(); it != cargo.end();) {
        if (doomed(*it)) {
            total += worth(*it);
            it = cargo.erase(it);
            removed = true;
        } else {
            ++it;
        }
    }
    return removed;
}

bool isEmployed(const AI_Player& p) {
    return (p.flags & kPlayerEmployed) != 0;
}

// Raising the shared threshold is what makes the win happen once: players tested later in the same
// pass are measured against 1.05 instead of the winning share. The player's own flag keeps the
// message from being sent twice.
void decideIfWon(AI_Player& p) {
    SimulationState& s = simulationState();
    if (p.marketShare >= s.winThreshold && !p.gameDecided) {
        p.gameDecided = 1;
        s.winThreshold = kUnreachableShare;
        s.topRatingReached = true;
        sendPlayerMessage(p, kMessageDecided);
    }
}

// A driver who can be hired: an AI player with a truck model, no employer on record and no staff
// of his own, and not in either of the two for-sale or for-hire states.
bool isFreeDriver(const AI_Player& p) {
    return p.kind == kKindAI && holdsModel(p.truck.get()) && !findPlayerRecord(p.employer.player) &&
           p.staff.empty() && p.state != kStateForSale && p.state != kStateForHire;
}

std::vector<PlayerId> freeDrivers() {
    std::vector<PlayerId> out;
    for (PlayerId id = firstPlayer(); !(id == noPlayer()); id = nextPlayer(id))
        if (isFreeDriver(playerRecord(id))) out.push_back(id);
    return out;
}

// The richest AI player with licences and cash above 0 that has staff (or,
// for a new company, has neither staff nor employer); the first on a tie.
PlayerId richestEmployer(bool newCompany) {
    PlayerId best = noPlayer();
    double most = 0.0;
    for (PlayerId id = firstPlayer(); !(id == noPlayer()); id = nextPlayer(id)) {
        const AI_Player& p = playerRecord(id);
        // Written as a negated comparison so that a cash value that is not a number is turned away
        // as well.
        if (p.kind != kKindAI || p.licences.empty() || !(p.money > 0.0)) continue;
        const bool fits =
            newCompany ? p.staff.empty() && !findPlayerRecord(p.employer.player) : !p.staff.empty();
        if (fits && p.money > most) {
            best = id;
            most = p.money;
        }
    }
    return best;
}

// While there are fewer rival companies than the limit, the employer is sought among players
// without staff, so the hire founds a company. At the limit, an existing company grows instead.
void hireOneDriver() {
    const SimulationState& s = simulationState();
    const PlayerId employer = richestEmployer(countRivalCompanies() < s.companyLimit);
    if (employer == noPlayer()) return;
    const std::vector<PlayerId> drivers = freeDrivers();
    // The draw below picks an index into this list, so an empty list has to leave before it.
    if (drivers.empty()) return;
    playerHire(employer, drivers[worldRandom()(static_cast<uint32_t>(drivers.size()))]);
}

// An owner who is himself employed merely leaves his employer; his own staff and the company limit
// stay as they are. An independent owner loses all his staff, and the limit drops by one.
void dissolveOneCompany() {
    const PlayerId owner = poorestCompanyOwner();
    if (owner == noPlayer()) return;
    AI_Player& p = playerRecord(owner);
    if (AI_Player* employer = findPlayerRecord(p.employer.player)) {
        releaseEmployee(employer->selfId, owner, 0);
        GameLink* link = gameLink();
        if (employer->kind == kKindLive && link) link->pagerPrint(findMessage("EMPLOYEE_QUIT"));
        return;
    }
    // Releasing staff may move money, so the owner's cash is put back to this amount once all have
    // gone.
    const double cash = p.money;
    while (!p.staff.empty()) {
        const PlayerId member = p.staff.front().player;
        // The loop ends only when the staff list is empty. It counts on a successful release to
        // take the member off the list; after a failed one the entry is erased here, or the same
        // member would come up for ever.
        if (releaseEmployee(owner, member, 0) != 0) p.staff.erase(p.staff.begin());
    }
    p.money = cash;
    int32_t& limit = simulationState().companyLimit;
    // The limit stops at 1, so hiring can still found a company when no rival is left.
    if (limit > 1) --limit;
}

bool liveExists() {
    return findPlayerRecord(getLivePlayer()) != nullptr;
}

template <class Doomed>
void destroyPresentsWhile(Doomed doomed) {
    bool again = true;
    while (again) {
        again = false;
        PresentList& presents = presentList();
        for (PresentId id = presents.first(); !(id == PresentId{}); id = presents.next(id)) {
            PresentRecord& present = *presents.find(id);
            if (doomed(present)) {
                destroyPresent(id);
                again = true;
                break;
            }
        }
    }
}

}  // namespace

bool removeExpiredCargo(std::vector<AI_Order>& cargo, double& total) {
    // The time is read once so that all loads are judged by the same moment. A load due exactly
    // now is still in time.
    const double now = aiTime();
    return removeCargo(
        cargo, total, [now](const AI_Order& o) { return o.deadline < now; }, orderFullValue);
}

bool removeDestroyedCargo(std::vector<AI_Order>& cargo, double& total) {
    return removeCargo(
        cargo, total, [](const AI_Order& o) { return o.integrity < kDestroyedIntegrity; }, orderDamageLoss);
}

bool aiAllowsHits() {
    return true;
}

double ratingCapacity(PlayerId player) {
    const AI_Player& p = playerRecord(player);
    if (p.kind != kKindLive && p.kind != kKindAI) return 0.0;
    double mass = 0.0;
    double volume = 0.0;
    playerCapacity(player, mass, volume);
    return mass;
}

// Works in two passes because a share needs the total of all players first. With an owner of
// capacity 10, his employee of 5 and an independent driver of 5, the total is 20: the owner's
// company gets 15 and a share of 0.75, the employee 0 and the independent driver 0.25.
void updateRating() {
    double total = 0.0;
    for (PlayerId id = firstPlayer(); !(id == noPlayer()); id = nextPlayer(id)) {
        AI_Player& p = playerRecord(id);
        // The income is booked and reset before the total is checked, so the period closes even
        // when no player has any capacity.
        p.rating.add(p.periodIncome);
        p.periodIncome = 0.0;
        total += ratingCapacity(id);
    }
    // Guards the division below; the earlier shares stay in place.
    if (total == 0.0) return;
    for (PlayerId id = firstPlayer(); !(id == noPlayer()); id = nextPlayer(id)) {
        AI_Player& p = playerRecord(id);
        double capacity = 0.0;
        // An employee's capacity counts for his employer, so his own company figure is 0.
        if (!isEmployed(p)) {
            capacity = ratingCapacity(id);
            for (const PlayerRef& member : p.staff)
                if (findPlayerRecord(member.player)) capacity += ratingCapacity(member.player);
        }
        p.companyCapacity = capacity;
        p.marketShare = capacity / total;
        decideIfWon(p);
    }
    if (AI_Player* live = findPlayerRecord(getLivePlayer())) decideIfWon(*live);
}

void updateCompanies() {
    if (countCompanyTruckers() < targetCompanyMembers()) hireOneDriver();
    // The free drivers are counted after the hire. With two or more left there is still a choice
    // for the next call; with one or none, a company is broken up to bring drivers back to the
    // market.
    if (freeDrivers().size() > 1) return;
    dissolveOneCompany();
}

void expirePlayerOrders() {
    AI_Player* live = findPlayerRecord(getLivePlayer());
    if (!live) return;
    VehicleInstance* vehicle = loadedVehicle(*live);
    if (!vehicle) {
        reportInternalError("9012", kAiSeverityFatalError);
        return;
    }
    double total = 0.0;
    const bool expired = removeExpiredCargo(vehicle->cargo, total);
    // The total is 0 when nothing expired, so the subtraction needs no condition.
    live->money -= total;
    // The cargo is already gone here, so the competition, town flag, player flags and cargo mass
    // are all brought into line with what is left before the banner is shown.
    if (expired) {
        const PlayerId id = live->selfId;
        dropFromCompetitionIfIdle(id);
        updateTownAAFlag(*live);
        live->updateFlags();
        sendPlayerMessage(*live, kMessageTimeout);
        if (GameLink* link = gameLink()) {
            link->pagerPrint(formatMessage(findMessage("ORDER_EXPIRED"), total).c_str());
            link->updatePlayerCargoMass();
        }
        addToPenaltyTotal(total);
        eventBanner(kBannerOrderExpired, nullptr);
    }
    // Runs even when nothing expired, so a debt from elsewhere is also noticed.
    scheduleBankruptcyCheck(live->selfId);
}

void expirePresentOrders() {
    SimulationState& s = simulationState();
    presentList().forEach([&s](PresentId, PresentRecord& present) {
        if (!present.dropped || !present.vehicle || present.vehicle->cargo.empty()) return;
        // The value of the lost loads is summed because the removal asks for a total, but nobody
        // is charged for it.
        double total = 0.0;
        removeExpiredCargo(present.vehicle->cargo, total);
        if (!present.vehicle->cargo.empty()) return;
        present.flags &= ~kPresentClassContainer;
        // Restarts the age that destroyStraySemitrailers measures: a semitrailer emptied at 5000 s
        // can be removed as stray only after 6200 s. The two counters below move it from the
        // missions to the plain semitrailers.
        present.since = aiTime();
        --s.presentCounts[kPresentMissions];
        ++s.presentCounts[kPresentSemitrailers];
    });
}

void destroyStraySemitrailers() {
    // Age alone does not remove anything; the distance to the driver is needed too, so without a
    // live player nothing is touched.
    if (!liveExists()) return;
    const dvector3 driver = cycleTimes().livePlayer;
    const double now = aiTime();
    destroyPresentsWhile([&](const PresentRecord& p) {
        return p.dropped && p.vehicle && p.vehicle->cargo.empty() && now - p.since > kStrayAge &&
               distance(p.position, driver) > kStrayDistance;
    });
}

void expireParkedCars() {
    if (!liveExists()) return;
    const dvector3 driver = cycleTimes().livePlayer;
    const double now = aiTime();
    destroyPresentsWhile([&](const PresentRecord& p) {
        if ((p.flags & kPresentClassMask) != kPresentClassParked || (p.flags & kPresentAtObstacle) ||
            !(now - p.since > kParkedAge) || !(distance(p.position, driver) > kParkedDistance))
            return false;
        // The look is an index into the entity kinds and is checked before use. A present with a
        // bad index is reported and kept.
        auto& kinds = worldTables().entityKinds;
        if (p.look < 0 || static_cast<size_t>(p.look) >= kinds.size()) {
            reportInternalError("09768", kAiSeverityFatalError);
            return false;
        }
        // The kind gives up one use for the car that is destroyed right after this returns true.
        --kinds[static_cast<size_t>(p.look)]->useCount;
        return true;
    });
}

void recoverServices() {
    GameLink* link = gameLink();
    if (!link) return;
    const dvector3 driver = cycleTimes().livePlayer;
    for (const auto& service : worldTables().services)
        if (distance(service->position, driver) > kServiceResetDistance)
            for (int32_t object : service->objectNumbers) link->resetBenzoObject(object % 1000);
}
