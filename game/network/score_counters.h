// The ball game's score counters: one per station, carried by messages 953
// (a station's counter) and 952 (the result once a station reaches 1000).
#pragma once

struct GameMessageServices;

constexpr int kScoreStations = 8;
constexpr double kWinningScore = 1000;

// All counters back to 0 (the start of play).
void resetScoreCounters();
double scoreCounter(int station);
// A station's counter from its message; stations outside 0–7 are ignored.
void setScoreCounter(int station, int value);
// A point made by this station: counted, shown on the pager and sent; at
// 1000 the result is shown here first, then the others are told.
void addScore(double points, GameMessageServices& services);
void addScore(double points);
