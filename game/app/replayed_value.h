// The replayed value of message 960 (the wipers' state): what a replay
// last carried, -1 until one arrives; a new session forgets it.
#pragma once

int replayedValue();
void setReplayedValue(int value);
void resetReplayedValue();
