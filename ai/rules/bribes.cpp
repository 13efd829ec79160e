// Pricing and paying bribes.
#include "ai/rules/bribes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>

#include "ai/rules/ambushes.h"
#include "ai/rules/capital.h"
#include "ai/rules/chases.h"
#include "ai/rules/competition.h"
#include "ai/rules/fines.h"
#include "ai/rules/order_dropping.h"
#include "ai/rules/order_prices.h"
#include "ai/world/ai_clock.h"
#include "ai/world/ai_cycle.h"
#include "ai/world/ai_player.h"
#include "ai/world/ai_task.h"
#include "ai/world/game_link.h"
#include "ai/world/identity_record.h"
#include "ai/world/law_values.h"
#include "ai/world/player_cargo.h"
#include "ai/world/player_list.h"
#include "ai/world/simulation_state.h"
#include "ai/world/town_records.h"
#include "ai/world/trace_buffer.h"
#include "ai/world/vehicle_records.h"

namespace {

// What the taker keeps of what the giver saves, and the allowances the
// police price against.
constexpr double kPoliceShare = 0.5;
constexpr double kRacketeerShare = 0.7;
constexpr double kTruckerShare = 0.5;
constexpr double kRecordAllowance = 200.0;
constexpr double kRivalAllowance = 500.0;
// The cargo bonus without a cargo, and for letting the giver pass.
constexpr double kDefaultCargoBonus = 200.0;
constexpr double kPassCargoBonus = 1200.0;
// A collision's price: per unit of damage, plus a base.
constexpr double kDamagePrice = 5000.0;
constexpr double kDamageBase = 500.0;
// The bribery fines of a refused officer by flag.
constexpr double kBriberyFineRecord = 200.0;
constexpr double kBriberyFineRacketeers = 500.0;
constexpr double kBriberyFineRival = 300.0;
// Acceptance draws, of kDraws.
constexpr uint32_t kDraws = 1000000;
// Each threshold is a chance in a million: 500000 is one half, 700000 is 0.7 and 200000 is 0.2.
constexpr uint32_t kTruckerAccepts = 500000;
constexpr uint32_t kRacketeersKeepWord = 700000;
constexpr uint32_t kWomanRefusesBelow = 200000;
constexpr uint32_t kManRefusesBelow = 500000;
// The sex of an identity that refuses every collision bribe, and of a
// giver who is refused less often.
constexpr int32_t kSexWoman = 2;

enum BribeResult { kBribeTaken = 0, kNothingToBribe = 1, kBribeRefused = 2, kMoneyKept = 4 };

// Charges the record of a player who tried to bribe an honest officer.
class FineForBribing : public AiEvent {
public:
    // The event holds the identity and not a reference, because the giver may be removed before
    // the event is due; run looks the record up again.
    FineForBribing(PlayerId giver, double due) : AiEvent("FineForBribing", due, 0.0), giver_(giver) {}
    void run() override {
        if (findPlayerRecord(giver_)) cleanBeforeLaw(giver_);
    }

private:
    PlayerId giver_;
};

bool carriesCargo(AI_Player& p) {
    return loadedCargo(p) != nullptr;
}

// The surplus of delivering the cargo on time; the default without one.
double cargoBonus(AI_Player& p, double none) {
    const AI_Order* cargo = loadedCargo(p);
    if (!cargo) return none;
    return orderPrice(*cargo, 0.0, true) - orderPrice(*cargo, 1.0, false);
}

double cargoWorth(AI_Player& p) {
    const AI_Order* cargo = loadedCargo(p);
    // An empty vehicle is valued by the player's smoothed cargo value, so the price does not fall
    // to nothing just because no load is aboard.
    return cargo ? orderWorth(*cargo, p.competitionPlace, true) : p.smoothedCargoValue;
}

// A player without an identity record matches neither sex.
bool sexIs(const AI_Player& p, int32_t sex) {
    const IdentityRecord* identity = p.getImage();
    return identity && identity->sex == sex;
}

// What the taker keeps when the giver saves d and the taker's part of it
// is d + allowance.
double policePrice(double d, double allowance) {
    // With a share of one half this comes to d - allowance: for d = 1000 and an allowance of 200,
    // (1000 - 600) / 0.5 = 800. A saving no larger than the allowance gives 0 or less, which
    // addStepped reports as nothing to pay.
    return (d - (d + allowance) * kPoliceShare) / kPoliceShare;
}

// Adds to the sum and steps it; false when nothing is left to pay.
bool addStepped(double& sum, double amount) {
    // The running sum is rounded at each addition, not once at the end, so the order of the parts
    // can change the price. Adding 437 to 0 gives 500, and adding 120 to that makes 620, stepped
    // to 700.
    sum = stepBribe(sum + amount);
    return sum > 0.0;
}

bool rivalBribePossible(AI_Player& giver) {
    return carriesCargo(giver) && !simulationState().competitors.empty();
}

int queryCollisionBribe(AI_Player& giver, AI_Player& taker, uint32_t flags, double& sum) {
    // Without the collision flag the sum is left as it is and the result is taken, which lets
    // queryTrucker end with this call whatever was asked.
    if (!(flags & kBribeForgetCollision)) return kBribeTaken;
    GameLink* link = gameLink();
    const double damage = giver.qvId != -1 && link ? link->getAnmObjDamage(giver.qvId) : 0.0;
    // An undamaged vehicle, or one the game does not show, costs the base of 500. Damage of 0.13
    // adds 650, and 1150 is stepped up to 1200.
    if (!addStepped(sum, kDamagePrice * damage + kDamageBase)) return kNothingToBribe;
    // These refusals are fixed and come before the draw, so they use up no random number. The
    // price is already in the sum by then.
    if (sexIs(taker, kSexWoman) || taker.isCompeting()) return kBribeRefused;
    const uint32_t r = worldRandom()(kDraws);
    // A woman is refused with chance 0.2. Everyone else, including a giver without an identity
    // record, is refused with chance 0.5.
    return r < (sexIs(giver, kSexWoman) ? kWomanRefusesBelow : kManRefusesBelow) ? kBribeRefused
                                                                                 : kBribeTaken;
}

// The flags add up in one sum, and the first part that comes to nothing ends the whole query.
// Whether the officer takes bribes is decided last, so the price is known even when he refuses.
int queryPolice(PlayerId giverId, AI_Player& giver, AI_Player& taker, uint32_t flags, double& sum) {
    if (flags & kBribeForgetRecord) {
        double d = bribeBase(giverId);
        // Hidden goods put the load itself at stake, so its worth joins what the giver saves.
        if (carriesDisguisedCargo(giverId)) d += cargoWorth(giver);
        if (!addStepped(sum, policePrice(d, kRecordAllowance))) return kNothingToBribe;
    }
    if (flags & kBribeForgetRacketeers) {
        // What the giver saves is both the load and the claim.
        const double d = cargoWorth(giver) + giver.violations.racketeerClaim.amount;
        if (!addStepped(sum, policePrice(d, kRivalAllowance))) return kNothingToBribe;
    }
    if (flags & kBribeChaseRival) {
        if (!rivalBribePossible(giver)) return kNothingToBribe;
        if (!addStepped(sum, policePrice(cargoBonus(giver, kDefaultCargoBonus), kRivalAllowance)))
            return kNothingToBribe;
    }
    return taker.hasFlaggedImage() ? kBribeTaken : kBribeRefused;
}

int queryRacketeers(AI_Player& giver, uint32_t flags, double& sum) {
    if (flags & kBribeRacketeersLeave) {
        const double d = cargoWorth(giver) + giver.violations.racketeerClaim.amount;
        // Racketeers take a plain share with no allowance: 1000 at stake adds 700 before stepping.
        if (!addStepped(sum, d * kRacketeerShare)) return kNothingToBribe;
    }
    if (flags & kBribeChaseRival) {
        if (!rivalBribePossible(giver)) return kNothingToBribe;
        if (!addStepped(sum, cargoBonus(giver, kDefaultCargoBonus) * kRacketeerShare)) return kNothingToBribe;
    }
    return kBribeTaken;
}

int queryTrucker(AI_Player& giver, AI_Player& taker, uint32_t flags, double& sum) {
    if (flags & kBribeTruckerGivesUp) {
        // Giving up needs a competing taker with a load to drop and a giver with a load to gain
        // from it. Letting pass, below, does not ask whether the taker carries anything.
        if (!taker.isCompeting() || !carriesCargo(taker) || !carriesCargo(giver)) return kNothingToBribe;
        if (!addStepped(sum, cargoBonus(giver, kDefaultCargoBonus) * kTruckerShare)) return kNothingToBribe;
    }
    if (flags & kBribeTruckerLetsPass) {
        if (!taker.isCompeting() || !carriesCargo(giver)) return kNothingToBribe;
        double b = cargoBonus(giver, kPassCargoBonus);
        // The giver's cargo was checked above, so this covers a bonus of exactly 0: the 1200 then
        // used adds 600 to the price.
        if (b == 0.0) b = kPassCargoBonus;
        // The price so far is stepped before this share is added, not after.
        sum = stepBribe(sum) + b * kTruckerShare;
        if (!(sum > 0.0)) return kNothingToBribe;
    }
    // Draws below 500000 accept. The draw is made after the trucker's own parts are priced and
    // before the collision part, so a refusal here leaves the collision price out of the sum.
    if (!(double(kTruckerAccepts) > double(worldRandom()(kDraws)))) return kBribeRefused;
    return queryCollisionBribe(giver, taker, flags, sum);
}

// The balance is not compared with the price; the scheduled bankruptcy check deals with what is
// left.
void pay(PlayerId giverId, AI_Player& giver, double sum) {
    giver.money -= sum;
    scheduleBankruptcyCheck(giverId);
}

}  // namespace

double stepBribe(double x) {
    // Subtracting 0.302, just over log10(2), puts the changes of step slightly above 20 and 200.
    // For 20 the result is 0.999 and the step 1; for 21 it is 1.02 and the step 10, giving 30; for
    // 201 the step is 100, giving 300. Zero and negative prices use step 1.
    const double l = x > 0.0 ? std::log10(x) - 0.302 : 0.0;
    // An infinite price has an infinite logarithm, which must not be converted to int; it takes
    // step 1 and is held to the range below.
    const int k = std::isfinite(l) ? std::clamp(static_cast<int>(std::trunc(l)), 0, 2) : 0;
    const int64_t step = k == 0 ? 1 : (k == 1 ? 10 : 100);
    constexpr double kMost = double(std::numeric_limits<int32_t>::max());
    constexpr double kLeast = double(std::numeric_limits<int32_t>::min());
    // Only NaN differs from itself. It has to leave before the conversion to an integer, which is
    // undefined for it.
    if (!(x == x)) return 0.0;
    // Adding step - 1 before cutting off rounds whole prices up to the step. Fractions of a unit
    // are dropped: 7.9 at step 1 gives 7.
    const double steps = std::trunc((std::clamp(x, kLeast, kMost) + double(step - 1)) / double(step));
    const int64_t stepped = step * static_cast<int64_t>(steps);
    // Rounding up can pass the 32-bit limit again: 2147483647 at step 100 becomes 2147483700, so
    // the result is clamped a second time.
    return double(std::clamp<int64_t>(stepped, std::numeric_limits<int32_t>::min(),
                                      std::numeric_limits<int32_t>::max()));
}

bool carriesDisguisedCargo(PlayerId player) {
    AI_Player& p = playerRecord(player);
    const VehicleInstance* vehicle = requireLoadedVehicle(p);
    if (!vehicle) return false;
    return std::any_of(vehicle->cargo.begin(), vehicle->cargo.end(),
                       [](const AI_Order& load) { return !load.hiddenMerchandise.isNone(); });
}

PlayerId pickTargetCompetitor() {
    PlayerId leader = noPlayer();
    double best = 0.0;
    for (PlayerId id : simulationState().competitors) {
        const AI_Player* p = findPlayerRecord(id);
        if (!p) continue;
        // The first competitor found leads even with an advancement of 0 or less, because best
        // counts only once there is a leader.
        if (leader == noPlayer() || p->advancement > best) {
            leader = id;
            best = p->advancement;
        }
    }
    return leader;
}

// Asking is not free of effects: trucker and collision bribes draw from the world's random
// numbers, so a second query may answer differently and later draws shift. Police and racketeer
// queries draw nothing.
int queryBribeSum(PlayerId giverId, PlayerId takerId, uint32_t flags, double& sum) {
    TraceScope trace("queryBribeSum(PlayerId giver, PlayerId taker, unsigned long int flags, double & sum)");
    AI_Player& giver = playerRecord(giverId);
    AI_Player& taker = playerRecord(takerId);
    sum = 0.0;
    switch (taker.kind) {
        case kKindPolice:
            return queryPolice(giverId, giver, taker, flags, sum);
        case kKindMafia:
            return queryRacketeers(giver, flags, sum);
        case kKindAI:
            return queryTrucker(giver, taker, flags, sum);
        case kKindDumb:
        case kKindGhost:
        case kKindDealer:
            return queryCollisionBribe(giver, taker, flags, sum);
        default:
            return kNothingToBribe;
    }
}

int offerBribe(PlayerId giverId, PlayerId takerId, uint32_t flags) {
    TraceScope trace("offerBribe(PlayerId giver, PlayerId taker, unsigned long int flags)");
    double sum = 0.0;
    // The query is run for the price. Of its results only kNothingToBribe ends the offer here; the
    // cases below decide the rest by the taker's kind.
    if (queryBribeSum(giverId, takerId, flags, sum) == kNothingToBribe) return kNothingToBribe;
    AI_Player& giver = playerRecord(giverId);
    AI_Player& taker = playerRecord(takerId);
    switch (taker.kind) {
        case kKindAI:
            pay(giverId, giver, sum);
            if (flags & kBribeTruckerLetsPass) taker.flags |= kPlayerBribeEffect3;
            if (flags & kBribeTruckerGivesUp) {
                // Dropping the loads already takes an idle competitor out of the
                // list; the competition must still shrink by the one it lost.
                const bool competing = taker.isCompeting();
                dropOrders(takerId);
                if (competing) takeOutOfCompetition(takerId);
            }
            return kBribeTaken;
        case kKindPolice:
            // This comes before pay, so a refused giver keeps his money and gets a fine by flag
            // instead. Asking to forget the record and to chase a rival adds 200 + 300 = 500.
            if (!taker.hasFlaggedImage()) {
                double fine = 0.0;
                if (flags & kBribeForgetRecord) fine += kBriberyFineRecord;
                if (flags & kBribeForgetRacketeers) fine += kBriberyFineRacketeers;
                if (flags & kBribeChaseRival) fine += kBriberyFineRival;
                giver.violations.bribery += fine;
                // The fine is already in the violations when the event is queued, so
                // cleanBeforeLaw finds it when the event runs. The task list owns the event.
                aiTaskList().pushBack(
                    std::make_unique<FineForBribing>(giverId, aiTime() + kBriberyFineDelay));
                return kBribeRefused;
            }
            pay(giverId, giver, sum);
            if (flags & kBribeForgetRecord) {
                giver.violations.clear();
                switchOffPoliceAmbushes();
                // The flags are worked out from the record just cleared, and the effect flag is
                // set after that, so the update cannot take it away again. The racketeer branch
                // below keeps the same order.
                giver.updateFlags();
                giver.flags |= kPlayerBribeEffect2;
            }
            if (flags & kBribeForgetRacketeers) {
                giver.violations.clearBribe();
                giver.updateFlags();
                giver.flags |= kPlayerBribeEffect1;
            }
            // The competitors' list may hold only identities without a record. Then nobody is
            // chased, but the bribe is paid and counts as taken.
            if (flags & kBribeChaseRival)
                if (const PlayerId rival = pickTargetCompetitor(); !(rival == noPlayer())) copsOnHim(rival);
            return kBribeTaken;
        case kKindMafia:
            pay(giverId, giver, sum);
            // The money is gone before this draw. A draw of 699999 keeps the bargain; 700000 or
            // more returns kMoneyKept and applies no effect.
            if (!(double(kRacketeersKeepWord) > double(worldRandom()(kDraws)))) return kMoneyKept;
            if (flags & kBribeRacketeersLeave) giver.flags |= kPlayerBribeEffect1;
            if (flags & kBribeChaseRival)
                if (const PlayerId rival = pickTargetCompetitor(); !(rival == noPlayer())) mafiaOnHim(rival);
            return kBribeTaken;
        case kKindDumb:
        case kKindGhost:
        case kKindDealer:
            // The fixed refusals of queryCollisionBribe are repeated here without its random draw.
            if ((flags & kBribeForgetCollision) && (sexIs(taker, kSexWoman) || taker.isCompeting()))
                return kBribeRefused;
            return kBribeTaken;
        // Other kinds have already left with kNothingToBribe at the query above.
        default:
            return kBribeRefused;
    }
}
