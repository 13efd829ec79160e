// Push buttons and their variants. A button shows its name as a caption in
// the first font over its picture; it takes the mouse capture from a press
// to the release and issues its id as a command when released inside.
//
// Results: a press gives id | 0xC000 (taken, pressed), a release inside
// id | 0x8000 (the command), a release outside id | 0xA000. A radio button
// selects itself and clears its siblings; a check box toggles and reports
// id when it turns on and id + 1 when it turns off.
#pragma once

#include "engine/control.h"

class Button : public Control {
public:
    // A fill kind gets the matching frame: opaque fill 0x2 the raised frame
    // 0x100, translucent fill 0x1 the translucent frame 0x200.
    Button(const char* name, uint32_t kind, int id);

    // Sizes the button to its picture or caption at the origin.
    void layout() override { measure(); }
    int draw(ViewSurface& surface, int x, int y, int focused) override;
    int onMouseButton(int message, int x, int y) override;
    // While the button holds the capture, its pressed look follows the pointer.
    int onMouseMove(int x, int y) override;
    // Enter issues the command.
    int onKey(int key, int isCharacter) override;
};

// A button that issues no command of its own (id −1).
class ControlItem : public Button {
public:
    ControlItem(const char* name, uint32_t kind) : Button(name, kind, -1) {}
};

class RadioButton : public Button {
public:
    using Button::Button;
    int onMouseButton(int message, int x, int y) override;
    int onKey(int key, int isCharacter) override;
};

class CheckBox : public Button {
public:
    using Button::Button;
    int onMouseButton(int message, int x, int y) override;
    // Enter or Space toggles.
    int onKey(int key, int isCharacter) override;
};
