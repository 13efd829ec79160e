// Adoption: run-time objects (object references placed by game code)
// find their place in a module's tree. Split planes and portals split a
// reference that crosses them into itself and a twin, each clipped to its
// own side, so that each side draws in order without sorting.
#include <cmath>

#include "engine/plane.h"
#include "render/group_nodes.h"
#include "render/leaf_nodes.h"
#include "render/render_flags.h"

namespace {

qvPlane reversed(const qvPlane& p) {
    qvPlane r;
    r.n = -p.n;
    r.d = -p.d;
    return r;
}

// Offers the node to the children of list 0, else takes it there.
int adoptIntoFirstList(qvGroup& group, qvNode* node) {
    if (!offerToChildren(group, 0, node)) group.pushChild(0, node);
    return 1;
}

}  // namespace

bool offerToChildren(qvGroup& group, int list, qvNode* node) {
    for (qvNode* n = group.childList(list); n; n = n->nextSibling())
        if (n != node && n->adopt(node)) return true;
    return false;
}

qvObjectRef* qvObjectRef::split(const qvPlane& plane) {
    auto* t = new qvObjectRef(nullptr);
    t->object = this;  // drawing the twin draws this reference, clipped
    t->module = module;
    t->flags = static_cast<uint8_t>(t->flags | (flags & kNodeHidden));
    t->centre = centre;
    t->radius = radius;
    t->isTwin = 1;
    t->clipPlane = reversed(plane);
    clipPlane = plane;
    twin = t;
    return t;
}

int qvGroupNode::adopt(qvNode* node) {
    if (proxy) return 0;
    return adoptIntoFirstList(*this, node);
}

int LampNode::adopt(qvNode* node) {
    if (global == 1) return 0;
    return adoptIntoFirstList(*this, node);
}

int EnvNode::adopt(qvNode* node) {
    return adoptIntoFirstList(*this, node);
}

int SplitPlaneNode::adopt(qvNode* node) {
    qvVector p;
    node->boundingPoint(p);
    const float r = node->radius;
    const float d = dot(plane.n, p) + plane.d;
    int side;
    if (d - r > 0) {
        side = 0;
    } else if (d + r < 0) {
        side = 2;
    } else if (globalRenderFlags & kRenderZBuffer) {
        side = 0;
    } else {
        side = d > 0 ? 0 : 2;
        if (node->getType() == ntObjectRef) {
            auto* ref = static_cast<qvObjectRef*>(node);
            if (ref->splittable() && r > std::fabs(d)) {
                // The reference keeps its own side's half, the twin the other.
                qvObjectRef* t = ref->split(side == 0 ? plane : reversed(plane));
                const int other = 2 - side;
                if (!offerToChildren(*this, other, t)) pushChild(other, t);
            }
        }
    }
    if (!offerToChildren(*this, side, node)) pushChild(side, node);
    return 1;
}

int RoomNode::adopt(qvNode* node) {
    if (globalRenderFlags & kRenderZBuffer) {
        pushChild(0, node);
        return 1;
    }
    qvNode* tail = childList(0);
    while (tail && tail->nextSibling()) tail = tail->nextSibling();
    for (qvNode* n = tail; n; n = n->previousSibling())
        if (n->getType() == ntPortal) n->adopt(node);
    return adoptIntoFirstList(*this, node);
}

int PortalNode::adopt(qvNode* node) {
    if (!target || (globalRenderFlags & kRenderZBuffer) || node->getType() != ntObjectRef) return 0;
    auto* ref = static_cast<qvObjectRef*>(node);
    if (!ref->splittable()) return 0;
    qvVector p;
    ref->boundingPoint(p);
    const qvVector& a = corners[0];
    const qvVector& b = corners[2];
    const float along = dot(normal, p - a);
    if (std::fabs(along) > ref->radius) return 0;
    const qvVector foot = p - normal * along;
    for (int axis = 0; axis < 3; ++axis)
        if (!withinRange(foot[axis], a[axis], b[axis])) return 0;
    qvPlane portalPlane;
    portalPlane.n = normal;
    portalPlane.d = -dot(normal, a);
    // The twin draws the part behind the portal, in the target.
    qvObjectRef* t = ref->split(reversed(portalPlane));
    target->adopt(t);
    return 0;
}
