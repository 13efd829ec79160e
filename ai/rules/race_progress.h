// A racer's progress round the track: the check points it passes, the
// target after each, and its advancement (minus the road distance left to
// the end of the laps), which the places compare. The weights of the legs
// turn the distance to the next check point into that whole distance.
#pragma once

#include "ai/world/ai_ids.h"
#include "ai/world/dvector3.h"

// The leg weights of the current race number from the network distances
// between the check points: w[k] is the sum of the legs from k on.
void calculateWeigthsPerSubstate();
// Every cycle for a racer: a check point within 100 m turns it to the next
// one (after nine, to its slot's finish) and its advancement follows.
void checkRaceCheckPoints(PlayerId player);
// Game mode 2: the advancement over the trial's check point and finish.
void checkTrialCheckPoints(PlayerId player);
// A player passed a road node going `direction` (the zero vector when the
// move does not know it): the live player's node events and competitors'
// retrace, and the finishes of racers and trial drivers.
void onNodePass(PlayerId player, NodeId node, dvector3 direction);
