// Edit boxes: one line of text in a buffer the caller owns, edited in place
// with a cursor. Typed characters overwrite the one under the cursor (and
// extend the text at its end) while the cursor is below the buffer size − 2;
// Backspace and Delete remove characters; Left and Right move the cursor;
// Enter issues the box's id. With kind bit kControlReplaceText the next
// typed character replaces the whole text. The cursor blinks, 300 ms on and
// 300 ms off on the game clock, while the box is focused.
#pragma once

#include "engine/control_container.h"

// The cursor's half period on the game clock.
constexpr double kEditCursorBlinkMilliseconds = 300.0;
// The period key: taken and ignored.
constexpr int kEditPeriodKey = 190;

class EditBox : public ControlContainer {
public:
    // The buffer holds a zero-terminated text of at most bufferSize − 1
    // bytes; the cursor starts at the end of the text.
    EditBox(const char* name, uint32_t kind, char* buffer, int bufferSize);

    // Binds another buffer (null: none, and keys pass untaken).
    void setBuffer(char* buffer, int bufferSize);
    char* buffer() const { return buffer_; }
    int bufferSize() const { return bufferSize_; }
    int cursor() const { return cursor_; }
    void setCursor(int index);

    // Puts the box at the origin sized to its picture; a box sized by its
    // caption keeps its size.
    void layout() override;
    int draw(ViewSurface& surface, int x, int y, int focused) override;
    int onMouseButton(int message, int x, int y) override {
        (void)x, (void)y;
        return message;
    }
    int onMouseMove(int x, int y) override {
        (void)x, (void)y;
        return 1;
    }
    int onKey(int key, int isCharacter) override;

private:
    int textLength() const;

    char* buffer_ = nullptr;
    int bufferSize_ = 0;
    int cursor_ = 0;
};
