// A player's small reads and writes, and its identity.
#include "ai/rules/player_accessors.h"

#include "ai/rules/capital.h"
#include "ai/world/ai_player.h"
#include "ai/world/ai_report.h"
#include "ai/world/identity_record.h"
#include "ai/world/player_list.h"
#include "ai/world/trace_buffer.h"
#include "ai/world/vehicle_records.h"
#include "ai/world/world_registries.h"

namespace {


// Reads and changes single properties of a player, going through the player's record and the world
// tables. Flag writes are followed by a recomputation, and a change of money schedules a
// bankruptcy check. Choosing a picture turns the player's kind into a role, searches the identity
// table for it and hands the found index to the player record.
int32_t identityRole(int32_t kind) {
    if (kind == kKindPolice) return kRolePolice;
    if (kind == kKindMafia) return kRoleMafia;
    return kRoleTrucker;
}

// The first identity of the role with that picture (any picture for -1);
// -1 when there is none.
int32_t findIdentity(int32_t role, int picture) {
    const auto& identities = worldTables().identities;
    for (size_t i = 0; i < identities.size(); ++i) {
        const IdentityRecord& identity = *identities[i];
        if (identity.role == role && (picture == -1 || identity.picture == picture))
            return static_cast<int32_t>(i);
    }
    return -1;
}

}  // namespace

uint32_t checkPlayerId(PlayerId player) {
    AI_Player* p = findPlayerRecord(player);
    // Both a missing record and a wrong marker count as a removed player, so an id kept too long
    // can be tested without a report.
    if (!p || p->marker != kPlayerMarker) return 0;
    return p->updateFlags();
}

void setPlayerFlags(PlayerId player, uint32_t flags) {
    AI_Player& p = playerRecord(player);
    p.flags = flags;
    // The recomputation may alter the word just stored, so a later read need not return the value
    // passed in.
    p.updateFlags();
}

double getPlayerMoney(PlayerId player) {
    return playerRecord(player).money;
}

void setPlayerMoney(PlayerId player, double money) {
    playerRecord(player).money = money;
    scheduleBankruptcyCheck(player);
}

int32_t getPlayerLogo(PlayerId player) {
    const AI_Player& p = playerRecord(player);
    // The employer comes first: an employee gets its employer's logo even if it has staff or a
    // logo of its own.
    if (const AI_Player* employer = findPlayerRecord(p.employer.player)) return employer->logo;
    if (p.staff.empty()) return -1;
    return p.logo;
}

int32_t getPlayerImage(PlayerId player) {
    const IdentityRecord* identity = playerRecord(player).getImage();
    return identity ? identity->picture : -1;
}

void setPlayerVehicle(PlayerId player, int32_t vehicleObject) {
    AI_Player& p = playerRecord(player);
    p.setQvId(vehicleObject);
    // A player without a truck keeps the handle in its own record only.
    if (p.truck) p.truck->object = vehicleObject;
}

int setPlayerImage(PlayerId player, int imageIndex) {
    TraceScope trace("setPlayerImage(PlayerId player, int imageIndex)");
    AI_Player& p = playerRecord(player);
    // The result is an index into the identity table, not the picture number that was passed in.
    const int32_t identity = findIdentity(identityRole(p.kind), imageIndex);
    if (identity < 0) {
        AI_REPORT(0, kAiSeverityNotice, "Can not find the requested identity", "", "");
        return 0;
    }
    // Must come before the occupied test, otherwise a player asking for the identity it already
    // has could be reported as clashing with its own use.
    if (identity == p.imageIndex) return 0;
    const IdentityRecord& record = *worldTables().identities[static_cast<size_t>(identity)];
    // The use count is chosen by the player's kind, so uses under another counter do not raise the
    // notice.
    if (record.useCounts[identityUseCounter(p.kind)] > 0)
        AI_REPORT(0, kAiSeverityNotice, "Identity is occupied", "", "");
    p.setImageIndex(identity);
    return 0;
}
