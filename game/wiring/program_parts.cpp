// The parts every program running the game installs; see program_parts.h.
#include "game/wiring/program_parts.h"

#include "effects/scene_generators.h"
#include "engine/sound_device_hooks.h"
#include "engine/world/system_view.h"
#include "game/hud/hud_overlays.h"
#include "game/links/viewer_wiring.h"
#include "game/wiring/front_end.h"
#include "render/engine_install.h"
#include "sound/sound_layer.h"
#include "terrain/trees.h"

namespace {

// The scene generator hook takes a single function, so the world's generators and the trees' are
// joined in this one.
void defineGenerators() {
    defineSceneGenerators();
    defineTreeGenerator();
}

}  // namespace

void installProgramParts() {
    // The table is filled completely before it is handed over below.
    SoundDeviceHooks sound;
    sound.open = []() { return soundOpenDevice(); };
    sound.close = soundCloseDevice;
    sound.setMasterVolume = soundSetMasterVolume;
    sound.shutdown = soundShutdown;
    sound.stopStale = soundStopStale;
    installSoundDeviceHooks(sound);
    installRenderInEngine();
    // The function is only handed over here; the generators are defined when the hook is run, not
    // during this call.
    installSceneGeneratorHook(defineGenerators);
    installFrontEnd();
    installHud();
    installViewerWiring();
}
