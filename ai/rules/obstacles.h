// Road works: obstacles that close one road each. At most one is on at a
// time; "ObstaclesTask" moves it now and then to another road, but never
// while the live player can see it, and never to a place he can see.
#pragma once

struct ObstacleRecord;

// Switching on shows its text on the pager and puts its objects at its
// present nodes; switching off shows the other text and takes them away.
// Its road is closed while it is on; switching off opens every curve of
// the road not closed for good (curve flag bit 7), even when it was off.
void switchObstacle(ObstacleRecord& obstacle, bool on);
// A saved obstacle back in its state: its switch set and applied, and its
// road closed again when it blocks. No texts and no presents (the saved
// game keeps those); the caller traces the routes afresh once all are back.
void restoreObstacle(ObstacleRecord& obstacle, bool on);
// Every other obstacle off, this one on; routes are traced afresh around
// its road.
void placeObstacle(ObstacleRecord& obstacle);
// The handler of "ObstaclesTask".
void obstaclesTask();
// Every obstacle off.
void clearObstacles();

// Nothing within this straight distance of the live player (or of the
// obstacle that is on) is moved or placed.
constexpr double kObstacleSightDistance = 500.0;
// Draws per move before the task gives up.
constexpr int kObstacleDraws = 5;
