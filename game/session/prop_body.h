// The drawn body of a loaded prop: a motion object that takes over the
// prop's "anmobj" node of its world module (the node is hidden, the body's
// own reference stands beside it) and draws and collides through the prop
// object's switch nodes, set from the prop's state just before each use:
// the switch nodes belong to the one object every prop of a kind refers
// to, so each prop sets them for itself.
//   mine: "MineKey" of "AnmObj0001", the child of its state;
//   pin (an ambush's post): "PinKey" of "AnmObj0002", the child of its state;
//   radar: "RadarKey" of "AnmObj0003", the child of its state;
//   petrol station: "BenzoKey", "Benzo0Key", "Benzo1Key", "Benzo2Key" of
//   "AnmObj0004", each on (1) or off (0) by the state's bits.
// Mines and pins are drawn and collide only while hits are allowed.
#pragma once

#include <vector>

#include "moving/motion_object.h"

class SessionProp;
class qvObjectRef;

class PropBody : public _MotionObject {
public:
    // The object the props of `kind` refer to, and its switch nodes.
    static const char* objectName(int kind);
    static std::vector<const char*> switchNames(int kind);

    // Binds the prop's node (an object reference: its space places the
    // body). The body tells the prop when it goes first.
    PropBody(NetSystemBase* world, qvObjectRef* node, SessionProp& prop);
    ~PropBody() override;

    // The switch nodes found under the referred object, in the order of
    // `switchNames` (null where the object lacks one).
    const std::vector<qvNode*>& switches() const { return switches_; }
    // Sets the switch nodes from the prop's state; false while the prop is
    // not shown.
    bool applyState();
    // The prop is gone first: the body draws nothing more.
    void forgetProp() { prop_ = nullptr; }

    int renderNode(int flags, RenderContext* context) override;
    int renderNodeAt(int flags, const qvMatrix& matrix, const qvMatrix& reference,
                     RenderContext* context) override;
    int collideNode(int flags, NodeQuery& query) override;

private:
    SessionProp* prop_;
    std::vector<qvNode*> switches_;
};
