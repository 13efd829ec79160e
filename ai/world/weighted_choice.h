// The simulation's weighted random choice: one draw k from 1,000,000 picks
// the first candidate whose cumulative weight interval [S, S + w] holds
// k x total x 1e-6. Only candidates of positive weight take part, and a
// single one is taken without a draw.
#pragma once

#include <span>

#include "scheme/subtractive_random.h"

// The index of the chosen weight; -1 when no weight is positive.
int weightedChoice(std::span<const double> weights, SubtractiveRandom& random);
