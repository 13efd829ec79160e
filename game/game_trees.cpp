// The landscape's trees for the game's moving world.
#include "game/game_trees.h"

#include "terrain/trees.h"

void swayTree(const qvVector& impulse, qvNode* tree) {
    if (tree) treeCollision(impulse, tree, nullptr);
}
