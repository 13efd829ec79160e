// The small reads and writes of a player that the game makes between and
// inside frames: its flags, money, logo and picture, and the handle of the
// vehicle object that shows it. An invalid `PlayerId` is "Invalid id"
// "PlayerId" (the program ends), except for `checkPlayerId`, which the game
// uses to test the ids it kept.
#pragma once

#include <cstdint>

#include "ai/world/ai_ids.h"

// 0 for a removed player or the list end (no report); otherwise the
// player's flag word, recomputed.
uint32_t checkPlayerId(PlayerId player);
// Stores the flag word, then recomputes it.
void setPlayerFlags(PlayerId player, uint32_t flags);
double getPlayerMoney(PlayerId player);
// Stores the cash; a player in debt is looked at again soon.
void setPlayerMoney(PlayerId player, double money);
// -1 for a player with neither employer nor staff; an employee shows its
// employer's logo, anyone else its own.
int32_t getPlayerLogo(PlayerId player);
// The picture of the player's identity, -1 without one.
int32_t getPlayerImage(PlayerId player);
// The engine id of the vehicle object that shows the player, kept in the
// player and in its truck; an id another player holds ends the program
// ("Duplicate qvId").
void setPlayerVehicle(PlayerId player, int32_t vehicleObject);

// Gives the player the first identity of its role (police 3, racketeers 2,
// anyone else 1) with that picture, or the first of the role for -1. None:
// "Can not find the requested identity" (a warning), the player unchanged.
// An identity that somebody else uses is still taken, with "Identity is
// occupied" (a warning). Always 0.
int setPlayerImage(PlayerId player, int imageIndex);
