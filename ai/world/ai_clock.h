// The simulation clock: seconds, copied from the game clock at the start of
// every cycle and twice while a game starts, so that every decision of one
// cycle sees one time.
#pragma once

double aiTime();
void setAiTime(double seconds);
// The clock of the game's world room; 0.0 without a world or room.
double getGameTime();
// Copies the game clock into the simulation clock.
void refreshAiTime();
