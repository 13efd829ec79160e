// The race track's named nodes, looked up once per start.
#include "ai/rules/race_track.h"

#include <cstdio>
#include <map>
#include <string_view>

#include "ai/world/ai_player.h"
#include "ai/world/position_search.h"
#include "ai/world/road_network.h"
#include "ai/world/simulation_state.h"

namespace {

// Builds the names of track nodes from the race number and slot, and resolves them through one map
// that lives as long as the program. Every exact name goes through trackNode, which asks the road
// network only when the map lacks the name. The prefix tests for the trial course skip the map and
// read the name of the node they are given. forgetRaceTrack has to be called when the road
// network's answers may have changed, or the old ids stay in use.
std::map<std::string, NodeId>& lookedUp() {
    static std::map<std::string, NodeId> nodes;
    return nodes;
}

NodeId trackNode(const std::string& name) {
    auto& nodes = lookedUp();
    auto found = nodes.find(name);
    if (found != nodes.end()) return found->second;
    const NodeId node = findNodeId(name.c_str());
    // A none result is stored as well, which is what keeps a missing node from being searched for
    // again.
    nodes.emplace(name, node);
    return node;
}

std::string numbered(const char* format, int a, int b) {
    char text[64];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

int raceNumber() {
    return simulationState().raceNumber;
}

bool nameBegins(NodeId node, const char* prefix) {
    if (node.isNone()) return false;
    const std::string_view name = nodeAt(node).name();
    return name.starts_with(prefix);
}

}  // namespace

NodeId raceStartNode(int slot) {
    return trackNode(numbered("start%d_%d", raceNumber(), slot + 1));
}

NodeId raceFinishNode(int slot) {
    return trackNode(numbered("finish%d_%d", raceNumber(), slot + 1));
}

NodeId raceFinishLineNode() {
    // The format has a single number, so the second argument is ignored; race 2 gives
    // "finish2_all".
    return trackNode(numbered("finish%d_all", raceNumber(), 0));
}

NodeId raceCheckPoint(int index) {
    return trackNode(numbered("check_point%d", index + 1, 0));
}

NodeId trialCheckNode() {
    return trackNode("check1_1");
}

NodeId trialFinishNode() {
    return trackNode("finish1_1");
}

bool isTrialCheckName(NodeId node) {
    return nameBegins(node, "check1");
}

bool isTrialFinishLineName(NodeId node) {
    return nameBegins(node, "fline1");
}

void forgetRaceTrack() {
    lookedUp().clear();
}

std::array<int, 3> checkPointOrder(int playerKind) {
    constexpr std::array<int, 3> forward{0, 1, 2};
    // A lap is a ring, so driving it the other way still begins at check point 0 and only swaps
    // the other two.
    constexpr std::array<int, 3> backward{0, 2, 1};
    const bool traffic = playerKind == kKindDumb;
    switch (raceNumber()) {
        case 1:
            return traffic ? backward : forward;
        case 2:
            return traffic ? forward : backward;
        default:
            return forward;
    }
}
