// The player viewer's game side beyond its link: the rear-view mirror made
// at start-up over the application's views (the session sets it up on the
// player's truck, player_session_wiring.h), drawn in the head-up display's
// panel pass, and shown, hidden or switched off by the screens; the action
// monitor's link; and the room switch the monitor settles two frames later.
#pragma once

// Start-up: the mirror's hook, its overlay in the panel pass and the
// monitor's link.
void installViewerWiring();

// The application's hook: the mirror made (its view appended to the
// application's views) and hidden.
void createGameRearMirror();
// For the screens: play returns to the 3-D screen (show), play leaves it
// for the main menu, a result screen or a movie (hide), a replay ended
// (switched off, the view and eye going on).
void showRearMirror();
void hideRearMirror();
void endReplayMirror();
