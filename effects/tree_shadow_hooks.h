// The two hooks the effects give the tree shadows: how a shadow node is
// made (the terrain's TreeShadow) and how the ground under a point is found
// (the road geometry of the tree's cluster). The module's effect set-up
// installs them.
#pragma once

#include "engine/math.h"

class qvNode;

// The road under `point` within 5 units above or below it, asked of the
// road geometry of the node's topmost ancestor: 1 with the hit point and
// normal. 0 when there is no road there, and also (without a query) when
// the node has no ancestor named as a cluster ("room…"), since the road
// geometry is found by that name.
int groundUnderPoint(qvNode* node, const qvVector& point, qvVector& hit, qvVector& normal);

// Installs makeTreeShadowNode and groundUnderPoint with
// setTreeShadowCallbacks.
void installTreeShadowHooks();
