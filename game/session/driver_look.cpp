// The driver's logo and photo, read and given to the live player.
#include "game/session/driver_look.h"

#include "ai/rules/player_accessors.h"
#include "ai/world/ai_player.h"
#include "ai/world/player_list.h"
#include "ai/world/simulation_state.h"
#include "engine/ini.h"
#include "game/app/truck_settings.h"
#include "platform/storage.h"

DriverLook currentDriverLook() {
    DriverLook look;
    look.logo = readIniInt("EFFECTS", "logo", kDefaultLogo, kTruckIni);
    look.photo = readIniInt("EFFECTS", "photo", kDefaultPhoto, kTruckIni);
    look = checkedLook(look);
    if (auto file = openDriverFile(currentDriverName(), kProfileRead))
        if (const auto* bytes = file->root().readStream(kSettingsStream)) readSettingsStream(*bytes, look);
    return checkedLook(look);
}

void applyDriverLook(const DriverLook& look) {
    const PlayerId player = getLivePlayer();
    if (player == noPlayer()) return;
    AI_Player& record = playerRecord(player);
    // The driver's logo is the company's: its slot is held so that no
    // computer company draws it too.
    auto& slots = simulationState().logoSlots;
    if (record.logo >= 0 && record.logo < kLogoSlots && record.logo != look.logo)
        slots[static_cast<size_t>(record.logo)] &= ~kLogoTaken;
    record.logo = look.logo;
    slots[static_cast<size_t>(look.logo)] |= kLogoTaken;
    setPlayerImage(player, look.photo + 1);
}
