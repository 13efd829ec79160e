// The handler of node passes.
#include "ai/world/node_pass.h"

namespace {

// Keeps the one handler that receives node passes; installing another replaces it, and null turns
// reporting off.
NodePassHandler installed = nullptr;

}  // namespace

void installNodePassHandler(NodePassHandler handler) {
    installed = handler;
}

void reportNodePass(PlayerId player, NodeId node, dvector3 direction) {
    if (installed) installed(player, node, direction);
}
