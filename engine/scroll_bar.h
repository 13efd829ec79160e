// Scroll bars: a container of three parts (the start arrow, the thumb and
// the end arrow) that moves a 16-bit value, owned by the caller, between 0
// and a range. Holding an arrow steps the value once per frame; holding the
// track pages it by two steps per frame towards the pointer; dragging the
// thumb sets it from the pointer. The change callback is called after every
// change made with the pointer (keys change the value silently).
//
// A horizontal bar (orientation 1) may show its name as a caption above
// the parts, one line per '\n'-separated line of the name; any other
// orientation is vertical.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/button.h"
#include "engine/control_container.h"

// A part of a scroll bar: a button that selects itself on a press (as a
// radio button does) and takes no keys.
class ScrollBarPart : public RadioButton {
public:
    ScrollBarPart(uint32_t kind, int id) : RadioButton("", kind, id) {}
    int onKey(int key, int isCharacter) override {
        (void)isCharacter;
        return key;
    }
};

using ScrollCallback = void (*)(void* data);

constexpr int kScrollHorizontal = 1;
constexpr int kScrollVertical = 0;

// Part ids; also the drag states of holding them.
constexpr int kScrollEndArrow = 0;
constexpr int kScrollThumb = 1;
constexpr int kScrollStartArrow = 2;

// Drag states.
constexpr int kScrollIdle = -1;
constexpr int kScrollPageForward = 3;  // the track held after the thumb
constexpr int kScrollPageBack = 4;     // the track held before the thumb

// While paging forward, the thumb stops when its leading edge comes within
// this many pixels of the pointer.
constexpr int kScrollPageSlack = 4;

class ScrollBar : public ControlContainer {
public:
    // The parts are buttons of the part kind, with empty names.
    ScrollBar(const char* name, uint32_t kind, uint32_t partKind, int orientation);

    // Sets the range and the value it moves (clamped to 0 .. range; a null
    // value pointer makes the bar keep its own), the change callback, and
    // lays the bar out: `length` along its axis, `thickness` across (plus
    // the caption of a horizontal bar), the parts moved by `offsetAlong`
    // and `offsetAcross`. The parts take the bar's states 0 to 3.
    void setup(int range, int16_t* value, ScrollCallback callback, void* callbackData, int length,
               int thickness, int offsetAlong, int offsetAcross);
    // Makes the bar `length` long, moving the track's end and the end arrow
    // with it; returns the end arrow.
    Control* setLength(int length);
    // Sets the value (clamped) and places the thumb, without the callback.
    void setThumb(int position);
    // Sizes the parts to their pictures and fits the track between them.
    void layout() override;

    int draw(ViewSurface& surface, int x, int y, int focused) override;
    int onMouseButton(int message, int x, int y) override;
    int onMouseMove(int x, int y) override;
    // Left and Right (horizontal) or Up and Down (vertical) step the value.
    int onKey(int key, int isCharacter) override;

    bool horizontal() const { return orientation_ == kScrollHorizontal; }
    int range() const { return range_; }
    void setRange(int range);
    int value() const { return *value_; }
    int dragState() const { return dragState_; }
    int trackStart() const { return trackStart_; }
    int trackEnd() const { return trackEnd_; }
    int partSize() const { return partSize_; }
    int captionLineCount() const { return static_cast<int>(captionLines_.size()); }
    Control* startArrow() const { return startArrow_; }
    Control* thumb() const { return thumb_; }
    Control* endArrow() const { return endArrow_; }

    int16_t step = 1;

private:
    // Coordinates along and across the bar's axis.
    int along(int x, int y) const { return horizontal() ? x : y; }
    int lengthAlong(const Control& c) const { return horizontal() ? c.right - c.left : c.bottom - c.top; }
    // Moves the control so that its leading edge is at `at` along the axis
    // and its top (or left) edge at `across`.
    void placeAlong(Control& c, int at, int across) const;
    // The thumb's place for the current value.
    void placeThumb();
    void setValue(int value);
    void changed();
    // Clears the held look of a part, given by its id.
    void releasePart(int partId);

    int16_t range_ = 0;
    int16_t ownValue_ = 0;
    int16_t* value_ = &ownValue_;
    int trackStart_ = 0;
    int trackEnd_ = 0;
    int partSize_ = 0;
    int crossOffset_ = 0;
    int dragState_ = kScrollIdle;
    int orientation_ = kScrollVertical;
    ScrollCallback callback_ = nullptr;
    void* callbackData_ = nullptr;
    std::vector<std::string> captionLines_;
    Control* startArrow_ = nullptr;
    Control* thumb_ = nullptr;
    Control* endArrow_ = nullptr;
};
