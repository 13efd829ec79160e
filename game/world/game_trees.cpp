// The landscape's trees for the game's moving world.
#include "game/world/game_trees.h"

#include "engine/matrix.h"
#include "game/world/game_moving_world.h"
#include "physics/trash_tech.h"
#include "render/node.h"
#include "terrain/trees.h"

namespace {

// The roadside class whose first kind is the falling tree.
constexpr int kTreeClass = 5;

qvNode* roomOf(qvNode* node) {
    for (qvNode* n = node; n; n = n->parent)
        if (n->getType() == ntRoom) return n;
    return nullptr;
}

bool fellTree(const FellingTree& tree, qvNode*) {
    const TreeHitCallback make = gameMovingWorld().treeHitCallback();
    qvNode* room = roomOf(tree.standing);
    const int kind = trashClassStart[kTreeClass];
    if (!make || !room || kind >= trashClassStart[kTreeClass + 1]) return false;
    // The body's frame over the tree's base, so that its node (the falling
    // copy, drawn around its own base) starts where the tree stood.
    const qvMatrix placement = multiplyMatrix(trashTech[kind].bodyFrame, translationMatrix(tree.base));
    return make(room, placement, tree.falling, tree.standing, tree.collision, 0) != 0;
}

}  // namespace

void swayTree(const qvVector& impulse, qvNode* tree) {
    if (tree) treeCollision(impulse, tree, nullptr);
}

void installTreeFelling() {
    setTreeHitCallback(fellTree);
}
