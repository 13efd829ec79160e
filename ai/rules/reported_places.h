// The places the game reports for the vehicles it drives, as matrices: the
// player is placed on its road, keeps the matrix's orientation, and the
// rules that follow a move (the live driver's navigator, a dealer's return
// to its slot) are told.
#pragma once

#include "ai/world/ai_ids.h"
#include "engine/matrix.h"

// The game's report of a vehicle it drives: the player must carry flag 0x1
// (else "An attempt was made to set position for a player that is
// X-controlled", the program ends). A matrix that is not finite is refused
// with a warning and the place kept. The room form takes the room the game
// found the vehicle in, or -1, and retraces a player that strayed.
void setPlayerPosition(PlayerId player, qvMatrix const& m);
void setPlayerPosition(RoomId room, PlayerId player, qvMatrix const& m);
