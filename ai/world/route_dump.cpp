// Route dumps.
#include "ai/world/route_dump.h"

#include <cstdio>

#include "ai/world/road_network.h"

namespace {

// Covers both a null record and a record without a name, since appending a null pointer to a
// std::string is undefined.
const char* dumpName(const NamedObject* record) {
    const char* name = record ? record->nameOrNull() : nullptr;
    return name ? name : "(null)";
}

}  // namespace

std::string routeDumpText(const Route& route) {
    std::string text;
    // Holds only the short hexadecimal fields. Names are appended straight to the string, so their
    // length is not bounded by this buffer.
    char line[64];
    for (const Hop& hop : route) {
        const AI_Node* node = hop.node.isValid() ? &nodeAt(hop.node) : nullptr;
        text += dumpName(node);
        std::snprintf(line, sizeof line, " %x ", static_cast<unsigned>(hop.flags));
        text += line;
        if (hop.road.isValid()) {
            const AI_Road& road = roadAt(hop.road);
            // front() on an empty vector is undefined, so a road without curves prints 0.
            const unsigned curveFlags = road.curves.empty() ? 0u : road.curves.front()->flags;
            std::snprintf(line, sizeof line, " 0x%x ", curveFlags);
            text += line;
            text += "( ";
            text += dumpName(road.startNode);
            text += " <- ";
            text += dumpName(&road);
            text += " -> ";
            text += dumpName(road.endNode);
            text += " )";
        } else {
            text += "(NULL)";
        }
        text += '\n';
    }
    return text;
}

bool writeRouteDump(const char* path, const Route& route) {
    std::FILE* f = std::fopen(path, "w");
    if (!f) return false;
    const std::string text = routeDumpText(route);
    const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // fclose stands first in the condition so that the file is closed even after a short write.
    // Its result counts too, because buffered data may fail to reach the disk only at closing.
    return std::fclose(f) == 0 && ok;
}
