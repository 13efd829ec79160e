// Scene files of any content: reading never crashes or leaks, and whatever
// was read answers point, segment and sphere queries and is freed cleanly
// with its names.
#include <cstddef>
#include <cstdint>

#include "engine/name_table.h"
#include "render/b3d_reader.h"
#include "render/node.h"
#include "render/node_query.h"

namespace {

double fixedClock() {
    return 0;
}

// Fatal reports of the file make it fail here instead of ending the run.
void ignoreFatal(const char*) {}

void noteTag(TagRecord*, void* data) {
    ++*static_cast<int*>(data);
}

int queryAll(qvNode* node, void* data) {
    static const int kFlags[] = {0, 4, 5, 6, 7, 14, 15};
    for (int flags : kFlags) {
        NodeQuery q;
        q.radius = 0.5f;
        q.start = {-50, -30, 40};
        q.end = {60, 20, -30};
        node->collide(flags, q);
    }
    forEachNodeAtPoint(node, 1, 2, 3, &noteTag, data);
    node->updateBounds();
    return -1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    setQueryClock(&fixedClock);
    setB3dFatalHandler(&ignoreFatal);
    int tags = 0;
    {
        B3dScene scene;
        readB3d(data, size, scene);
        NameTable::resolveLinks();
        for (qvNode* n = scene.forest.nodes(); n; n = n->nextSibling()) queryAll(n, &tags);
        for (qvNode* n = scene.forest.spaces(); n; n = n->nextSibling()) queryAll(n, &tags);
        scene.forest.findNode("grp");
    }
    NameTable::clear();
    return tags < 0;
}
