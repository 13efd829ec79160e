// The world room the still picture turns off.
#include "game/app/world_drawing.h"

namespace {

WorldDrawing* theWorldDrawing = nullptr;

}  // namespace

WorldDrawing* worldDrawing() {
    return theWorldDrawing;
}

void setWorldDrawing(WorldDrawing* world) {
    theWorldDrawing = world;
}
