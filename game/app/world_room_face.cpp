// The world room the rooms below it reach.
#include "game/app/world_room_face.h"

namespace {

WorldRoomFace* theWorldRoom = nullptr;

}  // namespace

WorldRoomFace* worldRoom() {
    return theWorldRoom;
}

void setWorldRoom(WorldRoomFace* world) {
    theWorldRoom = world;
}
