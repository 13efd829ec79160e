// The mirror's 3-D view: the world's modules drawn from the mirror's eye
// into a small rectangle of the screen, framed by the mirror's mask. It
// draws twice a frame at most: with the application's views (the side
// mirrors) and from the head-up display's pass (the top mirror).
#pragma once

#include "engine/math.h"
#include "engine/view_surface.h"
#include "engine/world/view3d.h"
#include "viewer/rear_mirror.h"

class Mask;
class RearMirror;

// What one pass of the mirror draws, decided from the look direction and
// the eye: the side, the eye's offset on the vehicle, the frame's place,
// the picture's rectangle and its pyramid.
struct MirrorPlan {
    bool draw = false;
    MirrorSide side = MirrorSide::Right;
    bool carEye = false;  // the top mirror's eye between points 1 and 3
    qvMatrix eyeOffset;
    int frameX = 0, frameY = 0;
    SurfaceRect viewport;
    bool hasViewport = false;  // false: the frame alone (state 0) or nothing
    float ypyramid = 1;
};

struct MirrorScene {
    int interiorMirror = 0;
    int pass = 1;  // mirrorPassFlag
    int state = 0;
    int width = 640, height = 480;  // the base screen view
    qvMatrix cab;                   // the cab camera's world matrix
    qvMatrix eye, eyeLow;           // the viewer's eye matrices
    qvVector point1, point3;        // the vehicle type's camera points 1 and 3
    bool car = false;               // a car type with a physical vehicle
    MirrorTable table;
};

MirrorPlan planMirror(const MirrorScene& scene);

class SecondaryView : public qvView3D {
public:
    SecondaryView(const SurfaceRect& rect, qvCamera* camera);
    ~SecondaryView() override;
    void render() override;
    // Handed to the world's view; always taken.
    int filterEvent(const InputEvent& event) override;
    // The rectangle the view was last given (resized only on a change).
    const SurfaceRect& currentRect() const { return rect_; }

private:
    SurfaceRect rect_{};
};
