// Placing and drawing a tree's shadow.
#include "terrain/tree_shadow_node.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "engine/warning_log.h"
#include "platform/gfx_commands.h"
#include "render/render_context.h"
#include "render/world_module.h"
#include "terrain/landscape_inputs.h"
#include "terrain/tree_shadows.h"
#include "terrain/trees.h"

namespace {

// The quad's half extent per unit of shadow size, its lift off the ground
// and how far it follows the sway.
constexpr float kShadowSpread = 0.7f;
// Without the lift the quad would lie in the plane of the ground and flicker against it.
constexpr float kShadowLift = 0.1f;
constexpr float kShadowSway = 0.75f;
// Upper limit of the shadow's opacity: 0.8 gives an alpha of 204.
constexpr float kShadowDarkest = 0.8f;

// Accepts a null tree or one without a module, since a missing tree is one of the cases it
// reports.
void placeWarning(const char* what, const qvNode* tree) {
    char text[256];
    const char* module = tree && tree->module ? tree->module->name() : "unknown";
    const qvVector c = tree ? tree->centre : qvVector();
    std::snprintf(text, sizeof text, "%s in module %s, coord (%f,%f,%f)", what, module, c.x, c.y, c.z);
    warning(text, 0);
}

}  // namespace

TreeShadow::TreeShadow() : qvGroup("TreeShadow", ntGroupNode, 1) {
    flags |= kNodeHidden;
}

// A result of 0 leaves one of two states. After a failed check the shadow has no parent and still
// belongs to the caller; without ground it already hangs in the tree's group, hidden. Callers tell
// them apart by the parent.
int TreeShadow::place(qvNode* t, MaterialRecord* m, const qvVector& c, float s) {
    if (!t || !t->parent) {
        placeWarning("qvNodeTreeShadow:node == NULL || qvNodeTreeShadow:root == NULL", t);
        return 0;
    }
    if (!m) {
        placeWarning("qvNodeTreeShadow:mat == NULL", t);
        return 0;
    }
    t->parent->pushChild(0, this);
    tree = t;
    size = s;
    material = m;
    centre = c;
    radius = s;
    GroundUnderPoint ground = treeGroundHook();
    if (!ground || !ground(t, c, hit, normal)) return 0;
    // Two directions in the plane of the ground, both at right angles to the normal. Flat ground
    // with normal (0, 0, 1) gives (-1, 0, 0) and (0, -1, 0).
    t1 = cross(normal, qvVector(0, 1, 0));
    t2 = cross(normal, t1);
    // Cleared last, once the hit point and both directions are set, because render uses them as
    // soon as the node is visible.
    flags &= static_cast<uint8_t>(~kNodeHidden);
    return 1;
}

int TreeShadow::render(int flags_, RenderContext* ctx) {
    if (hidden() || !ctx) return 0;
    const TreeWork* work = treeWork(tree);
    // A tree's shadow is the 3-D device's, as the lorries' are: the
    // software rasteriser would lay it on the ground as a grey slab.
    if (work && work->form == kTreeWorkingForm && ctx->device()) {
        // Half extents: a size of 10 reaches 7 each way along t1 and t2.
        const qvVector u = t1 * (kShadowSpread * size), v = t2 * (kShadowSpread * size);
        const qvVector middle = hit + normal * kShadowLift +
                                (t1 * work->sway.along[0].x + t2 * work->sway.along[1].x) * kShadowSway;
        const uint32_t grey = static_cast<uint32_t>(std::clamp(landscapeInputs.sceneLight, 0.0f, 1.0f) * 255);
        // The strongest ambient channel sets the opacity: (0.3, 0.5, 0.4) gives 0.5, an alpha of
        // 127. Negative values are raised to 0 before the conversion to unsigned.
        const float darkest = std::min(
            std::max({landscapeInputs.ambient[0], landscapeInputs.ambient[1], landscapeInputs.ambient[2]}),
            kShadowDarkest);
        const uint32_t alpha = static_cast<uint32_t>(std::max(darkest, 0.0f) * 255);
        const uint32_t colour = alpha << 24 | grey << 16 | grey << 8 | grey;
        // Zigzag order, as a triangle strip needs; going round the quad would fold it.
        const qvVector corners[4] = {middle - u - v, middle + u - v, middle - u + v, middle + u + v};
        const float uv[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
        for (int k = 0; k < 4; ++k)
            vertices[k] = {corners[k].x, corners[k].y, corners[k].z, colour, uv[k][0], uv[k][1]};
        ctx->setMaterial(material, 0, 0, 0);
        ctx->setClipping(true);
        ctx->drawPrimitives(platform::GfxPrimitive::TriangleStrip, kTreeVertexFormat, vertices, 4);
    }
    renderList(0, flags_, ctx);
    return 1;
}

qvNode* makeTreeShadowNode(qvNode* tree, MaterialRecord* material, const qvVector& centre, float size) {
    auto shadow = std::make_unique<TreeShadow>();
    if (!shadow->place(tree, material, centre, size)) {
        // The group owns a shadow that was hung, so the pointer is let go to avoid a second
        // delete. One that was not hung is deleted here.
        if (shadow->parent) shadow.release();
        return nullptr;
    }
    // Owned by the tree's group from place onwards; the caller gets a plain pointer.
    return shadow.release();
}
