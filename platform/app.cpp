// The main window and message loop over SDL2.
#include "platform/app.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/clock.h"
#include "platform/dialog.h"
#include "platform/key_event_time.h"
#include "platform/sdl_support.h"
#include "platform/text.h"
#include "platform/window_messages.h"

namespace platform {

namespace sdl {

namespace {
// Counts the successful acquireVideo calls not yet matched by a releaseVideo. SDL's video starts
// when this leaves 0 and stops when it comes back to 0.
int videoUsers = 0;
std::string errorText;
// The SDL event type that carries posted window messages. 0 means that none is registered yet;
// postedMessageEvent fills it in on first use.
uint32_t postedType = 0;
// The last SIGINT or SIGTERM received and not yet handed to the windows.
volatile std::sig_atomic_t pendingEndSignal = 0;

// Runs in signal context, where little may be done, so it just stores the number in a
// sig_atomic_t. Window handlers are called later, from runMessageLoop or pumpMessages. A second
// signal before that look overwrites the first, and the windows are then asked to close once.
extern "C" void noteEndSignal(int signalNumber) {
    pendingEndSignal = signalNumber;
}
}  // namespace

void installEndSignalHandlers() {
    // The empty braces zero the whole structure, so no sa_flags are set before the handler and the
    // empty mask are filled in.
    struct sigaction action {};
    action.sa_handler = noteEndSignal;
    sigemptyset(&action.sa_mask);
    for (int signalNumber : {SIGINT, SIGTERM}) sigaction(signalNumber, &action, nullptr);
}

// Hands out the noted signal and clears it, so that one signal closes the windows once. 0 means
// that none came since the last call.
int takeEndSignal() {
    const int taken = pendingEndSignal;
    pendingEndSignal = 0;
    return taken;
}

// The first user sets the hints, the signal handlers and SDL's video; later users just raise the
// count. On failure the count is left alone, so a caller that gets false must not call
// releaseVideo, and the next call tries the whole start again.
bool acquireVideo() {
    if (videoUsers == 0) {
        // Closing the last window is a message to the program, not a quit.
        SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
        // Keeps a fullscreen window on the screen when another window takes the focus; SDL may
        // otherwise minimize it.
        SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
        // The program's own handlers take SIGINT and SIGTERM (app.cpp):
        // SDL's are installed only over a default action and taken away
        // again each time its video is shut, which left Ctrl+C to chance.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        // The hint above has to be set before SDL_InitSubSystem, since SDL decides about its
        // signal handlers while it starts up.
        installEndSignalHandlers();
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_TIMER) != 0) {
            setError(SDL_GetError());
            return false;
        }
        KeyEventTimes::enableRawEvents();
    }
    // Reached only when video is running, so each true result stands for exactly one count to give
    // back.
    ++videoUsers;
    return true;
}

// Calls beyond the number of acquires do nothing, because the count is tested before it is
// lowered.
void releaseVideo() {
    if (videoUsers > 0 && --videoUsers == 0) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_TIMER);
        // Forgets the event type along with the video that used it; the next postedMessageEvent
        // call registers a new one.
        postedType = 0;
    }
}

void setError(const std::string& text) {
    errorText = text;
}

// Registers the type on demand and then returns the same number until the last video user leaves.
// Both postMessage and dispatch ask here, which is what makes them agree on the type.
uint32_t postedMessageEvent() {
    if (postedType == 0) postedType = SDL_RegisterEvents(1);
    return postedType;
}

}  // namespace sdl

std::string lastError() {
    return sdl::errorText;
}

namespace {

// quitCode and quitFlag stand in for a quit message in the queue: postQuitMessage sets both, the
// loops test the flag, and they stay set until clearQuitMessage.
int quitCode = 0;
bool quitFlag = false;
// How long an idle wait for events lasts before the pending signals are
// looked at again.
constexpr int kSignalLookMs = 100;
bool boxesToLog = false;
// Called with the caption and text as the caller gave them, whenever showMessageBox writes to
// stderr in place of a box.
std::function<void(const std::string&, const std::string&)> boxLogHook;

}  // namespace

// The state behind a Window. The window pointer is null once destroy has run, and most Window
// methods test it first and then do nothing. Its address is kept in liveWindows from create until
// destroy, so it must stay put for that time.
struct Window::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext gl = nullptr;
    Handler handler;
    // The size in which the program thinks of its client area. It starts as the size asked for in
    // create and is changed by setLogicalClient; the real window may be larger or smaller.
    int logicalW = 0, logicalH = 0;
    ClientScaling scaling = ClientScaling::Origin;
    // True while this window holds one count from acquireVideo; destroy gives that count back and
    // clears the flag.
    bool ownsVideo = false;

    void deliver(const WindowMessage& m) {
        if (handler) handler(m);
    }
    void realToLogical(int& x, int& y) const;
};

namespace {

// Windows in order of creation, not owned here. The front one is the oldest still alive: it gets
// events that match no window and is the parent of message boxes.
std::vector<Window::Impl*> liveWindows;

// The system or a signal asked the program to end: every window is asked to
// close, as a click on its close box would, so the program's own close path
// (its release chain, its quit) runs.
void closeEveryWindow() {
    // Walks a copy because a handler may destroy its window while handling kWmClose, and destroy
    // erases from liveWindows, which would upset a loop over the list itself.
    for (Window::Impl* w : std::vector<Window::Impl*>(liveWindows))
        w->deliver(WindowMessage{kWmClose, 0, 0, 0, 0});
}

// A SIGINT or SIGTERM noted since the last look closes the windows.
void handleEndSignal() {
    if (sdl::takeEndSignal() != 0) closeEveryWindow();
}

// Maps SDL's window id to the window's state. The result is null only when no window is alive, so
// callers have to test it.
Window::Impl* findWindow(uint32_t windowId) {
    for (Window::Impl* w : liveWindows)
        if (w->window && SDL_GetWindowID(w->window) == windowId) return w;
    // Events made without a window (some drivers) go to the main window.
    return liveWindows.empty() ? nullptr : liveWindows.front();
}

// Characters that a Windows window receives as kWmChar from the key itself
// rather than from text input.
uint32_t controlCharOf(uint32_t vk) {
    // The numbers are the ASCII codes of backspace, tab, carriage return and escape. 0 tells
    // dispatchKey to send no kWmChar.
    switch (vk) {
        case kVkBack:
            return 8;
        case kVkTab:
            return 9;
        case kVkReturn:
            return 13;
        case kVkEscape:
            return 27;
        default:
            return 0;
    }
}

// The server stamps of the raw key events, for the SDL key events that
// follow them.
KeyEventTimes keyEventTimes;

// Turns one SDL key event into a key message and, for a few keys, a kWmChar after it. Printable
// characters do not come from here but from SDL's text events through dispatchText. Keys without a
// virtual key code are dropped.
void dispatchKey(Window::Impl* w, const SDL_KeyboardEvent& k) {
    const bool numLock = (k.keysym.mod & KMOD_NUM) != 0;
    uint32_t vk = virtualKeyOfScanCode(k.keysym.scancode, numLock);
    if (vk == 0) return;
    // The Alt key itself counts as Alt whatever the modifiers say, because on its release they may
    // no longer include it. Its press and release are thus both system keys when Ctrl is up.
    const bool alt = (k.keysym.mod & KMOD_ALT) != 0 || vk == kVkMenu;
    const bool ctrl = (k.keysym.mod & KMOD_CTRL) != 0;
    // Alt (without Ctrl) and F10 make system keys, as on Windows.
    const bool system = (alt && !ctrl) || vk == kVkF10;
    WindowMessage m;
    if (k.type == SDL_KEYDOWN) {
        m.message = system ? kWmSysKeyDown : kWmKeyDown;
    } else {
        m.message = system ? kWmSysKeyUp : kWmKeyUp;
    }
    m.wParam = vk;
    // When the key moved: the window system's stamp where one came with the
    // event, else the event's age on SDL's clock taken from the timer.
    m.time = keyEventTimes.take(millisecondTimer() - (SDL_GetTicks() - k.timestamp));
    w->deliver(m);
    // The character comes after its key message and only for a press. Repeats of a held key are
    // presses too, so a held Backspace sends a kWmChar each time.
    if (k.type == SDL_KEYDOWN && !alt && !ctrl) {
        uint32_t c = controlCharOf(vk);
        if (c != 0) w->deliver(WindowMessage{kWmChar, c, 0, 0, 0});
    }
}

void dispatchText(Window::Impl* w, const char* utf8) {
    // What the game's texts cannot hold is not typed at all.
    std::string bytes = typedCp1251(utf8);
    // One message goes out per byte, which is one per character in this single-byte code page. The
    // unsigned type keeps Cyrillic letters positive: the byte 0xC0 arrives as 192.
    for (unsigned char c : bytes) w->deliver(WindowMessage{kWmChar, c, 0, 0, 0});
}

// Handlers get the pointer in logical coordinates. SDL's coordinates are converted here, so the
// injected mouse events, which pass through the queue, are converted as well.
void dispatchMouse(Window::Impl* w, uint32_t message, int x, int y) {
    w->realToLogical(x, y);
    WindowMessage m;
    m.message = message;
    m.x = x;
    m.y = y;
    w->deliver(m);
}

void dispatchWindowEvent(Window::Impl* w, const SDL_WindowEvent& e) {
    switch (e.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            // The wParam of kWmActivateApp is 1 when the window gains the focus and 0 when it
            // loses it.
            w->deliver(WindowMessage{kWmActivateApp, 1, 0, 0, 0});
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            w->deliver(WindowMessage{kWmActivateApp, 0, 0, 0, 0});
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED: {
            // The event carries just the new size, so the kind of change is read from the window's
            // present flags. Minimized is tested first and wins when both flags are set.
            uint32_t flags = SDL_GetWindowFlags(w->window);
            uint32_t type = (flags & SDL_WINDOW_MINIMIZED)   ? kSizeMinimized
                            : (flags & SDL_WINDOW_MAXIMIZED) ? kSizeMaximized
                                                             : kSizeRestored;
            // The size is passed on as SDL reports it, not scaled to the logical client as mouse
            // positions are.
            w->deliver(WindowMessage{kWmSize, type, 0, e.data1, e.data2});
            break;
        }
        case SDL_WINDOWEVENT_MINIMIZED:
            w->deliver(WindowMessage{kWmSize, kSizeMinimized, 0, 0, 0});
            break;
        case SDL_WINDOWEVENT_CLOSE:
            w->deliver(WindowMessage{kWmClose, 0, 0, 0, 0});
            break;
        case SDL_WINDOWEVENT_EXPOSED:
            w->deliver(WindowMessage{kWmPaint, 0, 0, 0, 0});
            break;
        default:
            break;
    }
}

// Routes one SDL event to its window. Both message loops call it for every event they take from
// the queue, so handlers run inside this call and may post a quit or destroy a window before it
// returns.
void dispatch(const SDL_Event& e) {
    // A raw event's note belongs to the SDL key event right after it.
    if (e.type == SDL_SYSWMEVENT) {
        keyEventTimes.note(e, millisecondTimer());
        return;
    }
    // Any other event in between breaks the pairing, so the note is taken and thrown away;
    // otherwise a later key event would get a stamp that is not its own.
    if (e.type != SDL_KEYDOWN && e.type != SDL_KEYUP) keyEventTimes.take(0);
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (Window::Impl* w = findWindow(e.key.windowID)) dispatchKey(w, e.key);
            break;
        case SDL_TEXTINPUT:
            if (Window::Impl* w = findWindow(e.text.windowID)) dispatchText(w, e.text.text);
            break;
        case SDL_MOUSEMOTION:
            if (Window::Impl* w = findWindow(e.motion.windowID))
                dispatchMouse(w, kWmMouseMove, e.motion.x, e.motion.y);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            Window::Impl* w = findWindow(e.button.windowID);
            if (!w) break;
            const bool down = e.type == SDL_MOUSEBUTTONDOWN;
            // The second press of a double click arrives as a double-click
            // message in place of a button-down, as on Windows.
            const bool dbl = down && e.button.clicks == 2;
            uint32_t m = 0;
            if (e.button.button == SDL_BUTTON_LEFT)
                m = dbl ? kWmLButtonDblClk : down ? kWmLButtonDown : kWmLButtonUp;
            else if (e.button.button == SDL_BUTTON_RIGHT)
                m = dbl ? kWmRButtonDblClk : down ? kWmRButtonDown : kWmRButtonUp;
            else if (e.button.button == SDL_BUTTON_MIDDLE)
                m = down ? kWmMButtonDown : kWmMButtonUp;
            // m is still 0 for buttons other than left, right and middle, and those send nothing.
            if (m != 0) dispatchMouse(w, m, e.button.x, e.button.y);
            break;
        }
        case SDL_WINDOWEVENT:
            if (Window::Impl* w = findWindow(e.window.windowID)) dispatchWindowEvent(w, e.window);
            break;
        case SDL_QUIT:
            closeEveryWindow();
            break;
        default:
            // The type is known only at run time, so it cannot be a case label and is compared
            // here.
            if (e.type == sdl::postedMessageEvent()) {
                Window::Impl* w = findWindow(e.user.windowID);
                if (!w) break;
                // Undoes the packing of postMessage: data1 holds wParam above lParam, data2 holds
                // x above y. For example 0x00000001FFFFFFFF in data1 gives wParam 1 and lParam -1,
                // the cast through uint32_t restoring the sign. The message's time is not carried.
                const uint64_t a = reinterpret_cast<uintptr_t>(e.user.data1);
                const uint64_t b = reinterpret_cast<uintptr_t>(e.user.data2);
                WindowMessage m;
                m.message = static_cast<uint32_t>(e.user.code);
                m.wParam = static_cast<uint32_t>(a >> 32);
                m.lParam = static_cast<int32_t>(static_cast<uint32_t>(a));
                m.x = static_cast<int32_t>(static_cast<uint32_t>(b >> 32));
                m.y = static_cast<int32_t>(static_cast<uint32_t>(b));
                w->deliver(m);
            }
            break;
    }
}

}  // namespace

// Converts a point in the window to logical coordinates, in place. With Origin scaling or an empty
// logical size the point stays as it is. Points on the letterbox bars are not clamped and come out
// below 0 or beyond the logical size.
void Window::Impl::realToLogical(int& x, int& y) const {
    if (scaling == ClientScaling::Origin || logicalW <= 0 || logicalH <= 0) return;
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window, &ww, &wh);
    int dx = 0, dy = 0, dw = ww, dh = wh;
    if (scaling == ClientScaling::Letterbox && ww > 0 && wh > 0) {
        // Compares the two aspect ratios by cross-multiplying, in 64 bits to avoid overflow and
        // rounding. A 1920x1080 window with a 640x480 client gives 921600 > 691200, so the window
        // is too wide: dw is 1440 and the bars left and right are 240 each.
        if (static_cast<int64_t>(ww) * logicalH > static_cast<int64_t>(wh) * logicalW) {
            dw = static_cast<int>(static_cast<int64_t>(wh) * logicalW / logicalH);
            dx = (ww - dw) / 2;
        } else {
            dh = static_cast<int>(static_cast<int64_t>(ww) * logicalH / logicalW);
            dy = (wh - dh) / 2;
        }
    }
    // Guards the divisions below, for instance when the window reports no size.
    if (dw <= 0 || dh <= 0) return;
    // In the 1920x1080 example, x 960 becomes (960 - 240) * 640 / 1440 = 320, the middle of the
    // 640 logical columns.
    x = static_cast<int>(static_cast<int64_t>(x - dx) * logicalW / dw);
    y = static_cast<int>(static_cast<int64_t>(y - dy) * logicalH / dh);
}

Window::Window(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

// Makes the window and enters it in liveWindows, or returns null with the reason in lastError.
// OpenGL is a wish: if it cannot be had, a plain window is returned, so a caller that asked for it
// must check hasOpenGl. Scaling starts as Origin with the logical size equal to the size asked
// for.
std::unique_ptr<Window> Window::create(const WindowSpec& spec) {
    if (!sdl::acquireVideo()) return nullptr;
    auto impl = std::make_unique<Impl>();
    impl->ownsVideo = true;
    uint32_t flags = spec.visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
    if (spec.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (!spec.bordered) flags |= SDL_WINDOW_BORDERLESS;
    if (spec.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    // A width or height of zero or less becomes 1, which keeps the logical size positive from the
    // start.
    const int w = spec.width > 0 ? spec.width : 1;
    const int h = spec.height > 0 ? spec.height : 1;
    if (spec.openGl) {
        // These attributes apply to windows and contexts made afterwards, so they have to be set
        // before SDL_CreateWindow.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
        impl->window = SDL_CreateWindow(spec.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w,
                                        h, flags | SDL_WINDOW_OPENGL);
        if (impl->window) {
            impl->gl = SDL_GL_CreateContext(impl->window);
            if (!impl->gl) {
                // A window without its context is of no use here. Clearing the pointer sends
                // control to the plain creation below.
                SDL_DestroyWindow(impl->window);
                impl->window = nullptr;
            } else {
                // Buffer swaps do not wait for the display's refresh.
                SDL_GL_SetSwapInterval(0);
            }
        }
    }
    if (!impl->window)
        impl->window =
            SDL_CreateWindow(spec.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!impl->window) {
        sdl::setError(SDL_GetError());
        // Gives back the count taken at the top, since no Window will exist to do it.
        sdl::releaseVideo();
        return nullptr;
    }
    impl->logicalW = w;
    impl->logicalH = h;
    // Lets SDL send the text events from which dispatchText makes kWmChar messages.
    SDL_StartTextInput();
    liveWindows.push_back(impl.get());
    return std::unique_ptr<Window>(new Window(std::move(impl)));
}

Window::~Window() {
    // The handler goes first so that destroy sends no kWmDestroy into an owner that may be partly
    // torn down. Only an explicit destroy call is reported to the handler.
    impl_->handler = nullptr;
    destroy();
}

void Window::setHandler(Handler handler) {
    impl_->handler = std::move(handler);
}

void Window::show() {
    if (impl_->window) SDL_ShowWindow(impl_->window);
}
void Window::hide() {
    if (impl_->window) SDL_HideWindow(impl_->window);
}
void Window::raise() {
    if (impl_->window) SDL_RaiseWindow(impl_->window);
}
void Window::setTitle(const std::string& utf8) {
    if (impl_->window) SDL_SetWindowTitle(impl_->window, utf8.c_str());
}
void Window::setClientSize(int width, int height) {
    if (impl_->window && width > 0 && height > 0) SDL_SetWindowSize(impl_->window, width, height);
}
void Window::centre() {
    if (impl_->window) SDL_SetWindowPosition(impl_->window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
}
void Window::setFullscreen(bool fullscreen) {
    if (impl_->window) SDL_SetWindowFullscreen(impl_->window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}
void Window::setBordered(bool bordered) {
    if (impl_->window) SDL_SetWindowBordered(impl_->window, bordered ? SDL_TRUE : SDL_FALSE);
}
bool Window::fullscreen() const {
    // The desktop fullscreen constant includes SDL's plain fullscreen bit, so either kind of
    // fullscreen gives true.
    return impl_->window && (SDL_GetWindowFlags(impl_->window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}
namespace {
// The drawable's real pixels for a GL window, the window's size otherwise.
void clientSize(SDL_Window* window, bool gl, int& w, int& h) {
    // A destroyed window measures 0 by 0.
    w = h = 0;
    if (!window) return;
    if (gl)
        SDL_GL_GetDrawableSize(window, &w, &h);
    else
        SDL_GetWindowSize(window, &w, &h);
}
}  // namespace

int Window::clientWidth() const {
    int w = 0, h = 0;
    clientSize(impl_->window, impl_->gl != nullptr, w, h);
    return w;
}
int Window::clientHeight() const {
    int w = 0, h = 0;
    clientSize(impl_->window, impl_->gl != nullptr, w, h);
    return h;
}

// Only changes how coordinates are mapped; the real window keeps its size. A width or height of
// zero or less turns the scaling of the pointer off.
void Window::setLogicalClient(int width, int height, ClientScaling scaling) {
    impl_->logicalW = width;
    impl_->logicalH = height;
    impl_->scaling = scaling;
}
int Window::logicalWidth() const {
    return impl_->logicalW;
}
int Window::logicalHeight() const {
    return impl_->logicalH;
}
ClientScaling Window::scaling() const {
    return impl_->scaling;
}

// The rectangle of the client area that the logical picture covers, in the pixels of clientWidth
// and clientHeight. It uses the same aspect test as realToLogical, and the two must change
// together or the pointer will not match the picture.
Window::Rect Window::logicalToReal() const {
    Rect r;
    const int cw = clientWidth(), ch = clientHeight();
    const int lw = impl_->logicalW, lh = impl_->logicalH;
    switch (impl_->scaling) {
        case ClientScaling::Origin:
            r = {0, 0, lw, lh};
            break;
        case ClientScaling::Stretch:
            r = {0, 0, cw, ch};
            break;
        case ClientScaling::Letterbox:
            if (lw <= 0 || lh <= 0) {
                r = {0, 0, cw, ch};
            } else if (static_cast<int64_t>(cw) * lh > static_cast<int64_t>(ch) * lw) {
                r.h = ch;
                r.w = static_cast<int>(static_cast<int64_t>(ch) * lw / lh);
                r.x = (cw - r.w) / 2;
            } else {
                r.w = cw;
                r.h = static_cast<int>(static_cast<int64_t>(cw) * lh / lw);
                r.y = (ch - r.h) / 2;
            }
            break;
    }
    return r;
}

void Window::showCursor(bool show) {
    SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

// Takes logical coordinates, as handlers receive them. With Origin scaling they go to SDL
// unchanged.
void Window::warpCursor(int x, int y) {
    if (!impl_->window) return;
    if (impl_->scaling != ClientScaling::Origin && impl_->logicalW > 0 && impl_->logicalH > 0) {
        // Logical to window pixels: the inverse of the pointer mapping.
        int ww = 0, wh = 0;
        SDL_GetWindowSize(impl_->window, &ww, &wh);
        const int cw = clientWidth(), ch = clientHeight();
        Rect r = logicalToReal();
        if (cw > 0 && ch > 0) {
            // First to drawable pixels, then by ww / cw to window units, since the two sizes can
            // differ for a GL window. With both at 1920, logical x 320 gives 240 + 320 * 1440 /
            // 640 = 960, the point that realToLogical maps back to 320.
            x = static_cast<int>((r.x + static_cast<int64_t>(x) * r.w / impl_->logicalW) * ww / cw);
            y = static_cast<int>((r.y + static_cast<int64_t>(y) * r.h / impl_->logicalH) * wh / ch);
        }
    }
    SDL_WarpMouseInWindow(impl_->window, x, y);
}

void Window::captureMouse(bool capture) {
    // Not every driver can capture; the program works without it.
    SDL_CaptureMouse(capture ? SDL_TRUE : SDL_FALSE);
}

// Takes the window down once; later calls return at the first line. The handler hears kWmDestroy
// while the window and its context still exist, and only then is the window dropped from the list,
// so no further events are routed to it.
void Window::destroy() {
    if (!impl_->window) return;
    impl_->deliver(WindowMessage{kWmDestroy, 0, 0, 0, 0});
    for (size_t i = 0; i < liveWindows.size(); ++i)
        if (liveWindows[i] == impl_.get()) liveWindows.erase(liveWindows.begin() + static_cast<long>(i));
    if (impl_->gl) {
        // The context is released from the thread before it is deleted, and deleted before its
        // window.
        SDL_GL_MakeCurrent(impl_->window, nullptr);
        SDL_GL_DeleteContext(impl_->gl);
        impl_->gl = nullptr;
    }
    SDL_DestroyWindow(impl_->window);
    impl_->window = nullptr;
    if (impl_->ownsVideo) {
        impl_->ownsVideo = false;
        // Comes last because it may shut SDL's video, which the calls above still need.
        sdl::releaseVideo();
    }
}

bool Window::destroyed() const {
    return impl_->window == nullptr;
}
bool Window::hasOpenGl() const {
    return impl_->gl != nullptr;
}
void* Window::nativeWindow() const {
    return impl_->window;
}
void* Window::glContext() const {
    return impl_->gl;
}
// False both without a context and when SDL refuses, so callers can use it as the test before
// drawing.
bool Window::makeGlCurrent() const {
    return impl_->gl && SDL_GL_MakeCurrent(impl_->window, impl_->gl) == 0;
}

namespace {

// Builds a key event like SDL's own, addressed to the given window, for the injecting methods
// below.
SDL_Event keyEvent(SDL_Window* window, int scanCode, bool down, bool alt, bool shift, bool ctrl) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = SDL_GetWindowID(window);
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = static_cast<SDL_Scancode>(scanCode);
    e.key.keysym.sym = SDL_GetKeyFromScancode(e.key.keysym.scancode);
    // Num Lock is always on in made events, so injected keypad scan codes reach the handler as
    // digits rather than as arrows and the like.
    uint16_t mod = KMOD_NUM;
    if (alt) mod |= KMOD_LALT;
    if (shift) mod |= KMOD_LSHIFT;
    if (ctrl) mod |= KMOD_LCTRL;
    e.key.keysym.mod = mod;
    return e;
}

}  // namespace

void Window::injectKeyAt(int scanCode, bool down, uint32_t timeMs, bool alt) {
    if (!impl_->window) return;
    SDL_Event e = keyEvent(impl_->window, scanCode, down, alt, false, false);
    // SDL's own stamp, taken back by the event's age on the timer. The queue
    // is filled directly: pushing would stamp the event with the present.
    e.key.timestamp = SDL_GetTicks() - (millisecondTimer() - timeMs);
    SDL_PeepEvents(&e, 1, SDL_ADDEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
}

// The event waits in the queue until a message loop takes it. It brings no text: for printable
// characters injectText is needed as well.
void Window::injectKey(int scanCode, bool down, bool alt, bool shift, bool ctrl) {
    if (!impl_->window) return;
    SDL_Event e = keyEvent(impl_->window, scanCode, down, alt, shift, ctrl);
    SDL_PushEvent(&e);
}

void Window::injectText(const std::string& utf8) {
    if (!impl_->window) return;
    // One event holds at most 31 bytes; cut only between characters.
    size_t pos = 0;
    while (pos < utf8.size()) {
        size_t n = std::min<size_t>(utf8.size() - pos, SDL_TEXTINPUTEVENT_TEXT_SIZE - 1);
        // Steps back while the first byte left out is a UTF-8 continuation byte. For 40 bytes of
        // two-byte letters, n starts at 31, the byte at 31 is a second half, and so 30 bytes go
        // first and 10 after.
        while (n > 0 && pos + n < utf8.size() && (static_cast<unsigned char>(utf8[pos + n]) & 0xC0) == 0x80)
            --n;
        // Only malformed text, a long run of continuation bytes, gets here with 0; without the
        // break the loop would never advance.
        if (n == 0) break;
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        e.text.windowID = SDL_GetWindowID(impl_->window);
        // The event was zeroed and n is at most one less than the buffer, so the text stays
        // terminated.
        std::memcpy(e.text.text, utf8.data() + pos, n);
        SDL_PushEvent(&e);
        pos += n;
    }
}

// x and y are window coordinates, as from a real mouse, not logical ones; dispatchMouse converts
// them.
void Window::injectMouseMove(int x, int y) {
    if (!impl_->window) return;
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = SDL_GetWindowID(impl_->window);
    e.motion.x = x;
    e.motion.y = y;
    SDL_PushEvent(&e);
}

// The button is SDL's number for it. A double click needs clicks at 2 on the second press, because
// dispatch goes by that count and not by timing.
void Window::injectMouseButton(int button, bool down, int x, int y, int clicks) {
    if (!impl_->window) return;
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = SDL_GetWindowID(impl_->window);
    e.button.button = static_cast<uint8_t>(button);
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = static_cast<uint8_t>(clicks);
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
}

namespace {
void pushWindowEvent(SDL_Window* window, uint8_t event, int data1 = 0, int data2 = 0) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SDL_GetWindowID(window);
    e.window.event = event;
    e.window.data1 = data1;
    e.window.data2 = data2;
    SDL_PushEvent(&e);
}
}  // namespace

void Window::injectClose() {
    if (impl_->window) pushWindowEvent(impl_->window, SDL_WINDOWEVENT_CLOSE);
}
void Window::injectFocus(bool gained) {
    if (impl_->window)
        pushWindowEvent(impl_->window, gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST);
}
// Only reports a new size to the handler; the real window is left as it is, and the size type
// still comes from its actual flags.
void Window::injectResize(int width, int height) {
    if (impl_->window) pushWindowEvent(impl_->window, SDL_WINDOWEVENT_SIZE_CHANGED, width, height);
}

// Queues a message for the handler instead of calling it, so it arrives in turn with the input
// events. Does nothing once the window is destroyed.
void Window::postMessage(const WindowMessage& message) {
    if (!impl_->window) return;
    SDL_Event e{};
    e.type = sdl::postedMessageEvent();
    e.user.windowID = SDL_GetWindowID(impl_->window);
    e.user.code = static_cast<int32_t>(message.message);
    // Two 32-bit fields share each of the event's two pointers, which relies on pointers of 64
    // bits. The casts to uint32_t keep a negative lParam or y from spreading its sign bits over
    // the upper half.
    const uint64_t a = (static_cast<uint64_t>(message.wParam) << 32) | static_cast<uint32_t>(message.lParam);
    const uint64_t b =
        (static_cast<uint64_t>(static_cast<uint32_t>(message.x)) << 32) | static_cast<uint32_t>(message.y);
    e.user.data1 = reinterpret_cast<void*>(static_cast<uintptr_t>(a));
    e.user.data2 = reinterpret_cast<void*>(static_cast<uintptr_t>(b));
    SDL_PushEvent(&e);
}

// Scan codes name places on the keyboard, not the letters printed there, so the result does not
// follow the user's layout. 0 means that the key has no code here, and dispatchKey then drops it.
uint32_t virtualKeyOfScanCode(int scanCode, bool numLock) {
    if (scanCode >= SDL_SCANCODE_A && scanCode <= SDL_SCANCODE_Z)
        return kVkA + static_cast<uint32_t>(scanCode - SDL_SCANCODE_A);
    // SDL numbers the digit keys 1 to 9 and then 0, so the 0 key falls outside this range and is
    // handled in the switch.
    if (scanCode >= SDL_SCANCODE_1 && scanCode <= SDL_SCANCODE_9)
        return kVk0 + 1 + static_cast<uint32_t>(scanCode - SDL_SCANCODE_1);
    if (scanCode >= SDL_SCANCODE_F1 && scanCode <= SDL_SCANCODE_F12)
        return kVkF1 + static_cast<uint32_t>(scanCode - SDL_SCANCODE_F1);
    // F13 to F24 are a separate block in SDL but continue the F keys here: F14 gives kVkF1 + 12 +
    // 1.
    if (scanCode >= SDL_SCANCODE_F13 && scanCode <= SDL_SCANCODE_F24)
        return kVkF1 + 12 + static_cast<uint32_t>(scanCode - SDL_SCANCODE_F13);
    if (scanCode >= SDL_SCANCODE_KP_1 && scanCode <= SDL_SCANCODE_KP_9) {
        const int digit = 1 + scanCode - SDL_SCANCODE_KP_1;
        if (numLock) return kVkNumpad0 + static_cast<uint32_t>(digit);
        // Indexed by the keypad digit, for when Num Lock is off: key 7 gives kVkHome, key 2 gives
        // kVkDown.
        static const uint32_t nav[10] = {kVkInsert, kVkEnd,   kVkDown, kVkNext, kVkLeft,
                                         kVkClear,  kVkRight, kVkHome, kVkUp,   kVkPrior};
        return nav[digit];
    }
    switch (scanCode) {
        case SDL_SCANCODE_0:
            return kVk0;
        case SDL_SCANCODE_KP_0:
            return numLock ? kVkNumpad0 : kVkInsert;
        case SDL_SCANCODE_KP_PERIOD:
            return numLock ? kVkDecimal : kVkDelete;
        case SDL_SCANCODE_RETURN:
            return kVkReturn;
        case SDL_SCANCODE_RETURN2:
            return kVkReturn;
        case SDL_SCANCODE_KP_ENTER:
            return kVkReturn;
        case SDL_SCANCODE_ESCAPE:
            return kVkEscape;
        case SDL_SCANCODE_BACKSPACE:
            return kVkBack;
        case SDL_SCANCODE_TAB:
            return kVkTab;
        case SDL_SCANCODE_SPACE:
            return kVkSpace;
        case SDL_SCANCODE_MINUS:
            return kVkOemMinus;
        case SDL_SCANCODE_EQUALS:
            return kVkOemPlus;
        case SDL_SCANCODE_LEFTBRACKET:
            return kVkOem4;
        case SDL_SCANCODE_RIGHTBRACKET:
            return kVkOem6;
        case SDL_SCANCODE_BACKSLASH:
            return kVkOem5;
        case SDL_SCANCODE_NONUSHASH:
            return kVkOem5;
        case SDL_SCANCODE_SEMICOLON:
            return kVkOem1;
        case SDL_SCANCODE_APOSTROPHE:
            return kVkOem7;
        case SDL_SCANCODE_GRAVE:
            return kVkOem3;
        case SDL_SCANCODE_COMMA:
            return kVkOemComma;
        case SDL_SCANCODE_PERIOD:
            return kVkOemPeriod;
        case SDL_SCANCODE_SLASH:
            return kVkOem2;
        case SDL_SCANCODE_NONUSBACKSLASH:
            return kVkOem102;
        case SDL_SCANCODE_CAPSLOCK:
            return kVkCapital;
        case SDL_SCANCODE_PRINTSCREEN:
            return kVkSnapshot;
        case SDL_SCANCODE_SYSREQ:
            return kVkSnapshot;
        case SDL_SCANCODE_SCROLLLOCK:
            return kVkScroll;
        case SDL_SCANCODE_PAUSE:
            return kVkPause;
        case SDL_SCANCODE_INSERT:
            return kVkInsert;
        case SDL_SCANCODE_HOME:
            return kVkHome;
        case SDL_SCANCODE_PAGEUP:
            return kVkPrior;
        case SDL_SCANCODE_DELETE:
            return kVkDelete;
        case SDL_SCANCODE_END:
            return kVkEnd;
        case SDL_SCANCODE_PAGEDOWN:
            return kVkNext;
        case SDL_SCANCODE_RIGHT:
            return kVkRight;
        case SDL_SCANCODE_LEFT:
            return kVkLeft;
        case SDL_SCANCODE_DOWN:
            return kVkDown;
        case SDL_SCANCODE_UP:
            return kVkUp;
        case SDL_SCANCODE_NUMLOCKCLEAR:
            return kVkNumLock;
        case SDL_SCANCODE_KP_DIVIDE:
            return kVkDivide;
        case SDL_SCANCODE_KP_MULTIPLY:
            return kVkMultiply;
        case SDL_SCANCODE_KP_MINUS:
            return kVkSubtract;
        case SDL_SCANCODE_KP_PLUS:
            return kVkAdd;
        case SDL_SCANCODE_KP_COMMA:
            return kVkSeparator;
        case SDL_SCANCODE_KP_EQUALS:
            return kVkOemPlus;
        case SDL_SCANCODE_APPLICATION:
            return kVkApps;
        case SDL_SCANCODE_MENU:
            return kVkApps;
        case SDL_SCANCODE_EXECUTE:
            return kVkExecute;
        case SDL_SCANCODE_HELP:
            return kVkHelp;
        case SDL_SCANCODE_SELECT:
            return kVkSelect;
        case SDL_SCANCODE_CANCEL:
            return kVkCancel;
        case SDL_SCANCODE_CLEAR:
            return kVkClear;
        case SDL_SCANCODE_SLEEP:
            return kVkSleep;
        case SDL_SCANCODE_MUTE:
            return kVkVolumeMute;
        case SDL_SCANCODE_VOLUMEDOWN:
            return kVkVolumeDown;
        case SDL_SCANCODE_VOLUMEUP:
            return kVkVolumeUp;
        case SDL_SCANCODE_AUDIONEXT:
            return kVkMediaNextTrack;
        case SDL_SCANCODE_AUDIOPREV:
            return kVkMediaPrevTrack;
        case SDL_SCANCODE_AUDIOSTOP:
            return kVkMediaStop;
        case SDL_SCANCODE_AUDIOPLAY:
            return kVkMediaPlayPause;
        // The window sees the generic modifier keys, as window messages do.
        case SDL_SCANCODE_LSHIFT:
        case SDL_SCANCODE_RSHIFT:
            return kVkShift;
        case SDL_SCANCODE_LCTRL:
        case SDL_SCANCODE_RCTRL:
            return kVkControl;
        case SDL_SCANCODE_LALT:
        case SDL_SCANCODE_RALT:
            return kVkMenu;
        case SDL_SCANCODE_LGUI:
            return kVkLWin;
        case SDL_SCANCODE_RGUI:
            return kVkRWin;
        default:
            return 0;
    }
}

// Runs until a quit is posted and returns its code. Waiting events go first, one per turn; idle
// runs only when the queue is empty. It returns true to be called again at once and false to let
// the loop wait. The quit flag is not cleared here, so a later call returns immediately unless
// clearQuitMessage comes first.
int runMessageLoop(const std::function<bool(long)>& idle) {
    long idleCount = 0;
    while (!quitFlag) {
        handleEndSignal();
        // Closing the windows may have posted the quit; without this test one more event would be
        // handled after it.
        if (quitFlag) break;
        SDL_Event e;
        if (SDL_PollEvent(&e)) {
            dispatch(e);
            idleCount = 0;
            continue;
        }
        // The argument counts the idle calls since the last event: 0, 1, 2 and so on. A wait that
        // times out does not reset it, so it keeps rising while nothing happens.
        if (idle && idle(idleCount++)) continue;
        if (quitFlag) break;
        // A signal does not wake the wait: it is looked at between waits.
        if (SDL_WaitEventTimeout(&e, kSignalLookMs)) {
            dispatch(e);
            idleCount = 0;
        }
    }
    return quitCode;
}

// Empties the queue without waiting, for code that runs its own loop. False means that a quit was
// posted, and events still queued at that moment stay there.
bool pumpMessages() {
    handleEndSignal();
    SDL_Event e;
    while (!quitFlag && SDL_PollEvent(&e)) dispatch(e);
    return !quitFlag;
}

// Only sets the flag; the handler that calls it runs on to its end. With several calls the last
// code wins.
void postQuitMessage(int code) {
    quitCode = code;
    quitFlag = true;
}
bool quitPosted() {
    return quitFlag;
}
void clearQuitMessage() {
    quitFlag = false;
    quitCode = 0;
}

// Decides whether boxes can be shown, from the environment alone. ROVAN_HEADLESS set to anything
// but an empty text or "0" forces true; "0" does not force false but leaves the choice to the
// video driver and then to whether an X11 or Wayland display is named.
bool headless() {
    const char* h = std::getenv("ROVAN_HEADLESS");
    if (h && *h && std::strcmp(h, "0") != 0) return true;
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0)) return true;
    const char* x = std::getenv("DISPLAY");
    const char* wl = std::getenv("WAYLAND_DISPLAY");
    return !(x && *x) && !(wl && *wl);
}

void setMessageBoxesToLog(bool toLog) {
    boxesToLog = toLog;
}

void setMessageBoxLogHook(std::function<void(const std::string&, const std::string&)> hook) {
    boxLogHook = std::move(hook);
}

// Replaces tabs by blanks up to the next multiple of tabWidth, counting columns afresh on each
// line. Expects UTF-8.
std::string expandTabs(const std::string& text, int tabWidth) {
    // Keeps the remainder below from dividing by zero.
    if (tabWidth < 1) tabWidth = 1;
    std::string out;
    out.reserve(text.size());
    int column = 0;
    for (const char c : text) {
        if (c == '\t') {
            // With a width of 8, a tab after "ab" stands at column 2 and gives 6 blanks; a tab
            // already at column 8 gives a full 8.
            const int blanks = tabWidth - column % tabWidth;
            out.append(static_cast<size_t>(blanks), ' ');
            column += blanks;
            continue;
        }
        out += c;
        if (c == '\n')
            column = 0;
        else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)  // not a UTF-8 continuation byte
            ++column;
    }
    return out;
}

// Takes caption and text in code page 1251 and converts them for display; the log hook gets the
// unconverted strings.
void showMessageBox(const std::string& caption, const std::string& text) {
    const std::string c = cp1251ToUtf8(caption);
    const std::string t = cp1251ToUtf8(text);
    if (boxesToLog || headless()) {
        std::fprintf(stderr, "[%s] %s\n", c.c_str(), t.c_str());
        if (boxLogHook) boxLogHook(caption, text);
        return;
    }
    // With no window alive the parent is null, and SDL shows the box on its own.
    SDL_Window* parent = liveWindows.empty() ? nullptr : liveWindows.front()->window;
    // Without SDL's own boxes (no message system for the video driver) the
    // box is GTK's, where the windows are on a screen; only without either
    // does the text go to the terminal.
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool onScreen = driver && (std::strcmp(driver, "x11") == 0 || std::strcmp(driver, "wayland") == 0);
    // SDL returns 0 when its box was shown, so the second box is tried only after a failure, and
    // the terminal only when that is not possible or fails too. Tabs are expanded for SDL's box
    // alone.
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, c.c_str(), expandTabs(t).c_str(), parent) != 0 &&
        !(onScreen && showStandaloneMessage(c, t))) {
        std::fprintf(stderr, "[%s] %s\n", c.c_str(), t.c_str());
        if (boxLogHook) boxLogHook(caption, text);
    }
    // The keys come back to the game's window: without a window manager the
    // keyboard would stay with the closed box's parent (the screen), and
    // the game would hear no key again.
    if (parent && onScreen) SDL_SetWindowInputFocus(parent);
}

}  // namespace platform
