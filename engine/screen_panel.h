// The top-level container of a screen: it turns the main window's input
// events (in the coordinates of the panel's surface) into control calls,
// keeps the pointer position and the capture routing, and receives the
// commands its controls issue. Screens derive from it and override
// `onCommand`.
#pragma once

#include "engine/control_container.h"
#include "engine/input_event.h"

class ScreenPanel : public ControlContainer {
public:
    // The two fonts (a null second font means the first) also become the
    // fonts of the controls made afterwards. `reserved` is kept for the
    // callers' argument lists; the panel does not use it.
    ScreenPanel(const char* name, uint32_t kind, Font* font, int reserved, Font* secondFont = nullptr);
    ScreenPanel(const char* name, uint32_t kind, Font* font, int reserved, int left, int top, int right,
                int bottom, Font* secondFont = nullptr);

    // A key press, a typed character, a pointer move or a button; the result
    // word (0 for moves and for messages it does not handle). An Esc key
    // press that no control takes gives kEscapeNotTaken.
    virtual int handleEvent(const InputEvent& event);
    // A command issued by a control: the result word without bit 0x8000.
    virtual int onCommand(int command) {
        (void)command;
        return 0;
    }
};
