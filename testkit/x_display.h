// A virtual X display of a test's own (Xvfb on the first free display
// number) and a person's hand on it: the pointer and the keys through
// xdotool, and the screen's picture through xwd.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace testkit {

// The screen's picture: 0x00RRGGBB pixels, top row first.
struct ScreenShot {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    uint32_t at(int x, int y) const;
};

class XDisplay {
public:
    XDisplay();
    ~XDisplay();
    XDisplay(const XDisplay&) = delete;
    XDisplay& operator=(const XDisplay&) = delete;

    // ":<n>", empty when Xvfb did not start.
    const std::string& name() const { return name_; }

    // Runs an X tool on this display; its standard output without the last
    // line end.
    std::string tool(const std::string& command) const;
    // The first window whose title is exactly `title`; empty when none is
    // shown.
    std::string window(const std::string& title) const;
    // A click of the left button at (x, y) of the window's client area.
    void click(const std::string& window, int x, int y) const;
    // Types `text` into the window that has the keyboard.
    void type(const std::string& text) const;
    // A key by its X name ("Escape", "Return").
    void key(const std::string& window, const std::string& name) const;
    // The whole screen; empty when xwd failed.
    ScreenShot shot() const;
    // The window's place on the screen (its client area's left top).
    bool origin(const std::string& window, int& x, int& y) const;

private:
    pid_t pid_ = -1;
    std::string name_;
};

}  // namespace testkit
