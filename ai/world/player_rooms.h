// Two bookkeeping steps at the end of every cycle that keep the game's
// picture of the players in step: the room update, which tells the game
// (message kind 5) when a player's place moves into another room or module
// so that its vehicle is re-attached to the right world module, and the box
// update, which follows the human driver along each road and marks a road
// as driven once the driver has covered most of it, for the road map.
#pragma once

#include "ai/world/ai_ids.h"
#include "ai/world/position_id.h"

struct LocalRoadParameters;

// Fills only `room` and `module` of the record: those of the place's curve
// for a road place (validated: an invalid place ends the program), those of
// the node for a node place, nothing for no place. Always 0.
int getPositionRooms(const PositionId& pos, LocalRoadParameters& rp);

// For every player in list order: its room and module found again; a
// change (also to or from nowhere) sends message kind 5 before the new
// values are kept.
void updatePlayerRooms();
// The same without messages, after a saved state was read.
void resetPlayerRooms();

// A road counts as driven when the human driver's box of positions on it,
// in one uninterrupted stretch, spans more than 1/1.2 of the road's own
// bounding box; leaving the road starts the box again. A driven road gets
// flag 0x200 and its map markers are marked, once. Curves flagged 0x10 are
// never marked.
void updatePlayerBoxes();
// Tells the game to mark the road's map markers (the player is not read).
void markPlayerMapMarkers(PlayerId player, RoadId road);
