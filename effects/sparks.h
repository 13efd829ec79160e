// Sparks and flying lights. Metal scraping on metal or stone throws short
// glowing streaks that fly out of the contact point, fall under a weak
// gravity, fade from pale yellow to a transparent orange and sometimes
// burst into a few smaller sparks. One `Particles` task per room ages and
// moves them once a frame; its node under the view's foreground draws them
// as one list of coloured lines.
//
// The 256 spark records are allocated once and kept in two singly linked
// lists (free, and live newest first). A spark's place is computed in
// closed form from its birth values, never integrated.
//
// A big burst also lights its surroundings for a moment through a
// `FlyingLight`: a "ThrowLamp" point lamp under the view's background
// whose brightness falls from 1 to 0 over its lifetime.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/intrusive_list.h"
#include "engine/task_manager.h"
#include "engine/vector.h"
#include "net/system_view.h"
#include "render/group_nodes.h"

class LampNode;
class RenderContext;
struct MaterialRecord;

inline constexpr int kSparkRecords = 256;
// The drawing buffer: two vertices a spark, at most 4095 sparks a frame.
inline constexpr int kSparkLineVertices = 8193;
inline constexpr int kSparkLinesDrawn = 4095;
inline constexpr int kSparkPriority = 98;
inline constexpr float kSparkGravityZ = -4.81f;
inline constexpr uint32_t kSparkVertexFormat = 0x42;
inline constexpr float kFlyingLightLifetime = 0.5f;
inline constexpr float kFlyingLightAttenuation = 0.08f;
inline constexpr float kFlyingLightThreshold = 0.05f;

struct SparkColour {
    float a, r, g, b;
};

struct Spark {
    Spark* next = nullptr;
    qvVector velocity;
    qvVector baseVelocity;  // the parent's, for secondary sparks
    qvVector position;
    qvVector initialVelocity;
    qvVector startPosition;
    float birth = 0;  // the room clock at birth, s
    SparkColour birthColour{};
    SparkColour middleColour{};
    SparkColour endColour{};
    float life = 0;  // 1 at birth, loses 0.95 a second
    int32_t secondary = 0;
};

// A vertex of the line list: position and a diffuse colour (0xAARRGGBB).
struct SparkVertex {
    float x = 0, y = 0, z = 0;
    uint32_t colour = 0;
};
static_assert(sizeof(SparkVertex) == 16, "the position-and-colour vertex is 16 bytes");

// The colour of a spark at fade f (0 at birth): birth to middle colour
// until 0.8, then middle to end colour, unclamped past 1.
uint32_t sparkColour(const Spark& spark, float f);

class Particles;

// The drawing half of the spark system: a plain group node named
// "Particles". It may be deleted with the tree it hangs in; the task then
// draws nothing more.
class SparkNode : public qvGroupNode {
public:
    explicit SparkNode(Particles* owner);
    ~SparkNode() override;
    int render(int flags, RenderContext* ctx) override;

    Particles* owner;
};

class Particles : public Task {
public:
    // The task (priority 98) and its node, hung in the room's
    // "Foreground_object" when the room has one; the "zero" material of
    // module "common"; first run a frame later.
    explicit Particles(NetSystemBase* room);
    // Unhooks and deletes the node and every flying light.
    ~Particles() override;

    // `count` sparks out of `point`: ⌈0.2 count⌉ burst every way and
    // ⌈0.8 count⌉ along `direction` (the impact velocity), as far as the
    // free records reach, then a flying light of 0.01 × count. Nothing at
    // all when no record is free.
    void emit(const qvVector& point, const qvVector& direction, int count);
    // Up to `count` secondary sparks at a dying spark's place.
    void spawn(const Spark& parent, int count);
    // Ages and moves every live spark, bursts and frees the dead ones,
    // steps the flying lights; re-arms for the next frame.
    void run() override;
    // The lines of the live sparks in one call; 1 when the node was drawn.
    int draw(int flags, RenderContext* ctx);

    int liveCount() const;
    int freeCount() const;
    const Spark* active() const { return active_; }
    SparkNode* node() const { return node_; }
    const SparkVertex* vertices() const { return vertices_.get(); }
    MaterialRecord* material() const { return material_; }

private:
    friend class SparkNode;
    Spark* take();
    void born(Spark* s, const qvVector& velocity, const qvVector& base, const qvVector& at, int secondary);
    float clock() const;

    NetSystemBase* room_;
    std::unique_ptr<Spark[]> particles_;
    Spark* free_ = nullptr;
    Spark* active_ = nullptr;
    std::unique_ptr<SparkVertex[]> vertices_;
    MaterialRecord* material_ = nullptr;
    SparkNode* node_ = nullptr;
};

// The room's spark system (null when none).
Particles* sparkSystem();

// ---- flying lights -----------------------------------------------------------------------

class FlyingLight;

// The lamp of a flying light. It may be deleted with the tree it hangs in;
// its light then forgets it.
class ThrowLamp : public LampNode {
public:
    explicit ThrowLamp(FlyingLight* owner);
    ~ThrowLamp() override;

    FlyingLight* owner;
};

class FlyingLight : public ListItem {
public:
    // Its "ThrowLamp" lamp at `point`, hung in the room's
    // "Background_object" when there is one.
    FlyingLight(NetSystemBase* room, const qvVector& point, float intensity, float lifetime,
                float attenuation);
    // Unhooks and deletes its lamp.
    ~FlyingLight();

    float lifetime;
    qvVector position;
    ThrowLamp* lamp;  // null once deleted with its tree
    float birth;
};

// Nothing below an intensity of 0.05; otherwise a new light (intensity
// held to 1) at the head of the one list. The light made, or null.
FlyingLight* spawnFlyingLight(NetSystemBase* room, const qvVector& point, float intensity, float lifetime,
                              float attenuation);
// Each light's brightness 1 − age/lifetime; past its lifetime it goes.
void updateFlyingLights(float now);
void releaseFlyingLights();
// The newest light (follow `next` for the older ones), or null.
FlyingLight* flyingLights();
int flyingLightCount();

// Puts the spark system into the room's entry steps and makes it the
// spark spawners' emitter.
void installSparkSteps();
