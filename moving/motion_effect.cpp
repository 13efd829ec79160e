// Sprite effects.
#include "moving/motion_effect.h"

#include <cmath>

#include "render/node.h"
#include "sound/sound_source.h"

namespace {

// Builds a fan of textured quads once, then animates it by rewriting only texture coordinates. The
// constructor hangs the hidden node in the room and hands the task to the world's task manager.
// Each run picks the cell for the elapsed time, adds the frame step and schedules the next run,
// until the life has passed and the task asks for its release. The puff and the flash only choose
// the sheet, timing and quad count, and add their sound or material mark.
constexpr double kPiDouble = 3.14159265358979323846;
MaterialFlagHook materialFlagHook = nullptr;

}  // namespace

// The hook is read only while a flash is being constructed, so one installed later does not mark
// the material of flashes that already exist.
void setMaterialFlagHook(MaterialFlagHook hook) {
    materialFlagHook = hook;
}

motion::motion(NetSystemBase* world_, qvNode* room_, float x, float y, float z, float width, float height,
               const char* materialName, int frameCount_, int columns_, int rows_, double period_,
               double life_, int priority, int spriteCount_)
    : Task(priority, "motion"),
      world(world_),
      room(room_),
      frameCount(frameCount_),
      columns(columns_ > 0 ? columns_ : 1),
      rows(rows_ > 0 ? rows_ : 1),
      spriteCount(spriteCount_ > 0 ? spriteCount_ : 1),
      period(period_),
      life(life_),
      columnStep(1.0 / columns),
      rowStep(1.0 / rows),
      material(findObject(materialName)) {
    node.position = {x, y, z};
    const int n = spriteCount;
    if (n > 1) height *= 1.5f;
    const float r = width / 2;
    sprites_ = std::make_unique<MotionSprite[]>(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        MotionSprite& s = sprites_[static_cast<size_t>(i)];
        s.material = material;
        // Four quads split the half circle into 45° steps, the first running from x = -r to about
        // -0.71r. A single quad spans 0 to π, where both sines vanish, which leaves it flat from
        // -r to r.
        const double a0 = kPiDouble * i / n, a1 = kPiDouble * (i + 1) / n;
        const float side = n > 1 ? 0.9f : 1.0f;
        const float lowerX0 = static_cast<float>(-r * std::cos(a0)),
                    lowerZ0 = static_cast<float>(-side * r * std::sin(a0));
        const float lowerX1 = static_cast<float>(-r * std::cos(a1)),
                    lowerZ1 = static_cast<float>(-side * r * std::sin(a1));
        // A fan opens upward: its top edge lies 1.5 times as far out as its foot.
        const float spread = n > 1 ? 1.5f : 1.0f;
        const float xs[4] = {lowerX0, lowerX1, spread * lowerX1, spread * lowerX0};
        const float zs[4] = {lowerZ0, lowerZ1, spread * lowerZ1, spread * lowerZ0};
        const float ys[4] = {0, 0, height, height};
        for (int k = 0; k < 4; ++k) {
            s.x[k] = xs[k];
            s.y[k] = ys[k];
            s.z[k] = zs[k];
        }
    }
    setFrameCoordinates(0, 0);
    if (room) room->pushChild(0, &node);
    if (world) world->taskManager().add(this);
    elapsed = 0;
    frame = 0;
    node.setShown(false);
}

motion::~motion() {
    // The node is a member, so it must leave the room's tree before its storage goes.
    node.detach();
}

void motion::setFrameCoordinates(int column, int row) {
    const int n = spriteCount;
    for (int i = 0; i < n; ++i) {
        MotionSprite& s = sprites_[static_cast<size_t>(i)];
        // Each quad shows its own n-th of the cell, so the fan together shows one whole frame.
        // With 4 columns and 4 quads, quad 2 of column 1 covers u from 0.375 to 0.4375.
        const float u0 = static_cast<float>(column * columnStep + static_cast<double>(i) / (n * columns));
        const float u1 = static_cast<float>(column * columnStep + static_cast<double>(i + 1) / (n * columns));
        const float lower = static_cast<float>((row + 1) * rowStep),
                    upper = static_cast<float>(row * rowStep);
        const float us[4] = {u0, u1, u1, u0};
        const float vs[4] = {lower, lower, upper, upper};
        for (int k = 0; k < 4; ++k) {
            s.u[k] = us[k];
            s.v[k] = vs[k];
        }
    }
}

void motion::run() {
    if (runCount() == 0) {
        elapsed = 0;
        node.setShown(true);
    }
    // An effect without frames or period stays on its first frame.
    frame = (period > 0 && frameCount > 0) ? static_cast<int>(elapsed / period) % frameCount : 0;
    // Frames run along a row first: with 4 columns, frame 5 is column 1 of row 1.
    setFrameCoordinates(frame % columns, frame / columns);
    if (life > 0 && life < elapsed) {
        releaseLater(1);
        return;
    }
    // Time is added after the cell is chosen, so the first run shows frame 0. Without a world the
    // effect never ages.
    elapsed += world ? world->frameStep : 0;
    activate(1);
}

// A grid of 4 at 0.05 s gives 16 frames and a life of 0.8 s. Simple mode takes one quad;
// otherwise, or without a world, there are four.
PuffEffect::PuffEffect(NetSystemBase* world_, qvNode* room_, float x, float y, float z, float size,
                       const char* materialName, int grid, double period_, const char* soundName)
    : motion(world_, room_, x, y, z, size, size, materialName, grid * grid, grid, grid, period_,
             period_ * grid * grid, 100,
             world_ && world_->renderQuery(NetSystemBase::kRenderQuerySimpleMode) == 1 ? 1 : 4),
      sound(static_cast<SoundSource*>(findObject(soundName))) {}

void PuffEffect::run() {
    if (runCount() == 0 && sound && world) {
        const qvVector seen = inverse(world->cameraMatrix()).transformPoint(node.position);
        sound->playAt(seen, kSoundDistance, soundGain);
    }
    motion::run();
}

// Seven frames of 0.1 s fill the 0.7 s life, so the eighth cell of the row is not used.
FlashEffect::FlashEffect(NetSystemBase* world_, qvNode* room_, float x, float y, float z, float size,
                         const char* materialName, const char* soundName)
    : motion(world_, room_, x, y, z, size, 4 * size, materialName, 7, 8, 1, 0.1, 0.7, 100, 1),
      sound(static_cast<SoundSource*>(findObject(soundName))) {
    if (materialFlagHook && materialName) materialFlagHook(materialName, kFlashMaterialFlag);
}
