// Particle bursts: a short puff of coloured points thrown up from a point,
// flying out in a fan, falling under gravity and vanishing after a second
// or two (the grit a wheel throws up). Each burst is one task,
// `particlesystemtask`, that owns a group of point emitters, steps them
// once a frame and draws them through a node under the room's foreground.
//
// Every burst refills the shared scatter and colour tables from the
// program's one random generator; an emitter copies what it needs when it
// is made, so later bursts never change earlier ones. The points are
// tinted by the scene brightness the TV camera monitor hands in each frame.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/matrix.h"
#include "engine/task_manager.h"
#include "net/system_view.h"
#include "platform/gfx_commands.h"
#include "render/group_nodes.h"

class RenderContext;
struct MaterialRecord;

inline constexpr int kParticleTableSize = 100;
inline constexpr int kParticleTaskPriority = 100;
inline constexpr uint32_t kParticleVertexFormat = 0x42;
// A ballistic emitter keeps at most this many points.
inline constexpr int kMaxBallisticPoints = 100;
// The points of each emitter of a burst, and their scatter.
inline constexpr int kBurstEmitterPoints = 10;
inline constexpr double kBurstSpread = 0.1;
inline constexpr float kParticleGravity = 9.0f;

// The shared tables every burst refills: scatter offsets −1 … 0.98 in steps
// of 0.02, and colours of two pale blues.
struct ParticleOffsets {
    float x[kParticleTableSize] = {};
    float y[kParticleTableSize] = {};
    float z[kParticleTableSize] = {};
};
const ParticleOffsets& particleOffsets();
// kParticleTableSize colours.
const uint32_t* particleColours();
// Draws x, y, z offset and colour for each index in turn.
void fillParticleTables();

// The factor on the red, green and blue of every particle colour (1 at
// start).
void setParticleBrightness(double brightness);
double particleBrightness();

// A colour with its red, green and blue each multiplied by `brightness`
// and truncated (held to 0 … 255), its alpha kept.
uint32_t tintParticleColour(uint32_t colour, double brightness);

// What the emitters draw with: a fixed frame and the device.
struct ParticleDrawBlock {
    qvMatrix matrix;
    platform::GfxCommands* device = nullptr;
};

// A cloud of points around a centre, each with its own colour, drawn as one
// point list straight from its arrays.
class ParticleEmitter {
public:
    // `count` points at centre + spread × (x, y, z offset i), coloured from
    // `colourSource`; each source holds at least `count` entries.
    ParticleEmitter(double life, const qvVector& centre, int count, const uint32_t* colourSource,
                    const float* xs, const float* ys, const float* zs, double spread);
    virtual ~ParticleEmitter();
    ParticleEmitter(const ParticleEmitter&) = delete;
    ParticleEmitter& operator=(const ParticleEmitter&) = delete;

    // Seconds pass: only the life runs down.
    virtual void update(double dt);
    // One point-list draw of `count` points; a failed draw is ignored.
    void draw(const ParticleDrawBlock& block) const;
    // Point i takes table[i mod k] tinted by `brightness`. A missing table
    // or k below 1 leaves the colours as they are; k is held to `count`.
    virtual void setColours(int k, const uint32_t* table, double brightness);

    int count() const { return count_; }
    const qvVector* points() const { return points_.get(); }
    const uint32_t* colours() const { return colours_.get(); }
    const platform::GfxStridedData& strided() const { return strided_; }

    double life;
    qvVector centre;
    double spread;

protected:
    int count_;
    std::unique_ptr<uint32_t[]> colours_;
    std::unique_ptr<qvVector[]> points_;
    platform::GfxStridedData strided_;
};

// An emitter whose points all fly with one velocity under gravity 9, and
// whose colours follow the scene brightness frame by frame.
class BallisticEmitter : public ParticleEmitter {
public:
    // Starts a little (0 … 0.09 s) along its own path from `position`,
    // with the shared tables' scatter and colours; at most 100 points.
    BallisticEmitter(int count, const qvVector& position, const qvVector& velocity, double life);
    // Moves the points and the centre, then gravity, re-tint from the kept
    // colours, life.
    void update(double dt) override;
    // Tints as the base does, then keeps a copy of the first k tinted
    // colours for the re-tint of every step.
    void setColours(int k, const uint32_t* table, double brightness) override;

    int keptCount() const { return keptCount_; }
    const uint32_t* keptColours() const { return kept_.get(); }

    qvVector velocity;

private:
    std::unique_ptr<uint32_t[]> kept_;
    int keptCount_ = 0;
};

// The emitters of one burst. Its life is 1 until the last emitter has died,
// then −1.
class ParticleGroup {
public:
    ParticleGroup() = default;
    virtual ~ParticleGroup() = default;
    ParticleGroup(const ParticleGroup&) = delete;
    ParticleGroup& operator=(const ParticleGroup&) = delete;

    // Steps every emitter in list order; one whose life is then not above 0
    // goes at once.
    void update(double dt);
    void draw(const ParticleDrawBlock& block) const;

    // The first one made becomes the head, every later one goes right after
    // the head.
    void add(std::unique_ptr<ParticleEmitter> emitter);
    const std::vector<std::unique_ptr<ParticleEmitter>>& emitters() const { return emitters_; }

    double life = 1.0;

private:
    std::vector<std::unique_ptr<ParticleEmitter>> emitters_;
};

// A burst of `emitters` ballistic emitters of 10 points from `position`
// along `direction` (not normalised) with `strength` s: emitter lives 2·I
// with I = √((1 + 0.02·F)·0.2·s), F in 0 … 9; each direction turned about
// z by up to ±π/8 (±π/4 sideways), thrown up at 10·I; sideways bursts also
// spread their start points along the side. Tinted by `colourTable` (may be
// null) with the current brightness.
class ParticleBurst : public ParticleGroup {
public:
    ParticleBurst(int emitters, const qvVector& position, const qvVector& direction, double strength,
                  const uint32_t* colourTable, int colourCount, bool sideways);
};

class particlesystemtask;

// The drawing half of a burst: a plain group node with an empty name. It
// may be deleted with the tree it hangs in; the task then draws nothing.
class ParticleSystemNode : public qvGroupNode {
public:
    explicit ParticleSystemNode(particlesystemtask* owner);
    ~ParticleSystemNode() override;
    // 0 without a group, when the group node's own pass draws nothing, or
    // when the material was not found; else the points are drawn and 1.
    int render(int flags, RenderContext* ctx) override;

    particlesystemtask* owner;
};

class particlesystemtask : public Task {
public:
    // The task (priority 100) in the room's task manager; its node at the
    // head of `parent`'s first list, else of the room's foreground; the
    // material of that name in the room's first module (exact case). No
    // run is queued: the creator stores its group and activates the task.
    particlesystemtask(NetSystemBase* room, const char* materialName, qvNode* parent = nullptr);
    ~particlesystemtask() override;

    // Steps the group by the room's frame step; re-arms while it lives,
    // else deletes it and asks for the task's own release. Nothing without
    // a group.
    void run() override;

    ParticleSystemNode* node() const { return node_; }
    MaterialRecord* material() const { return material_; }
    NetSystemBase* room() const { return room_; }

    std::unique_ptr<ParticleGroup> group;
    ParticleDrawBlock block;

private:
    friend class ParticleSystemNode;
    ParticleSystemNode* node_ = nullptr;
    NetSystemBase* room_;
    MaterialRecord* material_ = nullptr;
};

// A burst task with `material` in `room`: a `ParticleBurst` of `emitters`
// emitters from `point` along `direction` with `strength`, tinted by the
// colour table, first run a frame later. The game's wheel grit is one
// ("zero", 10 emitters, a seventh of the size, two greys). The task made,
// or null without a room.
particlesystemtask* startParticleBurst(NetSystemBase* room, const char* material, int emitters,
                                       const qvVector& point, const qvVector& direction, double strength,
                                       const uint32_t* colours, int colourCount, bool sideways);
