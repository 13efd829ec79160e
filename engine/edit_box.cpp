// Edit boxes: overwriting edits, the scrolled text and the blinking cursor.
#include "engine/edit_box.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "engine/control_measures.h"
#include "engine/game_clock.h"
#include "platform/window_messages.h"

// Edits one line of text directly in the caller's buffer, with a byte index as the cursor. Input
// reaches onKey either as a key code, which moves the cursor or removes a character, or as a
// character, which overwrites or appends; draw then shows the stretch of text that keeps the
// cursor in view. The length is measured afresh from the buffer each time, so the owner may change
// the text between calls, and onKey and draw pull a cursor left beyond the end back to it.
EditBox::EditBox(const char* name, uint32_t kind, char* text, int size) : ControlContainer(name, kind) {
    setBuffer(text, size);
}

// A size of zero or less unbinds the buffer, so bufferSize_ is at least 1 whenever buffer_ is set;
// textLength relies on that when it subtracts 1.
void EditBox::setBuffer(char* text, int size) {
    buffer_ = size > 0 ? text : nullptr;
    bufferSize_ = buffer_ ? size : 0;
    cursor_ = textLength();
}

int EditBox::textLength() const {
    if (!buffer_) return 0;
    // A buffer its owner left unterminated ends at its last byte.
    return static_cast<int>(strnlen(buffer_, static_cast<size_t>(bufferSize_ - 1)));
}

void EditBox::setCursor(int index) {
    cursor_ = std::clamp(index, 0, textLength());
}

void EditBox::layout() {
    const int oldWidth = right - left, oldHeight = bottom - top;
    left = top = 0;
    int r = oldWidth, b = oldHeight;
    if (sizedByPicture()) contentExtent(states[kStateNormal], r, b);
    right = std::max(r, 0);
    bottom = std::max(b, 0);
}

int EditBox::onKey(int key, int isCharacter) {
    if (!buffer_) return key;
    const int length = textLength();
    buffer_[length] = '\0';
    cursor_ = std::min(cursor_, length);
    if (!isCharacter) {
        switch (key) {
            case platform::kVkBack:
                // Nothing lies before the start of the text.
                if (cursor_ > 0) {
                    // The count includes the terminator: in "abc" with the cursor at 2, the "c"
                    // and the zero move down to give "ac".
                    std::memmove(buffer_ + cursor_ - 1, buffer_ + cursor_,
                                 static_cast<size_t>(length - cursor_ + 1));
                    --cursor_;
                }
                break;
            case platform::kVkReturn:
                kind &= ~kControlReplaceText;
                return id | kEventTaken;
            case platform::kVkLeft:
                cursor_ = std::max(cursor_ - 1, 0);
                break;
            case platform::kVkRight:
                cursor_ = std::min(cursor_ + 1, length);
                break;
            case platform::kVkDelete:
                if (cursor_ < length)
                    std::memmove(buffer_ + cursor_, buffer_ + cursor_ + 1,
                                 static_cast<size_t>(length - cursor_));
                break;
            case kEditPeriodKey:
                break;
            default:
                return key;
        }
        // Handled keys end replace mode, so after a cursor move the next character edits the old
        // text instead of wiping it.
        kind &= ~kControlReplaceText;
        return key | kEventTaken;
    }
    if (kind & kControlReplaceText) {
        buffer_[0] = '\0';
        cursor_ = 0;
        kind &= ~kControlReplaceText;
    }
    if (key < 32 || key >= 256) return key;
    // The buffer keeps a spare byte beyond the terminator.
    if (cursor_ >= bufferSize_ - 2) return key;
    // Sampled before the store, which destroys the old terminator. With a size of 10 the last
    // character goes to index 7 and its zero to 8.
    const bool atEnd = buffer_[cursor_] == '\0';
    buffer_[cursor_] = static_cast<char>(key);
    if (atEnd) buffer_[cursor_ + 1] = '\0';
    ++cursor_;
    return key;
}

int EditBox::draw(ViewSurface& surface, int x, int y, int focused) {
    Control::draw(surface, x, y, focused);
    if (!font || !buffer_) return 0;
    const int m = margin;
    const int textLeft = left + m + 4 + x;
    // With left 0, right 100 and margin 2 the text runs from 6 to 94, a room of 88.
    const int room = (right - m - 4) - (left + m + 4);
    const int baseline = top + (bottom - 2 * m - top) / 2 + fontHeightOf(font) / 2 + m + y;
    const int length = textLength();
    cursor_ = std::min(cursor_, length);
    // Leading characters scroll out until the cursor and the character
    // under it fit.
    auto cursorCharWidth = [&](int at) {
        return at < length ? charWidthOf(font, static_cast<uint8_t>(buffer_[at])) : defaultCharWidthOf(font);
    };
    // The scroll start is found anew on each draw, so no scroll position is stored.
    int start = 0;
    while (start < cursor_ &&
           textWidthNOf(font, buffer_ + start, cursor_ - start) + cursorCharWidth(cursor_) > room)
        ++start;
    const int state = static_cast<int>(stateFlags & 3);
    surface.drawTextClipped(*font, textLeft, baseline, room, states[state].textColour, buffer_ + start);
    // At 650 ms the quotient truncates to 2, even, so off; at 950 ms it is 3, so on.
    const bool blinkOn = (static_cast<int64_t>(gameTime() / kEditCursorBlinkMilliseconds) & 1) != 0;
    if ((stateFlags & kControlFocused) && focused && blinkOn) {
        const int cx = textLeft + textWidthNOf(font, buffer_ + start, cursor_ - start);
        const int cw = cursorCharWidth(cursor_);
        const int colour = states[kStateFocused].textColour;
        for (int row = 0; row < 3; ++row)
            surface.drawLineOpaque(cx, baseline - row, cx + cw - 1, baseline - row, colour);
    }
    return 0;
}
