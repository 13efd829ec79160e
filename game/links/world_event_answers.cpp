// The game's answers to the world's handling of the simulation's player
// messages.
#include "game/links/world_event_answers.h"

#include "ai/world/ai_player.h"
#include "ai/world/player_list.h"
#include "game/front_end/avi_screen.h"
#include "game/in_game/result_screen.h"
#include "game/saves/driver_profile.h"
#include "game/session/world_objects.h"
#include "game/session/driver_look.h"
#include "game/world/world_event_screens.h"
#include "moving/roadside_kinds.h"
#include "physics/trash_tech.h"
#include "render/node.h"
#include "render/overlay.h"
#include "sound/sound_source.h"
#include "vehicles/placement/world_events.h"

void raceFinishedAnswer(PlayerId player, bool current) {
    if (!current) {
        // Another player reached the goal first: the game is lost.
        worldEventScreens().showResult(kResultLostToRival);
        return;
    }
    const AI_Player* record = findPlayerRecord(player);
    const bool bankrupt = record && (record->flags & kPlayerInDebt);
    playMovie(bankrupt ? kRaceBankruptClip : kRaceWonClip,
              bankrupt ? kRaceBankruptClipMode : kRaceWonClipMode);
}

void timeOutAnswer() {
    if (auto* sound = static_cast<SoundSource*>(findObject(kTimeOutSound))) {
        sound->setPitch(1.0f);
        sound->play(1.0f, 1.0f);
    }
}

void announceLocalPlayerAnswer(PlayerId player) {
    // The announced player is this station's live one, whose look the
    // driver's profile gives; the information panel shows the player's
    // image from the simulation, so the portrait follows by itself.
    (void)player;
    applyDriverLook(currentDriverLook());
}

int simVehicleClusterSizeAnswer(int techIndex) {
    if (techIndex < 0 || techIndex >= kMaxTrashTech) return -1;
    const auto* cluster = static_cast<const OverlayItem*>(roadsideClusters[techIndex].variant[0]);
    return cluster ? static_cast<int>(cluster->size()) : -1;
}

void answerWorldEvents(WorldEventGame& events) {
    events.raceFinished = raceFinishedAnswer;
    events.timeOut = timeOutAnswer;
    events.announceLocalPlayer = announceLocalPlayerAnswer;
    events.simVehicleClusterSize = simVehicleClusterSizeAnswer;
    events.createVehicleObject = createVehicleAnmObject;
    events.createSemitrailerObject = createSemitrailerAnmObject;
}
