// qvCamera, a camera of a module: the space node whose world matrix places
// it, the tree it draws and its view pyramids; and qvViewParams, the render
// parameters of a view (planes, fog, ambient light, backdrop, detail).
#pragma once

#include "engine/math.h"

class RenderContext;
class qvNode;

class qvCamera {
public:
    static constexpr int kTextSize = 32;
    // Pyramids of cameras read from a scene file; cameras the program makes
    // see 1.0 both ways.
    static constexpr float kFileXPyramid = 0.8f;
    static constexpr float kFileYPyramid = 0.6f;

    qvCamera() = default;
    qvCamera(const qvCamera&) = delete;
    qvCamera& operator=(const qvCamera&) = delete;

    // The body of a camera record: the name of its space and its second
    // name. The names are linked through the name table; a second name that
    // holds a colon links no tree and is kept as its two parts instead. Sets
    // the pyramids of a file camera.
    void readBody(const char* spaceName, const char* treeName);

    // Loads the camera's view into the context: the inverse of its space's
    // world matrix (moved to one eye in stereo) and the projection of its
    // pyramids, corrected for a target that starts outside its parent.
    // False, with nothing set, when a pyramid or the target leaves no view.
    bool apply(RenderContext* ctx) const;

    // The horizontal and vertical view angles in radians.
    double fovAngle() const;
    double fovAngleVertical() const;

    char firstText[kTextSize + 1] = {};
    char secondText[kTextSize + 1] = {};
    qvNode* root = nullptr;   // the tree drawn, filled through a name link
    qvNode* space = nullptr;  // the space that carries the camera, likewise
    float ypyramid = 1.0f;    // the view's height at distance 1
    float xpyramid = 1.0f;    // the view's width at distance 1
    int mirror = 0;           // the picture is mirrored left to right
};

// The render parameters of a view. The system view overwrites most of them
// from its [RENDER] settings.
struct qvViewParams {
    double fogEnd = 900;
    double fogStart = 300;
    double farPlane = 100000;
    double nearPlane = 1;
    double ambient = 0.3;
    double ambientGreen = -1;  // below 0: the same as ambient
    double ambientBlue = -1;
    int fogColour = 8;     // palette index
    int backdrop = 0;      // index into the module's backdrops; below 0 none
    int skyShift = 0;      // vertical offset of the backdrop in pixels
    int colourAbove = -1;  // below 0 none; 0 the picture's top-left pixel
    int colourBelow = -1;  // below 0 none; 0 the picture's bottom-left pixel
    double skyBase = 0;
    double skyFactor = 1;
    int detail = 100;  // 0..100
    int contextIndex = -1;
    double distanceCoefficient = 1;
    double contextValue = 0;
};
