// Particle bursts.
#include "effects/particle_system.h"

#include <algorithm>
#include <cmath>

#include "effects/effects_link.h"
#include "platform/crt.h"
#include "render/render_context.h"
#include "render/world_module.h"

// Throws up puffs of points, with one task stepping each burst and one node drawing it.
// `startParticleBurst` makes the task, which hangs up its node and joins the room's task manager,
// then stores the group and activates the task. Each run ages the group and re-arms until no
// emitter is left, then deletes the group and asks for the task's release. The scatter tables,
// colours and brightness are shared by all bursts, so the tables must be filled before emitters
// are made, and each emitter copies its entries.
static_assert(sizeof(qvVector) == 12, "points go to the device as three floats each");

namespace {

ParticleOffsets sharedOffsets;
uint32_t sharedColours[kParticleTableSize] = {};
double brightness = 1.0;

constexpr uint32_t kOddColour = 0xFF80C0F0;
constexpr uint32_t kEvenColour = 0xFFC0C0E0;
constexpr int kLifeSteps = 10;
constexpr double kLifeStep = 0.02;
constexpr double kLifeScale = 0.2;
constexpr double kVerticalSpeed = 10;
constexpr int kAngleSteps = 100;
constexpr double kHalfTurn = 3.1415926;
constexpr int kSidewaysDivisor = 200;
constexpr int kForwardDivisor = 400;
constexpr float kLowestRise = 0.1f;
constexpr float kSidewaysSpread = 0.1f * 1.2f;
constexpr double kHeadStart = 0.01;

int nextRand() {
    return platform::crtRand();
}

float offset() {
    return static_cast<float>(nextRand() % kParticleTableSize) * 0.02f - 1.0f;
}

uint32_t tintChannel(uint32_t colour, int shift, double b) {
    // Clamped while still a double, since converting a negative or oversized value to an unsigned
    // integer is not defined. Channel 192 gives 96 at brightness 0.5, and at 1.5 the 288 is held
    // to 255.
    const double v = std::trunc(b * static_cast<double>((colour >> shift) & 0xFF));
    return static_cast<uint32_t>(std::clamp(v, 0.0, 255.0)) << shift;
}

}  // namespace

const ParticleOffsets& particleOffsets() {
    return sharedOffsets;
}

const uint32_t* particleColours() {
    return sharedColours;
}

void fillParticleTables() {
    // Takes four random numbers per index, 400 in all. The generator is shared, so changing the
    // number or order of draws changes the random values that follow.
    for (int i = 0; i < kParticleTableSize; ++i) {
        sharedOffsets.x[i] = offset();
        sharedOffsets.y[i] = offset();
        sharedOffsets.z[i] = offset();
        sharedColours[i] = (nextRand() & 1) ? kOddColour : kEvenColour;
    }
}

void setParticleBrightness(double b) {
    brightness = b;
}

double particleBrightness() {
    return brightness;
}

uint32_t tintParticleColour(uint32_t colour, double b) {
    return (colour & 0xFF000000u) | tintChannel(colour, 16, b) | tintChannel(colour, 8, b) |
           tintChannel(colour, 0, b);
}

// ---- emitters ----------------------------------------------------------------------------

ParticleEmitter::ParticleEmitter(double lifeSeconds, const qvVector& at, int n, const uint32_t* colourSource,
                                 const float* xs, const float* ys, const float* zs, double scatter)
    : life(lifeSeconds),
      centre(at),
      spread(scatter),
      count_(std::max(0, n)),
      colours_(std::make_unique<uint32_t[]>(count_)),
      points_(std::make_unique<qvVector[]>(count_)) {
    const float s = static_cast<float>(spread);
    for (int i = 0; i < count_; ++i) {
        colours_[i] = colourSource[i];
        points_[i] = centre + qvVector(xs[i], ys[i], zs[i]) * s;
    }
    // Set once only: the arrays keep their addresses for the emitter's life, and updates write
    // into them in place. Diffuse and specular read the same colours.
    strided_.position = {points_.get(), sizeof(qvVector)};
    strided_.diffuse = {colours_.get(), sizeof(uint32_t)};
    strided_.specular = {colours_.get(), sizeof(uint32_t)};
}

ParticleEmitter::~ParticleEmitter() = default;

void ParticleEmitter::update(double dt) {
    life -= dt;
}

void ParticleEmitter::draw(const ParticleDrawBlock& block) const {
    if (!block.device || count_ <= 0) return;
    block.device->drawPrimitiveStrided(platform::GfxPrimitive::PointList, kParticleVertexFormat, strided_,
                                       count_);
}

void ParticleEmitter::setColours(int k, const uint32_t* table, double b) {
    if (!table || k < 1) return;
    // With no points k becomes 0, but the loop then does not run, so there is no modulo by zero.
    k = std::min(k, count_);
    for (int i = 0; i < count_; ++i) colours_[i] = tintParticleColour(table[i % k], b);
}

// The shared tables hold 100 entries, so the cap keeps the base's copying inside them. The random
// head start only shifts the position: a draw of 7 with an upward speed of 10 starts 0.7 higher,
// with velocity and life unchanged.
BallisticEmitter::BallisticEmitter(int n, const qvVector& position, const qvVector& v, double lifeSeconds)
    : ParticleEmitter(lifeSeconds, position + v * static_cast<float>((nextRand() % 10) * kHeadStart),
                      std::min(n, kMaxBallisticPoints), sharedColours, sharedOffsets.x, sharedOffsets.y,
                      sharedOffsets.z, kBurstSpread),
      velocity(v) {}

void BallisticEmitter::update(double dt) {
    // The move uses the velocity from before this step's gravity: at 10 upward and dt 0.1 the
    // points rise 1.0, and only then does the speed drop to 9.1.
    const qvVector step = velocity * static_cast<float>(dt);
    for (int i = 0; i < count_; ++i) points_[i] += step;
    centre += step;
    velocity.z -= kParticleGravity * static_cast<float>(dt);
    // Tints from the kept copy, not the current colours, so the factor does not build up: at 0.5 a
    // kept 200 gives 100 on each step, not 100, 50, 25. The call names the base because the
    // override would replace the kept copy with the new tints. With nothing kept, the base returns
    // at once.
    ParticleEmitter::setColours(keptCount_, kept_.get(), brightness);
    life -= dt;
}

void BallisticEmitter::setColours(int k, const uint32_t* table, double b) {
    // Repeats the base's test because the base gives no sign that it refused; a negative k would
    // otherwise reach the allocation below.
    if (!table || k < 1) return;
    ParticleEmitter::setColours(k, table, b);
    keptCount_ = std::min(k, count_);
    kept_ = std::make_unique<uint32_t[]>(keptCount_);
    std::copy(colours_.get(), colours_.get() + keptCount_, kept_.get());
}

// ---- groups ------------------------------------------------------------------------------

void ParticleGroup::add(std::unique_ptr<ParticleEmitter> emitter) {
    // Adding A, B, C gives the order A, C, B, which is also the order of stepping and drawing.
    if (emitters_.empty())
        emitters_.push_back(std::move(emitter));
    else
        emitters_.insert(emitters_.begin() + 1, std::move(emitter));
}

void ParticleGroup::update(double dt) {
    for (auto it = emitters_.begin(); it != emitters_.end();) {
        (*it)->update(dt);
        if ((*it)->life > 0)
            ++it;
        else
            it = emitters_.erase(it);
    }
    // Tells the task that the burst is over. A group that never had an emitter ends this way on
    // its first update.
    if (emitters_.empty()) life = -1.0;
}

void ParticleGroup::draw(const ParticleDrawBlock& block) const {
    for (const auto& e : emitters_) e->draw(block);
}

ParticleBurst::ParticleBurst(int emitters, const qvVector& position, const qvVector& direction,
                             double strength, const uint32_t* colourTable, int colourCount, bool sideways) {
    fillParticleTables();
    const qvVector side = normalize(cross(qvVector(0, 0, 1), direction));
    for (int e = 0; e < emitters; ++e) {
        const int f = nextRand() % kLifeSteps;
        // Strength 5 with f = 0 gives a rise of 1: thrown up at 10 and alive for 2 seconds, a
        // little less than the 20/9 seconds needed to fall back to the start height.
        const double rise = std::sqrt((1 + kLifeStep * f) * strength * kLifeScale);
        const int divisor = sideways ? kSidewaysDivisor : kForwardDivisor;
        // The draw runs from −50 to 49, so the forward divisor turns by −22.5 to about 22 degrees
        // and the sideways one by twice that.
        const double angle = (nextRand() % kAngleSteps - kAngleSteps / 2) * kHalfTurn / divisor;
        const qvVector turned = rotate(direction, rotationZ(static_cast<float>(angle)));
        // The floor keeps the division below away from zero and makes level or downward directions
        // fly up as well.
        const float zc = std::max(turned.z, kLowestRise);
        // Dividing by zc makes the upward speed exactly 10·rise whatever the slope, and the level
        // speed follows from it: (1, 0, 0.5) becomes (20, 0, 10)·rise.
        const qvVector velocity =
            qvVector(turned.x, turned.y, zc) * static_cast<float>(kVerticalSpeed * rise / zc);
        qvVector start = position;
        if (sideways)
            start += side * (static_cast<float>(nextRand() % 10 - 5) * kSidewaysSpread *
                             static_cast<float>(strength));
        auto emitter = std::make_unique<BallisticEmitter>(kBurstEmitterPoints, start, velocity, 2 * rise);
        // Without a table the emitter keeps the shared pale colours and, having no kept copy, is
        // not tinted in later steps.
        if (colourTable && colourCount != 0) emitter->setColours(colourCount, colourTable, brightness);
        add(std::move(emitter));
    }
}

// ---- the task and its node ---------------------------------------------------------------

ParticleSystemNode::ParticleSystemNode(particlesystemtask* o) : qvGroupNode("", ntGroupNode, 1), owner(o) {}

ParticleSystemNode::~ParticleSystemNode() {
    // Node and task point at each other, and whichever goes first clears the other's pointer. Here
    // it stops the task from deleting a node that its tree has already deleted.
    if (owner) owner->node_ = nullptr;
}

int ParticleSystemNode::render(int flags, RenderContext* ctx) {
    if (!owner || !owner->group || !ctx) return 0;
    if (!qvGroupNode::render(flags, ctx)) return 0;
    // Without its material the burst is not drawn at all.
    if (!owner->material_) return 0;
    ctx->setMaterial(owner->material_, 0, 0, 0);
    owner->block.device = ctx->device();
    owner->group->draw(owner->block);
    return 1;
}

particlesystemtask::particlesystemtask(NetSystemBase* room, const char* materialName, qvNode* parent)
    : Task(kParticleTaskPriority, "particlesystemtask"), room_(room) {
    node_ = new ParticleSystemNode(this);
    qvNode* under = parent ? parent : effectsLink().foregroundNode();
    // If the parent is missing or not a group, the node stays outside the tree and only the task
    // refers to it.
    if (auto* g = dynamic_cast<qvGroup*>(under)) g->pushChild(0, node_);
    if (room_) room_->taskManager().add(this);
    if (materialName) material_ = findEffectMaterial(materialName, effectsLink().baseModule());
}

particlesystemtask::~particlesystemtask() {
    if (node_) {
        // Cleared first so that the node's destructor does not write back into this task; the node
        // then leaves its parent before it is deleted.
        node_->owner = nullptr;
        node_->detach();
        delete node_;
    }
}

void particlesystemtask::run() {
    // Returns without re-arming, so a task run before it has a group stays idle until it is
    // activated again.
    if (!group) return;
    group->update(room_ ? room_->frameStep : 0);
    if (group->life > 0) {
        activate(1);
        return;
    }
    // The group goes at once, so the node draws nothing while the release is pending. The task
    // cannot simply delete itself here, inside its own run.
    group.reset();
    releaseLater(1);
}

particlesystemtask* startParticleBurst(NetSystemBase* room, const char* material, int emitters,
                                       const qvVector& point, const qvVector& direction, double strength,
                                       const uint32_t* colours, int colourCount, bool sideways) {
    // A task outside a room would never run nor be freed.
    if (!room) return nullptr;
    auto* task = new particlesystemtask(room, material);
    task->group =
        std::make_unique<ParticleBurst>(emitters, point, direction, strength, colours, colourCount, sideways);
    // The constructor queues no run, so without this call the burst would never be stepped or
    // released.
    task->activateDirect(1);
    return task;
}
