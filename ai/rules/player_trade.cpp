// Two players trading vehicles and places.
#include "ai/rules/player_trade.h"

#include <utility>

#include "ai/rules/competition.h"
#include "ai/rules/hiring.h"
#include "ai/rules/order_dropping.h"
#include "ai/rules/order_loading.h"
#include "ai/world/ai_cycle.h"
#include "ai/world/ai_player.h"
#include "ai/world/game_link.h"
#include "ai/world/game_link_tasks.h"
#include "ai/world/player_cargo.h"
#include "ai/world/player_list.h"
#include "ai/world/player_values.h"

namespace {

// A place taken over from the other player of a trade: through the
// record's setter when it is a place, as it stands when the other player
// had none yet.
void takePlace(AI_Player& record, const PositionId& place, const dvector3& coordinates) {
    // The coordinates are used only for a place that is not valid; otherwise the setter is given
    // the place alone.
    if (place.isValid()) {
        record.setPosition(place);
    } else {
        record.position = place;
        record.coordinates = coordinates;
    }
}

// What belongs to the vehicle and its place on the road changes hands, along with the violations.
// Money, kind, identity, staff and flags stay with each player, and the caller deals with the one
// flag that must move.
void swapRecords(AI_Player& a, AI_Player& b) {
    std::swap(a.route, b.route);
    std::swap(a.trajectory, b.trajectory);
    // Both places are copied first, because taking over b's place overwrites a's before b has
    // received it.
    const PositionId placeA = a.position, placeB = b.position;
    const dvector3 coordinatesA = a.coordinates, coordinatesB = b.coordinates;
    takePlace(a, placeB, coordinatesB);
    takePlace(b, placeA, coordinatesA);
    std::swap(a.orientation, b.orientation);
    std::swap(a.qvId, b.qvId);
    std::swap(a.truck, b.truck);
    std::swap(a.semitrailer, b.semitrailer);
    std::swap(a.previousCoordinates, b.previousCoordinates);
    std::swap(a.smoothedSpeed, b.smoothedSpeed);
    std::swap(a.smoothedSpeed2, b.smoothedSpeed2);
    std::swap(a.speedFilter, b.speedFilter);
    std::swap(a.speedFilter2, b.speedFilter2);
    std::swap(a.violations, b.violations);
}

}  // namespace

// Both refusals return before anything is changed, so a failed trade leaves the two players as
// they were.
int tradeBetweenPlayers(PlayerId a, PlayerId b, int options) {
    AI_Player& first = playerRecord(a);
    AI_Player& second = playerRecord(b);
    if (!(options & kNoPayment)) {
        // The sign tells who pays. Capitals of 900 and 600 give x = 300, and b pays a 300; with
        // 600 and 900, x is -300 and the same two lines below move 300 from a to b.
        const double x = capitalOf(a) - capitalOf(b);
        // Only a human driver is refused for lack of money; for other kinds the balance may go
        // below zero.
        if (x > 0.0 && second.kind == kKindLive && x > second.money) {
            pagerMessage("NOT_ENOUGH_MONEY");
            return -2;
        }
        if (x <= 0.0 && first.kind == kKindLive && -x > first.money) {
            pagerMessage("NOT_ENOUGH_MONEY");
            return -1;
        }
        second.money -= x;
        first.money += x;
        // Orders are dropped only in a paid trade; with kNoPayment this step is skipped too.
        dropOrders(a);
        dropOrders(b);
    }
    // Runs while each human still holds the old vehicle. Its counterpart, handOverCargo, waits
    // until the swap has put the new one in the record.
    for (AI_Player* p : {&first, &second})
        if (p->kind == kKindLive) dropCargoEntries(p->selfId);
    swapRecords(first, second);
    for (AI_Player* p : {&first, &second}) {
        // A dealer keeps its assignment and state through the trade.
        if (p->kind == kKindDealer) continue;
        p->releaseAssignment();
        p->state = kStateFree;
    }
    for (PlayerId p : {a, b}) {
        dropFromCompetitionIfIdle(p);
        cancelSellingOrHiring(p);
    }
    // Both bits are read before either is written, or the second player would get its own bit
    // back. If only a had it, b ends with it; a human then has it set again whatever was swapped.
    const uint32_t bitA = first.flags & kPlayerDrivenByGame, bitB = second.flags & kPlayerDrivenByGame;
    first.flags = (first.flags & ~kPlayerDrivenByGame) | bitB;
    second.flags = (second.flags & ~kPlayerDrivenByGame) | bitA;
    for (AI_Player* p : {&first, &second})
        if (p->kind == kKindLive) p->flags |= kPlayerDrivenByGame;
    for (AI_Player* p : {&first, &second})
        if (p->kind == kKindLive) handOverCargo(p->selfId);
    const PlayerId live = getLivePlayer();
    if ((live == a || live == b) && !(live == noPlayer()))
        if (GameLink* link = gameLink()) link->updatePlayerCargoMass();
    // Flags are recomputed for each player only after its change of load has been accounted for.
    for (PlayerId p : {a, b}) {
        accountForChangeInLoadState(p);
        playerRecord(p).updateFlags();
    }
    rescheduleCompetitionTask();
    return 0;
}
