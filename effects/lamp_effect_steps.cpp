// The room steps of the shadow and reflection nodes and the glow manager.
#include "effects/lamp_effect_steps.h"

#include "effects/frame_tasks.h"
#include "effects/lamp_glows.h"
#include "effects/lamp_reflections.h"
#include "effects/lamp_volumes.h"
#include "effects/projected_shadows.h"
#include "effects/room_effects.h"

namespace {

// Wires the shadow, reflection and glow manager functions into the room's steps, and the lamps'
// drawing functions into their hooks, through small adapters that ignore the room passed to them.
void shadowStep(RoomEffects&) {
    createShadow();
}

void reflectionStep(RoomEffects&) {
    createReflection();
}

// The old manager has to go first, so that the one made next starts afresh.
void glowManagerStep(RoomEffects&) {
    forgetVehGlowManager();
    makeVehGlowManager();
}

// Both kinds of node are released in this single step.
void releaseStep(RoomEffects&) {
    releaseShadow();
    releaseReflection();
}

}  // namespace

void installLampEffectSteps() {
    installRoomStep(RoomStep::ShadowNode, &shadowStep);
    installRoomStep(RoomStep::ReflectionNode, &reflectionStep);
    installRoomStep(RoomStep::GlowManager, &glowManagerStep);
    installRoomStep(RoomStep::ReleaseShadowNodes, &releaseStep);
    LampDrawHooks hooks;
    hooks.reflection = &makeLampReflection;
    hooks.glowA = &replayLampGlow;
    hooks.glowB = &replayLampNoise;
    installLampDrawHooks(hooks);
}
