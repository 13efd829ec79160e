// The narrowed view through a portal's rectangle or a mirror: the
// projection and viewport shrink to the rectangle's screen box, so what
// lies behind it is drawn only there, and a mirror reflects the world about
// its plane.
#pragma once

#include "engine/math.h"

class RenderContext;

// The reflection about the plane through three points.
qvMatrix reflectionAbout(const qvVector& a, const qvVector& b, const qvVector& c);

// Narrows the view to the rectangle `corners` (model space, in order); 1
// when something of it is visible, and endMirrorView must then follow; 0
// when nothing changed. A rectangle reaching within 0.1 of the eye narrows
// nothing (a mirror still reflects).
int beginMirrorView(RenderContext& context, const qvVector (&corners)[4], bool reflect);
void endMirrorView(RenderContext& context);
