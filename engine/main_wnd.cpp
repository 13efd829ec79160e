// The main window's message handlers.
#include "engine/main_wnd.h"

#include "engine/display_device.h"
#include "engine/input_event.h"
#include "engine/release_chain.h"
#include "engine/sys_appl.h"
#include "platform/window_messages.h"

namespace {
// Ties the platform window to the engine: the constructor makes it, registers it as the display's
// window and routes its messages into handle, which turns them into input events and into flags
// and size requests on the application object. theMainWindow lets setCursorPosition reach the
// window; it is set only once the window exists and is cleared by the destructor. Closing goes
// from the close message through destroy to the destroy message, whose handler runs the release
// chain and posts the quit message.
qvMainWnd* theMainWindow = nullptr;
}  // namespace

qvMainWnd::qvMainWnd(int width, int height, uint32_t displayFlags, bool bordin) {
    platform::WindowSpec spec;
    spec.title = kMainWindowTitle;
    // The stretch factors turn engine pixels into window pixels, and the size handler divides by
    // them again: at a stretch of 2, a width of 640 opens 1280 wide.
    spec.width = width * displayStretchX();
    spec.height = height * displayStretchY();
    spec.fullscreen = (displayFlags & kDisplayFullscreen) != 0;
    spec.bordered = !spec.fullscreen;
    spec.resizable = !spec.fullscreen;
    spec.visible = spec.fullscreen;
    (void)bordin;
    window_ = platform::Window::create(spec);
    if (!window_) return;
    // The handler holds a bare `this`, so this object must stay alive as long as the window can
    // deliver messages.
    window_->setHandler([this](const platform::WindowMessage& m) { handle(m); });
    // The frame draws its own cursor over the client area.
    window_->showCursor(false);
    theMainWindow = this;
    setDisplayWindow(window_.get());
    initGdiPalette();
}

qvMainWnd::~qvMainWnd() {
    if (theMainWindow == this) theMainWindow = nullptr;
    if (window_ && displayWindow() == window_.get()) {
        // The device's objects live on the window: they go first.
        releaseVideo();
        setDisplayWindow(nullptr);
    }
    window_.reset();
}

void qvMainWnd::destroy() {
    if (window_) window_->destroy();
}

void qvMainWnd::handle(const platform::WindowMessage& m) {
    qvSysAppl* app = application();
    switch (m.message) {
        case platform::kWmUser + 100:
            if (app) app->onUserMessage(m.wParam, m.lParam);
            break;
        case platform::kWmActivateApp:
            // Activation changes count only after start-up; the base view is prepared again on
            // gaining activation, not on losing it.
            if (app && applicationStarted) {
                app->activationFlag = m.wParam ? 1 : 0;
                app->runningFlag = m.wParam ? 1 : 0;
                if (m.wParam && app->baseView) app->baseView->prepare();
            }
            break;
        case platform::kWmSize: {
            if (!app || (app->displayFlags & kDisplayFullscreen)) break;
            if (m.wParam != platform::kSizeRestored && m.wParam != platform::kSizeMaximized) break;
            const int w = m.x / displayStretchX();
            const int h = m.y / displayStretchY();
            // Brings the width to a multiple of 4, going up only from a remainder of 3: 639 gives
            // 640, and so do 641 and 642.
            app->requestedWidth = (w + 1) & ~3;
            app->requestedHeight = h;
            break;
        }
        case platform::kWmKeyUp:
        case platform::kWmChar:
        case platform::kWmKeyDown:
        case platform::kWmSysKeyDown: {
            InputEvent e;
            e.message = static_cast<uint16_t>(m.message);
            e.key = static_cast<uint16_t>(m.wParam);
            e.time = m.time;
            putInputEvent(e);
            break;
        }
        case platform::kWmLButtonDown:
        case platform::kWmRButtonDown:
        case platform::kWmLButtonUp:
        case platform::kWmRButtonUp:
        case platform::kWmMouseMove: {
            InputEvent e;
            e.message = static_cast<uint16_t>(m.message);
            // The signed 16-bit cast keeps the minus sign of a point left of or above the client
            // area.
            e.x = static_cast<int16_t>(m.x);
            e.y = static_cast<int16_t>(m.y);
            putInputEvent(e);
            break;
        }
        case platform::kWmClose:
            // What the system does with a close: the window goes.
            destroy();
            break;
        case platform::kWmDestroy:
            // The flags change before the release chain runs, and the quit message is posted only
            // after the chain has returned.
            if (app && app->runningFlag) {
                app->runningFlag = 0;
                app->quitFlag = 1;
            }
            runReleaseChain();
            platform::postQuitMessage(0);
            break;
        default:
            break;
    }
}

int setCursorPosition(int x, int y) {
    if (!theMainWindow || !theMainWindow->window()) return 0;
    theMainWindow->window()->warpCursor(x, y);
    return 1;
}
