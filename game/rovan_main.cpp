// rovan: the game's entry point. Builds the application on its settings
// file ".\truck.ini", lets the engine reach the sound layer and the renderer,
// installs the generators of the world's callback nodes, and runs frames
// until the window is closed, Alt+F4 is pressed or QUIT is chosen in the
// menu. Until the game's own start exists, the application starts a system
// view in the walled yard of the world folder (the sample world has it).
#include "effects/scene_generators.h"
#include "engine/sound_device_hooks.h"
#include "engine/sys_appl.h"
#include "engine/world/system_view.h"
#include "platform/fs.h"
#include "render/engine_install.h"
#include "sound/sound_layer.h"
#include "terrain/trees.h"

namespace {

constexpr const char* kStartModule = "yd.b3d";

class RovanApplication : public qvSysAppl {
public:
    using qvSysAppl::qvSysAppl;
    void start(int, char**) override {
        auto* world = new qvSystem(baseView, {0, 0, 0, 0});
        setMainView(world);
        // A folder without the world shows an empty view.
        if (!platform::fileExists(platform::resolvePath(kStartModule))) return;
        world->loadModuleHere(kStartModule);
        world->begin();
        world->createMenu();
    }
};

void defineGenerators() {
    defineSceneGenerators();
    defineTreeGenerator();
}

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
    installSceneGeneratorHook(defineGenerators);
    RovanApplication app("truck.ini", nullptr);
    return app.run();
}
