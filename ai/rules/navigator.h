// The navigator hint shown to the human driver: which way the route ahead
// turns from where the truck points.
#pragma once

#include "ai/world/ai_ids.h"

enum NavigatorHint {
    kHintNone = 0,
    kHintStraight = 1,
    kHintTurnBack = 2,
    kHintNegativeSide = 3,
    kHintPositiveSide = 4,
};

// Beyond this (m) between the game's reported place and the matched road
// place the hint is silent.
constexpr double kNavigatorReach = 100.0;
// The first probe lies this far ahead, the others this far apart, 14 at
// most.
constexpr double kFirstProbe = 20.0;
constexpr double kProbeStep = 10.0;
constexpr int kProbes = 14;

// Computes the hint from the player's route (or, without one, the route to
// its load's town), stores it and returns it.
int updateNavigator(PlayerId player);
