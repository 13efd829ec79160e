// Capital, company counts and the bankruptcy check.
#include "ai/rules/capital.h"

#include <memory>

#include "ai/rules/driving.h"
#include "ai/world/ai_clock.h"
#include "ai/world/ai_cycle.h"
#include "ai/world/ai_player.h"
#include "ai/world/ai_task.h"
#include "ai/world/game_config.h"
#include "ai/world/player_list.h"
#include "ai/world/player_messages.h"
#include "ai/world/player_values.h"
#include "ai/world/simulation_state.h"
#include "ai/world/trace_buffer.h"

namespace {

// Values players and their companies, compares the computer-run companies with a target size and
// flags debt after a delay. Both worth functions run through one template and differ only in the
// function that values possessions, so the rules for employees and staff cannot drift apart. The
// counts and picks walk the player list from firstPlayer() until noPlayer().
// scheduleBankruptcyCheck() only queues an event; the debt flag changes when that event runs,
// judged by the cash the player has then.
template <class Worth>
double companyWorth(PlayerId player, Worth worth) {
    const AI_Player& p = playerRecord(player);
    if (p.flags & kPlayerEmployed) return p.money;
    double total = p.money + worth(player);
    // Staff entries whose player has no record are skipped. An owner with 500 in cash and 1,000 in
    // possessions, with one member worth 200 and 300, comes to 2,000.
    for (const PlayerRef& member : p.staff)
        if (findPlayerRecord(member.player))
            total += playerRecord(member.player).money + worth(member.player);
    return total;
}

class BankruptcyCheck : public AiEvent {
public:
    BankruptcyCheck(PlayerId player, double due) : AiEvent("SeeIfBankrupted", due, 0.0), player_(player) {}
    void run() override {
        AI_Player* p = findPlayerRecord(player_);
        // The event keeps only the id, so the player may have gone during the delay and is looked
        // up afresh.
        if (!p || p->marker != kPlayerMarker) return;
        const bool inDebt = p->money < 0.0;
        // The flag is cleared as well as set: a player back at 0 or more by now leaves debt
        // without a message.
        p->flags = inDebt ? p->flags | kPlayerInDebt : p->flags & ~kPlayerInDebt;
        if (inDebt && isLocalLive(*p)) sendPlayerMessage(*p, kMessageDecided);
    }

private:
    PlayerId player_;
};

}  // namespace

double getPlayerCapital(PlayerId player) {
    TraceScope trace("getPlayerCapital(PlayerId player)");
    return companyWorth(player, capitalOf);
}

double getPlayerVirtualCapital(PlayerId player) {
    TraceScope trace("getPlayerVirtualCapital(PlayerId player)");
    return companyWorth(player, virtualCapitalOf);
}

int targetCompanyMembers() {
    const double elapsed = cycleTimes().sinceGameStart;
    double target = simulationState().playerCounts[kKindAI] - keptConfiguration().carsForHire;
    // With 40 truckers wanted, 10,000 s into the game gives 40 * 10,000 / 42,000 = 9.52, returned
    // as 9.
    if (elapsed < kCompanyRampSeconds) target *= elapsed / kCompanyRampSeconds;
    return static_cast<int>(target);
}

int countCompanyTruckers() {
    int n = 0;
    for (PlayerId id = firstPlayer(); !(id == noPlayer()); id = nextPlayer(id)) {
        const AI_Player& p = playerRecord(id);
        // An owner counts through its staff, an employee only while the employer still has a
        // record.
        if (p.kind == kKindAI && (!p.staff.empty() || findPlayerRecord(p.employer.player))) ++n;
    }
    return n;
}

PlayerId poorestCompanyOwner() {
    PlayerId poorest = noPlayer();
    double least = 0.0;
    for (PlayerId id = firstPlayer(); !(id == noPlayer()); id = nextPlayer(id)) {
        const AI_Player& p = playerRecord(id);
        if (p.kind == kKindLive || p.staff.empty()) continue;
        const double capital = getPlayerCapital(id);
        // The first owner found is taken whatever its capital, so the starting 0.0 is never
        // compared with a real value.
        if (poorest == noPlayer() || capital < least) {
            poorest = id;
            least = capital;
        }
    }
    return poorest;
}

int countRivalCompanies() {
    int n = simulationState().companies;
    const AI_Player* live = findPlayerRecord(getLivePlayer());
    if (live && !live->staff.empty()) --n;
    return n;
}

void scheduleBankruptcyCheck(PlayerId player) {
    const AI_Player& p = playerRecord(player);
    // Cash of exactly 0 is not debt. Each call made in debt queues an event of its own.
    if (!(p.money < 0.0)) return;
    aiTaskList().pushBack(std::make_unique<BankruptcyCheck>(player, aiTime() + kBankruptcyDelay));
}
