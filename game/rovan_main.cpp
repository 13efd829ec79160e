// rovan: the game's entry point. Builds the application on its settings
// file ".\truck.ini", lets the engine reach the sound layer and the renderer, and runs frames
// until the window is closed or Alt+F4 is pressed. Until the game's own
// screens exist, the application shows the world preview.
#include "engine/sound_device_hooks.h"
#include "engine/sys_appl.h"
#include "game/world_preview.h"
#include "render/engine_install.h"
#include "sound/sound_layer.h"

namespace {

class RovanApplication : public qvSysAppl {
public:
    using qvSysAppl::qvSysAppl;
    void start(int, char**) override { setMainView(new WorldPreview(baseView)); }
};

}  // namespace

int main(int argc, char** argv) {
    setProcessCommandLine(argc, argv);
    SoundDeviceHooks sound;
    sound.open = []() { return soundOpenDevice(); };
    sound.close = soundCloseDevice;
    sound.setMasterVolume = soundSetMasterVolume;
    sound.shutdown = soundShutdown;
    sound.stopStale = soundStopStale;
    installSoundDeviceHooks(sound);
    installRenderInEngine();
    RovanApplication app("truck.ini", nullptr);
    return app.run();
}
