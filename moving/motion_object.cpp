// Motion objects.
#include "moving/motion_object.h"

#include <cstring>

#include "engine/warning_log.h"
#include "render/group_nodes.h"

namespace {

// The list of a group that holds the node, or -1.
int listHolding(qvGroup* group, const qvNode* node) {
    for (int i = 0; i < group->listCount(); ++i)
        for (qvNode* n = group->childList(i); n; n = n->nextSibling())
            if (n == node) return i;
    return -1;
}

// Without a room the node stays in no list and the answer is 0; otherwise it goes into list 0 and
// the room's own answer is passed back.
int placeInRoom(qvNode* room, qvNode* node) {
    return room ? room->pushChild(0, node) : 0;
}

}  // namespace

// Goes through a virtual of the motion object, so a subclass can add to the drawing. Its default
// comes back by renderReference, which names the base class and so does not recurse.
int MotionRefNode::render(int flags, RenderContext* context) {
    return motion_ ? motion_->renderNode(flags, context) : renderReference(flags, context);
}

int MotionRefNode::renderAt(int flags, const qvMatrix& matrix, const qvMatrix& reference,
                            RenderContext* context) {
    return motion_ ? motion_->renderNodeAt(flags, matrix, reference, context)
                   : renderReferenceAt(flags, matrix, reference, context);
}

int MotionRefNode::collide(int flags, NodeQuery& query) {
    return motion_ ? motion_->collideNode(flags, query) : collideReference(flags, query);
}

_MotionObject::_MotionObject(NetSystemBase* world_, qvNode* room, qvNode* node, int priority,
                             float pushFactor_, const qvMatrix& matrix, int mode)
    : touchBody(world_, priority, nullptr, pushFactor_) {
    // A copy, because a taken reference with a space of its own replaces the given matrix by that
    // space's world matrix.
    qvMatrix placement = matrix;
    qvObjectRef* taken = nullptr;
    if (mode == AO_BY_OBJECT) {
        // This check has to come before the cast below, which tests nothing itself.
        if (!node || node->getType() != ntObjectRef) fatalError("Node is  not call(AO_BY_OBJECT)");
        taken = static_cast<qvObjectRef*>(node);
        refNode.object = taken->object;
        if (qvSpace* s = asSpace(taken->space)) s->worldMatrix(placement);
        node->flags |= kNodeHidden;
    } else {
        refNode.object = node;
    }
    anmIndex = -1;
    ownSpace = std::make_unique<qvSpace>("");
    ownSpace->setMatrix(placement, qvSpace::kAbsolute);
    refNode.space = ownSpace.get();
    if (mode == AO_BY_OBJECT) {
        // The new reference joins the same child list as the node it stands in for; if that node
        // has no parent, refNode is put in no group.
        if (qvGroup* parent = node->parent) parent->addChild(listHolding(parent, node), &refNode, node);
    } else {
        placeInRoom(room, &refNode);
    }
    if (node) {
        refNode.centre = node->centre;
        refNode.radius = node->radius;
    }
    checkNode(&refNode);
}

_MotionObject::~_MotionObject() {
    // refNode only borrows the space, so its pointer is cleared before the space is freed and the
    // detach below cannot meet a dangling one.
    refNode.space = nullptr;
    ownSpace.reset();
    detach();
    refNode.detach();
}

int _MotionObject::reparent(qvNode* room, const char* moduleName) {
    NetAnmRegistry& registry = *world->anmRegistry();
    // A negative index means the object is not in the registry; it then only changes rooms, with
    // no binding.
    if (NetAnmObject* entry = anmIndex >= 0 ? registry.getObject(anmIndex) : nullptr) {
        if (!room) {
            registry.bindObject(moduleName, entry, 1);
            releaseLater(0);
            return 0;
        }
        // A null module name, or the one already bound, leaves the binding as it is.
        if (moduleName && std::strcmp(entry->moduleName(), moduleName) != 0)
            registry.bindObject(moduleName, entry, 0);
    }
    if (!room) return 0;
    refNode.detach();
    return placeInRoom(room, &refNode);
}
