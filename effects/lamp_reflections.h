// Lamp reflections on the road: at night on a wet road each lamp that faces
// the viewer lays a soft streak of light on the road, running from under
// the lamp toward the camera. The lamp code queues one deferred call per
// lamp a frame (`queueLampReflection`, frame_tasks.h); the call builds two
// textured triangles, drapes them over the road polygons under them and
// queues them on the room's `Reflection` node, which draws and forgets them
// all in the foreground pass.
#pragma once

#include <cstdint>

#include "render/leaf_nodes.h"

struct LampReflectionCall;
struct MaterialRecord;
struct NodeQuery;
class qvModule;

inline constexpr int kReflectionCapacity = 100;
inline constexpr int kReflectionQueries = 40;
inline constexpr int kReflectionVertices = 65;
inline constexpr int kReflectionIndices = 64;
// Position, diffuse colour, two texture pairs.
inline constexpr uint32_t kReflectionVertexFormat = 0x242;
// How far above the road the streak lies.
inline constexpr float kReflectionLift = 0.1f;
// The longest streak.
inline constexpr float kReflectionMaxLength = 5.0f;

struct ReflectionVertex {
    float x = 0, y = 0, z = 0;
    uint32_t diffuse = 0;
    float u1 = 0, v1 = 0;
    float u2 = 0, v2 = 0;
};
static_assert(sizeof(ReflectionVertex) == 32, "the reflection vertex format is 32 bytes");

// One streak triangle laid on the road, subdivided by its distance.
struct ReflectionItem {
    ReflectionVertex vertices[kReflectionVertices];
    uint16_t indices[kReflectionIndices] = {};
    int indexCount = 0;
    int vertexCount = 0;

    // Subdivides `triangle` (level 0 keeps it, 1 makes four, 2 sixteen) and
    // lays every vertex 0.1 above the road under it. `queries` are the
    // road hits under the streak (1 … 39 of them); a hit on anything but a
    // road surface of kind 1, 5, 8 or 9, or a vertex under which no height
    // is found, fails the build.
    bool build(const NodeQuery* queries, int n, const ReflectionVertex triangle[3], int level);
};

// The subdivision level for a triangle whose first vertex lies `distance`
// from the player's vehicle: finest near and beyond 90, coarsest at 50 … 90.
int reflectionLevel(float distance);

// The room's reflection node "Reflection": up to 100 items a frame.
class Reflection : public CallbackNode {
public:
    Reflection(MaterialRecord* blended, MaterialRecord* plain, qvModule* trucks);
    ~Reflection() override;

    // Builds an item from the triangle and queues it; "Reflection stack
    // overflow" when 100 are queued already. A failed build queues nothing.
    void addReflection(const NodeQuery* queries, int n, const ReflectionVertex triangle[3]);
    // The next free item, or null with the warning once 100 are queued;
    // `popReflection` takes back the last one queued (null when none).
    ReflectionItem* pushReflection();
    ReflectionItem* popReflection();
    int count() const { return count_; }
    const ReflectionItem& item(int i) const { return items_[i]; }
    void clearReflections() { count_ = 0; }

    // Draws and forgets every queued item; 0 when none was queued.
    int render(int flags, RenderContext* ctx) override;

private:
    ReflectionItem items_[kReflectionCapacity];
    int count_ = 0;
    MaterialRecord* blended_;  // "effect_Refl3": two textures in one pass
    MaterialRecord* plain_;    // "effect_Refl32"
    qvModule* trucks_;
};

// Makes the node under the foreground's first child list from the
// materials "effect_Refl3", "effect_Refl32" and "effect_ReflNoise" of the
// module "trucks" (a missing one ends the program with the not-found
// report) and makes it the current one.
Reflection* createReflection();
// The current node, or null.
Reflection* currentReflection();
// Deletes the current node.
void releaseReflection();

// The deferred lamp call: the streak of the lamp at `call.position` facing
// `call.direction`, `call.size` wide, in texture band `call.kind` (0 … 2),
// its second texture scrolled by `call.phase`; `ground`, when given and
// not at (0, 0, 0), is the road hit under the lamp.
void makeLampReflection(const LampReflectionCall& call, const NodeQuery* ground);

// True when the device blends the two textures of a streak in one pass.
bool twoTexturesInOnePass();
