// An object of a module that moves as a whole and can move between rooms:
// an object-reference node of its own shows the object (or what another
// reference node showed), placed by a space of its own.
#pragma once

#include <memory>

#include "moving/touch.h"
#include "render/leaf_nodes.h"

class _MotionObject;
class RenderContext;

// The object-reference node of a motion object: drawn through the object,
// so that a moving body can add its diagnostics to the drawing.
class MotionRefNode : public qvObjectRef {
public:
    explicit MotionRefNode(_MotionObject* motion) : qvObjectRef(""), motion_(motion) {}
    int render(int flags, RenderContext* context) override;
    int collide(int flags, NodeQuery& query) override;
    int renderAt(int flags, const qvMatrix& matrix, const qvMatrix& reference,
                 RenderContext* context) override;
    // The plain reference node's drawing and collision.
    int renderReference(int flags, RenderContext* context) { return qvObjectRef::render(flags, context); }
    int renderReferenceAt(int flags, const qvMatrix& matrix, const qvMatrix& reference,
                          RenderContext* context) {
        return qvObjectRef::renderAt(flags, matrix, reference, context);
    }
    int collideReference(int flags, NodeQuery& query) { return qvObjectRef::collide(flags, query); }

private:
    _MotionObject* motion_;
};

class _MotionObject : public touchBody {
public:
    // How the constructor takes its node.
    static constexpr int AO_BY_NODE = 0;    // show the node, placed in the room
    static constexpr int AO_BY_OBJECT = 1;  // take over an object-reference node, which is hidden

    _MotionObject(NetSystemBase* world, qvNode* room, qvNode* node, int priority, float pushFactor,
                  const qvMatrix& matrix, int mode);
    // Takes the reference node out of its room and drops the own space.
    ~_MotionObject() override;

    // Moves the object into another room. An object of the world's registry
    // leaving every room (no room) is bound to the module and released (0);
    // entering a room of another module it is bound to that module. Answers
    // what the room answers to taking the reference node.
    virtual int reparent(qvNode* room, const char* moduleName);
    virtual int query() { return 0; }
    // The render operation of the reference node: the node as it is.
    virtual int renderNode(int flags, RenderContext* context) {
        return refNode.renderReference(flags, context);
    }
    // The draw at an explicit transform: the node as it is.
    virtual int renderNodeAt(int flags, const qvMatrix& matrix, const qvMatrix& reference,
                             RenderContext* context) {
        return refNode.renderReferenceAt(flags, matrix, reference, context);
    }
    // The collision operation of the reference node: the node as it is.
    virtual int collideNode(int flags, NodeQuery& query) { return refNode.collideReference(flags, query); }

    MotionRefNode refNode{this};
    int anmIndex = -1;
    std::unique_ptr<qvSpace> ownSpace;
};
