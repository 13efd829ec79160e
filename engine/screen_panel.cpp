// Screen panels: events in, control calls out.
#include "engine/screen_panel.h"

#include "platform/window_messages.h"

ScreenPanel::ScreenPanel(const char* name, uint32_t kind, Font* panelFont, int reserved, Font* second)
    : ControlContainer(name, kind) {
    (void)reserved;
    font = panelFont;
    secondFont = second ? second : panelFont;
    setDefaultControlFonts(font, secondFont);
    sizeToName();
}

// The delegated constructor runs first, so the rectangle given here replaces whatever size
// sizeToName chose.
ScreenPanel::ScreenPanel(const char* name, uint32_t kind, Font* panelFont, int reserved, int l, int t, int r,
                         int b, Font* second)
    : ScreenPanel(name, kind, panelFont, reserved, second) {
    left = l;
    top = t;
    right = r;
    bottom = b;
}

int ScreenPanel::handleEvent(const InputEvent& event) {
    switch (event.message) {
        case platform::kWmKeyDown: {
            const int r = onKey(event.key, 0);
            // Only an Esc without the taken bit is replaced; other keys hand back the control's
            // own result word.
            return event.key == platform::kVkEscape && !(r & kEventTaken) ? kEscapeNotTaken : r;
        }
        case platform::kWmChar:
            // Esc has already been dealt with as a key press, so its character is dropped. Other
            // codes below 32 go back as they are, without reaching a control: Enter returns 13.
            if (event.key == platform::kVkEscape) return 0;
            if (event.key < 32) return event.key;
            return onKey(event.key, 1);
        case platform::kWmMouseMove: {
            // Panel coordinates: with left = 100, an event at 130 gives 30. A captured control
            // with an offset of 20 then receives 10.
            lastPointerX = event.x - left;
            lastPointerY = event.y - top;
            const int r = capturedControl ? capturedControl->onMouseMove(lastPointerX - captureOffsetX,
                                                                         lastPointerY - captureOffsetY)
                                          : onMouseMove(lastPointerX, lastPointerY);
            // A captured control's answer counts here too: a scroll bar returns 1 during a drag,
            // which keeps the hover state as it is.
            if (r == 0) {
                // The pointer is over no control.
                hoveredControl = nullptr;
                if (hoverCallback) hoverCallback(nullptr, nullptr);
            }
            return 0;
        }
        case platform::kWmLButtonDown:
        case platform::kWmLButtonUp:
        case platform::kWmRButtonDown:
        case platform::kWmRButtonUp:
            lastPointerX = event.x - left;
            lastPointerY = event.y - top;
            // Capture sends the button to the holder wherever the pointer is, so a control also
            // sees the release of a drag that ended outside it.
            if (capturedControl) {
                return capturedControl->onMouseButton(event.message, lastPointerX - captureOffsetX,
                                                      lastPointerY - captureOffsetY);
            }
            return onMouseButton(event.message, lastPointerX, lastPointerY);
        default:
            return 0;
    }
}
