// The tree and sea generators of the world's callback nodes.
#include "effects/scene_generators.h"

#include <cstdio>

#include "engine/name_table.h"
#include "engine/warning_log.h"
#include "render/node.h"
#include "render/render_context.h"

// Binds two node callbacks by name. The tree one logs the node's centre through a 96-byte buffer,
// which snprintf cuts short rather than overruns; a null context or node logs nothing.
int oldTreeCallback(int /*flags*/, RenderContext* context, qvNode* node) {
    if (context && node && context->hardwareMode() == kDeviceMode) {
        char text[96];
        std::snprintf(text, sizeof text, "old tree %4.1f %4.1f %4.1f", static_cast<double>(node->centre.x),
                      static_cast<double>(node->centre.y), static_cast<double>(node->centre.z));
        warning(text, 0);
    }
    return 0;
}

int seaCallback(int /*flags*/, RenderContext* /*context*/, qvNode* /*node*/) {
    return 0;
}

void defineSceneGenerators() {
    // The cast drops the function's type, so whoever takes it from the table must call it with
    // this same signature.
    NameTable::define("$$TreeGenerator", reinterpret_cast<void*>(&oldTreeCallback));
    NameTable::define("$$SeaGenerator", reinterpret_cast<void*>(&seaCallback));
}
