// Showing and hiding a scene node through its hidden flag, as the sky and
// glass effects switch their sprites and layers every frame.
#pragma once

#include <cstdint>

#include "render/node.h"

// A null node is left alone.
inline void setNodeShown(qvNode* node, bool shown) {
    if (node) node->setShown(shown);
}
