// The session's real steps: what a game started from the front end does in
// the world room, the simulation, the viewer, the helicopters, the roadside
// objects, the terrain and the sky. `installSessionWiring` fills every
// session step left empty (tests replace single steps with fakes before or
// after it); the application calls it at start-up.
//
// Building the world (`beginNewGame` without its movie): the room is
// activated, the common modules and the simulation's world are loaded with
// the game's link, the recording file is opened, and the room is entered;
// its restart then starts the session's world (`startGameWorld`) and its
// internal tasks set up the player's side (`initPlayerSession`). The world
// room's session entries of `GameHooks` are installed for the session and
// taken off again when the game is left.
#pragma once

#include <cstdint>

#include "ai/world/ai_ids.h"
#include "game/session/session_sky.h"

class RoomWeatherView;
class SessionWipers;
struct ViewerSettings;
struct TruckSettings;

void installSessionWiring();
// The steps, hooks and links of the session back to none (tests).
void uninstallSessionWiring();

// The session's part of `beginNewGame`: world load, entry and in-game
// menu, in the start's order.
void buildSessionWorld();

// The player viewer's settings from the settings file's [CAR] and [ENV]
// values.
ViewerSettings viewerSettingsFrom(const TruckSettings& settings);

// The sky's steps of the session (the cameras and their far distances);
// the rest of the settings is the session's at its start.
SkySettings sessionSkySteps();

// The weather's view of the session's room (null outside a session).
RoomWeatherView* sessionWeatherView();

// The player's wipers of the running session (null outside a session).
SessionWipers* sessionWipers();

// The company logo a vehicle of `player` shows: -1 (none) for a player the
// simulation does not know (a loaded game's truck record may still name a
// player of the game before it), else the simulation's answer.
int32_t sessionPlayerLogo(PlayerId player);
