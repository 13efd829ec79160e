// The landscape's trees as the game's moving world reaches them (apart,
// since the landscape and the moving bodies each name their own tree-hit
// callback type).
#pragma once

#include "engine/vector.h"

class qvNode;

// A moving body's impulse on a tree: a working tree sways, others ignore
// it, and a hard hit fells a standing tree (installTreeFelling).
void swayTree(const qvVector& impulse, qvNode* tree);

// A felled tree becomes a falling body of the roadside tree kind, made by
// the moving bodies' tree-hit callback in the tree's room; without that
// callback, a tree kind or a room the tree stands.
void installTreeFelling();
