// The program's main window and its message loop.
//
// One top-level window over SDL2. Its events reach the program as window
// messages with the Windows numbers and virtual-key codes of
// window_messages.h, in the order they happened: key down/up (system keys
// while Alt is held, and Alt+F4 is only a key: it never closes the window by
// itself), characters as Windows-1251 codes, mouse moves and buttons in
// client pixels, activation, size and close. The loop calls the program's
// idle hook whenever no event waits, as an application idle loop does.
//
// Without a display (SDL's dummy or offscreen driver, or ROVAN_HEADLESS set)
// everything works the same; message boxes then go to the standard error and
// to the installed log hook instead of waiting for a click.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace platform {

// One message. For key messages `wParam` is the virtual key (the character
// code for kWmChar); for mouse messages x and y are the pointer position in
// client pixels; for kWmSize `wParam` is the size type and x, y the client
// size; for kWmActivateApp `wParam` is 1 on activation, 0 on deactivation.
// Messages of the program's own (kWmUser and above) carry two parameters in
// `wParam` and `lParam`.
struct WindowMessage {
    uint32_t message = 0;
    uint32_t wParam = 0;
    int32_t lParam = 0;
    int32_t x = 0;
    int32_t y = 0;
    // Key messages: when the key went down or up, on the millisecond timer
    // (clock.h), which may be earlier than the message's delivery.
    uint32_t time = 0;
};

// How the picture of a logical client area is laid onto the real window.
enum class ClientScaling {
    Origin,     // at (0, 0), unscaled (the window is as big as the client)
    Stretch,    // stretched over the whole window
    Letterbox,  // scaled to fit, aspect kept, centred (desktop full screen)
};

struct WindowSpec {
    std::string title = "rovan";  // UTF-8
    int width = 640;              // client size
    int height = 480;
    bool fullscreen = false;  // desktop full screen; the picture is scaled, the mode never changes
    bool resizable = true;
    bool bordered = true;
    bool visible = false;
    bool openGl = true;  // ask for an OpenGL context; a window without one is made when GL is missing
};

class Window {
public:
    // Null when the window cannot be made (the reason in `lastError()`).
    static std::unique_ptr<Window> create(const WindowSpec& spec);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    using Handler = std::function<void(const WindowMessage&)>;
    void setHandler(Handler handler);

    void show();
    void hide();
    void raise();
    void setTitle(const std::string& utf8);
    // Client size in window pixels (the window is not in full screen).
    void setClientSize(int width, int height);
    void centre();
    void setFullscreen(bool fullscreen);
    void setBordered(bool bordered);
    bool fullscreen() const;
    int clientWidth() const;  // real pixels of the drawable
    int clientHeight() const;

    // The client size the program believes it has and how it maps onto the
    // real window: pointer positions are reported in these logical pixels and
    // presented pictures are laid out by the same rule.
    void setLogicalClient(int width, int height, ClientScaling scaling);
    int logicalWidth() const;
    int logicalHeight() const;
    ClientScaling scaling() const;
    // The destination rectangle of the logical client in real pixels.
    struct Rect {
        int x = 0, y = 0, w = 0, h = 0;
    };
    Rect logicalToReal() const;

    // Cursor: shown or hidden over the client area, moved (logical pixels),
    // captured (pointer events keep coming while a button is held outside).
    void showCursor(bool show);
    void warpCursor(int x, int y);
    void captureMouse(bool capture);

    // Sends kWmDestroy to the handler, then closes the window. Later calls do
    // nothing.
    void destroy();
    bool destroyed() const;

    bool hasOpenGl() const;
    // The SDL window and GL context for the rest of the platform layer.
    void* nativeWindow() const;
    void* glContext() const;
    bool makeGlCurrent() const;

    // Test and tool entry points: put an event into the queue as if the
    // system had sent it, so it takes the same translation as a real one.
    // Scan codes are USB HID usage numbers (4 = A, 0x3A = F1, 0xE2 = left Alt).
    void injectKey(int scanCode, bool down, bool alt = false, bool shift = false, bool ctrl = false);
    // The same, the key having moved at `timeMs` on the millisecond timer
    // (clock.h) rather than now.
    void injectKeyAt(int scanCode, bool down, uint32_t timeMs, bool alt = false);
    void injectText(const std::string& utf8);
    void injectMouseMove(int x, int y);                                           // real window pixels
    void injectMouseButton(int button, bool down, int x, int y, int clicks = 1);  // 1 left, 3 right
    void injectClose();
    void injectFocus(bool gained);
    void injectResize(int width, int height);
    // Queues a message straight to the handler (the program's own messages).
    void postMessage(const WindowMessage& message);

    struct Impl;

private:
    explicit Window(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// The virtual key of a scan code, 0 when the key has none. `numLock` selects
// the digit or the navigation meaning of the keypad keys.
uint32_t virtualKeyOfScanCode(int scanCode, bool numLock = true);

// Runs the loop until `postQuitMessage`: delivers every waiting event, and
// while none waits calls `idle` with the count of idle calls since the last
// event; when it answers false the loop sleeps until the next event. Returns
// the code given to `postQuitMessage`.
int runMessageLoop(const std::function<bool(long idleCount)>& idle);
// Delivers the events waiting now, without idling; false once the quit
// message was posted. For tests and modal waits.
bool pumpMessages();
void postQuitMessage(int code);
bool quitPosted();
void clearQuitMessage();

// True when there is no display to show windows or message boxes on.
bool headless();

// A message box: caption and text in Windows-1251. Headless (or after
// `setMessageBoxesToLog(true)`) the text goes to the standard error and to
// the log hook and the box counts as answered.
void showMessageBox(const std::string& caption, const std::string& text);
// The text with each tab turned into the blanks that reach the next tab stop
// (every `tabWidth` characters of its line; a UTF-8 character counts once):
// SDL's own message box draws a tab as a glyph of its own.
std::string expandTabs(const std::string& text, int tabWidth = 8);
void setMessageBoxesToLog(bool toLog);
void setMessageBoxLogHook(std::function<void(const std::string& caption, const std::string& text)> hook);

// The SDL error text of the last failure of this layer (UTF-8).
std::string lastError();

}  // namespace platform
