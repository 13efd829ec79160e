// The viewer's camera record and the game's viewer settings.
#include "viewer/viewer_camera.h"

#include <cstdio>

#include "render/node.h"
#include "viewer/viewer_settings.h"

// Holds the program-wide camera matrices, viewer settings and current camera room, whose pointer
// and name setCameraRoom() changes together.
const char kNoCameraRoom[] = "None_Room";

qvMatrix cameraMatrix;
qvMatrix cameraMatrixPrev;
qvMatrix cameraInverse;
qvVector cameraVelocity;
qvNode* cameraRoom = nullptr;
char roomName[kCameraRoomNameSize] = "None_Room";

ViewerSettings viewerSettings;

void setCameraRoom(qvNode* room) {
    cameraRoom = room;
    const char* name = room ? room->getName() : nullptr;
    // A missing room or name gives the placeholder; long names are cut.
    std::snprintf(roomName, sizeof roomName, "%s", name ? name : kNoCameraRoom);
}
