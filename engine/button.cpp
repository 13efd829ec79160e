// Buttons, radio buttons and check boxes.
#include "engine/button.h"

#include "engine/control_measures.h"
#include "platform/window_messages.h"

namespace {

constexpr int kLeftDown = static_cast<int>(platform::kWmLButtonDown);
constexpr int kLeftUp = static_cast<int>(platform::kWmLButtonUp);
constexpr int kEnter = static_cast<int>(platform::kVkReturn);
constexpr int kSpace = static_cast<int>(platform::kVkSpace);

// The opaque fill is tested first, so it decides the frame when both fill bits are set.
uint32_t withFrame(uint32_t kind) {
    if (kind & kControlFill) return kind | kControlFrame;
    if (kind & kControlFillTranslucent) return kind | kControlFrameTranslucent;
    return kind;
}

// Clears the bits on every sibling of the control, before and after it.
void clearSiblings(Control* control, uint32_t bits) {
    for (Control* c = control->previousSibling(); c; c = c->previousSibling()) c->stateFlags &= ~bits;
    for (Control* c = control->nextSibling(); c; c = c->nextSibling()) c->stateFlags &= ~bits;
}

}  // namespace

Button::Button(const char* name, uint32_t kind, int commandId) : Control(name, withFrame(kind)) {
    id = commandId;
}

int Button::draw(ViewSurface& surface, int x, int y, int focused) {
    Control::draw(surface, x, y, focused);
    if (!font || name.empty()) return 0;
    // Without focus only the pressed bit can choose the look; the mask keeps the index within 0 to
    // 3.
    const int state = static_cast<int>((focused ? stateFlags : stateFlags & kControlPressed) & 3);
    const int width = textWidthOf(font, caption());
    const int m = margin;
    int textX = 0;
    if (kind & kControlCaptionLeft) {
        textX = left + m + 3;
    } else if (kind & kControlCaptionRight) {
        textX = right - m - width - 3;
    } else {
        // Centres the caption between the margins: left 10, right 110, margin 5 and width 40 give
        // 45 - 20 + 10 + 5 = 40, so the text spans 40 to 80 around the middle, 60.
        textX = (right - 2 * m - left) / 2 - width / 2 + left + m;
    }
    // Text is placed by its baseline, hence half the font height below the vertical middle.
    const int baseline = top + (bottom - 2 * m - top) / 2 + fontHeightOf(font) / 2 + m;
    surface.drawTextClipped(*font, textX + x, baseline + y, width + 1, states[state].textColour, caption());
    return 0;
}

int Button::onMouseButton(int message, int x, int y) {
    if (message == kLeftDown) {
        if (disabled) return message;
        stateFlags |= kControlPressed;
        // The capture is what lets onMouseMove follow the pointer outside the button until the
        // release.
        captureMouse(this, x, y);
        return id | kEventTaken | kButtonPressed;
    }
    if (message == kLeftUp) {
        if (disabled) {
            // A button disabled while held must not keep the pointer.
            if (capturedControl == this) releaseMouse();
            return message;
        }
        releaseMouse();
        // The pressed look ends with the release wherever it happens.
        stateFlags &= ~kControlPressed;
        return contains(x, y) ? id | kEventTaken : id | kEventTaken | kButtonReleasedOutside;
    }
    return message;
}

int Button::onMouseMove(int x, int y) {
    const bool inside = contains(x, y);
    // Without the capture this is a plain hit test and the pressed look stays as it is.
    if (capturedControl != this) return inside ? 1 : 0;
    if (inside) {
        stateFlags |= kControlPressed;
    } else {
        stateFlags &= ~kControlPressed;
    }
    return 1;
}

int Button::onKey(int key, int isCharacter) {
    // A key handed back unchanged, without the taken bit, was not used here.
    if (isCharacter || key != kEnter) return key;
    return disabled ? key : id | kEventTaken;
}

int RadioButton::onMouseButton(int message, int x, int y) {
    (void)x, (void)y;
    if (message == kLeftDown) {
        if (disabled) return message;
        // Siblings are cleared whatever their type, so the controls under one parent form a single
        // group; a check box among them would lose its mark too.
        clearSiblings(this, kControlPressed | kControlArmed);
        stateFlags |= kControlPressed | kControlArmed;
        return id | kEventTaken;
    }
    if (message == kLeftUp) {
        // Only the armed bit ends with the release. The pressed bit stays, as it records the
        // selection, and the id was already issued by the press.
        stateFlags &= ~kControlArmed;
        return kEventTaken;
    }
    return message;
}

int RadioButton::onKey(int key, int isCharacter) {
    if (isCharacter || key != kEnter) return key;
    if (disabled) return key;
    // Selecting by key leaves the armed bit alone, since it is the mouse release that clears it.
    clearSiblings(this, kControlPressed);
    stateFlags |= kControlPressed;
    return id | kEventTaken;
}

int CheckBox::onMouseButton(int message, int x, int y) {
    (void)x, (void)y;
    if (message == kLeftDown) {
        if (disabled) return message;
        // Read before the toggle, so it tells the old state: with id 40, turning on reports 40 and
        // turning off 41. The next id must therefore stay free for this box.
        const int wasOn = (stateFlags & kControlPressed) ? 1 : 0;
        stateFlags ^= kControlPressed | kControlArmed;
        return (id + wasOn) | kEventTaken;
    }
    if (message == kLeftUp) {
        stateFlags &= ~kControlArmed;
        return kEventTaken;
    }
    return message;
}

int CheckBox::onKey(int key, int isCharacter) {
    if (isCharacter || (key != kEnter && key != kSpace)) return key;
    if (disabled) return key;
    const int wasOn = (stateFlags & kControlPressed) ? 1 : 0;
    // Toggles the mark alone; unlike a mouse press, a key does not touch the armed bit.
    stateFlags ^= kControlPressed;
    return (id + wasOn) | kEventTaken;
}
