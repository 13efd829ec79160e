// Keyboard and mouse events on their way from the main window to the frame:
// a fixed ring of 100 records that the window fills and the frame empties
// once per frame. A full ring drops the event, so at most 99 wait.
#pragma once

#include <cstdint>

struct InputEvent {
    uint16_t message = 0;  // window message code (key down 0x100, mouse move 0x200, ...)
    int16_t x = 0;         // pointer position in client pixels (mouse messages)
    int16_t y = 0;
    uint16_t key = 0;  // virtual key, or the character code of 0x102
    // Key messages: when the key went down or up (platform::millisecondTimer),
    // so that a reader can tell how long within a frame a key was held.
    uint32_t time = 0;
};

constexpr int kInputRingSize = 100;

// 0, or 1 when the ring is full and the event was dropped.
int putInputEvent(const InputEvent& event);
// 0 with the oldest event taken out, or 1 when the ring is empty.
int getInputEvent(InputEvent* event);
// Empties the ring.
void clearInputEvents();
