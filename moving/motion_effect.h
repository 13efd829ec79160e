// Animated sprite effects with a limited life: `motion` shows a sprite
// sheet of frameCount frames in columns × rows cells at a point, one frame
// every `period` seconds, and releases itself once its life has passed
// (a life of 0 lasts until its owner stops it). PuffEffect is the dust of
// bullets and mines, with its sound; FlashEffect the lightning flash.
//
// The sprites stand on the point: n quads across a half circle (one flat
// quad for n = 1) whose texture coordinates move over the sheet.
#pragma once

#include <memory>

#include "engine/task_manager.h"
#include "net/system_view.h"
#include "render/leaf_nodes.h"

class SoundSource;

// One quad of an effect: corners (x, y, z) in the order lower a0, lower a1,
// upper a1, upper a0, with their texture coordinates.
struct MotionSprite {
    static constexpr int kKind = 2;
    static constexpr int kColour = 4095;
    int kind = kKind;
    float x[4] = {}, y[4] = {}, z[4] = {};
    float u[4] = {}, v[4] = {};
    int colour = kColour;
    void* material = nullptr;
};

class motion : public Task {
public:
    motion(NetSystemBase* world, qvNode* room, float x, float y, float z, float width, float height,
           const char* materialName, int frameCount, int columns, int rows, double period, double life,
           int priority, int spriteCount);
    ~motion() override;
    void run() override;

    const MotionSprite& sprite(int i) const { return sprites_[static_cast<size_t>(i)]; }

    SpriteSetNode node{""};  // its position is the effect's point
    NetSystemBase* world = nullptr;
    qvNode* room = nullptr;
    int frameCount = 0;
    int frame = 0;
    int columns = 1;
    int rows = 1;
    int spriteCount = 1;
    double period = 0;
    double life = 0;
    double elapsed = 0;
    double columnStep = 1;  // 1 / columns
    double rowStep = 1;     // 1 / rows
    void* material = nullptr;

private:
    void setFrameCoordinates(int column, int row);
    std::unique_ptr<MotionSprite[]> sprites_;
};

class PuffEffect : public motion {
public:
    static constexpr double kSoundDistance = 50.0;
    // A grid × grid sheet played once: its life is one pass over the frames.
    PuffEffect(NetSystemBase* world, qvNode* room, float x, float y, float z, float size,
               const char* materialName, int grid, double period, const char* soundName);
    // Plays the sound once, from where the effect is seen, on its first run.
    void run() override;

    SoundSource* sound = nullptr;
    double soundGain = 1.0;
};

class FlashEffect : public motion {
public:
    // The material flag the flash sets on its sky material.
    static constexpr int kFlashMaterialFlag = 256;
    FlashEffect(NetSystemBase* world, qvNode* room, float x, float y, float z, float size,
                const char* materialName, const char* soundName);

    SoundSource* sound = nullptr;
    int soundPlayed = 0;
    double soundGain = 0.8;
};

// Sets flag bits on the first material of the view's modules with the name;
// the renderer installs it (without it the flash marks nothing).
using MaterialFlagHook = void (*)(const char* materialName, int flagBits);
void setMaterialFlagHook(MaterialFlagHook hook);
