// Where the moves tell the rules that a player passed a road node. The
// race rules (check points, finishes, node events, competitors' retrace)
// install the handler; tests of the moves install a recording one.
#pragma once

#include "ai/world/ai_ids.h"
#include "ai/world/dvector3.h"

// The player passed the node going `direction` (the zero vector when the
// move does not know it).
using NodePassHandler = void (*)(PlayerId player, NodeId node, dvector3 direction);
void installNodePassHandler(NodePassHandler handler);
// Hands the pass to the installed handler; nothing without one.
void reportNodePass(PlayerId player, NodeId node, dvector3 direction);
