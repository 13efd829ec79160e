// Screens over the paused game (radio, status): how they open over the
// still picture. They hand the game back as the talk screens do
// (`leaveScreenToWorld`, talk_screen.h).
#pragma once

class GameScreen;

// Holds the still picture (a held one stays), clears the input state,
// remembers the mouse position, tells the menu layer a screen is over the
// game and opens the screen.
void openOverGame(GameScreen& screen);
