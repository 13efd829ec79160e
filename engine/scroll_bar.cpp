// Scroll bars: layout of the parts, pointer and key handling, per-frame
// stepping and the caption.
#include "engine/scroll_bar.h"

#include <algorithm>
#include <memory>

#include "engine/control_measures.h"
#include "platform/window_messages.h"

namespace {

constexpr int kLeftButtonDown = static_cast<int>(platform::kWmLButtonDown);
constexpr int kLeftButtonUp = static_cast<int>(platform::kWmLButtonUp);

// A negative range counts as 0, because std::clamp needs its lower bound not to exceed the upper
// one.
int16_t clampValue(int value, int range) {
    return static_cast<int16_t>(std::clamp(value, 0, std::max(range, 0)));
}

}  // namespace

// The ids given to the three parts double as drag states: onMouseButton copies the pressed part's
// id into dragState_, and draw and onMouseMove act on it.
ScrollBar::ScrollBar(const char* name, uint32_t kind, uint32_t partKind, int orientation)
    : ControlContainer(name, kind), orientation_(orientation) {
    // Each part goes first, so the list runs start arrow, thumb, end arrow.
    endArrow_ = addChild(std::make_unique<ScrollBarPart>(partKind, kScrollEndArrow));
    thumb_ = addChild(std::make_unique<ScrollBarPart>(partKind, kScrollThumb));
    startArrow_ = addChild(std::make_unique<ScrollBarPart>(partKind, kScrollStartArrow));
}

// The range must fit the 16-bit value: 40000 becomes 32767. The current value is not clamped again
// here; setup does that right after.
void ScrollBar::setRange(int range) {
    range_ = static_cast<int16_t>(std::clamp(range, 0, 0x7fff));
}

// Writes through value_, so a variable handed to setup changes at once. The callback is not called
// from here.
void ScrollBar::setValue(int value) {
    *value_ = clampValue(value, range_);
}

void ScrollBar::changed() {
    if (callback_) callback_(callbackData_);
}

// Moves a part without resizing it: the size is taken first, because right and bottom are rebuilt
// from the new corner. `at` runs along the bar, `across` over its thickness.
void ScrollBar::placeAlong(Control& c, int at, int across) const {
    const int w = c.right - c.left, h = c.bottom - c.top;
    if (horizontal()) {
        c.left = at;
        c.top = across;
    } else {
        c.left = across;
        c.top = at;
    }
    c.right = c.left + w;
    c.bottom = c.top + h;
}

// Reads margin, font, name and states, so these must be set beforehand. It sets the geometry for
// square parts; layout then adapts it to their real sizes.
void ScrollBar::setup(int range, int16_t* value, ScrollCallback callback, void* callbackData, int length,
                      int thickness, int offsetAlong, int offsetAcross) {
    setRange(range);
    // The bar keeps the caller's pointer, so that variable must outlive its use here. The next
    // line clamps it in place: 150 with a range of 100 becomes 100.
    value_ = value ? value : &ownValue_;
    setValue(*value_);
    callback_ = callback;
    callbackData_ = callbackData;
    left = top = 0;
    captionHeight = 0;
    captionLines_.clear();
    if (horizontal()) {
        if (!name.empty()) {
            const int lineHeight = fontHeightOf(font);
            size_t start = 0;
            for (;;) {
                // Splits the name at line breaks: "A\nB" gives two lines, and with a line height
                // of 12 a caption height of 13 + 12 = 25.
                const size_t end = name.find('\n', start);
                captionLines_.push_back(name.substr(start, end == std::string::npos ? end : end - start));
                // The first line has one pixel more below it.
                captionHeight += captionLines_.size() == 1 ? lineHeight + 1 : lineHeight;
                if (end == std::string::npos) break;
                start = end + 1;
            }
            thickness += captionHeight;
        }
        right = length;
        bottom = thickness;
    } else {
        right = thickness;
        bottom = length;
    }
    crossOffset_ = offsetAcross;
    const int m = margin, h = captionHeight;
    // The caption height added to the thickness is taken off again, so parts are equally large
    // with or without a caption: thickness 20 and margin 2 give 14.
    partSize_ = thickness - 2 * m - 2 - h;
    const int s = partSize_;
    // Both ends are thumb positions counted from the inner corner. Length 200, margin 2, part size
    // 14 and no offset give 18 and 168; the corner is at 3, so the thumb's leading edge runs from
    // 21 to 171.
    trackStart_ = s + m + offsetAlong + 2;
    trackEnd_ = length - 2 * s - 2 - m;
    // Each part starts as the square at the bar's inner corner.
    const int squareAlong = horizontal() ? m + 1 : h + m + 1;
    const int squareAcross = horizontal() ? h + m + 1 : m + 1;
    for (Control* part : {startArrow_, thumb_, endArrow_}) {
        for (int i = kStateNormal; i <= kStateFocusedPressed; ++i) part->states[i] = states[i];
        part->left = part->top = 0;
        part->right = part->bottom = s;
    }
    placeAlong(*startArrow_, squareAlong + offsetAlong, squareAcross + offsetAcross);
    placeThumb();
    placeAlong(*endArrow_, squareAlong + s + trackEnd_ - m, squareAcross + offsetAcross);
}

// Derives the thumb's place from the value alone, so it must run again after a change of value,
// range or track.
void ScrollBar::placeThumb() {
    const int m = margin, h = captionHeight;
    const int squareAlong = horizontal() ? m + 1 : h + m + 1;
    const int squareAcross = horizontal() ? h + m + 1 : m + 1;
    // Without a range there is nothing to divide by; the thumb rests at the inner corner.
    if (range_ == 0) {
        placeAlong(*thumb_, squareAlong, squareAcross);
        return;
    }
    // Multiplying first keeps the precision, and 64 bits keep the product from overflowing. Track
    // 18 to 168, value 25 of 100: 150 × 25 / 100 = 37 pixels of travel.
    const int64_t travel = static_cast<int64_t>(trackEnd_ - trackStart_) * *value_ / range_;
    placeAlong(*thumb_, squareAlong + trackStart_ + static_cast<int>(travel), squareAcross + crossOffset_);
}

void ScrollBar::setThumb(int position) {
    setValue(position);
    placeThumb();
}

// `moved` is the new length minus the old, negative when shrinking. The track's end and the end
// arrow shift by it; the thumb follows at the next placeThumb, which draw calls.
Control* ScrollBar::setLength(int length) {
    const int moved = horizontal() ? left + length - right : top + length - bottom;
    if (horizontal()) {
        right = left + length;
    } else {
        bottom = top + length;
    }
    trackEnd_ += moved;
    placeAlong(*endArrow_, (horizontal() ? endArrow_->left : endArrow_->top) + moved,
               horizontal() ? endArrow_->top : endArrow_->left);
    return endArrow_;
}

// Expects the track as setup left it: the square part sizes are taken out, the parts lay
// themselves out, and their measured lengths go in. Run again on its own result, it would shift
// the end arrow once more.
void ScrollBar::layout() {
    const int s = partSize_;
    trackEnd_ += 2 * s;
    trackStart_ -= s;
    for (Control* part : {startArrow_, thumb_, endArrow_}) part->layout();
    trackStart_ += lengthAlong(*startArrow_);
    const int thumbLength = lengthAlong(*thumb_);
    trackEnd_ -= thumbLength + lengthAlong(*endArrow_);
    placeAlong(*endArrow_, trackEnd_ - margin + thumbLength, crossOffset_);
    // The thumb at the far end keeps the same gap before the end arrow as
    // it keeps after the start arrow at the near end: otherwise it would
    // run under the end arrow by a margin and more.
    const int squareAlong = horizontal() ? margin + 1 : captionHeight + margin + 1;
    const int startArrowEnd = along(startArrow_->left, startArrow_->top) + lengthAlong(*startArrow_);
    const int gap = squareAlong + trackStart_ - startArrowEnd;
    const int endArrowStart = along(endArrow_->left, endArrow_->top);
    // With the thumb 16 long, the end arrow at 174, a gap of 4 and the corner at 3, the track ends
    // at 151: the thumb then covers 154 to 170. The maximum keeps a short bar's track from turning
    // negative.
    trackEnd_ = std::max(trackStart_, endArrowStart - gap - thumbLength - squareAlong);
    placeThumb();
}

void ScrollBar::releasePart(int partId) {
    for (Control* part : {startArrow_, thumb_, endArrow_})
        if (part->id == partId) part->stateFlags &= ~(kControlPressed | kControlArmed);
}

// The parts lie in the bar's own coordinates, hence bx and by. A press starts a hold in
// dragState_, which draw turns into steps and onMouseMove into dragging; the release ends it.
int ScrollBar::onMouseButton(int message, int x, int y) {
    const int bx = x - left, by = y - top;
    if (message == kLeftButtonDown) {
        if (Control* part = childAt(bx, by)) {
            setFocus(part);
            part->onMouseButton(message, bx, by);
            dragState_ = part->id;
        } else {
            // A press beside the parts pages towards the pointer: with the thumb's leading edge at
            // 58, a press at 30 pages back and one at 120 forward.
            const int leading = horizontal() ? thumb_->left : thumb_->top;
            dragState_ = along(bx, by) < leading ? kScrollPageBack : kScrollPageForward;
        }
        // Captured so that moves and the release still arrive when the pointer has left the bar.
        captureMouse(this, x, y);
        return kEventTaken;
    }
    if (message == kLeftButtonUp) {
        // A release whose press did not start a hold here is handed back as not taken.
        if (dragState_ == kScrollIdle) return message;
        // The held part and the one under the pointer both end their look.
        releasePart(dragState_);
        if (Control* part = childAt(bx, by)) part->stateFlags &= ~(kControlPressed | kControlArmed);
        dragState_ = kScrollIdle;
        if (capturedControl == this) releaseMouse();
        return kEventTaken;
    }
    return message;
}

int ScrollBar::onMouseMove(int x, int y) {
    const int bx = x - left, by = y - top;
    if (!contains(x, y) && (dragState_ == kScrollEndArrow || dragState_ == kScrollStartArrow)) {
        // An arrow stops stepping when the pointer leaves the bar.
        dragState_ = kScrollIdle;
        if (focusedChild()) focusedChild()->stateFlags = 0;
        if (capturedControl == this) releaseMouse();
    }
    if (dragState_ == kScrollThumb) {
        // The pointer holds the thumb by its middle, hence the s / 2. With a track from 18 to 168,
        // size 14 and range 100, a pointer at 100 gives (100 − 7 − 18) / 150 = 0.5, so the value
        // is 50.
        const int d = along(bx, by), s = partSize_, a = trackStart_, b = trackEnd_;
        if (d < a + s / 2) {
            *value_ = 0;
        } else if (d > b + s / 2) {
            *value_ = range_;
        } else if (b != a) {
            // A track without length keeps the value.
            const double fraction = static_cast<double>(d - s / 2 - a) / static_cast<double>(b - a);
            *value_ = static_cast<int16_t>(static_cast<int>(fraction * range_));
        }
        changed();
        return 1;
    }
    if (dragState_ == kScrollIdle) {
        Control* part = childAt(bx, by);
        // 1 although no part is hit: the panel takes 0 to mean that the pointer is over no control
        // and would clear the hover state.
        if (!part) return 1;
        setFocus(part);
        return part->onMouseMove(bx, by);
    }
    return 1;
}

// Only the two arrow keys along the bar's direction are taken; up and left lower the value. Other
// keys and typed characters return their code, which tells the caller they were not used.
int ScrollBar::onKey(int key, int isCharacter) {
    if (isCharacter) return key;
    const int lower = static_cast<int>(horizontal() ? platform::kVkLeft : platform::kVkUp);
    const int raise = static_cast<int>(horizontal() ? platform::kVkRight : platform::kVkDown);
    if (key == lower) {
        setValue(*value_ - step);
    } else if (key == raise) {
        setValue(*value_ + step);
    } else {
        return key;
    }
    return kEventTaken;
}

int ScrollBar::draw(ViewSurface& surface, int x, int y, int focused) {
    if (dragState_ == kScrollPageForward || dragState_ == kScrollPageBack) {
        // Checked against the pointer every frame: the thumb pages towards
        // it and stops when it gets there. A page can carry the thumb past
        // the pointer; turning back then would make it swing to and fro, so
        // the hold ends instead.
        const int pointer =
            horizontal() ? lastPointerX - captureOffsetX - left : lastPointerY - captureOffsetY - top;
        const int leading = horizontal() ? thumb_->left : thumb_->top;
        // Both directions compare with the thumb's leading edge, so paging forward allows
        // kScrollPageSlack beyond it before it stops.
        const bool goOn =
            dragState_ == kScrollPageBack ? pointer < leading : pointer > leading + kScrollPageSlack;
        if (!goOn) {
            dragState_ = kScrollIdle;
            if (capturedControl == this) releaseMouse();
        }
    }
    // A held part or track steps once per drawn frame, so the speed follows the frame rate. Paging
    // takes double steps; setValue stops at 0 and at the range.
    switch (dragState_) {
        case kScrollEndArrow:
            setValue(*value_ + step);
            changed();
            break;
        case kScrollPageForward:
            setValue(*value_ + 2 * step);
            changed();
            break;
        case kScrollStartArrow:
            setValue(*value_ - step);
            changed();
            break;
        case kScrollPageBack:
            setValue(*value_ - 2 * step);
            changed();
            break;
        default:
            break;
    }
    // Repeated every frame because keys, setLength or the owner of the value variable may have
    // changed things without moving the thumb.
    placeThumb();
    // The bar and its parts are drawn first, so the caption lands on top of them.
    const int result = ControlContainer::draw(surface, x, y, focused);
    if (!horizontal() || captionLines_.empty() || !font || disabled) return result;
    const ControlState& state = states[drawnState(focused)];
    const int m = margin, lineHeight = fontHeightOf(font);
    const int inner = right - left - 2 * m;
    for (size_t i = 0; i < captionLines_.size(); ++i) {
        const char* line = captionLines_[i].c_str();
        const int width = textWidthOf(font, line);
        // Centres each line by itself between the margins: inner width 196 and text width 50 start
        // it 98 − 25 = 73 pixels after the margin.
        const int textX = x + left + m + inner / 2 - width / 2;
        const int baseline = y + top + m + static_cast<int>(i + 1) * lineHeight;
        surface.drawTextClipped(*font, textX, baseline, width + 1, state.textColour, line);
    }
    if (!(kind & kControlMask)) {
        // The separator lies one pixel above the row where the parts start when there is no cross
        // offset, captionHeight + margin + 1.
        const int lineY = y + top + m + captionHeight;
        surface.drawLineOpaque(x + left + m, lineY, x + right - m, lineY, state.darkColour);
    }
    return result;
}
