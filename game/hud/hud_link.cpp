// The installed link of the head-up display, and the police events it
// carries to the pager and the screen.
#include "game/hud/hud_link.h"

#include "ai/rules/chases.h"
#include "ai/rules/fines.h"
#include "ai/world/ai_player.h"
#include "ai/world/game_link.h"
#include "ai/world/player_list.h"
#include "engine/warning_log.h"
#include "game/hud/game_hud_link.h"
#include "game/hud/pager.h"

namespace {
HudLink* theHudLink = nullptr;

// The clips of a police stop and of the racketeers, in the mode that plays
// over the running game.
constexpr int kClipOverGame = 5;
constexpr float kSirenVolume = 1.0f;
}  // namespace

HudLink& hudLink() {
    return theHudLink ? *theHudLink : gameHudLink();
}

bool hudLinkInstalled() {
    return theHudLink != nullptr;
}

void installHudLink(HudLink* link) {
    theHudLink = link;
}

void policeEvent(int kind) {
    HudLink& link = hudLink();
    const PlayerId player = gameLink() ? gameLink()->currentPlayerId() : noPlayer();
    const bool known = findPlayerRecord(player) != nullptr;
    switch (kind) {
        case 0:
        case 1:
            pagerPrint(messageText(kind == 0 ? 54 : 55));
            link.playSound(kind == 0 ? "police_01Sound" : "police_02Sound", kSirenVolume, kSirenVolume,
                           false);
            break;
        case 2:
            if (known) cleanBeforeLaw(player);
            link.clearInput();
            link.playMovie("\\trp.bne", kClipOverGame);
            break;
        case 3: {
            if (known) mafiaAttack(player);
            const AI_Player* r = findPlayerRecord(player);
            if (r && (r->violations.racketeerClaim.amount > 0 || r->violations.racketeerMark))
                link.playMovie("\\trml.bne", kClipOverGame);
            link.clearInput();
            link.playMovie("\\trmm.bne", kClipOverGame);
            break;
        }
        case 4:
            pagerPrint(messageText(73));
            break;
        default:
            break;
    }
}
