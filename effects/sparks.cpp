// Sparks and flying lights.
#include "effects/sparks.h"

#include <algorithm>
#include <cmath>

#include "effects/effect_materials.h"
#include "effects/effect_random.h"
#include "effects/effects_link.h"
#include "effects/room_effects.h"
#include "effects/spawners.h"
#include "platform/gfx_commands.h"
#include "render/render_context.h"
#include "render/world_module.h"

namespace {

// Throws sparks out of a contact point, moves them once a frame and draws them as coloured lines,
// and keeps the short-lived lamps that go with them. The spawners reach it through the installed
// emitter, which passes each call to the task in theSystem; emit() and spawn() take records from
// the free list and run() puts the expired ones back. The scene pass comes in separately, through
// the node, and only reads the live list. Task and node hold pointers to each other, as do light
// and lamp, and whichever is deleted first clears the other's pointer. The lights sit in one
// file-wide list, stepped by run() and emptied by the task's destructor.
Particles* theSystem = nullptr;
ListHead lights = nullptr;

constexpr qvVector kGravity{0, 0, kSparkGravityZ};
constexpr float kLifeLoss = 0.95f;
constexpr float kFirstLife = 1.0f;
constexpr float kSecondaryLife = 0.3f;
constexpr float kTailFactor = -0.04f;
constexpr float kTailLength = 0.25f;
constexpr float kTailFade = 0.0095f;
constexpr float kSparksPerFullLight = 100.0f;
constexpr float kLightColour[3] = {1.0f, 0.941176f, 0.745098f};

struct ColourSet {
    SparkColour birth, middle, end;
};
constexpr float c255(int v) {
    return static_cast<float>(v) / 255.0f;
}
// Each colour is alpha first, then red, green and blue, as in SparkColour. Both sets end with
// alpha 0, so a spark fades out whichever set it drew.
constexpr ColourSet kColourSets[2] = {
    {{c255(255), c255(255), c255(243), c255(204)},
     {c255(255), c255(255), c255(223), c255(127)},
     {c255(0), c255(247), c255(194), c255(49)}},
    {{c255(255), c255(255), c255(255), c255(255)},
     {c255(255), c255(255), c255(240), c255(190)},
     {c255(0), c255(254), c255(196), c255(119)}},
};

// U − U′: a triangular value in −1 … 1.
float triangular() {
    const float u = unitDraw();
    return u - unitDraw();
}

// A magnitude below 1 becomes ±1 by its sign.
float pushedOut(float v) {
    // Zero counts as negative here: only v > 0 gives +1, so an exact 0 becomes -1.
    if (std::fabs(v) >= 1) return v;
    return v > 0 ? 1.0f : -1.0f;
}

uint32_t sparkChannel(float from, float to, float weight) {
    const float v = (from + (to - from) * weight) * 255.0f;
    // The weight may pass 1, so the clamp is needed: from alpha 1 to 0 at weight 1.05 the value is
    // about -12.75, which cannot be converted to an unsigned number. It also stops a channel above
    // 255 from spilling into its neighbour when blend() packs the four bytes.
    return static_cast<uint32_t>(std::clamp(v, 0.0f, 255.0f));
}

uint32_t blend(const SparkColour& from, const SparkColour& to, float w) {
    return sparkChannel(from.a, to.a, w) << 24 | sparkChannel(from.r, to.r, w) << 16 | sparkChannel(from.g, to.g, w) << 8 |
           sparkChannel(from.b, to.b, w);
}

void emitIntoSystem(const qvVector& point, const qvVector& direction, int count) {
    // Sparks asked for while no system exists are dropped.
    if (theSystem) theSystem->emit(point, direction, count);
}

void sparksStep(RoomEffects& fx) {
    // A system registered with this room's task manager is kept, so repeating the step adds no
    // second one. Otherwise the new object needs no holder here: its constructor enters it in
    // theSystem and in the task manager.
    if (theSystem && fx.room && theSystem->manager() == &fx.room->taskManager()) return;
    new Particles(fx.room);
}

}  // namespace

uint32_t sparkColour(const Spark& s, float f) {
    // Both stretches are scaled to a weight of 0 to 1: f = 0.4 gives 0.5 between birth and middle
    // colour, f = 0.9 gives 0.5 between middle and end.
    if (f < 0.8f) return blend(s.birthColour, s.middleColour, 1.25f * f);
    return blend(s.middleColour, s.endColour, 5.0f * (f - 0.8f));
}

// ---- the node -------------------------------------------------------------------------------

SparkNode::SparkNode(Particles* o) : qvGroupNode("Particles", ntGroupNode, 1), owner(o) {}

SparkNode::~SparkNode() {
    if (owner) owner->node_ = nullptr;
}

int SparkNode::render(int flags, RenderContext* ctx) {
    return owner ? owner->draw(flags, ctx) : 0;
}

// ---- the task -------------------------------------------------------------------------------

Particles::Particles(NetSystemBase* room)
    : Task(kSparkPriority, "Particles"),
      room_(room),
      particles_(std::make_unique<Spark[]>(kSparkRecords)),
      vertices_(std::make_unique<SparkVertex[]>(kSparkLineVertices)) {
    // Chains the records in array order; the last keeps its null next, which ends the free list.
    for (int i = 0; i + 1 < kSparkRecords; ++i) particles_[i].next = &particles_[i + 1];
    free_ = &particles_[0];
    node_ = new SparkNode(this);
    if (auto* front = dynamic_cast<qvGroup*>(effectsLink().foregroundNode())) front->pushChild(0, node_);
    material_ = findEffectMaterial("zero", effectsLink().findModule("common"));
    theSystem = this;
    if (room_) {
        room_->taskManager().add(this);
        activate(1);
    }
}

Particles::~Particles() {
    if (node_) {
        // Clearing the owner first keeps the node's destructor from writing back into this task.
        // When the tree has already deleted the node, that destructor has set node_ to null and
        // this block is skipped.
        node_->owner = nullptr;
        node_->detach();
        delete node_;
    }
    releaseFlyingLights();
    // A newer system may have taken the pointer already, and it must stay.
    if (theSystem == this) theSystem = nullptr;
}

float Particles::clock() const {
    return room_ ? static_cast<float>(room_->totalTime) : 0.0f;
}

Spark* Particles::take() {
    // Moves the first free record to the head of the live list. born() writes through the result
    // unchecked, so callers test free_ before each call.
    Spark* s = free_;
    if (!s) return nullptr;
    free_ = s->next;
    s->next = active_;
    active_ = s;
    return s;
}

void Particles::born(Spark* s, const qvVector& velocity, const qvVector& base, const qvVector& at,
                     int secondary) {
    s->velocity = velocity;
    // The initial velocity and start position stay fixed for the spark's life, because run() works
    // out each place from them. Records are reused, so every field but the link is set again here.
    s->initialVelocity = velocity;
    s->baseVelocity = base;
    s->position = at;
    s->startPosition = at;
    s->secondary = secondary;
    s->birth = clock();
    const ColourSet& set = kColourSets[unitDraw() * 100 < 50 ? 0 : 1];
    s->birthColour = set.birth;
    s->middleColour = set.middle;
    s->endColour = set.end;
    s->life = 1.0f;
}

void Particles::emit(const qvVector& point, const qvVector& d, int n) {
    if (!free_) return;
    // The helper axis must not be parallel to d, or the cross product vanishes. A vertical d takes
    // x, any other takes z; u and w then span the plane across the flight.
    const qvVector axis = d.x == 0 && d.y == 0 ? qvVector(1, 0, 0) : qvVector(0, 0, 1);
    const qvVector u = normalize(cross(d, axis));
    const qvVector w = normalize(cross(d, u));
    // A fifth and four fifths of n, rounded up, in whole numbers: float
    // products such as 0.8 × 5 land just above the whole number.
    const int burst = n > 0 ? (n + 4) / 5 : 0;
    // n = 5 gives 1 burst and 4 directed sparks; n = 6 gives 2 and 5, one more than asked for, as
    // both shares round up.
    const int directed = n > 0 ? (4 * n + 4) / 5 : 0;
    for (int made = 0; made < burst && free_; ++made) {
        const float x = pushedOut(4 * triangular());
        const float y = pushedOut(4 * triangular());
        const float z = pushedOut(4 * triangular());
        born(take(), qvVector(x, y, z), qvVector(), point, 0);
    }
    // Bigger hits scatter wider: the sideways factor is 1.2 for n = 5 and 5 for n = 100.
    // pushedOut() keeps each sideways part at 1 or more, so no directed spark flies exactly along
    // d.
    const float spread = 1 + 0.04f * n;
    for (int made = 0; made < directed && free_; ++made) {
        const float a = pushedOut(spread * triangular());
        const float b = pushedOut(spread * triangular());
        const float speed = std::min(1 + unitDraw(), 1.5f);
        born(take(), d * speed + u * a + w * b, qvVector(), point, 0);
    }
    // n / 100 rather than 0.01 × n: five sparks must reach the 0.05 of a
    // light exactly.
    spawnFlyingLight(room_, point, static_cast<float>(n) / kSparksPerFullLight, kFlyingLightLifetime,
                     kFlyingLightAttenuation);
}

void Particles::spawn(const Spark& parent, int count) {
    const qvVector base = parent.baseVelocity;
    // run() does not move a spark in the frame it expires, so this is the last place it was drawn
    // at.
    const qvVector at = parent.position;
    for (int i = 0; i < count && free_; ++i) {
        const float x = triangular();
        const float y = triangular();
        const float z = triangular();
        born(take(), qvVector(x, y, z), base, at, 1);
    }
}

void Particles::run() {
    const float now = clock();
    const float dt = room_ ? static_cast<float>(room_->frameStep) : 0.0f;
    // `link` is the word that points at the spark being visited.
    Spark** link = &active_;
    while (Spark* s = *link) {
        const float age = now - s->birth;
        // The life value does not decide this, only the colour. A first spark ends near life 0.05,
        // close to its end colour; a secondary one ends at 0.3 s with life near 0.715, so its fade
        // of about 0.285 never reaches the middle colour.
        const bool dead = age > (s->secondary ? kSecondaryLife : kFirstLife);
        if (!dead) {
            s->position = s->startPosition + (s->initialVelocity + s->baseVelocity) * age +
                          kGravity * (0.5f * age * age);
            s->velocity = s->initialVelocity + kGravity * age;
            s->life = std::max(0.0f, s->life - kLifeLoss * dt);
            link = &s->next;
            continue;
        }
        // Only first sparks burst, so there is no chain of bursts. About three in ten do, usually
        // into 0 to 4 pieces. The dying record is not on the free list yet, so its children cannot
        // take it over.
        if (!s->secondary && unitDraw() * 100 > 70) {
            spawn(*s, static_cast<int>(5 * unitDraw()));
            // New sparks went to the head: when this one was the head, the
            // last of them now points at it.
            if (link == &active_)
                while (*link != s) link = &(*link)->next;
        }
        *link = s->next;
        // The new sparks lie ahead of link, so this pass does not visit them; they get their first
        // move next frame.
        s->next = free_;
        free_ = s;
    }
    updateFlyingLights(now);
    activate(1);
}

int Particles::draw(int flags, RenderContext* ctx) {
    // The qualified call runs the plain group's render. A virtual call would come back through
    // SparkNode::render() into this method without end.
    if (!node_ || !ctx || !node_->qvGroupNode::render(flags, ctx)) return 0;
    int lines = 0;
    for (const Spark* s = active_; s && lines < kSparkLinesDrawn; s = s->next) {
        qvVector tail = s->velocity * kTailFactor;
        const float l = length(tail);
        // The tail trails behind the motion and stops growing at speed 6.25: speed 5 gives 0.2,
        // speed 10 would give 0.4 and is cut to 0.25.
        if (l > kTailLength) tail = tail * (kTailLength / l);
        const qvVector end = s->position + tail;
        const float f = 1 - s->life;
        vertices_[2 * lines] = {s->position.x, s->position.y, s->position.z, sparkColour(*s, f)};
        vertices_[2 * lines + 1] = {end.x, end.y, end.z, sparkColour(*s, f + kTailFade)};
        ++lines;
    }
    if (lines > 0) {
        ctx->setMaterial(material_, 0, 0, 0);
        ctx->setClipping(true);
        ctx->drawPrimitives(platform::GfxPrimitive::LineList, kSparkVertexFormat, vertices_.get(), 2 * lines);
    }
    return 1;
}

int Particles::liveCount() const {
    int n = 0;
    for (const Spark* s = active_; s; s = s->next) ++n;
    return n;
}

int Particles::freeCount() const {
    int n = 0;
    for (const Spark* s = free_; s; s = s->next) ++n;
    return n;
}

Particles* sparkSystem() {
    return theSystem;
}

// ---- flying lights --------------------------------------------------------------------------

FlyingLight::FlyingLight(NetSystemBase* room, const qvVector& point, float intensity, float life,
                         float attenuation)
    : lifetime(life),
      position(point),
      lamp(new ThrowLamp(this)),
      birth(room ? static_cast<float>(room->totalTime) : 0.0f) {
    LampLight& light = lamp->light;
    light.kind = 2;
    light.position = point;
    light.attenuation[0] = 1;
    light.attenuation[1] = 0;
    light.attenuation[2] = attenuation;
    light.intensity = 1.0f;
    // The starting strength goes into the colour because updateFlyingLights() overwrites
    // light.intensity each frame. An intensity of 0.5 gives a red of 0.5 that then fades with the
    // lamp.
    for (int i = 0; i < 3; ++i) light.colour[i] = intensity * kLightColour[i];
    lamp->on = 1;
    lamp->global = 1;
    if (auto* back = dynamic_cast<qvGroup*>(effectsLink().backgroundNode())) back->pushChild(0, lamp);
}

FlyingLight::~FlyingLight() {
    if (!lamp) return;
    lamp->owner = nullptr;
    lamp->detach();
    delete lamp;
}

ThrowLamp::ThrowLamp(FlyingLight* o) : LampNode("ThrowLamp"), owner(o) {}

ThrowLamp::~ThrowLamp() {
    if (owner) owner->lamp = nullptr;
}

namespace {

void unlinkLight(FlyingLight* light) {
    // The head must step on while light->next still leads to the rest of the list.
    if (lights == light) lights = light->next;
    light->remove();
}

}  // namespace

FlyingLight* spawnFlyingLight(NetSystemBase* room, const qvVector& point, float intensity, float lifetime,
                              float attenuation) {
    // Written as a negated test so that a NaN intensity is turned away too.
    if (!(intensity >= kFlyingLightThreshold)) return nullptr;
    auto* light = new FlyingLight(room, point, std::min(intensity, 1.0f), lifetime, attenuation);
    lights = ListItem::put_on_head(light, lights);
    return light;
}

void updateFlyingLights(float now) {
    for (ListItem* item = lights; item;) {
        auto* light = static_cast<FlyingLight*>(item);
        // The next link is read first, since the light may be deleted below.
        item = item->next;
        const float x = (now - light->birth) / light->lifetime;
        // Half-way through, at 0.25 s of 0.5 s, the intensity is 0.5. A light whose lamp went with
        // its tree still ages and is removed on time. A zero lifetime at age 0 gives NaN, fails
        // this test and is removed at once.
        if (x <= 1) {
            if (light->lamp) light->lamp->light.intensity = 1 - x;
            continue;
        }
        unlinkLight(light);
        delete light;
    }
}

void releaseFlyingLights() {
    while (lights) {
        auto* light = static_cast<FlyingLight*>(lights);
        unlinkLight(light);
        delete light;
    }
}

FlyingLight* flyingLights() {
    return static_cast<FlyingLight*>(lights);
}

int flyingLightCount() {
    int n = 0;
    for (ListItem* item = lights; item; item = item->next) ++n;
    return n;
}

void installSparkSteps() {
    installRoomStep(RoomStep::Sparks, &sparksStep);
    installSparkEmitter(&emitIntoSystem);
}
