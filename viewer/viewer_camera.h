// The camera record of the player's viewer: the camera's matrix of this
// frame and of the last one, the inverse of this frame's, its velocity, and
// the room node that holds it with its name ("None_Room" while no vehicle
// is attached). The viewer writes it every frame; the game hands it to the
// moving bodies, vehicles and effects through their links.
#pragma once

#include "engine/math.h"

class qvNode;

constexpr int kCameraRoomNameSize = 52;
extern const char kNoCameraRoom[];  // "None_Room"

extern qvMatrix cameraMatrix;
extern qvMatrix cameraMatrixPrev;
extern qvMatrix cameraInverse;
extern qvVector cameraVelocity;
extern qvNode* cameraRoom;
extern char roomName[kCameraRoomNameSize];

// The room node and its name ("None_Room" for null).
void setCameraRoom(qvNode* room);
