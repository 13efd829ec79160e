// The room steps of the shadow and reflection nodes.
#include "effects/shadow_node_steps.h"

#include "effects/frame_tasks.h"
#include "effects/lamp_reflections.h"
#include "effects/projected_shadows.h"
#include "effects/room_effects.h"

namespace {

// Fits the shadow and reflection makers to the room step signature; the steps ignore the effects
// record, as none of these calls takes it.
void shadowStep(RoomEffects&) {
    createShadow();
}

void reflectionStep(RoomEffects&) {
    createReflection();
}

void releaseStep(RoomEffects&) {
    releaseShadow();
    releaseReflection();
}

}  // namespace

void installShadowNodeSteps() {
    installRoomStep(RoomStep::ShadowNode, &shadowStep);
    installRoomStep(RoomStep::ReflectionNode, &reflectionStep);
    installRoomStep(RoomStep::ReleaseShadowNodes, &releaseStep);
    // The hook is handed over directly, not as a room step, so entering a room does not set it
    // again.
    LampDrawHooks hooks;
    hooks.reflection = &makeLampReflection;
    installLampDrawHooks(hooks);
}
