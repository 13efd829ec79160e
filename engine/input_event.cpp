// The input ring. Main thread only: the window and the frame both run there.
#include "engine/input_event.h"

namespace {
InputEvent ring[kInputRingSize];
int readIndex = 0;
int writeIndex = 0;
}  // namespace

int putInputEvent(const InputEvent& event) {
    const int next = (writeIndex + 1) % kInputRingSize;
    if (next == readIndex) return 1;
    ring[writeIndex] = event;
    writeIndex = next;
    return 0;
}

int getInputEvent(InputEvent* event) {
    if (readIndex == writeIndex) return 1;
    if (event) *event = ring[readIndex];
    readIndex = (readIndex + 1) % kInputRingSize;
    return 0;
}

void clearInputEvents() {
    readIndex = writeIndex = 0;
}
