// Views, panel views and screens.
#include "engine/view.h"

#include <cmath>
#include <cstdlib>

#include "engine/sys_appl.h"

qvView::qvView(int width, int height, int depth, uint32_t displayFlags)
    : flags(kViewActive | kViewShown), surface_(makeRootSurface(width, height, depth, displayFlags)) {}

qvView::qvView(qvView* parent, int left, int top, int right, int bottom, uint32_t displayFlags)
    : flags(kViewActive | kViewShown), parent_(parent) {
    SurfaceRect r{left, top, right, bottom};
    if (!parent) {
        // A view made on its own (a tool, a test) draws into a surface of
        // its own of the rectangle's size.
        const int w = right > left ? right - left : kOwnSurfaceWidth;
        const int h = bottom > top ? bottom - top : kOwnSurfaceHeight;
        surface_ =
            makeRootSurface(w, h, kOwnSurfaceDepth / 8 /* bits to bytes */, displayFlags & kSurfaceZBuffer);
        return;
    }
    // Edges are inclusive, so the parent's width is one past its last column; the plain surface
    // clips it, and 640 in a 640-wide parent becomes 639, giving 640 pixels. The four flags make
    // setMode stretch the view again after each change of size.
    if (left == 0 && top == 0 && right == 0) {
        r = {0, 0, parent->width(), parent->height()};
        flags |= kViewKeepLeft | kViewFullWidth | kViewKeepTop | kViewFullHeight;
    }
    surface_ = makeSubSurface(*parent->surface_, r, displayFlags & kSurfaceZBuffer);
}

qvView::~qvView() = default;

int qvView::width() const {
    return surface_->width();
}
int qvView::height() const {
    return surface_->height();
}
int qvView::depth() const {
    return surface_->depth();
}

void qvView::deactivate() {
    flags &= ~(kViewActive | kViewShown);
}

// The flags are set before the application hears of it, so the view already counts as active when
// setActiveView runs.
void qvView::activate() {
    flags |= kViewActive | kViewShown;
    if (qvSysAppl* app = application()) app->setActiveView(this);
}

// A view with a parent is placed by the parent's present size and cut from its present surface, so
// the parent must have changed mode first. The old rectangle is copied out before its surface is
// released; a pointer got from surface() does not survive this call.
void qvView::setMode(int width, int height, int depth, uint32_t displayFlags) {
    if (!parent_) {
        surface_.reset();
        surface_ = makeRootSurface(width, height, depth, displayFlags);
        surface_->clear(0);
        return;
    }
    SurfaceRect r = surface_->getRect();
    const int baseW = parent_->width(), baseH = parent_->height();
    // Refits one axis. Both flags fill the extent; keep alone moves the range to 0 at its old
    // size, so 20..120 becomes 0..100. Otherwise only a range that starts beyond the extent moves:
    // 700..800 in 640 becomes 540..640. One that starts inside stays, even if its end sticks out.
    auto place = [](int& lo, int& hi, bool keep, bool full, int extent) {
        if (keep && full) {
            lo = 0;
            hi = extent;
        } else if (keep) {
            hi -= lo;
            lo = 0;
        } else if (lo >= extent) {
            const int size = hi - lo;
            hi = extent;
            lo = hi - size;
            if (lo < 0) lo = 0;
        }
    };
    // Bits 4 and 5 horizontally, 6 and 7 vertically.
    place(r.left, r.right, flags & kViewKeepLeft, flags & kViewFullWidth, baseW);
    place(r.top, r.bottom, flags & kViewKeepTop, flags & kViewFullHeight, baseH);
    surface_.reset();
    surface_ = makeSubSurface(*parent_->surface_, r, displayFlags & kSurfaceZBuffer);
}

void qvView::setRect(const SurfaceRect& rect) {
    if (!parent_) return;  // a view with its own surface keeps it
    // Read before the reset, since the z-buffer bit is the one flag a sub-surface does not take
    // from its parent.
    const uint32_t z = surface_->flags() & kSurfaceZBuffer;
    surface_.reset();
    surface_ = makeSubSurface(*parent_->surface_, rect, z);
    prepare();
}

void qvView::prepare() {
    surface_->restoreLost();
}

void qvView::clearSurface(int colour) {
    if (colour >= 0 && (flags & kViewActive)) surface_->clear(colour);
}

int qvView::present2D() {
    if (!(flags & kViewActive)) return 0;
    surface_->restoreLost();
    return surface_->present();
}

// The base class reads the rectangle through `owned` before the body releases it, so the surface
// is cut at the panel's old place. Only then is the panel moved to the origin: 100..300 becomes
// 0..200.
PanelView::PanelView(qvView* parent, std::unique_ptr<ScreenPanel> owned)
    : qvView(parent, owned->left, owned->top, owned->right, owned->bottom, 0) {
    container = owned.release();
    container->right -= container->left;
    container->bottom -= container->top;
    container->left = 0;
    container->top = 0;
    flags |= kViewWantsCursor;
}

PanelView::PanelView(qvView* parent, int left, int top, int right, int bottom)
    : qvView(parent, left, top, right, bottom, 0) {
    flags |= kViewWantsCursor;
}

PanelView::~PanelView() {
    delete container;
}

void PanelView::execute() {
    if (container) container->paint(*surface_);
}

int PanelView::filterEvent(const InputEvent& event) {
    if (!container) return 0;
    const int result = container->handleEvent(event);
    // Without the taken bit the event counts as refused, and command bits in the answer are
    // dropped.
    if (!(result & kEventTaken)) return 0;
    // The answer packs the taken bit and the command into one int, so the bit is stripped first. A
    // command of 0 means none and is not passed on.
    if (result & ~kEventTaken) container->onCommand(result & ~kEventTaken);
    return 1;
}

void PanelView::setMode(int width, int height, int depth, uint32_t displayFlags) {
    (void)displayFlags;
    double ratioX = 2, ratioY = 2;
    // Only a panel with exactly one child has it moved; with more, the children keep their
    // coordinates.
    Control* child =
        (container && proportionalLayout && container->childCount() == 1) ? container->firstChild() : nullptr;
    // The space before the child divided by the space after it: 100..300 in 500 gives 100/200 =
    // 0.5. A child touching the far edge would divide by zero, so 1000 stands for it. This must be
    // measured before qvView::setMode replaces the surface that width() and height() read.
    auto ratio = [](int lo, int hi, int extent) {
        if (hi == extent) return 1000.0;
        return std::fabs(static_cast<double>(lo) / static_cast<double>(extent - hi));
    };
    if (child) {
        ratioX = ratio(child->left, child->right, this->width());
        ratioY = ratio(child->top, child->bottom, this->height());
    }
    qvView::setMode(width, height, depth, 0);
    if (!container || !proportionalLayout) return;
    container->right = this->width() + container->left;
    container->bottom = this->height() + container->top;
    // A panel with a background picture keeps its child where it is.
    if ((container->kind & kControlTexture) || !child) return;
    // Splits the new free space in the old ratio and keeps the child's size. With ratio 0.5,
    // 100..300 in an extent of 800 has 600 free, so it starts at 600 * 0.5 / 1.5 = 200 and ends at
    // 400.
    auto move = [](int& lo, int& hi, int extent, double ratio) {
        const int newLo = static_cast<int>((extent + lo - hi) * ratio / (ratio + 1));
        hi += newLo - lo;
        lo = newLo;
    };
    move(child->left, child->right, this->width(), ratioX);
    move(child->top, child->bottom, this->height(), ratioY);
}

ScreenController::ScreenController(qvView* parent, int left, int top, int right, int bottom,
                                   uint32_t panelKind, Font* font, int panelReserved)
    : PanelView(parent, left, top, right, bottom), panel(*this, panelKind, font, panelReserved) {
    // The base was built without a container because the panel, a member, did not exist yet. From
    // here on the PanelView code paints it and feeds it events.
    container = &panel;
    panel.left = 0;
    panel.top = 0;
    panel.right = width();
    panel.bottom = height();
}

ScreenController::~ScreenController() {
    // The panel is a member, not the container PanelView would delete.
    container = nullptr;
}

void ScreenController::deactivate() {
    flags &= ~(kViewActive | kViewShown);
    // The hovered control may be one of this screen's, so the pointer is dropped and the callback
    // told that nothing is hovered.
    hoveredControl = nullptr;
    if (hoverCallback) hoverCallback(nullptr, nullptr);
}
