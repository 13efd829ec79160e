// The overlay driver's last step of a frame: the tool tip of the screen
// control under a resting mouse.
#pragma once

class Control;
class ViewSurface;

// The tip id a control carries: its id when the id has a tip text (2, and
// 101 up); 0 (none) for every other control and for none.
int toolTipIdOf(const Control* control);
// The tip of the control under the mouse, once the mouse has rested 500 ms
// (the application's cursor is the mouse; the tip masks of the display's
// picture folder; the screens' font).
void drawMouseToolTip(ViewSurface& screen);
