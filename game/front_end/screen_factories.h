// The factories of the screens' controls: buttons, toggles, radio buttons
// and sliders made from sets of pictures found by name (a missing picture
// leaves its state without one), and the "MENU" groups that hold them.
// Each new control copies the state templates first, is measured to its
// picture and, where a position is given, has its top-left corner moved
// there. Picture names are built with the formats below; the folder of the
// in-game pictures follows `displayPixelMode`.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/button.h"
#include "engine/control_container.h"
#include "engine/scroll_bar.h"

class ListBox;

// Moves the control's top-left corner to (x, y), keeping its size.
void placeControl(Control& control, int x, int y);

// Push buttons: pictures "<folder>\<name>_p.txr" etc.
std::unique_ptr<Button> makeTextureButton(const char* name, int id);
// "<path>_p.txr", "_a", "_ap" (states 2 and 3), "_f".
std::unique_ptr<Button> makeFlatButton(const char* path, int id);
std::unique_ptr<Button> makePlacedButton(const char* path, int id, int x, int y);
// The same with masks.
std::unique_ptr<Button> makeMaskButton(const char* path, int id, int x, int y);
// Toggles: "<folder>\<name>" with "_pp" for checked and "_n" for disabled.
std::unique_ptr<CheckBox> makeToggleButton(const char* name, int id, bool checked);
// "<path>" with "_pp", "_ap" and the held "_ph".
std::unique_ptr<CheckBox> makePlacedToggleButton(const char* path, int id, int x, int y, bool checked);
// Radio buttons: "_p", "_a", "_pp", "_ap", "_f", "_ph".
std::unique_ptr<RadioButton> makeRadioButton(const char* path, int id, int x, int y, bool checked);
// The replay panel's buttons "m15\vtr<name>" or "m16\vtr<name>".
std::unique_ptr<Button> makeReplayButton(const char* name, int id, int x, int y);

// A horizontal slider over a 16-bit value (range 0 to 100, thickness 12):
// arrows "<folder>\<left>" and "<folder>\<right>", thumb "<folder>\runner".
std::unique_ptr<ScrollBar> makeTextureSlider(const char* left, const char* right, int16_t* value,
                                             ScrollCallback onChange, int length);
// The same with masks "<left>", "<right>" and "runner", made 10 pixels
// taller than measured and placed.
std::unique_ptr<ScrollBar> makeMaskSlider(const char* left, const char* right, int16_t* value, int x, int y,
                                          ScrollCallback onChange, int length);
// Gives an existing texture slider new arrows and the thumb "mrun".
void setSliderPictures(ScrollBar& slider, const char* left, const char* right);
// The list's bar: arrow masks "atop" and "abot", no thumb picture, placed
// at (-41, 2) from the list and `length` pixels long.
void setListScrollPictures(ListBox& list, int length);

// A "MENU" group of the panel kind (0, texture or mask); with a picture it
// takes the background template with that picture.
std::unique_ptr<ControlContainer> makeGroup(uint32_t kind, const char* picture);
