// The local player's offences and pursuit state.
#include "vehicles/traffic/offences.h"

#include "ai/world/ai_player.h"
#include "ai/world/player_list.h"
#include "ai/world/violation_record.h"
#include "vehicles/vehicle/vehicle.h"

namespace {

// A rammed vehicle is worth 1000 before any damage counts, plus 5000 for each unit of damage.
constexpr double kVehicleValuePerDamage = 5000.0;
constexpr double kVehicleBaseValue = 1000.0;
constexpr double kAlertSum = 100.0;
constexpr double kPursuitSum = 1000.0;

bool inRange(int s, int lo, int hi) {
    return s >= lo && s <= hi;
}

// The racketeers' claim is left out, so a claim alone never opens a police pursuit.
bool policeChargesOpen(const ViolationRecord& v) {
    return v.accident.amount > 0 || v.illegalCargo || v.speeding > 0 || v.redLight > 0 || v.bribery > 0 ||
           v.stolenVehicle;
}

}  // namespace

int offenceKindBit(int contactKind) {
    switch (contactKind) {
        case 1:
            return 1;
        case 2:
            return 16;
        case 3:
            return 2;
        case 4:
            return 4;
        case 5:
            return 8;
        case 6:
            return 32;
        default:
            return 0;
    }
}

bool chargeRammedVehicle(ViolationRecord& v, RammedOwner owner, float partnerDamage, int contactKind,
                         bool policeWitness) {
    // Damage 0.4 gives 0.4 × 5000 + 1000 = 3000; ramming police then adds 6000 to the accident
    // sum.
    const double value = partnerDamage * kVehicleValuePerDamage + kVehicleBaseValue;
    if (!(value > 1)) return false;
    const int bit = offenceKindBit(contactKind);
    switch (owner) {
        case RammedOwner::kRacketeer:
            v.racketeerClaim.amount += 2 * value;
            v.racketeerClaim.violationBits |= bit;
            return true;
        case RammedOwner::kPolice:
            v.accident.amount += 2 * value;
            v.accident.violationBits |= bit;
            return true;
        case RammedOwner::kOther:
            // False also tells the caller to leave the offence time alone, so an unseen collision
            // does not keep older sums alive.
            if (!policeWitness) return false;
            v.accident.amount += value;
            v.accident.violationBits |= bit;
            return true;
    }
    return false;
}

void chargeHitBody(ViolationRecord& v, double value, int contactKind) {
    // The negated comparison rejects NaN along with values up to 1.
    if (!(value > 1)) return;
    v.accident.amount += value;
    v.accident.violationBits |= offenceKindBit(contactKind);
}

void forgetOldOffences(ViolationRecord& v, double nowMs, double lastOffenceMs) {
    if (!(nowMs > lastOffenceMs + kOffenceMemoryMs)) return;
    // Only the two sums lapse; speeding, red light, cargo, bribery and stolen vehicle charges stay
    // open and can hold the pursuit.
    v.accident = Charge();
    v.racketeerClaim = Charge();
}

int nextPursuitState(int s, const ViolationRecord& v) {
    if (s < kPursuitOthers) {
        const double sum = v.accident.amount;
        // With a sum of 3000, state 0 becomes 11 here and 1 in the next block of the same call.
        // State 12 becomes 2, so the chase keeps its stage.
        if (sum > kAlertSum) {
            if (s == 0 || s >= 20)
                s = kPursuitAlerted;
            else if (inRange(s, 11, 19) && sum > kPursuitSum)
                s -= 10;
        } else if (s < 20 && !policeChargesOpen(v)) {
            s = kPursuitNone;
        }
        if (policeChargesOpen(v)) {
            if (s == 0 || inRange(s, 20, 29))
                s = kPursuitPolice;
            else if (inRange(s, 11, 19))
                s -= 10;
        }
    }
    const double claim = v.racketeerClaim.amount;
    // Racketeers start only from state 0, so a police pursuit goes first. Once its charges are
    // gone the state falls to 0 above, and an open claim can take over in the same call.
    if (claim > kAlertSum && s == 0)
        s = kPursuitRacketeers;
    else if (claim <= kAlertSum && inRange(s, 20, 29) && claim <= 0 && !v.racketeerMark)
        s = kPursuitNone;
    // A claim of 100 or less, or the mark alone, is enough to start from state 0.
    if ((claim > 0 || v.racketeerMark) && s == 0) s = kPursuitRacketeers;
    return s;
}

bool policeWitnessNear(const qvVector& point) {
    // Compared as squares (200² = 40000), which spares a root for each vehicle in the list.
    const float range2 = kPoliceWitnessRange * kPoliceWitnessRange;
    for (_Vehicle* v = firstVehicle(); v; v = nextVehicle(v)) {
        if (lengthSquared(v->getM().row[3] - point) >= range2) continue;
        // A helicopter counts as a witness whoever its player is; other vehicles need a police
        // player record.
        if (v->isHelicopter() || v->helicopter) return true;
        const AI_Player* record = findPlayerRecord(v->player);
        if (record && record->kind == kKindPolice) return true;
    }
    return false;
}
