// The program's only top-level window. It draws nothing itself (the frame
// presents the base view into it); it turns key and mouse messages into
// input events, follows activation and size changes, and runs the release
// chain when it is destroyed.
#pragma once

#include <memory>

#include "platform/app.h"

class qvMainWnd {
public:
    // Full screen (display flag 0x400): a borderless window over the desktop,
    // shown at once with the system pointer hidden. Windowed: a captioned,
    // resizable window, left hidden for start-up to show.
    qvMainWnd(int width, int height, uint32_t displayFlags, bool bordin);
    ~qvMainWnd();

    // Null when no window could be made.
    platform::Window* window() const { return window_.get(); }
    void handle(const platform::WindowMessage& message);
    void destroy();

private:
    std::unique_ptr<platform::Window> window_;
};

// Moves the system pointer to a point of the main window's client area;
// 0 when there is no main window yet.
int setCursorPosition(int x, int y);

// The title of the main window.
constexpr const char* kMainWindowTitle = "Rovan";
