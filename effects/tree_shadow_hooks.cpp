// The tree shadows' hooks: the shadow maker and the ground under a point.
#include "effects/tree_shadow_hooks.h"

#include <cstring>

#include "physics/collision_query.h"
#include "render/node.h"
#include "terrain/tree_shadow_node.h"
#include "terrain/tree_shadows.h"

namespace {

// How far above and below the point the road is looked for.
constexpr float kGroundReach = 5.0f;
// A cluster's name is its four-letter kind and its number.
constexpr size_t kClusterNameLength = 4;

}  // namespace

int groundUnderPoint(qvNode* node, const qvVector& point, qvVector& hit, qvVector& normal) {
    if (!node) return 0;
    qvNode* cluster = node->root();
    // The road look-up treats a short name as the game's own fault and
    // stops; a tree of a module outside any cluster only has no shadow.
    const char* name = cluster->getName();
    if (!name || std::strlen(name) < kClusterNameLength) return 0;
    const qvVector reach(0, 0, kGroundReach);
    return segment_road_point(cluster, point + reach, point - reach, hit, normal);
}

void installTreeShadowHooks() {
    setTreeShadowCallbacks(&makeTreeShadowNode, &groundUnderPoint);
}
