// Drawing of the group node kinds: the draw pass (render) and the pass
// that places objects with explicit matrices (renderAt).
#include <algorithm>
#include <cstring>

#include "engine/matrix.h"
#include "engine/plane.h"
#include "platform/gfx_commands.h"
#include "render/entered_space.h"
#include "render/group_nodes.h"
#include "render/light_source.h"
#include "render/material.h"
#include "render/render_context.h"
#include "render/render_flags.h"

using platform::GfxRenderState;

namespace {

// Draws the group kinds in two passes. In render a group picks child lists by eye position, depth
// or index and draws them through the context's current matrices; in renderAt it first asks the
// node base and then hands an explicit matrix pair down to its lists. Groups with a space enter it
// for the length of the call. What a group changes for its children, such as the bound vertices,
// the published pool, fog, alpha or the depth-test flag, is shared state, so it is put back once
// the list has been drawn.
const VertexPoolNode* publishedPool = nullptr;

// When the space pushed a matrix, the children are placed by that matrix times the reference and
// the incoming matrix is dropped; without one the incoming matrix goes through unchanged. The
// entered space must outlive the list call, which is why it is a local of this function.
int listAtInSpace(qvGroup& group, qvNode* space, int flags, const qvMatrix& matrix, const qvMatrix& reference,
                  RenderContext* ctx) {
    EnteredSpace entered(space, ctx);
    const qvMatrix placed = entered.pushed() ? multiplyMatrix(entered.matrix(), reference) : matrix;
    return group.renderListAt(0, flags, placed, reference, ctx);
}

// A sphere that merely cuts the view's edge still counts as visible; only one wholly outside is
// skipped.
bool visible(RenderContext* ctx, const qvNode& node) {
    return ctx->clipSphere(node.centre, node.radius) != kSphereOutside;
}

// Publishes a pool for the meshes below it while its list draws.
class PublishedPool {
public:
    // The outer pool is remembered so that a pool nested in another pool's list hands publication
    // back when it is done.
    explicit PublishedPool(const VertexPoolNode& pool) : previous_(publishedPool) { publishedPool = &pool; }
    ~PublishedPool() { publishedPool = previous_; }

private:
    const VertexPoolNode* previous_;
};

// A culled pool still returns 1, whereas a culled plain group returns 0.
int drawPool(VertexPoolNode& pool, int flags, RenderContext* ctx) {
    if (!visible(ctx, pool)) return 1;
    // Only the vertex pointer of this copy is changed. The other tables are bound again as they
    // were on entry, both before and after the list.
    ResourceTables tables = ctx->resources();
    const MeshVertex* previousVertices = tables.vertices;
    tables.vertices = pool.vertices.get();
    ctx->bindResources(tables);
    {
        // The inner block ends the publication before the outer vertices are bound again.
        PublishedPool published(pool);
        pool.renderList(0, flags, ctx);
    }
    tables.vertices = previousVertices;
    ctx->bindResources(tables);
    return 1;
}

float distanceFromEye(qvNode* node, const qvVector& eye, const RenderContext* ctx) {
    qvVector p;
    // A nonzero result means that the point is still relative to the current frame and needs the
    // world matrix; zero means that it is a world point already.
    if (node->boundingPoint(p)) p.transform(ctx->worldTop());
    return length(p - eye);
}

// One bubble pass over a list, nearest first; true when it moved a node.
bool depthSortPass(qvGroup& group, const qvVector& eye, const RenderContext* ctx) {
    qvNode* s = group.childList(0);
    if (!s) return false;
    float d = distanceFromEye(s, eye, ctx);
    bool changed = false;
    // s is the farthest node so far and d its distance; a nearer n makes s move behind it.
    // Distances 5, 3, 4 become 3, 5, 4 and then 3, 4, 5 in one pass.
    for (qvNode* n = s->nextSibling(); n;) {
        const float g = distanceFromEye(n, eye, ctx);
        // Taken before the move, because afterwards s itself may follow n and the walk would meet
        // it again.
        qvNode* next = n->nextSibling();
        // The small margin keeps two nodes at practically equal distance from swapping on rounding
        // alone, which would report a change pass after pass.
        if (g < d - 0.00001f) {
            s->detach();
            group.addChild(0, s, n);
            changed = true;
        } else {
            s = n;
            d = g;
        }
        n = next;
    }
    return changed;
}

// The level of a LOD node's level table: the first whose threshold exceeds
// q, or (from the top) the highest whose threshold is below it; −1 none.
int firstAbove(const LodNode& lod, double q) {
    // With thresholds 10, 50 and 200, a q of 30 gives level 1 and a q of 250 gives −1. A threshold
    // equal to q does not count.
    for (int i = 0; i < lod.levelCount; ++i)
        if (lod.thresholds[i] > q) return i;
    return -1;
}

int highestBelow(const LodNode& lod, double q) {
    // With thresholds 10, 50 and 200, a q of 60 gives level 1, a q of 250 gives level 2 and a q of
    // 5 gives −1.
    for (int i = lod.levelCount - 1; i >= 0; --i)
        if (lod.thresholds[i] < q) return i;
    return -1;
}

}  // namespace

const VertexPoolNode* currentVertexPool() {
    return publishedPool;
}

LightSource lightSourceOf(const LampLight& light) {
    LightSource s;
    s.kind = light.kind;
    s.position = light.position;
    s.direction = light.direction;
    std::copy(std::begin(light.attenuation), std::end(light.attenuation), s.attenuation);
    s.intensity = light.intensity;
    s.theta = light.cone;
    s.penumbra = light.penumbra;
    s.red = light.colour[0];
    s.green = light.colour[1];
    s.blue = light.colour[2];
    return s;
}

int qvGroupNode::render(int flags, RenderContext* ctx) {
    if (!isVisible() || !ctx || !visible(ctx, *this)) return 0;
    const char* name = getName();
    // The match is on the first three letters only. A group of this kind nested in another finds
    // the flag already cleared and takes the plain path below, so the outermost one alone switches
    // the depth state and restores it.
    if (name && std::strncmp(name, "noz", 3) == 0 && (globalRenderFlags & kRenderZBuffer)) {
        platform::GfxCommands* device = ctx->device();
        globalRenderFlags &= ~kRenderZBuffer;
        if (device) {
            device->setRenderState(GfxRenderState::ZWriteEnable, 0);
            // With every comparison passing and no depth written, the children paint over what is
            // there in list order and leave the depth buffer as it was.
            device->setRenderState(GfxRenderState::ZFunc, platform::kGfxCmpAlways);
        }
        renderList(0, flags, ctx);
        // The flag was set on entry, so it can be set again without a saved copy. The device gets
        // fixed values back, not the ones it had before.
        globalRenderFlags |= kRenderZBuffer;
        if (device) {
            device->setRenderState(GfxRenderState::ZWriteEnable, 1);
            device->setRenderState(GfxRenderState::ZFunc, platform::kGfxCmpLessEqual);
        }
        return 1;
    }
    renderList(0, flags, ctx);
    return 1;
}

int qvGroupNode::renderAt(int flags, const qvMatrix& matrix, const qvMatrix& reference, RenderContext* ctx) {
    // A zero from the node base keeps the whole subtree from being placed.
    if (!qvNode::renderAt(flags, matrix, reference, ctx) || !ctx) return 0;
    renderListAt(0, flags, matrix, reference, ctx);
    return 1;
}

int SpaceGroupNode::render(int flags, RenderContext* ctx) {
    if (!isVisible() || !ctx) return 0;
    EnteredSpace entered(space, ctx);
    renderList(0, flags, ctx);
    return 1;
}

int SpaceGroupNode::renderAt(int flags, const qvMatrix& matrix, const qvMatrix& reference,
                             RenderContext* ctx) {
    if (!qvNode::renderAt(flags, matrix, reference, ctx) || !ctx) return 0;
    listAtInSpace(*this, space, flags, matrix, reference, ctx);
    return 1;
}

int VertexPoolNode::render(int flags, RenderContext* ctx) {
    if (!isVisible() || !ctx) return 0;
    return drawPool(*this, flags, ctx);
}

int VertexPoolNode::renderAt(int flags, const qvMatrix& matrix, const qvMatrix& reference,
                             RenderContext* ctx) {
    if (!qvNode::renderAt(flags, matrix, reference, ctx) || !ctx) return 0;
    // This pass neither binds nor publishes the pool; it just hands the matrices on.
    renderListAt(0, flags, matrix, reference, ctx);
    return 1;
}

int SpaceVertexPoolNode::render(int flags, RenderContext* ctx) {
    if (!isVisible() || !ctx) return 0;
    EnteredSpace entered(space, ctx);
    // The space has to be entered first, since the pool's sphere, tested in drawPool, is given in
    // the space's frame.
    return drawPool(*this, flags, ctx);
}

int SpaceVertexPoolNode::renderAt(int flags, const qvMatrix& matrix, const qvMatrix& reference,
                                  RenderContext* ctx) {
    if (!qvNode::renderAt(flags, matrix, reference, ctx) || !ctx) return 0;
    listAtInSpace(*this, space, flags, matrix, reference, ctx);
    return 1;
}

int SplitPlaneNode::render(int flags, RenderContext* ctx) {
    if (!isVisible() || !ctx) return 0;
    const int front = ctx->facesEye(plane);
    // Bit 0 of the flags reverses the order: a facesEye result of 1 draws list 0 first when the
    // bit is clear and list 2 first when it is set. The comparison relies on facesEye returning 0
    // or 1. List 1 comes last either way.
    const bool frontFirst = front != (flags & 1);
    renderList(frontFirst ? 0 : 2, flags, ctx);
    renderList(frontFirst ? 2 : 0, flags, ctx);
    renderList(1, flags, ctx);
    return 1;
}

int SplitPlaneNode::renderAt(int flags, const qvMatrix& matrix, const qvMatrix& reference,
                             RenderContext* ctx) {
    if (!qvNode::renderAt(flags, matrix, reference, ctx) || !ctx) return 0;
    for (int list = 0; list < 3; ++list) renderListAt(list, flags, matrix, reference, ctx);
    return 1;
}

int VolumeSwitchNode::render(int flags, RenderContext* ctx) {
    if (!isVisible() || !ctx) return 0;
    // List 0 belongs to an eye inside the volume, list 1 to one outside.
    renderList(shape.contains(*ctx->eyeInModel()) ? 0 : 1, flags, ctx);
    return 1;
}

int VolumeSwitchNode::renderAt(int flags, const qvMatrix& matrix, const qvMatrix& reference,
                               RenderContext* ctx) {
    if (!qvNode::renderAt(flags, matrix, reference, ctx) || !ctx) return 0;
    // Row 3 of the inverse is the outer frame's origin seen from the group, so the matrix must
    // lead into a frame that has the eye at its origin. A pure shift by (0, 10, 0) gives the eye
    // as (0, −10, 0).
    const qvVector eye = inverse(matrix).row[3];
    renderListAt(shape.contains(eye) ? 0 : 1, flags, matrix, reference, ctx);
    return 1;
}

int DepthSortNode::render(int flags, RenderContext* ctx) {
    if (!isVisible() || !ctx) return 0;
    const qvVector eye = *ctx->cameraPosition();
    // Passes repeat until one moves nothing. The new order stays in the child list, so a later
    // frame starts from it and usually needs few passes; renderAt uses the order as it finds it.
    for (int pass = 0; pass < kDepthSortPassLimit && depthSortPass(*this, eye, ctx); ++pass) {
    }
    renderList(0, flags, ctx);
    return 1;
}

int DepthSortNode::renderAt(int flags, const qvMatrix& matrix, const qvMatrix& reference,
                            RenderContext* ctx) {
    if (!qvNode::renderAt(flags, matrix, reference, ctx) || !ctx) return 0;
    renderListAt(0, flags, matrix, reference, ctx);
    return 1;
}

int LodNode::render(int flags, RenderContext* ctx) {
    if (!isVisible() || !ctx || levelCount <= 0 || !thresholds) return 0;
    // Detail scales the measured value down: at 80 the factor is 0.2, so a depth of 500 is looked
    // up as 100. At 100 the value becomes 0.
    const double coarse = (100 - ctx->detail) * 0.01;
    double q = 0;
    int d = -1;
    if (mode == 1) {
        qvVector c = referenceCentre;
        c.transform(ctx->fullTop());
        const qvMatrix& p = ctx->projectionTop();
        // Here q is the projected size of the reference sphere. A scale of 1.5, a detail of 50 and
        // a radius of 10 give h = 7.5; at depth 100 in a view 640 wide, q is 320 × 2 × 7.5 / 100 =
        // 48. A larger image takes a higher level.
        const double h = std::max(p.at(0, 0), p.at(2, 2)) * (100 - ctx->detail) * referenceRadius * 0.01;
        if (c.y + h <= 1) return 0;
        // Below this depth the division would blow up or change sign, so the top level is taken
        // without measuring.
        if (c.y >= 0.01) {
            q = (ctx->viewWidth() / 2) * 2 * h / c.y;
            d = highestBelow(*this, q);
        } else {
            d = levelCount - 1;
        }
    } else if (mode == 2) {
        // The plane into camera space: its normal turned, its distance moved.
        const qvMatrix toCamera = multiplyMatrix(ctx->worldTop(), ctx->camera());
        qvPlane plane;
        plane.n = referenceCentre;
        plane.d = referenceRadius;
        const qvPlane inCamera = transformPlane(plane, toCamera);
        const float normalLength = length(inCamera.n);
        // Written as a negated test so that a NaN length is turned away along with a zero one.
        if (!(normalLength > 0)) return 0;
        // At the camera's origin only the distance term of the plane equation is left, so dividing
        // it by the normal's length gives the eye's signed distance: 100 with a normal of length 2
        // gives 50.
        q = inCamera.d / normalLength * coarse;
        d = firstAbove(*this, q);
    } else {
        qvVector c = referenceCentre;
        c.transform(multiplyMatrix(ctx->worldTop(), ctx->camera()));
        // The measure is depth along the camera's y axis, not straight-line distance, so turning
        // the camera alone can change the level.
        q = c.y * coarse;
        d = firstAbove(*this, q);
    }
    // A value beyond the table, with no fitting threshold, draws nothing at all.
    if (d < 0) return 0;
    if (!(options & 1)) {
        renderList(d, flags, ctx);
        return 1;
    }
    // Cross-fade: level 0 fades from a lower threshold of 0.
    const double lower = d > 0 ? thresholds[d - 1] : 0.0;
    const double span = thresholds[d] - lower;
    // s is the place of q within the level's range: 150 between 100 and 200 gives 0.5. An empty
    // range counts as its start, which avoids a division by zero.
    const double s = std::clamp(span != 0 ? (q - lower) / span : 0.0, 0.0, 1.0);
    const uint8_t saved = ctx->globalAlpha;
    // The neighbour is drawn in the outer halves of the range, fading towards the middle: s = 0.25
    // draws the level before at alpha 127, and s = 0.75 draws the level after at 127. At exactly
    // 0.5 the level stands alone, and it is itself drawn at full alpha throughout.
    if (d > 0 && s < 0.5) {
        ctx->globalAlpha = static_cast<uint8_t>((1 - 2 * s) * 255);
        renderList(d - 1, flags, ctx);
    }
    ctx->globalAlpha = 255;
    renderList(d, flags, ctx);
    if (d < levelCount - 1 && s > 0.5) {
        ctx->globalAlpha = static_cast<uint8_t>(std::min((s - 0.5) * 510, 255.0));
        renderList(d + 1, flags, ctx);
    }
    ctx->globalAlpha = saved;
    return 1;
}

int LodNode::renderAt(int flags, const qvMatrix& matrix, const qvMatrix& reference, RenderContext* ctx) {
    if (!qvNode::renderAt(flags, matrix, reference, ctx) || !ctx) return 0;
    // No level is measured in this pass; the last list is placed whatever the distance.
    renderListAt(listCount() - 1, flags, matrix, reference, ctx);
    return 1;
}

int RoomNode::render(int flags, RenderContext* ctx) {
    if (!isVisible() || !ctx) return 0;
    if (overlayItem) ctx->enterRoom(static_cast<RoomOverlay*>(overlayItem));
    const int slot = ctx->intensityMapSlot;
    IntensityMapState& map = ctx->intensityMap;
    // The slot is checked against the room's own count and against the size of the array before it
    // indexes intensityMaps.
    const MaterialRecord* m =
        slot >= 0 && slot < intensityMapCount && slot < 2 ? ctx->material(intensityMaps[slot]) : nullptr;
    if (m) {
        map.texture = m->texture;
        map.reloadArgument = ctx->pendingMapReload;
        for (int i = 0; i < 4; ++i) map.rect[i] = static_cast<float>(intensityRect[i]);
    } else {
        // Clearing the texture keeps the map of a room drawn earlier from staying in force here.
        map.texture = nullptr;
    }
    renderList(0, flags, ctx);
    return 1;
}

int RoomNode::renderAt(int flags, const qvMatrix& matrix, const qvMatrix& reference, RenderContext* ctx) {
    if (!qvNode::renderAt(flags, matrix, reference, ctx) || !ctx) return 0;
    renderListAt(0, flags, matrix, reference, ctx);
    return 1;
}

int qvCaseNode::render(int flags, RenderContext* ctx) {
    if (!isVisible() || !ctx) return 0;
    renderList(selectedList(), flags, ctx);
    return 1;
}

int qvCaseNode::renderAt(int flags, const qvMatrix& matrix, const qvMatrix& reference, RenderContext* ctx) {
    if (!qvNode::renderAt(flags, matrix, reference, ctx) || !ctx) return 0;
    renderListAt(selectedList(), flags, matrix, reference, ctx);
    return 1;
}

int BoxGroupNode::render(int flags, RenderContext* ctx) {
    if (!isVisible() || !ctx) return 0;
    renderList(0, flags, ctx);
    return 1;
}

int BoxGroupNode::renderAt(int flags, const qvMatrix& matrix, const qvMatrix& reference, RenderContext* ctx) {
    if (!qvNode::renderAt(flags, matrix, reference, ctx) || !ctx) return 0;
    renderListAt(0, flags, matrix, reference, ctx);
    return 1;
}

int LampNode::render(int flags, RenderContext* ctx) {
    // A global lamp skips the draw pass together with its children; its light is added in
    // renderAt.
    if (global || !isVisible() || !ctx) return 0;
    if (on) ctx->addLight(lightSourceOf(light));
    renderList(0, flags, ctx);
    // Pairs with the addLight above, so the light reaches this list alone. The on field must not
    // change while the list draws, or the two calls no longer match.
    if (on) ctx->removeLight();
    return 1;
}

int LampNode::renderAt(int flags, const qvMatrix& matrix, const qvMatrix& reference, RenderContext* ctx) {
    if (!qvNode::renderAt(flags, matrix, reference, ctx) || !ctx) return 0;
    renderListAt(0, flags, matrix, reference, ctx);
    // A global lamp lights the rest of the frame.
    if (global == 1 && on) ctx->addLight(lightSourceOf(light));
    return 1;
}

int EnvNode::render(int flags, RenderContext* ctx) {
    // The context's fog bounds are multiplied by the near plane before they go back to setFog: a
    // start of 50 with a near plane of 2 is restored as 100. A near plane of zero or less counts
    // as 1.
    const double nearPlane = ctx->nearPlane > 0 ? ctx->nearPlane : 1.0;
    const double savedStart = ctx->fogStart * nearPlane, savedEnd = ctx->fogEnd * nearPlane;
    const int savedColour = ctx->fogColourIndex;
    const double savedAmbient = ctx->ambientLevel;
    const bool savedFog = (globalRenderFlags & kRenderFog) != 0;
    // A negative colour index means no fog for the subtree, even inside a fogged one.
    if (fogColour >= 0)
        globalRenderFlags |= kRenderFog;
    else
        globalRenderFlags &= ~kRenderFog;
    ctx->setFog(fogStart, fogEnd, fogColour);
    ctx->setAmbient(ambient[0], ambient[1], ambient[2]);
    renderList(0, flags, ctx);
    if (savedFog)
        globalRenderFlags |= kRenderFog;
    else
        globalRenderFlags &= ~kRenderFog;
    ctx->setFog(savedStart, savedEnd, savedFog ? savedColour : -1);
    ctx->setAmbient(savedAmbient, -1, -1);
    return 1;
}

int EnvNode::renderAt(int flags, const qvMatrix& matrix, const qvMatrix& reference, RenderContext* ctx) {
    if (!qvNode::renderAt(flags, matrix, reference, ctx) || !ctx) return 0;
    renderListAt(0, flags, matrix, reference, ctx);
    return 1;
}
