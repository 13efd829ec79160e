// Thunder and its lightning flashes.
#include "effects/thunder.h"

#include "effects/weather_view.h"
#include "platform/crt.h"
#include "render/palette.h"
#include "sound/sound_source.h"

namespace {

// How far ahead of the camera, how high, and how far to either side a flash
// may stand.
constexpr float kFlashAhead = 300.0f;
constexpr float kFlashUp = 20.0f;
constexpr int kFlashSpread = 600;
constexpr float kFlashHeight = 20.0f;
constexpr uint8_t kLitFog[3] = {235, 235, 255};

}  // namespace

LightningFlash::LightningFlash(NetSystemBase* world_, WeatherView* view_, qvNode* parent, float x, float y,
                               float z, float size, const char* materialName, const char* soundName)
    : FlashEffect(world_, parent, x, y, z, size, materialName, soundName), view(view_) {}

void LightningFlash::run() {
    const int runs = runCount();
    const double step = world ? world->frameStep : 0;
    if (elapsed + step >= life && !soundPlayed) {
        soundPlayed = 1;
        if (sound) sound->play(static_cast<float>(soundGain), static_cast<float>(soundGain));
    }
    // The sprite's step; at the end of its life it queues the flash's
    // release for the next frame.
    motion::run();
    // The fog lights up for the flash's first frame: the colour is saved on
    // the first run and put back on the second.
    if (view && !(view->optionFlags() & kViewNoFlashFog) && view->bytesPerPixel() == 2) {
        if (Palette* palette = view->fogPalette()) {
            uint8_t* entry = palette->rgb() + kFogColourEntry * 3;
            if (runs == 0) {
                for (int i = 0; i < 3; ++i) {
                    savedFog_[i] = entry[i];
                    entry[i] = kLitFog[i];
                }
            } else if (runs == 1) {
                for (int i = 0; i < 3; ++i) entry[i] = savedFog_[i];
            }
        }
    }
}

thunders::thunders(NetSystemBase* world_, WeatherView* view_, const char* materialName_,
                   const char* soundName_, double interval_, double volume_)
    : Task(kPriority, "thunders"),
      world(world_),
      view(view_),
      soundName(soundName_ ? soundName_ : ""),
      materialName(materialName_ ? materialName_ : ""),
      lastFlashTime(world_ ? world_->totalTime : 0),
      interval(interval_),
      volume(volume_) {
    if (world) world->taskManager().add(this);
}

void thunders::run() {
    const double now = world ? world->totalTime : 0;
    if (now > lastFlashTime + interval && !(thunderFlags & kThunderDisabled)) {
        lastFlashTime = now;
        const int offset = platform::crtRand() % kFlashSpread - kFlashSpread / 2;
        const qvMatrix m = world->cameraMatrix();
        const qvVector at =
            static_cast<float>(offset) * m.row[0] + kFlashAhead * m.row[1] + kFlashUp * m.row[2] + m.row[3];
        qvNode* parent = view ? view->backgroundNode() : nullptr;
        if (!parent && view) parent = view->cameraRoom();
        auto* flash = new LightningFlash(world, view, parent, at.x, at.y, kFlashHeight, LightningFlash::kSize,
                                         materialName.c_str(), soundName.c_str());
        flash->soundGain = volume;
        flash->activateDirect(1);
        thunderFlags |= kThunderFlashOn;
        ++flashes;
    }
    if (now > lastFlashTime + 1) thunderFlags &= ~kThunderFlashOn;
    activate(1);
}
