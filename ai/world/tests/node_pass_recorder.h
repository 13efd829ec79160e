// A node-pass handler for the tests of the moves: it keeps every pass it
// is handed while it is installed.
#pragma once

#include <vector>

#include "ai/world/node_pass.h"

struct NodePass {
    PlayerId player;
    NodeId node;
    dvector3 direction;
};

class NodePassRecorder {
public:
    NodePassRecorder() {
        passes().clear();
        installNodePassHandler(&record);
    }
    ~NodePassRecorder() { installNodePassHandler(nullptr); }
    NodePassRecorder(const NodePassRecorder&) = delete;
    NodePassRecorder& operator=(const NodePassRecorder&) = delete;

    static std::vector<NodePass>& passes() {
        static std::vector<NodePass> kept;
        return kept;
    }

private:
    static void record(PlayerId player, NodeId node, dvector3 direction) {
        passes().push_back(NodePass{player, node, direction});
    }
};
