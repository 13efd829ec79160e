// The deferred lamp drawings and the small per-frame task of the effects.
#include "effects/frame_tasks.h"
#include "effects/installed_lamp_hooks.h"

#include "terrain/lamp_spheres.h"
#include "terrain/tree_shadows.h"

bool earlyAdapterFound = false;

namespace {

LampDrawHooks drawHooks;
DelayEff* currentDelayed = nullptr;

}  // namespace

const LampDrawHooks& installedLampDrawHooks() {
    return drawHooks;
}

void installLampDrawHooks(const LampDrawHooks& hooks) {
    drawHooks = hooks;
}

DelayEff::DelayEff() : Task(kPriority, "DelayEff") {
    // The newest task takes over the queue functions, even while an earlier one still exists.
    currentDelayed = this;
}

DelayEff::~DelayEff() {
    // When a successor was made before this one is deleted, the pointer already names the
    // successor and must stay.
    if (currentDelayed == this) currentDelayed = nullptr;
}

// All three kinds share one array, so they are drawn in the order they were asked for, whatever
// their kind.
template <class T>
bool DelayEff::push(const T& call) {
    if (count_ >= kCapacity) return false;
    calls_[count_++] = call;
    return true;
}

bool DelayEff::queue(const LampReflectionCall& call) {
    return push(call);
}
bool DelayEff::queue(const LampGlowACall& call) {
    return push(call);
}
bool DelayEff::queue(const LampGlowBCall& call) {
    return push(call);
}

void DelayEff::run() {
    // `count_` is read afresh on each pass, so a call that a hook queues while drawing is still
    // drawn in this run, as long as there is space.
    for (int i = 0; i < count_; ++i) {
        const Call& c = calls_[i];
        if (const auto* r = std::get_if<LampReflectionCall>(&c)) {
            // The contact pointer leads into the queue's own slot, which later calls overwrite, so
            // a hook must not keep it.
            if (drawHooks.reflection) drawHooks.reflection(*r, r->hasContact ? &r->contact : nullptr);
        } else if (const auto* a = std::get_if<LampGlowACall>(&c)) {
            if (drawHooks.glowA) drawHooks.glowA(*a, a->hasContact ? &a->contact : nullptr);
        } else if (const auto* b = std::get_if<LampGlowBCall>(&c)) {
            if (drawHooks.glowB) drawHooks.glowB(*b);
        }
    }
    count_ = 0;
    activate(1);
}

DelayEff* currentDelayEff() {
    return currentDelayed;
}

void queueLampReflection(const qvVector& position, float phase, float size, const qvVector& direction,
                         int kind, qvNode* room, const NodeQuery* contact) {
    if (!currentDelayed) return;
    LampReflectionCall call;
    call.position = position;
    call.phase = phase;
    call.size = size;
    call.direction = direction;
    call.kind = kind;
    // Only the pointer is stored, unlike the contact, so the node must still exist when the queue
    // runs.
    call.room = room;
    call.hasContact = contact != nullptr;
    if (contact) call.contact = *contact;
    // The result is ignored: with a full queue the reflection is silently missing for this frame.
    currentDelayed->queue(call);
}

void queueLampGlowB(void* vehicle, const qvVector& position, const qvVector& direction, int index, int kind) {
    if (!currentDelayed) return;
    LampGlowBCall call;
    // The vehicle too is kept by pointer and must outlive the wait until DelayEff runs.
    call.vehicle = vehicle;
    call.position = position;
    call.direction = direction;
    call.index = index;
    call.kind = kind;
    currentDelayed->queue(call);
}

void queueLampGlowA(const qvVector& position, const qvVector& direction, float size, const NodeQuery* contact,
                    int kind) {
    if (!currentDelayed) return;
    LampGlowACall call;
    call.position = position;
    call.direction = direction;
    call.size = size;
    call.kind = kind;
    call.hasContact = contact != nullptr;
    if (contact) call.contact = *contact;
    currentDelayed->queue(call);
}

evTask::evTask() : Task(kPriority, "evTask") {}

void evTask::run() {
    // The spheres are looked up again each frame, as they may be absent, and the frame number
    // needs a manager.
    if (LampSpheres* spheres = getLampSpheres(); spheres && manager())
        spheres->beginFrame(manager()->frameCounter());
    // Repeated every frame, so shadows switched on elsewhere go off again at the next run.
    if (earlyAdapterFound) setTreeShadowsEnabled(0);
    activate(1);
}
