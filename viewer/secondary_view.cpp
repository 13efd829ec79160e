// The mirror's view: which mirror a pass draws, where, and the drawing.
#include "viewer/secondary_view.h"

#include "render/camera.h"
#include "render/node.h"
#include "render/render_context.h"
#include "render/render_flags.h"
#include "render/surface.h"
#include "vehicles/vehicle/vehicle.h"
#include "viewer/viewer.h"
#include "viewer/viewer_link.h"

namespace {

// Draws the mirror that suits the current pass, using one view for both passes. render collects
// the state of viewer, vehicle and mirror in a MirrorScene, and planMirror works out side, frame,
// eye offset and viewport from it without changing anything shared. render then gives the offset
// to the eye's task, draws the world into the viewport and lays the mask over it. Nothing is drawn
// without a live vehicle or in the outside view.
constexpr int kClearOff = 1;         // palette colour of a switched-off mirror
constexpr int kClearNoBackdrop = 8;  // palette colour behind a world without backdrop
constexpr int kViewOn = 0x3;         // active and shown
constexpr int kViewShownBit = 0x2;

qvViewParams paramsOf(qvView3D* world) {
    qvViewParams p = world ? world->viewParams() : qvViewParams{};
    // Only a starting value; render copies the world view's backdrop over it.
    p.backdrop = 1;
    return p;
}

bool sameRect(const SurfaceRect& a, const SurfaceRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

MirrorPlan planMirror(const MirrorScene& s) {
    MirrorPlan plan;
    const float d = s.cab.row[1].x;
    if (!chooseMirror(s.interiorMirror, d, s.pass, &plan.side)) return plan;
    // The eye's shift from its low position is added to the mirror point, so the mirror's eye
    // moves along with it.
    const qvVector e = s.eye.row[3] - s.eyeLow.row[3];
    const MirrorRow* row;
    qvVector p;
    if (plan.side == MirrorSide::Top) {
        p = s.point1;
        if (s.car) {
            // The middle between the two side points: x values of -0.8 and 0.8 give 0.
            p = (s.point1 + s.point3) * 0.5f;
            plan.carEye = true;
        }
        plan.frameX = s.table.topX;
        plan.frameY = s.table.topY;
        row = &s.table.top;
    } else {
        const bool left = plan.side == MirrorSide::Left;
        p = left ? s.point1 : s.point3;
        row = left ? &s.table.left : &s.table.right;
    }
    // Set before the frame test, so a side mirror that falls off the screen still hands its offset
    // to the eye.
    plan.eyeOffset = mirrorEyeOffset(p + e);
    if (plan.side != MirrorSide::Top && !sideMirrorFrame(p, s.eyeLow, s.cab, s.width, s.height, row->width,
                                                         row->height, &plan.frameX, &plan.frameY))
        return plan;
    // Goes with the horizontal pyramid of 1 set in render. The 51 by 153 left picture of group
    // 0x10 gives 3.
    plan.ypyramid = row->width > 0 ? static_cast<float>(row->height) / static_cast<float>(row->width) : 1.0f;
    plan.draw = true;
    // Other states only clear the surface and show the mask, so they need no viewport and draw
    // stays true.
    if (s.state == 1) {
        plan.hasViewport = mirrorViewport(plan.frameX, plan.frameY, *row, s.width, s.height, &plan.viewport);
        if (!plan.hasViewport) plan.draw = false;
    }
    return plan;
}

SecondaryView::SecondaryView(const SurfaceRect& rect, qvCamera* camera)
    : qvView3D(viewerLink().baseView(), rect, camera, nullptr), rect_(rect) {
    viewParams() = paramsOf(viewerLink().worldView());
}

// The application deletes the views it lists when it ends; the mirror then
// no longer has one.
SecondaryView::~SecondaryView() {
    RearMirror& mirror = rearMirror();
    // Leaves the pointer alone if the mirror already holds another view.
    if (mirror.view == this) mirror.view = nullptr;
}

int SecondaryView::filterEvent(const InputEvent& event) {
    // Input over the mirror goes to the world view, whose answer is ignored; the event always
    // counts as 1 here.
    if (qvView3D* world = viewerLink().worldView()) world->filterEvent(event);
    return 1;
}

void SecondaryView::render() {
    ViewerLink& link = viewerLink();
    _Viewer* viewer = theViewer;
    qvView3D* world = link.worldView();
    _Vehicle* vehicle = viewer ? viewer->liveVehicle() : nullptr;
    if (!vehicle || viewer->outside_mode != 0 || !world || !(world->flags & kViewShownBit)) return;
    RearMirror& mirror = rearMirror();

    qvViewParams& own = viewParams();
    const qvViewParams& theirs = world->viewParams();
    // Copied at each drawing, so the mirror follows changes of fog and light in the world view.
    own.fogEnd = theirs.fogEnd;
    own.fogStart = theirs.fogStart;
    own.ambient = theirs.ambient;
    own.ambientGreen = theirs.ambientGreen;
    own.ambientBlue = theirs.ambientBlue;
    own.backdrop = theirs.backdrop;

    MirrorScene scene;
    scene.interiorMirror = mirror.interiorMirror;
    scene.pass = mirrorPassFlag;
    scene.state = mirror.state;
    scene.width = link.screenWidth();
    scene.height = link.screenHeight();
    scene.cab = link.cabViewMatrix();
    scene.eye = viewer->eye_M;
    scene.eyeLow = viewer->eye_low_M;
    scene.point1 = tvCameraPoint(vehicle, 0);
    scene.point3 = tvCameraPoint(vehicle, 2);
    scene.car = vehicle->physicalModel() && vehicle->tech().vehicleClass == kClassCars;
    scene.table = mirror.table;
    const MirrorPlan plan = planMirror(scene);
    // Skipped for a side choice in the overlay pass: chooseMirror refuses it before an offset is
    // computed, and passing it on would replace the one set in the views' pass.
    if (mirror.tvcam && (plan.draw || plan.side == MirrorSide::Top || scene.pass != 0))
        mirror.tvcam->setOffset(plan.eyeOffset);
    if (!plan.draw) return;

    if (qvCamera* cam = camera()) {
        cam->xpyramid = 1.0f;
        cam->ypyramid = plan.ypyramid;
    }
    if (plan.hasViewport) {
        // A new render context only when the rectangle moves.
        if (!sameRect(plan.viewport, rect_)) {
            rect_ = plan.viewport;
            setRect(rect_);
        }
        // Depths already in the buffer could otherwise hide parts of the mirror's picture.
        if (globalRenderFlags & kRenderZBuffer)
            if (Surface* s = renderSurface()) s->clearZ();
    }
    // Changed on the vehicle only for this drawing and put back at the end. A return added in
    // between would have to restore it as well.
    const int flares = vehicle->flareSuppression;
    vehicle->flareSuppression = plan.carEye ? 1 : 0;
    Surface* surface = renderSurface();
    if (mirror.state != 1) {
        if (surface) surface->clear(kClearOff);
    } else {
        if (own.backdrop == -1 && surface) surface->clear(kClearNoBackdrop);
        // Remembers whether the rain node's bit was set, so that it can be set again should the
        // rendering clear it.
        const int rain = mirror.rainNode ? (mirror.rainNode->flags & 1) : 0;
        // Both views then draw the same moment of anything that runs on the context's time.
        if (RenderContext* mine = renderContext())
            if (RenderContext* theirsContext = world->renderContext()) mine->time = theirsContext->time;
        qvView3D::render();
        if (rain) mirror.rainNode->flags |= 1;
    }
    Mask* mask = plan.side == MirrorSide::Left    ? mirror.maskLeft
                 : plan.side == MirrorSide::Right ? mirror.maskRight
                                                  : mirror.maskTop;
    // Comes after the picture so that the frame lies on top. Without a mask the picture stays
    // unframed.
    if (mask)
        if (qvView* base = link.baseView())
            if (auto* screen = dynamic_cast<Surface*>(base->surface()))
                screen->blitMask(plan.frameX, plan.frameY, *mask, screen->depth());
    vehicle->flareSuppression = flares;
}
