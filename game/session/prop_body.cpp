// The drawn bodies of the loaded props.
#include "game/session/prop_body.h"

#include <string>

#include "game/session/world_objects.h"
#include "render/leaf_nodes.h"
#include "render/node.h"

namespace {

// The body runs no frames of its own (the props task runs the props that
// change by themselves); its priority only orders it among the tasks.
constexpr int kBodyPriority = 10;

}  // namespace

const char* PropBody::objectName(int kind) {
    switch (kind) {
        case kClassMine:
            return "AnmObj0001";
        case kClassPin:
            return "AnmObj0002";
        case kClassRadar:
            return "AnmObj0003";
        case kClassPetrol:
            return "AnmObj0004";
        default:
            return "";
    }
}

std::vector<const char*> PropBody::switchNames(int kind) {
    switch (kind) {
        case kClassMine:
            return {"MineKey"};
        case kClassPin:
            return {"PinKey"};
        case kClassRadar:
            return {"RadarKey"};
        case kClassPetrol:
            return {"BenzoKey", "Benzo0Key", "Benzo1Key", "Benzo2Key"};
        default:
            return {};
    }
}

PropBody::PropBody(NetSystemBase* world_, qvObjectRef* node, SessionProp& prop)
    : _MotionObject(world_, nullptr, node, kBodyPriority, 0, identityMatrix, AO_BY_OBJECT), prop_(&prop) {
    anmIndex = prop.id();
    // The switches of the kind's object: the one the node refers to, else
    // the object of that name wherever it was loaded.
    qvNode* object = refNode.object;
    const char* name = objectName(prop.kind());
    if (!object || !object->getName() || std::string(object->getName()) != name) {
        if (qvNode* named = findNodeIn(nullptr, name)) object = named;
    }
    for (const char* key : switchNames(prop.kind()))
        switches_.push_back(object ? findNodeIn(object, key) : nullptr);
}

PropBody::~PropBody() {
    if (prop_) prop_->bodyGone(this);
}

bool PropBody::applyState() {
    if (!prop_ || !prop_->shown()) return false;
    if (prop_->kind() == kClassPetrol) {
        bool on[4];
        prop_->petrolSwitches(on);
        for (size_t k = 0; k < switches_.size() && k < 4; ++k)
            if (switches_[k]) setSwitchIndex(switches_[k], on[k] ? 1 : 0);
    } else if (!switches_.empty() && switches_[0]) {
        setSwitchIndex(switches_[0], prop_->state());
    }
    return true;
}

int PropBody::renderNode(int flags, RenderContext* context) {
    return applyState() ? refNode.renderReference(flags, context) : 0;
}

int PropBody::renderNodeAt(int flags, const qvMatrix& matrix, const qvMatrix& reference,
                           RenderContext* context) {
    return applyState() ? refNode.renderReferenceAt(flags, matrix, reference, context) : 0;
}

int PropBody::collideNode(int flags, NodeQuery& query) {
    return applyState() ? refNode.collideReference(flags, query) : 0;
}
