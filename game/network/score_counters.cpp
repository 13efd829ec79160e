// The ball game's score counters.
#include "game/network/score_counters.h"

#include "game/app/checked_message.h"
#include "game/network/game_message_codec.h"
#include "game/network/game_messages.h"
#include "game/world/world_event_screens.h"

namespace {

// Keeps a score counter for each station. Points made here are added by addScore and sent to the
// others, whose own totals arrive through setScoreCounter and replace the stored value.
constexpr int kMessageScore = 86;

double counters[kScoreStations] = {};

}  // namespace

void resetScoreCounters() {
    for (double& c : counters) c = 0;
}

double scoreCounter(int station) {
    // A station outside the table reads as 0, the same as one without points.
    return station >= 0 && station < kScoreStations ? counters[station] : 0;
}

void setScoreCounter(int station, int value) {
    if (station >= 0 && station < kScoreStations) counters[station] = value;
}

void addScore(double points, GameMessageServices& s) {
    const int i = s.localStation();
    if (i < 0 || i >= kScoreStations) return;
    counters[i] += points;
    // Messages and the pager get the whole part only: 12.5 is sent as 12, while the half stays in
    // the counter.
    const int counter = static_cast<int>(counters[i]);
    if (counters[i] >= kWinningScore) {
        worldEventScreens().showResult(kResultNetworkGoal);
        s.sendAll(kMsgScore, encodeScore(i, counter));
        s.sendAll(kMsgResult, encodeResult(kResultNetworkGoal));
        return;
    }
    s.pagerPrint(formatGameMessage(kMessageScore, {counter}));
    s.sendAll(kMsgScore, encodeScore(i, counter));
}

void addScore(double points) {
    addScore(points, gameMessageServices());
}
