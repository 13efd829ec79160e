// Containers: ownership of children, drawing, routing, focus and layout.
#include "engine/control_container.h"

#include <algorithm>

#include "engine/display_device.h"
#include "platform/gfx.h"
#include "platform/window_messages.h"

namespace {

// On a 3-D device the scene is closed and opened again, so that what was
// drawn in 3-D so far lies under the 2-D pictures that follow.
void flushDeviceScene() {
    // Without a device, or outside a scene, there is nothing to split and the call does nothing.
    if (d3dDevice && d3dDevice->inScene()) {
        d3dDevice->endScene();
        d3dDevice->beginScene();
    }
}

}  // namespace

ControlContainer::~ControlContainer() {
    if (!first_) return;
    // The second child is taken out again and again until the first stands alone, so first_ points
    // at a live head throughout the loop.
    while (Control* c = first_->nextSibling()) {
        c->unlink();
        delete c;
    }
    delete first_;
}

void ControlContainer::adopt(Control* child, Control* position) {
    if (!child) return;
    if (position) {
        // The position has to be a child in this list; first_ stays as it is, because the new
        // child is never the head here.
        child->linkAfter(position);
    } else {
        // The child is linked to the old head before first_ moves to it: adding C to A, B gives C,
        // A, B.
        child->setPrevious(nullptr);
        child->setNext(first_);
        if (first_) first_->setPrevious(child);
        first_ = child;
    }
    // Only the pointer moves here; the kControlFocused bit is left to setFocus. Of several
    // children added in turn, the last that accepts the focus gets the keys.
    if (child->acceptsFocus()) focused_ = child;
}

Control* ControlContainer::lastChild() const {
    Control* c = first_;
    while (c && c->nextSibling()) c = c->nextSibling();
    return c;
}

int ControlContainer::childCount() const {
    int n = 0;
    for (Control* c = first_; c; c = c->nextSibling()) ++n;
    return n;
}

Control* ControlContainer::childAtIndex(int index) const {
    if (index < 0) return nullptr;
    Control* c = first_;
    // An index past the end runs the walk off the list and gives null.
    for (; c && index > 0; --index) c = c->nextSibling();
    return c;
}

Control* ControlContainer::modalChild() const {
    for (Control* c = first_; c; c = c->nextSibling())
        if (c->modal) return c;
    return nullptr;
}

void ControlContainer::setFocus(Control* child) {
    // Cleared before the new bit is set, so focusing the same child again leaves its bit on.
    if (focused_) focused_->stateFlags &= ~kControlFocused;
    focused_ = child;
    if (child) child->stateFlags |= kControlFocused;
}

Control* ControlContainer::findById(int wanted) const {
    for (Control* c = first_; c; c = c->nextSibling()) {
        if (const ControlContainer* inner = c->asContainer()) {
            // A failed search inside a container goes on with the next sibling; the container's
            // own id is not compared.
            if (Control* found = inner->findById(wanted)) return found;
        } else if (c->id == wanted) {
            return c;
        }
    }
    return nullptr;
}

Control* ControlContainer::childAt(int x, int y) const {
    if (disabled) return nullptr;
    // A disabled child is passed over, so a later sibling under the same point can still be hit.
    for (Control* c = first_; c; c = c->nextSibling())
        if (!c->disabled && c->contains(x, y)) return c;
    return nullptr;
}

void ControlContainer::setChildStates(const ControlState& first, const ControlState& second,
                                      const ControlState& third, const ControlState& fourth, int index) {
    Control* c = childAtIndex(index);
    if (!c) return;
    c->states[kStateNormal] = third;
    c->states[kStateFocused] = first;
    c->states[kStatePressed] = fourth;
    c->states[kStateFocusedPressed] = second;
}

bool ControlContainer::contains(int x, int y) const {
    // childAt wants container coordinates and Control::contains the parent's, hence the
    // subtraction in one call only. A child that sticks out of the rectangle still counts as a
    // hit.
    return childAt(x - left, y - top) != nullptr || Control::contains(x, y);
}

int ControlContainer::draw(ViewSurface& surface, int x, int y, int focused) {
    if (disabled) return 0;
    // A modal child replaces the container's own picture and the other children, and takes the
    // focus argument as it came, whichever child is focused.
    if (Control* m = modalChild()) {
        m->draw(surface, x + left, y + top, focused);
        return 1;
    }
    flushDeviceScene();
    Control::draw(surface, x, y, focused);
    flushDeviceScene();
    // A child is drawn focused only when this container is drawn focused too, so the mark follows
    // one chain down through nested containers.
    for (Control* c = first_; c; c = c->nextSibling())
        c->draw(surface, x + left, y + top, focused && c == focused_ ? 1 : 0);
    return 0;
}

int ControlContainer::onMouseButton(int message, int x, int y) {
    if (disabled) return message;
    const int cx = x - left, cy = y - top;
    if (Control* m = modalChild()) {
        // Clicks outside a modal child are swallowed.
        return m->contains(cx, cy) ? m->onMouseButton(message, cx, cy) : kEventTaken;
    }
    Control* c = childAt(cx, cy);
    if (!c) return message;
    // The focus must move before the comparison below, or the first click on a child would not
    // reach it. A button release does not move the focus.
    if (message == static_cast<int>(platform::kWmLButtonDown)) setFocus(c);
    // Only the focused child hears the pointer's buttons: a right click on
    // another child is not delivered.
    return c == focused_ ? c->onMouseButton(message, cx, cy) : message;
}

int ControlContainer::onMouseMove(int x, int y) {
    if (disabled) return 0;
    const int cx = x - left, cy = y - top;
    if (Control* m = modalChild()) return m->onMouseMove(cx, cy);
    Control* c = childAt(cx, cy);
    if (!c) return 0;
    if (!capturedControl && !(c->kind & kControlNoPointerFocus)) setFocus(c);
    // Containers are left out because their own onMouseMove reports the child inside them. The new
    // control is stored before the callback runs, so the callback already finds it in
    // hoveredControl.
    if (c != hoveredControl && !capturedControl && !c->isContainer()) {
        hoveredControl = c;
        if (hoverCallback) hoverCallback(this, c);
    }
    return c->onMouseMove(cx, cy);
}

Control* ControlContainer::nextKeyStop(bool forward) const {
    // Needs a focused child, which onKey checks first. The walk starts at its neighbour and wraps:
    // with A, B, C where B is no key stop, going forward from C gives A, and from A gives C. It
    // can come back to the child it started from.
    Control* c = focused_;
    for (int step = 0; step < kNavigationSteps; ++step) {
        Control* n = forward ? c->nextSibling() : c->previousSibling();
        c = n ? n : (forward ? first_ : lastChild());
        // If no child qualifies the ring has no end, and the step limit is what stops the loop.
        if (!(c->kind & kControlNoKeyStop) && !c->disabled) return c;
    }
    return nullptr;
}

int ControlContainer::onKey(int key, int isCharacter) {
    if (!focused_ || disabled) return key;
    // The focused child sees the key first; navigation here handles only what it did not take.
    const int r = focused_->onKey(key, isCharacter);
    if (r & kEventTaken) return r;
    if (isCharacter) return key;
    switch (key) {
        case platform::kVkTab: {
            Control* candidate = nextKeyStop(true);
            if (!candidate) return kEventTaken;
            // Tab moves only into or out of a container; between plain
            // controls it is left to the screen.
            if (focused_->isContainer() || candidate->isContainer()) setFocus(candidate);
            // Tab is answered as not taken even when the focus moved, so an enclosing container
            // goes on to its own Tab step.
            return key;
        }
        case platform::kVkLeft:
        case platform::kVkUp:
        case platform::kVkRight:
        case platform::kVkDown: {
            const bool forward = key == platform::kVkRight || key == platform::kVkDown;
            if (Control* candidate = nextKeyStop(forward)) setFocus(candidate);
            // An arrow counts as taken even when there was no stop to move to.
            return kEventTaken;
        }
        default:
            return key;
    }
}

void ControlContainer::arrangeRow(int gap) {
    margin = frameMargin();
    int tallest = 0;
    // Measured in a pass of its own, because the loop below overwrites the bottom edges.
    for (Control* c = first_; c; c = c->nextSibling()) tallest = std::max(tallest, c->bottom - c->top);
    int x = margin;
    for (Control* c = first_; c; c = c->nextSibling()) {
        // The position is added to the child's own left, which acts as an indent, so children
        // should be sized at the origin first; a second call would move them again. With margin 1,
        // gap 4 and children from 0 to 9 and 0 to 19, the first lands at 1 to 10, x becomes 14,
        // and the second at 14 to 33.
        c->left += x;
        c->right += x;
        c->top += margin;
        c->bottom = margin + tallest;
        x += c->right - c->left + gap;
    }
    measure();
}

void ControlContainer::arrangeColumn(int gap) {
    margin = frameMargin();
    int widest = 0;
    for (Control* c = first_; c; c = c->nextSibling()) widest = std::max(widest, c->right - c->left);
    int y = margin;
    for (Control* c = first_; c; c = c->nextSibling()) {
        c->left += margin;
        c->top += y;
        // Top and bottom move together, which keeps each child's own height for the step to the
        // next; only the right edge is replaced to give a common width.
        c->bottom += y;
        c->right = margin + widest;
        y += c->bottom - c->top + gap;
    }
    measure();
}

void ControlContainer::layoutGrid(int columns, int horizontalGap, int verticalGap) {
    const int n = childCount();
    int rows = n;  // no columns: one column
    // Rounds up: 7 children in 3 columns give 9 / 3 = 3 rows, filled as 3, 3 and 1. The count is
    // an upper limit, since 5 children in 4 columns give 2 rows and fill only three columns.
    if (columns > 0) rows = (n + columns - 1) / columns;
    if (columns < 0) rows = -columns;
    rows = std::max(rows, 1);
    int cellWidth = 0, cellHeight = 0;
    for (Control* c = first_; c; c = c->nextSibling()) {
        cellWidth = std::max(cellWidth, c->right - c->left);
        cellHeight = std::max(cellHeight, c->bottom - c->top);
    }
    // With cells 20 wide, a gap of 4 steps by 24, while a gap of -30 steps by 30 whatever the cell
    // width.
    const int stepX = horizontalGap < 0 ? -horizontalGap : cellWidth + horizontalGap;
    const int stepY = verticalGap < 0 ? -verticalGap : cellHeight + verticalGap;
    int x = 0, y = 0, row = 0;
    for (Control* c = first_; c; c = c->nextSibling()) {
        c->left += x;
        c->top += y;
        // The right and bottom edges are set to the cell's, while left and top were only shifted,
        // so a child's own offset remains as an indent inside its cell.
        c->right = x + cellWidth;
        c->bottom = y + cellHeight;
        y += stepY;
        if (++row == rows) {
            row = 0;
            y = 0;
            x += stepX;
        }
    }
    measure();
}
