// Police and racketeer ambushes at road nodes. "markAmbushes" arms some of
// them at random; "updateAmbushes" switches an armed one on when the live
// player comes towards it from the side it faces, posts a free car of its
// kind there, and switches it off again when the player is far away. When
// the game reports that the posted car leaves, the chase begins.
#pragma once

#include "ai/world/ai_ids.h"

struct AI_Ambush;

// Arming: a police ambush with chance 0.3; a racketeer ambush with the
// same chance only while the live player owes the racketeers (or carries
// their mark) and holds more than 0.2 of the market. Without a live player
// the racketeer ambushes stay unarmed.
void markAmbushes();
// The handler of "updateAmbushes".
void updateAmbushes();
// Switches the ambush on (posting the nearest free car of its kind) or
// off (letting its car go); its objects go to state 0 either way.
void activateAmbush(AI_Ambush* ambush, bool v);
// The posted car is free again.
void releaseAttachedPlayer(AI_Ambush* ambush);
// The game's report that the player's car left its post: the ambush lets
// it go, lays its objects out and sends it, with the rest of its kind,
// after the live player. Nothing for a player posted nowhere.
void releaseAmbushPlayer(PlayerId player);
// The speed limit of the ambush a police car is posted at; 1e28 for every
// other player.
double querySpeedLimit(PlayerId player);
// The live player is 250 to 600 m (straight) from the ambush and its
// route there arrives at the ambush going the way the ambush faces.
bool livePlayerApproaches(const AI_Ambush& ambush);

// Every object of the ambush takes the state.
void setAmbushObjects(const AI_Ambush& ambush, int state);
// Every object of every ambush of the kind goes to state 0; the ambushes
// stay as they are.
void switchOffPoliceAmbushes();
void switchOffRacketeerAmbushes();

// Arming chance: a draw below this of kArmingDraws.
constexpr uint32_t kArmingDraws = 1000000;
constexpr uint32_t kArmingBelow = 300000;
// The approach window and the distance beyond which an ambush goes off.
constexpr double kApproachNearest = 250.0;
constexpr double kAmbushFarDistance = 600.0;
// Object states: laid out when the posted car has left.
constexpr int kAmbushObjectsIdle = 0;
constexpr int kAmbushObjectsOut = 1;
// Object numbers reach the game modulo this.
constexpr int kAmbushObjectNumbers = 1000;
