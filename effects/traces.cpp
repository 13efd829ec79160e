// The trace rings, their drawing and the wheel steps that feed them.
#include "effects/traces.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "effects/effect_materials.h"
#include "effects/effects_link.h"
#include "engine/task_manager.h"
#include "platform/gfx_commands.h"
#include "render/material.h"
#include "render/render_context.h"
#include "render/world_module.h"

namespace {

// Turns the ground contacts of wheels into flat quads and draws them as triangle lists.
// addTracePoint runs a small state machine per wheel, and addSegment writes six vertices for each
// accepted step into a ring of the trace node. When the scene is drawn, the node queues its rings
// with the group above it, which draws them by material and empties the queue. System, group and
// node hold plain pointers to one another, so whichever goes first must clear the others' links.
TraceSystem* roomTraces = nullptr;

}  // namespace

TraceNode::TraceNode() : CallbackNode("TraceNode") {}

int TraceNode::render(int, RenderContext*) {
    // Only a TraceDrawGroup can take requests; under any other parent the rings stay undrawn.
    auto* group = dynamic_cast<TraceDrawGroup*>(parent);
    if (!group) return 0;
    // A ring that has not filled yet is drawn up to its count; after that the whole ring is, so a
    // count of 1206 draws 1200 vertices. The request holds a pointer into the ring, not a copy.
    for (int m = 0; m < kTraceMaterials; ++m)
        if (counts[m] != 0)
            group->request(m, buffers[m], static_cast<int>(std::min<int64_t>(counts[m], kTraceRing)));
    return 1;
}

TraceDrawGroup::TraceDrawGroup() : qvGroup("_TDTN", ntGroupNode, 1) {}

TraceDrawGroup::~TraceDrawGroup() {
    if (system) system->forgetGroup();
}

void TraceDrawGroup::request(int material, const TraceVertex* vertices, int count) {
    if (material < 0 || material >= kTraceMaterials || requestCount[material] >= kTraceRequests) return;
    requests[material][requestCount[material]++] = {vertices, count};
}

int TraceDrawGroup::render(int flags, RenderContext* ctx) {
    if (hidden()) return 0;
    // The children queue their rings during this call, so it must come before the loop that draws
    // them.
    renderList(0, flags, ctx);
    if (ctx) ctx->setClipping(true);
    for (int m = 0; m < kTraceMaterials; ++m) {
        if (requestCount[m] == 0) continue;
        if (ctx) {
            ctx->setMaterial(materials[m], 0, 0, 0);
            // The views keep clockwise culling outside such passes, so that
            // is what is put back.
            ctx->setCulling(false);
            for (int i = 0; i < requestCount[m]; ++i)
                ctx->drawPrimitives(platform::GfxPrimitive::TriangleList, kTraceVertexFormat,
                                    requests[m][i].vertices, requests[m][i].count);
            ctx->setCulling(true);
        }
        // Emptied even without a context; otherwise the requests would pile up until the limit
        // refused new ones.
        requestCount[m] = 0;
    }
    return 1;
}

TraceSystem::TraceSystem(const char* name, TaskManager* tasks, int wheels)
    : tasks_(tasks), wheelCount_(std::clamp(wheels, 0, kTraceWheels)) {
    qvModule* common = effectsLink().findModule("common");
    for (int m = 0; m < kTraceMaterials; ++m) {
        char materialName[kMaterialNameLength + 1];
        std::snprintf(materialName, sizeof materialName, "%s%d", name, m);
        materials_[m] = findEffectMaterial(materialName, common);
        if (!materials_[m]) reportEffectNotFound(__FILE__, __LINE__);
        materials_[m]->flags |= kTraceMaterialFlags;
    }
}

TraceSystem::~TraceSystem() {
    if (group_) {
        // Cleared first, so that the group's destructor does not call back into this system.
        group_->system = nullptr;
        group_->detach();
        delete group_;
    }
    if (roomTraces == this) roomTraces = nullptr;
}

void TraceSystem::attach(qvGroup* group) {
    if (!group || group == parent_) return;
    parent_ = group;
    TraceDrawGroup* found = nullptr;
    for (int l = 0; l < group->listCount() && !found; ++l)
        for (qvNode* n = group->childList(l); n && !found; n = n->nextSibling())
            found = dynamic_cast<TraceDrawGroup*>(n);
    if (found) {
        found->detach();
    } else {
        found = new TraceDrawGroup();
    }
    // The node belonged to the old group and goes with it, so its pointer is dropped too.
    if (group_ && group_ != found) {
        group_->system = nullptr;
        group_->detach();
        delete group_;
        node_ = nullptr;
    }
    if (found->system && found->system != this) found->system->forgetGroup();
    group_ = found;
    group_->system = this;
    for (int m = 0; m < kTraceMaterials; ++m) group_->materials[m] = materials_[m];
    group->pushChild(0, group_);
}

void TraceSystem::addTracePoint(const GroundContact* contact, float width, int wheel, int material) {
    addTracePoint(contactInfoFrom(contact), width, wheel, material);
}

void TraceSystem::addTracePoint(const ContactInfo& contact, float width, int wheel, int material) {
    if (wheel < 0 || wheel >= wheelCount_ || material < 0 || material >= kTraceMaterials) return;
    const int n = tasks_ ? tasks_->frameCounter() : 0;
    Wheel& w = wheels_[wheel];
    // One frame without contact is a gap: after frame 10, frame 11 goes on and frame 12 starts
    // anew. The initial -2 makes a wheel's first contact a start, and only a start creates the
    // node.
    if (w.lastFrame + 1 < n) {
        w.state = 0;
        if (!node_ && group_) {
            node_ = new TraceNode();
            group_->pushChild(0, node_);
        }
    }
    const qvVector p = contact.position;
    if (w.state == 0) {
        w.a = p;
        w.infoA = contact;
        w.widthA = width;
        w.state = 1;
    } else if (w.state == 1) {
        // A shorter step is dropped while the kept point stays, so slow movement adds up until it
        // reaches the minimum.
        if (length(w.a - p) >= kTraceMinStep) {
            w.b = p;
            w.direction = w.previousDirection = normalize(w.b - w.a);
            w.infoB = contact;
            w.widthB = width;
            addSegment(w, material);
            w.state = 2;
        }
    } else if (length(w.b - p) >= kTraceMinStep) {
        w.a = w.b;
        w.infoA = w.infoB;
        w.widthA = w.widthB;
        // The next quad's near edge is set by the direction that set the last one's far edge, so
        // the two join in a bend.
        w.previousDirection = w.direction;
        w.b = p;
        w.infoB = contact;
        w.widthB = width;
        w.direction = normalize(w.b - w.a);
        // A 60° turn gives 0.5 and goes on; a 90° turn gives 0, draws no quad and starts over at
        // the next contact.
        if (dot(w.previousDirection, w.direction) < traceBreakCos)
            w.state = 0;
        else
            addSegment(w, material);
    }
    w.lastFrame = n;
}

void TraceSystem::addSegment(const Wheel& w, int material) {
    if (!node_) return;
    const qvVector sA = cross(w.infoA.normal, w.previousDirection);
    const qvVector sB = cross(w.infoB.normal, w.direction);
    // A zero width stretches nothing rather than writing infinities.
    const float along = w.widthB > 0 ? length(w.b - w.a) / w.widthB : 0;
    qvVector corners[4] = {w.a - sA * (w.widthA / 2), w.a + sA * (w.widthA / 2), w.b - sB * (w.widthB / 2),
                           w.b + sB * (w.widthB / 2)};
    const float uv[4][2] = {{0, 0}, {1, 0}, {0, along}, {1, along}};
    for (int k = 0; k < 4; ++k) {
        float h = groundHeightAt(corners[k].x, corners[k].y, w.infoB, w.infoA);
        if (h == kNoHeight) h = k < 2 ? w.infoA.position.z : (w.infoA.position.z + w.infoB.position.z) / 2;
        corners[k].z = h + kTraceLift;
    }
    // The two triangles share the edge 1–2 but wind in opposite ways, so both show only with
    // culling off.
    static constexpr int kOrder[6] = {1, 3, 2, 2, 1, 0};
    const qvVector up(0, 0, 1);
    int64_t& count = node_->counts[material];
    TraceVertex* ring = node_->buffers[material];
    // Counts grow by six and 1200 is a multiple of six, so a quad never runs past the ring's end;
    // at 1200 it overwrites the first.
    const int at = static_cast<int>(count % kTraceRing);
    for (int i = 0; i < 6; ++i)
        ring[at + i] = makeVertex(corners[kOrder[i]], up, uv[kOrder[i]][0], uv[kOrder[i]][1]);
    count += 6;
}

void TraceSystem::forgetGroup() {
    group_ = nullptr;
    node_ = nullptr;
    parent_ = nullptr;
}

TraceSystem* roomTraceSystem() {
    return roomTraces;
}

void setRoomTraceSystem(TraceSystem* traces) {
    roomTraces = traces;
}
