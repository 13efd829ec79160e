// The running game's application, found on the engine's.
#include "game/app/game_app_face.h"

#include "engine/sys_appl.h"

GameAppFace* gameApp() {
    return dynamic_cast<GameAppFace*>(application());
}
