// Keeping the players' places apart. Vehicles follow their routes
// independently, so two can reach one spot of a road, which the game would
// show as one truck inside another. Players closer than 20 m are pushed
// apart along their roads by one relaxation step shared by three
// operations: a light pass every cycle over the players the game put into
// collision groups, a free place computed for one player before its vehicle
// object appears, and a clearing of the human driver's surroundings.
//
// Every close pair takes three draws from the world generator, so the
// spacing changes the sequence of every later random choice.
#pragma once

#include "ai/world/ai_ids.h"
#include "ai/world/position_id.h"

// The collision group that means none.
constexpr int kNoCollisionGroup = 4096;
// Players closer than this are pushed apart.
constexpr double kSpacingDistance = 20.0;
// How far around a place the single-player and surroundings operations look.
constexpr double kSpacingGatherRadius = 160.0;
// At most this many players take part in one operation; gathering stops there.
constexpr size_t kSpacingCapacity = 512;
constexpr int kSpacingMaxPasses = 256;

// Every cycle, after the players moved: the travelling players of a
// collision group (and the human driver) that drive the same way along
// their roads are pushed apart, by 1 m per cycle, the simulation-driven
// ones along their routes.
void provideNoncontradictoryPositions();
// A place for the player where its vehicle overlaps no other, moving
// nobody: its own place for the human driver, a game-driven player or a
// player alone within 160 m; else up to 256 passes of 2 m steps over its
// neighbourhood.
PositionId getNoncontradictoryPositionLong(PlayerId player);
// The players around the human driver pushed apart as the single-player
// operation does, and the new places set for the simulation-driven players
// that are not waiting. Without a human driver nothing happens.
void reUncontradict();

// The game's collision groups; an invalid id is reported "Invalid id".
void setPlayerCollisionGroup(PlayerId player, int group);
void resetPlayerCollisionGroup(PlayerId player);
