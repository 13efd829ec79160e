// Which players', presents' and police helicopters' objects exist in the
// 3-D world. The world holds only a budget of loaded objects, so every
// ninth cycle the candidates are ranked by how visible they are to the
// driver; the least visible are unloaded to make room for the more
// visible.
#pragma once

#include "ai/world/dvector3.h"

// Weights at or below this unload.
constexpr double kInvisible = 1e-08;
// Candidates within this distance (m) of the viewer are left alone once the
// first pass has run.
constexpr double kSteadyDistance = 150.0;
// While a jam is detected, players farther than this (m) lose their
// weight.
constexpr double kJamDistance = 450.0;
// The pass runs when its call counter passes this.
constexpr int kLoadingPeriod = 8;
// The counter that runs the pass at the next call.
constexpr int kLoadingAtOnce = 200;

// The larger of 1/r over the two offsets, r raised to 1 below 1 and
// tripled above 400 m.
double visibilityWeight(const dvector3& d1, const dvector3& d2);
void xLoadEntities();
// The pass starts afresh: at the next call, with no distance limit, and
// no jam is known until the next detection.
void restartEntityLoading();
