// The saved game of a world start, read into the session.
#include "game/session/saved_game_start.h"

#include <memory>

#include "engine/anm_registry.h"
#include "engine/warning_log.h"
#include "game/saves/driver_profile.h"
#include "game/saves/saved_game.h"
#include "game/session/game_session.h"
#include "platform/storage.h"

namespace {
// Owns the open profile between the two calls below. The storage handed to the caller belongs to
// it, so that pointer must not be used after `closeSavedGameForStart`, nor after another opening,
// which replaces the profile.
std::unique_ptr<platform::CompoundFile> startProfile;
}

const platform::Storage* openSavedGameForStart(const char* loadName) {
    startProfile = openDriverFile(currentDriverName(), kProfileRead);
    if (!startProfile) fatalError("Unable open file for player.", profilePath(currentDriverName()).c_str());
    const platform::Storage* games = startProfile->root().openStorage(kGamesStorage);
    if (!games) fatalError("old version of format *.pl1");
    const platform::Storage* game = games->openStorage(savedGameElementName(loadName));
    if (!game) fatalError("can not open saved game", loadName);
    LoadedGame loaded;
    SessionState& s = session();
    // The session's present values go in first, so that an entry the reading does not fill returns
    // to the session unchanged.
    loaded.stat = {s.stat[0], s.stat[1], s.stat[2], s.stat[3], s.stat[4]};
    AnmRegistry* registry = savedGameLink().registry ? savedGameLink().registry() : nullptr;
    // Stands in when no registry is linked: the world objects read are dropped on return, while
    // the hour, the weather and the statistics still reach the session.
    AnmRegistry scratch;
    readSavedGame(*game, registry ? *registry : scratch, loaded);
    s.startHour = loaded.env.hour;
    s.weatherPhase = loaded.env.weatherPhase;
    s.weatherValue = loaded.env.weatherValue;
    for (size_t i = 0; i < loaded.stat.size(); ++i) s.stat[i] = loaded.stat[i];
    return game;
}

void closeSavedGameForStart() {
    startProfile.reset();
}
