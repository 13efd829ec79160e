// Player messages and present events.
#include "ai/world/player_messages.h"

#include "ai/world/ai_player.h"
#include "ai/world/ai_report.h"
#include "ai/world/game_link.h"
#include "ai/world/trace_buffer.h"

namespace {

// Passes player messages and present events to the game link and drops the player messages the
// game should not hear. sendPlayerMessage copies the record's state, deliverPlayerMessage decides
// and calls the link, and the open mark goes back into the record. While this switch is on, only
// kind 1 gets through.
bool competitionSetup = false;

}  // namespace

void setCompetitionSetup(bool on) {
    competitionSetup = on;
}

int deliverPlayerMessage(PlayerId player, PlayerMessageState& state, int kind, void* data) {
    TraceScope trace("qvPlayerMessage(PlayerId player, int __flags, void * x)");
    if (kind != kMessageRemoved && (state.flags & kPlayerMuted)) return 0;
    GameLink* link = gameLink();
    if (kind == kMessageAppeared) {
        if (state.messageOpen) reportInternalError("04721", kAiSeverityFatalError);
        // Marked even without a link, so later messages pass the test below once there is one.
        state.messageOpen = true;
        return link ? link->onWorldEvent(player, kind, data) : 0;
    }
    if (!state.messageOpen || competitionSetup || !link) return 0;
    return link->onWorldEvent(player, kind, data);
}

int sendPlayerMessage(AI_Player& player, int kind, void* data) {
    PlayerMessageState state{player.flags, player.messageOpen != 0};
    const int answer = deliverPlayerMessage(player.selfId, state, kind, data);
    player.messageOpen = state.messageOpen ? 1 : 0;
    return answer;
}

void deliverPresentEvent(PresentId present, int kind) {
    if (GameLink* link = gameLink()) link->onPresentEvent(present, kind);
}
