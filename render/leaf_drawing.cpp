// Drawing of the leaf node kinds other than meshes (face_drawing.cpp):
// shape tags, sprites, point sets, object references, portals and mirrors,
// sound emitters and callback nodes.
#include <algorithm>
#include <cmath>

#include "engine/matrix.h"
#include "engine/task_trace.h"
#include "platform/gfx_commands.h"
#include "render/entered_space.h"
#include "render/face_drawing.h"
#include "render/leaf_nodes.h"
#include "render/mirror_view.h"
#include "render/raster_sink.h"
#include "render/rasteriser.h"
#include "render/render_context.h"
#include "render/scene_sprites.h"
#include "render/texture_variants.h"
#include "render/world_module.h"
#include "sound/sound_source.h"

namespace {

// References that lead back to an ancestor stop this deep, as queries do.
constexpr int kMaxDrawNesting = 64;
// One count serves references and portals, in both render and renderAt, so a loop that passes
// through both kinds still reaches the limit.
int drawNesting = 0;

// The count goes up even when ok comes out false, because the destructor takes one off regardless.
// With 63 levels open the next one counts 64 and may draw; the one after it counts 65 and must
// not.
struct DrawNesting {
    bool ok;
    DrawNesting() : ok(++drawNesting <= kMaxDrawNesting) {}
    ~DrawNesting() { --drawNesting; }
    // A copy would take one off the count in its destructor without having added one.
    DrawNesting(const DrawNesting&) = delete;
    DrawNesting& operator=(const DrawNesting&) = delete;
};

// Binds another module's resources while a node of it draws.
class ModuleBinding {
public:
    ModuleBinding(RenderContext* ctx, const qvModule* own, const qvModule* other)
        : ctx_(ctx), saved_(ctx->resources()) {
        // With no other module, or the node's own, the tables stay as they are and bound_ stays
        // false, so the destructor binds nothing either.
        if (other && other != own) {
            other->bindResources(ctx);
            bound_ = true;
        }
    }
    ~ModuleBinding() {
        // Puts back the tables found at construction rather than those of own, so nested bindings
        // unwind correctly.
        if (bound_) ctx_->bindResources(saved_);
    }
    ModuleBinding(const ModuleBinding&) = delete;
    ModuleBinding& operator=(const ModuleBinding&) = delete;

private:
    RenderContext* ctx_;
    ResourceTables saved_;
    bool bound_ = false;
};

bool visible(RenderContext* ctx, const qvVector& centre, float radius) {
    return ctx->clipSphere(centre, radius) != kSphereOutside;
}

// A model-space plane in the frame of the user clip planes (view space),
// through the inverse transpose of the full transform, normalised.
qvPlane viewSpacePlane(const qvPlane& plane, const qvMatrix& full) {
    // Points are row vectors with the translation in row 3, so a plane goes through the inverse.
    // With full a shift of 5 along y, the plane y = 2 (n = (0, 1, 0), d = -2) gets d = -5 - 2 =
    // -7, which is y = 7.
    const qvMatrix inv = inverse(full);
    qvPlane out;
    for (int i = 0; i < 3; ++i)
        out.n[i] = inv.at(i, 0) * plane.n.x + inv.at(i, 1) * plane.n.y + inv.at(i, 2) * plane.n.z;
    out.d = dot(plane.n, inv.row[3]) + plane.d;
    const float len = length(out.n);
    // A normal of length zero is left undivided, which avoids a division by zero.
    if (len > 0) {
        out.n /= len;
        out.d /= len;
    }
    return out;
}

// A mirror turns the winding of what it shows round: software drawing
// reverses its polygons by the parity, the device culls the other order.
void turnMirrorParity(RenderContext& ctx) {
    // Each call flips the parity, so calls must come in pairs around the mirrored drawing.
    setRasterMirrorParity(!rasterMirrorParity());
    if (platform::GfxCommands* device = ctx.device())
        device->setRenderState(platform::GfxRenderState::CullMode, deviceCullMode(false));
}

// The volume of one ear for a sound from direction v.
float earVolume(const qvVector& v, const qvVector& ear, float level) {
    // v and ear are unit vectors. A sound straight at the ear gives (2 * 0.475 + 0.05) = 1 times
    // level, one from the side 0.525 and one from the opposite side 0.05, so no direction silences
    // an ear completely.
    return ((dot(v, ear) + 1) * 0.475f + 0.05f) * level;
}

}  // namespace

void preparePointSet(PointSetNode& points, bool deviceVertices) {
    // The old vertices go first, so an early return leaves a null pointer, which
    // PointSetNode::render takes as nothing to draw.
    points.deviceVertices.reset();
    if (!deviceVertices || points.pointCount <= 0 || !points.positions) return;
    points.deviceVertices = std::make_unique<ColouredVertex[]>(static_cast<size_t>(points.pointCount));
    for (int i = 0; i < points.pointCount; ++i) {
        const qvVector& p = points.positions[i];
        const uint32_t colour = points.colours ? points.colours[i] : 0xFFFFFFFFu;
        points.deviceVertices[i] = {p.x, p.y, p.z, 0, colour, 0xFF000000u, 0, 0};
    }
}

int ShapeNode::render(int, RenderContext* ctx) {
    if (!isVisible() || !ctx) return 0;
    // Shapes of other kinds, and those flagged as external portals, report no tag and count as not
    // drawn.
    if (shape.kind != skEverything || (this->flags & kNodeExternalPortal)) return 0;
    ctx->onTag(&tag);
    return 1;
}

int SpriteSetNode::render(int flags, RenderContext* ctx) {
    if (!isVisible() || !ctx || !visible(ctx, centre, radius) || !sprites) return 0;
    // Bit 0 of flags asks for the sprites from last to first; the order matters wherever they
    // overlap.
    if (flags & 1)
        for (int i = spriteCount - 1; i >= 0; --i) drawBillboard(*ctx, sprites[i], position);
    else
        for (int i = 0; i < spriteCount; ++i) drawBillboard(*ctx, sprites[i], position);
    return 1;
}

int SpriteNode::render(int, RenderContext* ctx) {
    if (!isVisible() || !ctx) return 0;
    drawSprite(*ctx, flag, material, position, value);
    return 1;
}

int LodSpriteNode::render(int, RenderContext* ctx) {
    if (!isVisible() || !ctx || levelCount <= 0 || !thresholds || !images) return 0;
    // The level is chosen by the size on screen of the reference sphere, not of the node's own
    // sphere. With a view 640 wide, b = 2 and depth c.y = 20, s is 320 * 2 * 2 / 20 = 64.
    const float b = ctx->projectionTop().at(0, 0) * referenceRadius;
    qvVector c = referenceCentre;
    c.transform(ctx->fullTop());
    if (b + c.y <= 1) return 0;
    int level = levelCount - 1;
    // At or behind the eye the quotient would explode or change sign, so the last level is used
    // without looking at the thresholds.
    if (c.y > 0.01f) {
        const float s = static_cast<float>(ctx->viewWidth() / 2) * 2 * b / c.y;
        level = -1;
        // The search runs from the last level down and stops at the first threshold below s.
        // Thresholds 10, 50, 100 with s = 64 give level 1; with s = 8 none fits and nothing is
        // drawn.
        for (int i = levelCount - 1; i >= 0 && level < 0; --i)
            if (thresholds[i] < s) level = i;
        if (level < 0) return 0;
    }
    drawMaskSprite(*ctx, flag, material, position, images[level]);
    return 1;
}

int PointSetNode::render(int, RenderContext* ctx) {
    if (!isVisible() || !ctx || !visible(ctx, centre, radius)) return 0;
    platform::GfxCommands* device = ctx->device();
    // Without a device the node still counts as drawn, though no points are put out.
    if (!device) return 1;
    RenderStopwatch geometry(RenderClock::Geometry);
    device->setRenderState(platform::GfxRenderState::Clipping, ctx->clipFlags() ? 1 : 0);
    if (deviceVertices) {
        RenderStopwatch fill(RenderClock::Fill);
        device->drawPrimitive(platform::GfxPrimitive::PointList, platform::kGfxFvfPrelitVertex,
                              deviceVertices.get(), pointCount);
    }
    return 1;
}

int qvObjectRef::render(int flags, RenderContext* ctx) {
    if (!isVisible() || !ctx || !object) return 0;
    DrawNesting nesting;
    if (!nesting.ok) return 0;
    // The clip plane lies in the frame the reference was placed in (by a
    // split plane or portal), so it is taken before the reference's space.
    const bool clipped = isTwin || (twin && !(flags & 16));
    // A twin clips whenever it draws. A reference that has a twin clips too, unless flag 16 says
    // it is being drawn beneath a twin.
    if (clipped) ctx->pushUserClipPlane(viewSpacePlane(clipPlane, ctx->fullTop()));
    {
        // The sphere test comes after the space is entered, because centre is given in that space.
        EnteredSpace entered(space, ctx);
        if (visible(ctx, centre, radius)) {
            ModuleBinding binding(ctx, module, object->module);
            TextureVariantScope variant(ctx, textureVariants, textureVariant);
            const int savedLevel = ctx->materialLevel();
            // A negative level means none of its own: the object then draws with the level already
            // set in the context.
            if (materialLevel >= 0) ctx->setMaterialLevel(materialLevel);
            object->render(isTwin ? flags | 16 : flags, ctx);
            ctx->setMaterialLevel(savedLevel);
        }
    }
    if (clipped) ctx->popUserClipPlane();
    return 1;
}

int qvObjectRef::renderAt(int flags, const qvMatrix& matrix, const qvMatrix& reference, RenderContext* ctx) {
    if (!qvNode::renderAt(flags, matrix, reference, ctx) || !ctx || !object) return 0;
    DrawNesting nesting;
    if (!nesting.ok) return 0;
    EnteredSpace entered(space, ctx);
    // If a space was entered, the matrix passed in is replaced by one built from that space and
    // the reference; otherwise it goes on unchanged.
    const qvMatrix placed = entered.pushed() ? multiplyMatrix(entered.matrix(), reference) : matrix;
    return object->renderAt(flags, placed, reference, ctx);
}

int PortalNode::render(int flags, RenderContext* ctx) {
    if (!isVisible() || !ctx || !target) return 0;
    if (!visible(ctx, portalCentre, portalRadius)) return 1;
    // A portal shows from one side: the eye must look along the normal, the same direction in
    // which collide lets a move pass.
    if (!(dot(corners[0] - *ctx->eyeInModel(), normal) > 0)) return 1;
    // Once this succeeds, endMirrorView must follow, even if the nesting limit then keeps the
    // target from drawing.
    if (!beginMirrorView(*ctx, corners, mirror != 0)) return 1;
    DrawNesting nesting;
    if (nesting.ok) {
        if (mirror) turnMirrorParity(*ctx);
        {
            ModuleBinding binding(ctx, module, target->module);
            // The target draws with no intensity map from its surroundings; the saved state
            // returns for the nodes drawn after the portal.
            const IntensityMapState savedMap = ctx->intensityMap;
            ctx->intensityMap.texture = nullptr;
            std::fill(std::begin(ctx->intensityMap.rect), std::end(ctx->intensityMap.rect), 0.0f);
            target->render(flags, ctx);
            ctx->intensityMap = savedMap;
        }
        if (mirror) turnMirrorParity(*ctx);
    }
    endMirrorView(*ctx);
    return 1;
}

int PortalNode::renderAt(int flags, const qvMatrix& matrix, const qvMatrix& reference, RenderContext* ctx) {
    // Mirrors take no part in this pass, and return before the target is looked at.
    if (!target || hidden() || mirror) return 0;
    const qvVector eye = inverse(reference).row[3];
    // Beyond 1000 units, measured from the first corner, the target is left out.
    if (!(dot(corners[0] - eye, normal) > 0.00001f) || !(length(eye - corners[0]) < 1000)) return 1;
    if (target->getType() == ntRoom) {
        RoomNode* room = static_cast<RoomNode*>(target);
        const int stamp = static_cast<int>(ctx->frameNumber());
        if (room->portalStamp == stamp) return 1;
        // The stamp is set before the room is entered, so a portal inside that leads back to it
        // stops at the test above. A room is thus passed to renderAt from here at most once a
        // frame.
        room->portalStamp = stamp;
    }
    DrawNesting nesting;
    if (nesting.ok) target->renderAt(flags, matrix, reference, ctx);
    return 1;
}

// Mode 0 gives both ears the plain level, mode 1 uses a direction alone, and the others use a
// position with a fade by distance, to which mode 3 adds a cone. On false the outputs hold the
// unfaded level and must not be used.
bool soundNodeVolumes(const SoundNode& node, const qvMatrix& matrix, float& first, float& second) {
    // The two ears' directions in camera space.
    static const qvVector firstEar = rotate(unitX, rotationZ(0.3926991f));
    static const qvVector secondEar = rotate(-unitX, rotationZ(-0.3926991f));
    const float level = node.level;
    first = second = level;
    if (node.mode == 1) {
        const qvVector v = rotate(node.direction, matrix);
        first = earVolume(v, firstEar, level);
        second = earVolume(v, secondEar, level);
    } else if (node.mode != 0) {
        const qvVector at = matrix.transformPoint(node.position);
        const float distance = length(at);
        if (!(distance < node.silentDistance)) return false;
        const qvVector v = distance > 0 ? at / distance : qvVector();
        // With full distance 10 and silent distance 50, a source 20 away fades to 1 - 10 / 40 =
        // 0.75.
        float fade = 1;
        // Reached only when full < distance < silent: never 0/0.
        if (distance > node.fullDistance)
            fade = 1 - (distance - node.fullDistance) / (node.silentDistance - node.fullDistance);
        if (node.mode == 3) {
            const qvVector facing = rotate(-node.direction, matrix);
            // The angle is zero when the emitter points straight at the listener, so the cones are
            // radians from the axis, not full openings. The clamp keeps rounding from taking acos
            // out of its range.
            const float angle = std::acos(std::clamp(dot(facing, v), -1.0f, 1.0f));
            if (angle > node.outerCone) return false;
            // Reached only when inner < angle <= outer.
            if (angle > node.innerCone)
                fade *= 1 - (angle - node.innerCone) / (node.outerCone - node.innerCone);
        }
        first = earVolume(v, firstEar, level) * fade;
        second = earVolume(v, secondEar, level) * fade;
    }
    first = std::clamp(first, 0.0f, 1.0f);
    second = std::clamp(second, 0.0f, 1.0f);
    return true;
}

int SoundNode::renderAt(int flags, const qvMatrix& matrix, const qvMatrix&, RenderContext*) {
    if ((flags & 4) || hidden()) return 0;
    float first, second;
    if (!soundNodeVolumes(*this, matrix, first, second) || !source) return 1;
    // The third value ranks the voice among the looped ones: louder first.
    const int priority = static_cast<int>((first + second) * static_cast<float>(pitchBase) * 0.5f);
    // Volumes 0.8 and 0.4 with a pitchBase of 100 give priority 60.
    static_cast<SoundSource*>(source)->playLooped(first, second, priority);
    return 1;
}

int CallbackNode::render(int flags, RenderContext* ctx) {
    if (!isVisible() || !ctx || !visible(ctx, centre, radius) || !drawCallback) return 0;
    return reinterpret_cast<DrawCallback>(drawCallback)(flags, ctx, this);
}
