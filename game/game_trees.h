// The landscape's trees as the game's moving world reaches them (apart,
// since the landscape and the moving bodies each name their own tree-hit
// callback type).
#pragma once

#include "engine/vector.h"

class qvNode;

// A moving body's impulse on a tree: a working tree sways, others ignore it.
void swayTree(const qvVector& impulse, qvNode* tree);
