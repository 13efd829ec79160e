// Market share thresholds.
#include "ai/rules/market_share.h"

#include "ai/world/ai_cycle.h"
#include "ai/world/player_list.h"

namespace {

constexpr double kBonusLicenceDuration = 300.0;

// The comparison is strict, so a share of exactly the threshold does not count, and a missing live
// player gives false.
bool liveShareAbove(double threshold) {
    const AI_Player* live = findPlayerRecord(getLivePlayer());
    return live && live->marketShare > threshold;
}

}  // namespace

bool liveShareAbove15() {
    return liveShareAbove(0.15);
}
bool liveShareAbove20() {
    return liveShareAbove(0.2);
}
bool liveShareAbove25() {
    return liveShareAbove(0.25);
}

void licenceBonusAfterLoad(PlayerId player) {
    // The higher threshold is tested first: a share of 0.25 gives odds of 6, one of 0.15 gives 12.
    // The share is the live player's, while the licence goes to the player passed in.
    const uint32_t odds = liveShareAbove(0.2) ? 6 : liveShareAbove(0.1) ? 12 : 24;
    if (worldRandom()(odds) == 0) playerRecord(player).addLicences(kBonusLicenceDuration, 1);
}
