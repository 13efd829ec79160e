// The head-up display in a session: its pager, banner, colours and road map
// start with the player's side of every (re)start, at the panel origin of
// the display's mode group, and go when the room is left.
#pragma once

// The player session's pager and joined-guest banner steps (filled only
// when empty).
void installHudSessionSteps();
// A guest's banner of type 2, which announces the station to the others.
void showJoinedBanner();
// The start: panel origin, then `startHud` on the room's tasks with the
// display's pixel format.
void startSessionHud();
