// The worlds of network games in the sample world: "MENV\", the world a
// host offers first, holds what "ENV\" holds for single play (the world
// modules with the land drawn, the road file and the simulation's world
// files), and "MTR\" holds the terrain of every network game (the height
// files of "ENV\") and, as the host's second world, the same world again.
// The third, "MTB\", has no simulation: its module "tb" is one room
// "room_tb_000", a pitch where every station's truck stands at its player's
// place, with two balls and two goals: a ball pushed into a goal's area
// scores that goal's points, and the goal's board lights up.
#pragma once

#include <string>
#include <vector>

#include "testkit/sim_world.h"

namespace testkit {

constexpr const char* kNetworkWorldFolders[] = {"MENV", "MTR"};
// The module of the roads' rooms and the land in "MENV\" and "MTR\": a
// network game's terrain takes its materials and plants from "tr".
constexpr const char* kNetworkWorldModule = "tr";
constexpr const char* kNetworkTerrainFolder = "MTR";
constexpr const char* kBallWorldFolder = "MTB";
constexpr const char* kBallWorldModule = "tb";
constexpr const char* kBallWorldRoom = "room_tb_000";

// A goal of the ball world: its line across the pitch at x = lineX, its
// area reaching kBallGoalDepth beyond it (away from the middle) and
// kBallGoalWidth wide about y = centreY; the points it scores and the
// switch node of its board (shown while a score is fresh).
struct BallGoal {
    float lineX, centreY;
    int points;
    std::string board;
};
constexpr float kBallGoalWidth = 16;
constexpr float kBallGoalDepth = 4;
constexpr int kBallGoalEventType = 2;
constexpr int kBallGoalEventSubtype = 2;
const std::vector<BallGoal>& ballGoals();
// The balls: the ball kind's roadside objects ("anmobj" nodes of AO
// number 51, the first kind of the ball's class) by object number, at
// their kick-off spots on the pitch.
constexpr int kBallAONumber = 51;
constexpr const char* kBallModel = "ball";
struct BallSpot {
    int number;
    float x, y;
};
const std::vector<BallSpot>& ballSpots();
std::string ballObjectName(int number);

// Writes the three folders under `root` (created when missing). False when a file
// cannot be written.
bool writeNetworkWorlds(const std::string& root, const SimWorldLiveTruck& liveTruck = {});

}  // namespace testkit
