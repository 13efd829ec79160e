// The camera of the world preview: a slow flight round the middle of the
// terrain, high enough over the hills ahead that it never touches them, and
// turned back towards the middle when it strays near the edge. The arrow
// keys steer it: left and right turn, up and down climb and sink.
#pragma once

#include "engine/math.h"

class Terrain;

class PreviewFlight {
public:
    // Flying speed (units a second) and the radius of the circle flown
    // when nobody steers.
    static constexpr float kSpeed = 40.0f;
    static constexpr float kCircleRadius = 900.0f;
    // Height kept over the highest ground below and ahead, and the least
    // height over the ground right below, whatever the steering.
    static constexpr float kClearance = 70.0f;
    static constexpr float kLeastClearance = 8.0f;

    // On the circle round the terrain's middle, heading along it; without
    // a terrain round the origin over flat ground at height 0.
    explicit PreviewFlight(const Terrain* terrain);

    // Steering held this frame: turn −1 (left) … 1 (right), climb −1 … 1.
    void steer(int turn, int climb);
    // Moves the camera on by `seconds` (a non-positive or non-finite step
    // moves nothing).
    void advance(double seconds);

    const qvVector& position() const { return position_; }
    // The camera's placement: rows right, forward, up and position, the
    // forward axis looking a little down.
    qvMatrix placement() const;
    // The ground under (x, y): the terrain's, or 0 without one.
    float groundAt(float x, float y) const;

private:
    // The height to fly at over (x, y) heading along `ahead`.
    float wantedHeight(float x, float y, const qvVector& ahead) const;

    const Terrain* terrain_;
    qvVector centre_;
    float reach_;  // how far from the middle the flight may stray
    qvVector position_;
    float heading_ = 0;  // radians from +x, counter-clockwise
    float extraHeight_ = 0;
    int turn_ = 0, climb_ = 0;
};
