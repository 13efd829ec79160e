// rovan: the game's entry point. Builds the game application on its
// settings file ".\truck.ini", lets the engine reach the sound layer and the
// renderer, installs the generators of the world's callback nodes, and runs
// frames until the window is closed, Alt+F4 is pressed or QUIT is chosen in
// the menu. The program opens on the main menu; with the argument "yard"
// (until the game's session exists) a world folder with the walled yard
// starts the world room there instead, with the engine's free camera and,
// when the folder has them, the common modules "COMMON\common" (the
// effects' materials) and "COMMON\trucks" (the vehicles' models).
#include <cstring>
#include <string>

#include "ai/world/world_registries.h"
#include "engine/sys_appl.h"
#include "game/app/game_hooks.h"
#include "game/wiring/game_app.h"
#include "game/wiring/program_parts.h"
#include "game/wiring/wiring_check.h"
#include "game/world/game_world.h"
#include "platform/fs.h"

namespace {

constexpr const char* kYardModule = "yd.b3d";
constexpr const char* kYardArgument = "yard";
constexpr const char* kCommonFolder = "COMMON\\";
constexpr const char* kCommonModules[] = {"common", "trucks"};

class RovanApplication : public GameApp {
public:
    void start(int count, char** arguments) override {
        const bool yard = count >= 2 && arguments[1] && std::strcmp(arguments[1], kYardArgument) == 0;
        if (yard) gameHooks().createMainMenu = nullptr;
        GameApp::start(count, arguments);
        // The game answers every question its libraries ask from its
        // start, and every session checks its own answers when it starts.
        // The yard leaves the main menu out on purpose.
        if (!yard) {
            checkProgramWiring();
            checkWiringAtEachSessionStart(true);
        }
        if (!yard || !platform::fileExists(platform::resolvePath(kYardModule))) return;
        GameWorld* room = world();
        room->restartRect = {0, 0, width, height};
        room->activate();
        room->loadModuleHere(kYardModule);
        // Entering the room binds the vehicle types to their models and
        // makes the room's effects with the common materials.
        for (const char* name : kCommonModules) {
            const std::string scene = std::string(name) + ".b3d";
            if (platform::fileExists(platform::resolvePath(kCommonFolder + scene)))
                room->loadModuleAt(kCommonFolder, scene.c_str(), (std::string(name) + ".res").c_str());
        }
        room->begin();
        room->createMenu();
    }
};

}  // namespace

int main(int argc, char** argv) {
    setProcessCommandLine(argc, argv);
    installProgramParts();
    int code;
    {
        RovanApplication app;
        code = app.run();
    }
    // The simulation's tables hold values of the interpreter, which is
    // destroyed at the exit with the program's other statics, before the
    // tables built ahead of it: they let go of them now, once the game and
    // its views are gone.
    releaseAIWorld();
    return code;
}
