// The two small per-frame tasks of a room's effects.
//
// `DelayEff` (priority 20) holds the lamp reflections and lamp glows that
// the vehicles' lamp lights ask for during their step and draws them later
// in the same frame, when it runs: up to 255 calls a frame, further ones
// dropped. The drawing itself belongs to the lamp effects, which install
// it through `installLampDrawHooks`; without hooks the calls are dropped
// when they run.
//
// `evTask` (priority 0) starts the lamp spheres' new frame and keeps the
// tree shadows off on the early adapters that cannot draw them.
#pragma once

#include <cstdint>
#include <variant>

#include "engine/task_manager.h"
#include "engine/vector.h"
#include "render/node_query.h"

class qvNode;

// The arguments of the three deferred drawings, stored by value. A contact
// record is copied whole: the caller's record is gone by the time the call
// runs.
struct LampReflectionCall {
    qvVector position;
    float phase = 0;
    float size = 0;
    qvVector direction;
    int kind = 0;
    qvNode* room = nullptr;
    bool hasContact = false;
    NodeQuery contact;
};
struct LampGlowACall {
    qvVector position;
    qvVector direction;
    float size = 0;
    bool hasContact = false;
    NodeQuery contact;
    int kind = 0;
};
struct LampGlowBCall {
    void* vehicle = nullptr;
    qvVector position;
    qvVector direction;
    int index = 0;
    int kind = 0;
};

// The drawings, installed by the lamp effects; a null hook skips its calls.
struct LampDrawHooks {
    void (*reflection)(const LampReflectionCall& call, const NodeQuery* contact) = nullptr;
    void (*glowA)(const LampGlowACall& call, const NodeQuery* contact) = nullptr;
    void (*glowB)(const LampGlowBCall& call) = nullptr;
};
void installLampDrawHooks(const LampDrawHooks& hooks);

class DelayEff : public Task {
public:
    static constexpr int kPriority = 20;
    static constexpr int kCapacity = 255;

    DelayEff();
    ~DelayEff() override;

    // Queue one call; false (dropped) when 255 are queued already.
    bool queue(const LampReflectionCall& call);
    bool queue(const LampGlowACall& call);
    bool queue(const LampGlowBCall& call);
    int count() const { return count_; }

    // Performs the queued calls in order, empties the queue and re-arms for
    // the next frame.
    void run() override;

private:
    using Call = std::variant<LampReflectionCall, LampGlowACall, LampGlowBCall>;
    template <class T>
    bool push(const T& call);

    Call calls_[kCapacity];
    int count_ = 0;
};

// The room's `DelayEff`, or null before the room's effects start.
DelayEff* currentDelayEff();

// The queue operations of the lamp lights; nothing is queued without a
// `DelayEff`. A null contact is stored as absent.
void queueLampReflection(const qvVector& position, float phase, float size, const qvVector& direction,
                         int kind, qvNode* room, const NodeQuery* contact);
void queueLampGlowB(void* vehicle, const qvVector& position, const qvVector& direction, int index, int kind);
void queueLampGlowA(const qvVector& position, const qvVector& direction, float size, const NodeQuery* contact,
                    int kind);

// Set when the display adapter is one of the early cards (vendor 0x121A,
// device 1 or 2) that cannot draw the tree shadows.
extern bool earlyAdapterFound;
inline constexpr uint32_t kEarlyAdapterVendor = 0x121A;

class evTask : public Task {
public:
    static constexpr int kPriority = 0;

    evTask();
    void run() override;
};
