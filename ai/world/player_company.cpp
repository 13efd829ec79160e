// Logos, hiring, licences, identities and the status bits.
#include "ai/world/player_company.h"

#include <algorithm>
#include <functional>

#include "ai/world/ai_clock.h"
#include "ai/world/ai_cycle.h"
#include "ai/world/ai_player.h"
#include "ai/world/ai_report.h"
#include "ai/world/game_link_tasks.h"
#include "ai/world/player_cargo.h"
#include "ai/world/player_list.h"
#include "ai/world/player_values.h"
#include "ai/world/simulation_state.h"
#include "ai/world/world_registries.h"

namespace {

// The equipment entry whose level makes a carrying player navigable.
constexpr size_t kNavigatorEquipment = 8;

// Replaces only the bits of the mask, so updateFlags can derive its own bits again without
// touching the others kept in the same word.
void setBit(uint32_t& flags, uint32_t bit, bool on) {
    flags = on ? flags | bit : flags & ~bit;
}

}  // namespace

bool hasEmployer(const AI_Player& p) {
    // The handle is looked up instead of being compared with noPlayer(), so a reference to an
    // employer that has since been removed counts as no employer, and nothing is reported.
    return findPlayerRecord(p.employer.player) != nullptr;
}

bool inStaff(const AI_Player& employer, PlayerId p) {
    return std::any_of(employer.staff.begin(), employer.staff.end(),
                       [p](const PlayerRef& ref) { return ref.player == p; });
}

void allocatePlayerLogo(PlayerId player) {
    AI_Player& record = playerRecord(player);
    SimulationState& state = simulationState();
    // Counted before the early return below, so a player that already has a logo still adds a
    // company; releasePlayerLogo lowers the same counter.
    ++state.companies;
    if (record.logo != -1) return;
    for (int i = 0; i < kLogoDraws; ++i) {
        // The mask reaches every slot only while kLogoSlots is a power of two. With the low three
        // bits kept, a draw of 13 gives slot 5.
        const uint32_t slot = worldRandom()(0) & (kLogoSlots - 1);
        if (!(state.logoSlots[slot] & kLogoTaken)) {
            state.logoSlots[slot] |= kLogoTaken;
            record.logo = static_cast<int32_t>(slot);
            return;
        }
    }
    // The draws can keep hitting taken slots while others are free, so this ordered pass settles
    // whether any slot is left.
    for (int slot = 0; slot < kLogoSlots; ++slot) {
        if (!(state.logoSlots[static_cast<size_t>(slot)] & kLogoTaken)) {
            state.logoSlots[static_cast<size_t>(slot)] |= kLogoTaken;
            record.logo = slot;
            return;
        }
    }
    AI_REPORT(0, kAiSeverityNotice, "Can not allocate a logo", record.nameOrNull(), "");
}

void releasePlayerLogo(PlayerId player) {
    AI_Player& record = playerRecord(player);
    SimulationState& state = simulationState();
    --state.companies;
    // The slot stays marked as taken and record.logo keeps its value, so a later
    // allocatePlayerLogo returns early with the same logo.
    if (record.kind == kKindLive) return;
    if (record.logo < 0 || record.logo >= kLogoSlots) {
        reportInternalError("569", kAiSeverityNotice);
        return;
    }
    state.logoSlots[static_cast<size_t>(record.logo)] &= ~kLogoTaken;
    // allocatePlayerLogo tests for -1. Without this the player would go on showing a slot that
    // another company can now draw.
    record.logo = -1;
}

int releaseEmployee(PlayerId employer, PlayerId employee, int options) {
    AI_Player& boss = playerRecord(employer);
    AI_Player& hired = playerRecord(employee);
    if (employer == employee) return kHireSamePlayer;
    if (boss.staff.empty()) return kReleaseNoStaff;
    // This asks only whether the employee works for anybody; the search below settles whether it
    // works for this employer.
    if (!hasEmployer(hired)) return kReleaseNoEmployer;
    const auto entry = std::find_if(boss.staff.begin(), boss.staff.end(),
                                    [employee](const PlayerRef& ref) { return ref.player == employee; });
    if (entry == boss.staff.end()) return kReleaseNotStaff;
    boss.staff.erase(entry);
    hired.employer = PlayerRef();
    hired.employerAccount = 0.0;
    if (!(options & kNoPayment)) {
        const double value = virtualCapitalOf(employee);
        hired.money -= value;
        boss.money += value;
        // The employer was credited with the full value, so the part the employee could not cover
        // is taken back. With 300 in hand and a value of 500, the employee falls to -200 and the
        // employer gains 500, then gives back 200: it nets 300 and the employee ends at 0.
        if (hired.money < 0.0) {
            boss.money += hired.money;
            hired.money = 0.0;
        }
    }
    // Staff list and employer reference have both changed by now, so the employed and has-staff
    // bits come out right for the two records.
    boss.updateFlags();
    hired.updateFlags();
    // Erasing moves the later entries down, so a walk in progress starts over: the next
    // nextEmployee call returns the first employee still on the list.
    boss.staffCursor = 0;
    if (boss.staff.empty()) releasePlayerLogo(employer);
    return 0;
}

PlayerId firstEmployee(PlayerId employer) {
    playerRecord(employer).staffCursor = 0;
    return nextEmployee(employer);
}

// The cursor lives in the employer's record, so one employer supports one walk at a time; an inner
// walk over the same staff moves the outer one's place.
PlayerId nextEmployee(PlayerId employer) {
    AI_Player& boss = playerRecord(employer);
    if (boss.staffCursor >= boss.staff.size()) return noPlayer();
    return boss.staff[boss.staffCursor++].player;
}

void AI_Player::addLicences(double duration, int n) {
    for (int i = 0; i < n; ++i) licences.push_back(aiTime() + duration);
    // Latest expiry first, so back() is the licence that runs out soonest: licenceTimeLeft reads
    // it and useLicence spends it. Adding 40 to 50 and 30 gives 50, 40, 30.
    std::sort(licences.begin(), licences.end(), std::greater<double>());
}

int AI_Player::licenceTimeLeft(double& out) const {
    if (licences.empty()) return -1;
    // A licence past its expiry but not yet dropped by checkLicencesExpired shows 0, not a
    // negative time. With no licence at all, `out` is left untouched.
    out = std::max(licences.back() - aiTime(), 0.0);
    return 0;
}

void AI_Player::useLicence() {
    if (!licences.empty()) licences.pop_back();
}

void checkLicencesExpired(PlayerId player) {
    AI_Player& record = playerRecord(player);
    const double now = aiTime();
    // A licence that expires exactly now is kept. Erasing preserves the order of the rest, so the
    // list needs no new sort.
    const bool removed = std::erase_if(record.licences, [now](double expiry) { return expiry < now; }) > 0;
    if (removed && record.kind == kKindLive) pagerMessage("LICENCES_EXPIRED");
}

void AI_Player::setImageIndex(int32_t index) {
    if (index == imageIndex) return;
    auto& identities = worldTables().identities;
    const size_t counter = identityUseCounter(kind);
    // The decrement goes by the old imageIndex, so it must come before the assignment. getImage
    // gives null for an index outside the table, which is therefore never counted on either side.
    if (getImage()) --identities[static_cast<size_t>(imageIndex)]->useCounts[counter];
    imageIndex = index;
    if (getImage()) ++identities[static_cast<size_t>(imageIndex)]->useCounts[counter];
}

void countIdentitiesInUse() {
    // The loop below only adds, so the counters have to start from zero or a second call would
    // count everyone twice.
    for (auto& identity : worldTables().identities) identity->useCounts = {};
    for (PlayerId id = firstPlayer(); !(id == noPlayer()); id = nextPlayer(id)) {
        const AI_Player& p = playerRecord(id);
        if (p.getImage())
            ++worldTables()
                  .identities[static_cast<size_t>(p.imageIndex)]
                  ->useCounts[identityUseCounter(p.kind)];
    }
}

const IdentityRecord* AI_Player::getImage() const {
    const auto& identities = worldTables().identities;
    if (imageIndex < 0 || static_cast<size_t>(imageIndex) >= identities.size()) return nullptr;
    return identities[static_cast<size_t>(imageIndex)].get();
}

bool AI_Player::hasFlaggedImage() const {
    const IdentityRecord* identity = getImage();
    return identity && (identity->flags & kIdentityTakesBribes);
}

uint32_t AI_Player::updateFlags() {
    setBit(flags, kPlayerCompeting, competing != 0);
    setBit(flags, kPlayerEmployed, hasEmployer(*this));
    setBit(flags, kPlayerHasStaff, !staff.empty());
    // Either a loaded cargo or a route is enough here; the navigable bit also needs a truck whose
    // navigator equipment is not at level 0.
    const bool carries = loadedCargo(*this) != nullptr || !route.empty();
    setBit(flags, kPlayerNavigable, carries && truck && truck->equipment[kNavigatorEquipment].level != 0);
    setBit(flags, kPlayerTruckMarked, kind == kKindLive && truck && (truck->flags & kVehicleUsed));
    return flags;
}

bool AI_Player::isCompeting() {
    // The answer comes from `competing` itself; the call also brings the other derived bits up to
    // date.
    updateFlags();
    return competing != 0;
}

void clearVehicleMarks(PlayerId player) {
    AI_Player& record = playerRecord(player);
    // Truck mark and player bit go together: updateFlags copies the truck's mark into a live
    // player's bit, so clearing the bit alone would last only until the next update.
    if (record.truck) record.truck->flags &= ~kVehicleUsed;
    record.flags &= ~kPlayerTruckMarked;
}
