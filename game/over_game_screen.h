// Screens over the paused game (radio, status, talk): how they open over
// the still picture and how they hand the game back.
#pragma once

class GameScreen;

// Holds the still picture (a held one stays), clears the input state,
// remembers the mouse position, tells the menu layer a screen is over the
// game and opens the screen.
void openOverGame(GameScreen& screen);
// Closes the screen, makes the world room the active view, puts the mouse
// back, tells the menu layer the game goes on and lets the world draw
// itself again.
void leaveToGame(GameScreen& screen);
