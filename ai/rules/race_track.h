// The named road nodes of a race track: each slot's start and finish, the
// finish line for every slot, the three check points A, B and C, the trial
// course, and the order in which a racer passes the check points.
//
// Names are looked up once per start (the gate's setting forgets them), so
// a track missing a node warns once instead of at every cycle.
#pragma once

#include <array>
#include <string>

#include "ai/world/ai_ids.h"

// "start<race>_<slot + 1>", "finish<race>_<slot + 1>", "finish<race>_all".
NodeId raceStartNode(int slot);
NodeId raceFinishNode(int slot);
NodeId raceFinishLineNode();
// Check point 0, 1 or 2: "check_point1" to "check_point3".
NodeId raceCheckPoint(int index);
// The trial course: "check1_1" and "finish1_1".
NodeId trialCheckNode();
NodeId trialFinishNode();
// The node's name begins with the prefix of a trial check point ("check1")
// or finish line ("fline1").
bool isTrialCheckName(NodeId node);
bool isTrialFinishLineName(NodeId node);
// Forgets the names looked up; the next lookups ask the network again.
void forgetRaceTrack();

// The check points of a lap in the order a player of that kind drives
// them for the current race number: race 1 A, B, C; race 2 A, C, B;
// traffic each the other way round; any other number A, B, C.
std::array<int, 3> checkPointOrder(int playerKind);
// The lap legs: there are nine, then the slot's finish.
constexpr int kRaceLegs = 9;
// Within this straight distance (m) a racer has reached a check point.
constexpr double kCheckPointReach = 100.0;
