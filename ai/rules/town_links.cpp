// Linking the towns to their nodes.
#include "ai/rules/town_links.h"

#include "ai/world/road_network.h"
#include "ai/world/world_registries.h"

// Stamps each town's identity onto the road nodes in its list, so that a node alone tells its
// town. When entries share a node, the last one's link values stay, while the flag bits add up.
void linkTownNodes() {
    const auto& towns = worldTables().towns;
    for (size_t t = 0; t < towns.size(); ++t) {
        const AI_Town& town = *towns[t];
        for (size_t p = 0; p < town.nodes.size(); ++p) {
            const TownNode& entry = town.nodes[p];
            if (entry.node.isNone() || !entry.node.isValid()) continue;
            AI_Node& node = nodeAt(entry.node);
            node.townLink[0] = static_cast<int32_t>(t);
            node.townLink[2] = town.engineIndex.value;
            node.townLink[3] = static_cast<int32_t>(p);
            // Unload is tested first, so an entry that is also a dummy still counts as an
            // unloading entry.
            if (entry.flags & kTownNodeUnload)
                node.flags |= kNodeUnloadEntry;
            else if (!(entry.flags & kTownNodeDummy))
                node.flags |= kNodeTownEntry;
        }
    }
}
