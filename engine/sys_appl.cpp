// The application object: settings, start-up, the frame and the view list.
#include "engine/sys_appl.h"
#include "engine/installed_hooks.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "engine/display_device.h"
#include "engine/display_stretch.h"
#include "engine/dx_errors.h"
#include "engine/game_clock.h"
#include "engine/ini.h"
#include "engine/main_wnd.h"
#include "engine/out_of_memory.h"
#include "engine/release_chain.h"
#include "engine/sound_device_hooks.h"
#include "engine/task_trace.h"
#include "engine/warning_log.h"
#include "platform/app.h"
#include "platform/fs.h"
#include "platform/profile.h"
#include "platform/result_codes.h"
#include "platform/window_messages.h"

// Each used slot holds its own new[] copy of an argument, with the program at index 0.
// freeArgumentTable releases them, so a pointer kept from here dies with the application object.
char* argumentTable[kArgumentTableSize] = {};
int applicationStarted = 0;

namespace {

// Set by the constructor and again by InitInstance. The destructor clears it only if it still
// points to the object being destroyed.
qvSysAppl* theApplication = nullptr;
// Every hook is tested for null before it is called, so a program that installs none still runs:
// it has no menu font or statistics, and the cursor is a plain cross.
OverlayHooks overlay;
SoundDeviceHooks soundHooks;
std::vector<std::string> commandLine;
// The thread that runs the frames, recorded at start-up.
std::thread::id mainThread;

// The largest window side the settings may ask for; anything larger would
// size the surfaces past memory (or past an int).
constexpr int kLargestSide = 16384;
// The largest stretch of the window output on either axis.
constexpr int kLargestStretch = 16;

// A stretch setting below 1 counts as 1; one past the largest, or one that
// would make the window larger than the largest side, falls back to 1.
int usableStretch(int stretch, int side, const char* warningText) {
    if (stretch < 1) return 1;
    // The first test keeps the product small, since the multiplication is reached only with a
    // stretch of 16 or less. A side of 1280 passes with 12 (15360) but falls back to 1 with 16
    // (20480).
    if (stretch > kLargestStretch || side * stretch > kLargestSide) {
        warning(warningText, stretch);
        return 1;
    }
    return stretch;
}

// The sound step of the release chain.
void soundReleaseStep() {
    qvSysAppl* app = application();
    // soundFlag is cleared when the device fails to open, so from then on the chain does not shut
    // down a layer that never started.
    if (!app || !app->soundFlag) return;
    // The volume goes to zero before the layer is stopped, and the device is closed last because
    // the layer still needs it while shutting down.
    if (soundHooks.setMasterVolume) soundHooks.setMasterVolume(0.0f);
    if (soundHooks.shutdown) soundHooks.shutdown();
    if (soundHooks.close) soundHooks.close();
}

std::string readText(const std::string& file, const char* section, const char* key, const char* def,
                     size_t buffer = 60) {
    return platform::profileGetString(file, section, key, def, buffer);
}

void freeArgumentTable() {
    // Nulling each slot lets this run repeatedly: InitInstance calls it before filling the table
    // and the destructor calls it again.
    for (char*& a : argumentTable) {
        delete[] a;
        a = nullptr;
    }
}

char* copyText(const std::string& s) {
    char* p = new char[s.size() + 1];
    std::memcpy(p, s.c_str(), s.size() + 1);
    return p;
}

// 100 blocks of 64 KB written twice and freed, so the first frames do not
// pay for committing memory.
void pretouchHeap() {
    constexpr int kBlocks = 100;
    constexpr size_t kBlockSize = 65536;
    // The vector keeps all 100 blocks alive until the function returns, so 6,553,600 bytes are
    // held at once. Freeing each block inside the loop could hand the same memory back every time.
    std::vector<std::unique_ptr<uint8_t[]>> blocks(kBlocks);
    for (int i = 0; i < kBlocks; ++i) {
        blocks[i].reset(new uint8_t[kBlockSize]);
        for (int pass = 0; pass < 2; ++pass) std::memset(blocks[i].get(), i & 0xFF, kBlockSize);
    }
}

}  // namespace

qvSysAppl* application() {
    return theApplication;
}

const OverlayHooks& installedOverlayHooks() {
    return overlay;
}

void installOverlayHooks(const OverlayHooks& hooks) {
    overlay = hooks;
}
void installSoundDeviceHooks(const SoundDeviceHooks& hooks) {
    soundHooks = hooks;
}
const SoundDeviceHooks& soundDeviceHooks() {
    return soundHooks;
}

// Call this before constructing the application, whose "__argv1" folder reads the list, and before
// InitInstance, which copies it. Null entries are skipped, so later arguments move down.
void setProcessCommandLine(int argc, char** argv) {
    commandLine.clear();
    for (int i = 0; i < argc; ++i)
        if (argv[i]) commandLine.emplace_back(argv[i]);
}

// Returns a static buffer that the next call overwrites, so copy the result to keep it. The path
// is cut to 250 characters and scanned from its end: "C:\game\a.ini" gives "C:\game", "C:a.ini"
// gives "C:", "/a" gives "/", and a name with no separator gives ".".
const char* folderOf(const char* path) {
    static char buffer[251];
    std::snprintf(buffer, sizeof buffer, "%s", path ? path : "");
    for (int i = static_cast<int>(std::strlen(buffer)) - 1; i >= 0; --i) {
        const char c = buffer[i];
        if (c != ':' && c != '/' && c != '\\') continue;
        if (c == ':' || i == 0)
            buffer[i + 1] = 0;
        else
            buffer[i] = 0;
        return buffer;
    }
    std::strcpy(buffer, ".");
    return buffer;
}

void stopForeignThread() {
    // Frames run on the main thread only; another thread's fatal error stops
    // them before the process ends.
    if (theApplication && std::this_thread::get_id() != mainThread) theApplication->runningFlag = 0;
}

qvSysAppl::qvSysAppl(const char* settingsName, const char* folder) {
    theApplication = this;
    // The display device's step is the chain's first, the sound step rides on it.
    removeReleaseStep(releaseVideo);
    addReleaseStep(releaseVideo);
    addReleaseStep(soundReleaseStep);
    installOutOfMemoryHandler();

    const std::string name = settingsName ? settingsName : "";
    // A null folder means the current directory. "__argv1" means the folder of the first argument,
    // or of the program itself when there is no argument. Anything else is used as the folder as
    // it stands.
    if (!folder) {
        settingsPath_ = ".\\" + name;
    } else if (std::strcmp(folder, "__argv1") == 0) {
        std::string arg = commandLine.size() > 1 ? commandLine[1] : commandLine.empty() ? "" : commandLine[0];
        // Only a leading quote matters, because folderOf cuts off the file name and a closing
        // quote with it.
        if (!arg.empty() && arg[0] == '"') arg.erase(0, 1);
        settingsPath_ = std::string(folderOf(arg.c_str())) + "\\" + name;
    } else {
        settingsPath_ = std::string(folder) + "\\" + name;
    }
    const std::string& ini = settingsPath_;
    // This pointer stays valid only while settingsPath_ is unchanged, so the path must be complete
    // before the first setting is read.
    const char* file = ini.c_str();

    const std::string statistic = readText(ini, "RENDER", "statistic", "off");
    if (statistic == "on") appFlags |= kAppStatistics;
    // "full" sets both flags because drawOverlay looks at kAppStatisticsFull only inside the
    // kAppStatistics branch.
    if (statistic == "full") appFlags |= kAppStatistics | kAppStatisticsFull;
    const std::string target = readText(ini, "RENDER", "targettexture", "none");
    if (target != "none") targetTexture = target;
    clearColour = readIniInt("RENDER", "clear", 0, file);
    width = readIniInt("ENV", "xres", 640, file);
    height = readIniInt("ENV", "yres", 480, file);
    // A size no display offers falls back to the default.
    if (width < 1 || width > kLargestSide || height < 1 || height > kLargestSide) {
        warning("unusable xres or yres in the settings, 640 x 480 used", 0);
        width = 640;
        height = 480;
    }
    bytesPerPixel = readIniInt("ENV", "cres", 2, file);
    // Bytes per pixel of a display mode: 1 (a palette), 2, 3 or 4.
    if (bytesPerPixel < 1 || bytesPerPixel > 4) {
        warning("unusable cres in the settings, 2 used", bytesPerPixel);
        bytesPerPixel = 2;
    }
    // Devices count from 1; none or less means the first.
    wantedDeviceIndex = std::max(readIniInt("ENV", "numdev", 1, file), 1) - 1;
    wantedZDepth = readIniInt("ENV", "zres", 16, file);
    // This assigns rather than adds, so it must stay ahead of the lines below that add their bits
    // to displayFlags.
    displayFlags = readText(ini, "RENDER", "zbuf", "on") == "on" ? kDisplayZBuffer : 0;
    if (readText(ini, "ENV", "protectinput", "off") == "on") protectedInput = 1;
    if (readText(ini, "ENV", "bordin", "off") == "on") appFlags |= kAppBordin;
    if (readText(ini, "ENV", "alttab", "off") == "on") altTab = 1;
    if (readText(ini, "ENV", "fullscreen", "on") == "on") displayFlags += 0x0E00;
    // Reads the fullscreen choice made just above, so the order matters. With fullscreen set,
    // 0x0E00 + 0x3000 gives 0x3E00; otherwise 0x1A00 is added. 0x1A00 shares bits with 0x0E00, so
    // adding both would carry into other flags.
    if (readText(ini, "ENV", "d3d", "on") == "on")
        displayFlags += (displayFlags & kDisplayFullscreen) ? 0x3000 : 0x1A00;
    if (readText(ini, "ENV", "mouse", "on") == "joystick") joystickPointer = 1;
    if (readText(ini, "ENV", "midi", "off") == "on") midiFlag = 1;
    if (readText(ini, "ENV", "sound", "off") == "on") soundFlag = 1;
    const std::string lang = readText(ini, "ENV", "langv", "rus", 30);
    // Any name other than "eng" and "ger" counts as 1, the same as the default "rus".
    language = lang == "eng" ? 0 : lang == "ger" ? 2 : 1;
    // This is the arm length of the cross in drawCursor: 3 at 320 wide, 7 at 640, and otherwise a
    // hundredth of the width, such as 10 at 1024.
    cursorSize = width == 320 ? 3 : width == 640 ? 7 : width / 100;
}

// The settings are read afresh on each call and checked against the application's present width
// and height, so call this once the size is settled.
void readDisplayStretch(const qvSysAppl& app, int* sx, int* sy) {
    const char* file = app.settingsPath();
    *sx = usableStretch(readIniInt("ENV", "xstretch", 1, file), app.width,
                        "unusable xstretch in the settings, 1 used");
    *sy = usableStretch(readIniInt("ENV", "ystretch", 1, file), app.height,
                        "unusable ystretch in the settings, 1 used");
}

qvSysAppl::~qvSysAppl() {
    runningFlag = 0;
    // The views are closed while the main window still exists. closeViews returns at once if
    // OnIdle has already closed them on quitting.
    closeViews();
    if (menuFont && overlay.freeFont) overlay.freeFont(menuFont);
    menuFont = nullptr;
    mainWindow.reset();
    // Both steps leave the chain so that a later release does not run them after the application
    // is gone.
    removeReleaseStep(soundReleaseStep);
    removeReleaseStep(releaseVideo);
    freeArgumentTable();
    if (theApplication == this) theApplication = nullptr;
    applicationStarted = 0;
    removeOutOfMemoryHandler();
}

int qvSysAppl::InitInstance() {
    // The splash: the title picture, or a 100 × 200 box when it cannot be read.
    std::unique_ptr<platform::Window> splash;
    {
        platform::WindowSpec spec;
        spec.title = language == 1 ? "TITLEBMP" : "TITLEBMPE";
        spec.width = 100;
        spec.height = 200;
        spec.bordered = false;
        spec.resizable = false;
        spec.openGl = false;
        spec.visible = !platform::headless();
        splash = platform::Window::create(spec);
    }
    pretouchHeap();
    theApplication = this;
    mainThread = std::this_thread::get_id();

    freeArgumentTable();
    const std::string program = commandLine.empty() ? std::string("rovan") : commandLine[0];
    // folderOf returns its shared buffer, so the folder is stored at once; programFile builds its
    // paths from it.
    programFolder_ = folderOf(program.c_str());
    argumentTable[0] = copyText(program);
    int count = 1;
    // Arguments that do not fit in the table are dropped. count includes the program in slot 0 and
    // is what start() receives.
    for (size_t i = 1; i < commandLine.size() && count < kArgumentTableSize; ++i)
        argumentTable[count++] = copyText(commandLine[i]);

    createMainWindow();
    platform::Window* w = mainWindow ? mainWindow->window() : nullptr;
    if (w) {
        if (displayFlags & kDisplayFullscreen) w->captureMouse(true);
        // The client area is the stretched size: 640 x 480 with a stretch of 2 on both axes gives
        // 1280 x 960.
        w->setClientSize(width * displayStretchX(), height * displayStretchY());
        w->centre();
        w->raise();
        w->show();
    }
    start(count, argumentTable);
    splash.reset();
    // OnIdle runs a frame only while this is set, so it is raised after start() has returned.
    runningFlag = 1;
    applicationStarted = 1;
    if (overlay.loadFont) menuFont = overlay.loadFont("menu.fon");
    return 1;
}

// The order matters: the window comes first, then the probe settles the size and flags, and the
// texture format, stretch, display, cursor and base view are all derived from that result.
void qvSysAppl::createMainWindow() {
    mainWindow = std::make_unique<qvMainWnd>(width, height, displayFlags, (appFlags & kAppBordin) != 0);
    if (!mainWindow->window()) fatalError("can not create the main window ", platform::lastError().c_str());
    int reason = 0;
    uint32_t texMem = 0, localMem = 0;
    uint32_t probeFlags = displayFlags & 0x3F00;
    if (probeFlags & kDisplayDirect3D) probeFlags |= kDisplayCreateObjects;
    // When the wanted mode is refused, the fallback mode replaces the size and depth, and the
    // settings' values are lost for this run.
    if (!createDirectDraw(width, height, bytesPerPixel, probeFlags, &reason, &texMem, &localMem)) {
        int fw = 0, fh = 0, fb = 0;
        uint32_t ff = 0;
        fallbackDisplayMode(&fw, &fh, &fb, &ff);
        width = fw;
        height = fh;
        bytesPerPixel = fb;
        if (!(ff & kDisplayProbeRefused)) displayFlags &= ~kDisplayProbeRefused;
        // These bits add up to 0x3E00. They are taken from the fallback mode, while the bits
        // outside the mask are not touched by the merge.
        const uint32_t copied = 0x200 | 0x400 | 0x800 | 0x1000 | 0x2000;
        displayFlags = (displayFlags & ~copied) | (ff & copied);
    }
    // Must follow the fallback. frame() applies a mode whenever the requested size differs from
    // the current one, so equal values here keep the first frame from switching.
    requestedWidth = width;
    requestedHeight = height;
    chooseTextureFormat(bytesPerPixel, -1);
    int sx = 1, sy = 1;
    readDisplayStretch(*this, &sx, &sy);
    setWindowMode(width, height, bytesPerPixel, 0x100, sx, sy);
    if (displayFlags & kDisplayDirectDraw) initDisplay(displayFlags);
    initGameClock();
    setCursor(width / 2, height / 2);
    if (soundFlag) {
        // Without an installed open hook the text stands in for a device error, so both cases end
        // with soundFlag at 0.
        const char* failure = soundHooks.open ? soundHooks.open() : "no sound layer";
        if (failure) soundFlag = 0;
    }
    // The base view covers the stretched output, less the window frame when kAppBordin is set.
    auto* base =
        new qvView(width * displayStretchX() - windowFrameSize(2) * ((appFlags & kAppBordin) ? 1 : 0),
                   height * displayStretchY() - windowFrameSize(4) * ((appFlags & kAppBordin) ? 1 : 0),
                   bytesPerPixel, displayFlags);
    // The base view starts the list, so views added later follow it. The list owns it, and
    // closeViews deletes it last.
    viewHead = viewTail = activeView = baseView = base;
    double scale = 0;
    // The default makes a 200 ms frame fill the statistics bar to the right edge: a view 640 wide
    // gives (640 - 100) * 0.005 = 2.7 pixels per millisecond, and 100 + 200 * 2.7 = 640.
    readIniDouble("RENDER", "scale_time", (base->width() - 100) * 0.005, &scale, settingsPath_.c_str());
    statisticsScale = scale;
}

int qvSysAppl::run() {
    InitInstance();
    return platform::runMessageLoop([this](long idleCount) { return OnIdle(idleCount) != 0; });
}

int qvSysAppl::OnIdle(long) {
    if (!runningFlag) return 1;
    // The flag is down while the step runs, so an idle call arriving from inside it returns at
    // once instead of starting a nested frame. After a quit it stays down, and no later frame
    // touches the deleted views.
    runningFlag = 0;
    step();
    if (quitFlag) {
        closeViews();
        if (mainWindow) mainWindow->destroy();
        return 1;
    }
    runningFlag = 1;
    return 1;
}

void qvSysAppl::step() {
    frame();
    // Tested after frame(), whose deletions may have removed the main view; removeView nulls this
    // pointer in that case.
    if (mainViewQuit && mainViewQuit->quitRequested()) {
        mainViewQuit->clearQuitRequest();
        quitFlag = 1;
    }
    activationFlag = 0;
}

namespace {
void checkScene(uint32_t rc, const char* text) {
    if (!platform::failed(rc)) return;
    char name[128];
    dxErrorName(rc, name, sizeof name);
    char line[256];
    std::snprintf(line, sizeof line, "%s %s", text, name);
    warning(line, static_cast<long>(rc));
}
// The display generation the open scene was begun on.
uint32_t sceneGeneration = 0;
void beginScene(const char* text) {
    // Recorded even without a device, so that endScene can tell whether the display was replaced
    // between the two calls.
    sceneGeneration = displayGeneration();
    if (d3dDevice) checkScene(d3dDevice->beginScene(), text);
}
void endScene(const char* text) {
    // The device the scene was begun on was replaced meanwhile: there is no
    // scene to end on the new one.
    if (sceneGeneration != displayGeneration()) return;
    if (d3dDevice) checkScene(d3dDevice->endScene(), text);
}
}  // namespace

// Draws the background, the shown views in list order and the overlay, each in its own scene, then
// handles input, draws the cursor and presents. Input comes after the drawing, so its effect on
// the views shows in the next frame.
void qvSysAppl::frame() {
    if (overlay.frameStart) overlay.frameStart();
    const double t0 = gameTime();
    MappedFile& trace = taskTrace();
    if (trace.mapped) {
        trace.clear();
        trace.append("\n\nBEGIN FRAME\n");
    }
    // A paused frame skips the background and the views, but input, cursor and presentation below
    // still run; otherwise the key that ends the pause would never be read.
    if (pauseFlag) {
        if (baseView) baseView->prepare();
        drawOverlay();
    } else {
        beginScene("begin scene");
        if (baseView) {
            baseView->prepare();
            baseView->clearSurface(clearColour);
        }
        endScene("back end scene");
        clearTime = static_cast<float>(gameTime() - t0);
        beginScene("back begin scene");
        backgroundPass();
        endScene("back end scene");
        if (trace.mapped) trace.append("BEGIN EXECUTE\n");
        for (qvObject* o = viewHead; o; o = o->next()) {
            qvView* v = static_cast<qvView*>(o);
            // The base view is the target of the background and overlay passes, so it is not
            // executed here. Later views are drawn over earlier ones, which is why viewAt searches
            // from the tail.
            if (v == baseView || !(v->flags & kViewShown)) continue;
            const double t1 = gameTime();
            v->prepare();
            beginScene("begin scene");
            v->prepareTime = gameTime() - t1;
            v->execute();
            const double t2 = gameTime();
            endScene("end scene");
            const double t3 = gameTime();
            v->endSceneTime = t3 - t2;
            v->totalTime = t3 - t1;
        }
        if (trace.mapped) trace.append("END EXECUTE\n");
        if (baseView) baseView->prepare();
        beginScene("fore begin scene");
        drawOverlay();
        endScene("fore end scene");
        // dispatchInput stores the length of a pause when it ends. The value is still there during
        // the next frame's drawing and is cleared here.
        pauseTime = 0;
    }
    dispatchInput();
    drawCursor();
    if (trace.mapped) trace.append("END FRAME\n");
    if ((renderOptions & 0x80) && baseView) baseView->clearSurface(clearColour);
    const double tp = gameTime();
    if (baseView) baseView->present2D();
    presentTime = static_cast<float>(gameTime() - tp);
    // Deletion waits until the walk over the list is finished, because deleting a view there would
    // break the step to its successor. A slot may be null when removeView has already dropped its
    // view.
    while (deletionRead != deletionWrite) {
        qvView* v = deletionRing[deletionRead];
        deletionRing[deletionRead] = nullptr;
        deletionRead = (deletionRead + 1) % 10;
        if (v) removeView(v);
    }
    // applyMode sets both pairs of sizes to the same values, so one request is applied once.
    if (requestedWidth != width || requestedHeight != height)
        applyMode(requestedWidth, requestedHeight, bytesPerPixel, static_cast<int>(displayFlags));
}

void qvSysAppl::dispatchInput() {
    // Returns before reading, so the events are not taken from the queue here while there is no
    // active view or a joystick moves the pointer.
    if (!activeView || joystickPointer) return;
    InputEvent e;
    while (getInputEvent(&e) == 0) {
        const uint16_t m = e.message;
        if (m == platform::kWmMouseMove || m == platform::kWmLButtonDown || m == platform::kWmLButtonUp ||
            m == platform::kWmRButtonDown || m == platform::kWmRButtonUp) {
            lastInputTime = gameTime();
            // The cursor keeps the event's own coordinates, while the view receives them converted
            // to its surface. During a pause the cursor still moves but no view gets the event.
            cursorX = e.x;
            cursorY = e.y;
            qvView* target = (appFlags & kAppPointerToActiveView) ? activeView : viewAt(cursorX, cursorY);
            if (target && !pauseFlag) {
                int x = e.x, y = e.y;
                target->surface()->toLocal(x, y);
                e.x = static_cast<int16_t>(x);
                e.y = static_cast<int16_t>(y);
                target->filterEvent(e);
            }
            continue;
        }
        int x = e.x, y = e.y;
        activeView->surface()->toLocal(x, y);
        e.x = static_cast<int16_t>(x);
        e.y = static_cast<int16_t>(y);
        if (m == platform::kWmKeyDown) {
            lastInputTime = gameTime();
            if (e.key == platform::kVkPause) {
                pauseFlag = !pauseFlag;
                // Entering: the time it began; leaving: the length of the pause.
                pauseTime = pauseFlag ? gameTime() : gameTime() - pauseTime;
            } else if (pauseFlag) {
                // During a pause this is where the other pressed keys go; the views do not see
                // them.
                keyWhilePaused(e.key);
            }
        }
        // Tested outside the pause check, so Alt+F4 also works during a pause.
        if (m == platform::kWmSysKeyDown && e.key == platform::kVkF4) requestQuit();
        // Uses the flag as just toggled: the Pause press that starts a pause is withheld from the
        // view, while the one that ends it is passed on.
        if (!pauseFlag) {
            if (protectedInput && m == platform::kWmKeyDown)
                activeView->filterProtectedKey(e);
            else
                activeView->filterEvent(e);
        }
        // A view may have been made inactive or replaced by the event.
        if (!activeView) return;
    }
}

void qvSysAppl::drawCursor() {
    if (!activeView || !(activeView->flags & kViewWantsCursor) || !baseView) return;
    ViewSurface& s = *baseView->surface();
    s.restoreLost();
    if (d3dDevice) d3dDevice->beginScene();
    // The picture comes from the view under the pointer, though the active view's flag decides
    // whether a cursor is drawn at all.
    qvView* owner = (appFlags & kAppPointerToActiveView) ? activeView : viewAt(cursorX, cursorY);
    if (owner && owner->cursor && overlay.drawCursor) {
        overlay.drawCursor(s, *owner->cursor, cursorX, cursorY);
    } else {
        constexpr int kCrossColour = 5;
        const int c = cursorSize, x = cursorX, y = cursorY;
        if (c > 3) {
            // The extra 1 covers the far end: with c = 7 the arm runs from x - 7 to x + 7, which
            // is 15 pixels wide and 1 high.
            s.fillRect({x - c, y, x + c + 1, y + 1}, kCrossColour);
            s.fillRect({x, y - c, x + 1, y + c + 1}, kCrossColour);
        } else {
            s.fillRect({x - c, y, x + c, y}, kCrossColour);
            s.fillRect({x, y - c, x, y + c}, kCrossColour);
        }
    }
    if (d3dDevice) d3dDevice->endScene();
}

void qvSysAppl::drawOverlay() {
    if ((appFlags & kAppStatistics) && baseView && menuFont && overlay.drawText) {
        const double now = gameTime();
        double dt = now - lastOverlayTime_;
        // The floor of 1 ms keeps the division below finite and caps the display at 1000 fps. A 40
        // ms frame shows 25 fps and, at a scale of 2.7, a bar ending at 208.
        if (dt < 1) dt = 1;
        ViewSurface& s = *baseView->surface();
        const int y = height - 20;
        char text[64];
        std::snprintf(text, sizeof text, "%d", static_cast<int>(dt));
        overlay.drawText(menuFont, s, 50, y, 5, text);
        const int bar = 100 + static_cast<int>(dt * statisticsScale);
        for (int row = 0; row < 3; ++row) s.fillRect({100, y - row, bar, y - row}, 7);
        std::snprintf(text, sizeof text, "%d fps,%d xres,%d yres", static_cast<int>(1000 / dt), width,
                      height);
        overlay.drawText(menuFont, s, 50, y - 10, 7, text);
        if (appFlags & kAppStatisticsFull) {
            int vy = y - 20;
            for (qvObject* o = viewHead; o; o = o->next()) {
                qvView* v = static_cast<qvView*>(o);
                // Each view returns the height for the next one, so the lines stack without
                // overlapping.
                if (v != baseView && (v->flags & kViewActive)) vy = v->drawStatistics(baseView, vy);
            }
        }
        lastOverlayTime_ = now;
    }
    // While capture is on, one picture is written per frame, numbered from the counter: 7 gives
    // photo0007.tga. The limit keeps the number within four digits. This frame's cursor is not in
    // the picture, as it is drawn later.
    if (f7Capture && photoCounter < 9999 && baseView && overlay.writeTga) {
        platform::makeDirectory(platform::resolvePath(".\\F7DIR"));
        char path[64];
        std::snprintf(path, sizeof path, "%sphoto%04d.tga", ".\\F7DIR\\", photoCounter);
        overlay.writeTga(*baseView->surface(), platform::resolvePath(path).c_str());
        ++photoCounter;
    }
}

void qvSysAppl::closeViews() {
    if (!baseView) return;
    qvObject* o = viewHead;
    while (o) {
        // The successor must be read before the view is unlinked and deleted.
        qvObject* next = o->next();
        qvView* v = static_cast<qvView*>(o);
        if (v != baseView) {
            v->close();
            o->unlink();
            delete v;
        }
        o = next;
    }
    baseView->close();
    baseView->unlink();
    // The base view goes last because panel views were created with a pointer to it.
    delete baseView;
    baseView = nullptr;
    viewHead = viewTail = activeView = mainView = nullptr;
    mainViewQuit = nullptr;
    // Emptying the ring matters: views still waiting in it have just been deleted and must not be
    // deleted again.
    deletionRead = deletionWrite = 0;
}

// The list takes ownership: removeView or closeViews deletes the view. Being last, it is drawn on
// top and found first by viewAt. A null view is ignored.
qvView* qvSysAppl::addView(qvView* view) {
    if (!view) return nullptr;
    if (!viewHead) {
        viewHead = viewTail = view;
    } else {
        view->linkAfter(viewTail);
        viewTail = view;
    }
    return view;
}

void qvSysAppl::setMainView(qvView* view) {
    addView(view);
    activeView = view;
    mainView = view;
    // Null when the view does not implement QuitRequest; step() then has no quit request to look
    // at.
    mainViewQuit = dynamic_cast<QuitRequest*>(view);
}

qvView* qvSysAppl::setActiveView(qvView* view) {
    // The previous view is returned so that the caller can restore it. The list is not changed, so
    // a new view needs addView as well.
    qvView* previous = activeView;
    activeView = view;
    return previous;
}

void qvSysAppl::deleteViewLater(qvView* view) {
    // Equal indices mean an empty ring, so one of the ten slots always stays free. With read at 0
    // and write at 9, the next index is 0 and the request is dropped.
    const int next = (deletionWrite + 1) % 10;
    if (next == deletionRead) return;  // full: 9 views wait already
    // A view already waiting is deleted once.
    for (int i = deletionRead; i != deletionWrite; i = (i + 1) % 10)
        if (deletionRing[i] == view) return;
    deletionRing[deletionWrite] = view;
    deletionWrite = next;
}

void qvSysAppl::removeView(qvView* view) {
    if (!view) return;
    // The neighbours are read before unlink, while the view still has its links.
    if (view == viewHead) viewHead = static_cast<qvView*>(view->next());
    if (view == viewTail) viewTail = static_cast<qvView*>(view->previous());
    view->unlink();
    // Nothing may keep pointing at a deleted view, the deletion ring included.
    for (qvView*& waiting : deletionRing)
        if (waiting == view) waiting = nullptr;
    if (activeView == view) activeView = baseView;
    if (mainView == view) {
        mainView = nullptr;
        mainViewQuit = nullptr;
    }
    if (baseView == view) baseView = nullptr;
    delete view;
}

PanelView* qvSysAppl::createPanelView(std::unique_ptr<ScreenPanel> panel) {
    auto* v = new PanelView(baseView, std::move(panel));
    // The flag only takes effect once the view is active, and this method does not make it so. The
    // list owns the returned view.
    v->flags |= kViewWantsCursor;
    addView(v);
    return v;
}

qvView* qvSysAppl::viewAt(int x, int y) const {
    for (qvObject* o = viewTail; o; o = o->previous()) {
        qvView* v = static_cast<qvView*>(o);
        if ((v->flags & kViewShown) && rectContains(v->getSurfaceRect(), x, y)) return v;
    }
    return nullptr;
}

int qvSysAppl::tryVideoMode(int w, int h, int bpp, uint32_t flags) {
    int reason = 0;
    uint32_t tex = 0, local = 0;
    // The mode is probed with only the 0x0F00 bits of the flags. Nothing is stored unless it
    // succeeds, so a refusal keeps the old depth and flags.
    if (!createDirectDraw(w, h, bpp, flags & 0x0F00, &reason, &tex, &local)) return 0;
    bytesPerPixel = bpp;
    displayFlags = flags;
    return 1;
}

void qvSysAppl::applyMode(int w, int h, int bpp, int flags) {
    setDisplayMode(w, h, bpp, flags);
    if (menuFont && overlay.freeFont && overlay.loadFont) {
        overlay.freeFont(menuFont);
        // The program folder is tried before the current directory, and menu.fon before menu.sft.
        // If all four fail, menuFont stays null and the statistics are not drawn.
        menuFont = overlay.loadFont(programFile("menu.fon"));
        if (!menuFont) menuFont = overlay.loadFont("menu.fon");
        if (!menuFont) menuFont = overlay.loadFont(programFile("menu.sft"));
        if (!menuFont) menuFont = overlay.loadFont("menu.sft");
    }
    const uint32_t f = flags == -1 ? displayFlags : static_cast<uint32_t>(flags);
    for (qvObject* o = viewHead; o; o = o->next()) static_cast<qvView*>(o)->setMode(w, h, bpp, f);
    // The requested size is set along with the current one; otherwise frame() would see a
    // difference and apply a mode again.
    width = requestedWidth = w;
    height = requestedHeight = h;
}

int qvSysAppl::setVideoMode(int w, int h, int bpp, int flags) {
    // -1 for the flags or the depth keeps the present value.
    const uint32_t newFlags = flags == -1 ? displayFlags : static_cast<uint32_t>(flags);
    const int newBpp = bpp == -1 ? bytesPerPixel : bpp;
    const bool windowedNow = !(displayFlags & kDisplayFullscreen);
    platform::Window* win = mainWindow ? mainWindow->window() : nullptr;
    if (windowedNow && (newFlags & kDisplayFullscreen) && win) win->setBordered(false);
    if (!tryVideoMode(w, h, newBpp, newFlags)) return 0;
    // In a window with kAppBordin the frame is taken out of the requested size, so the views and
    // the client area below both use the reduced size.
    if ((appFlags & kAppBordin) && !(newFlags & kDisplayFullscreen)) {
        w -= windowFrameSize(2);
        h -= windowFrameSize(4);
    }
    applyMode(w, h, newBpp, static_cast<int>(newFlags));
    if (win && !(newFlags & kDisplayFullscreen)) {
        win->setFullscreen(false);
        win->setBordered(true);
        win->setClientSize(w * displayStretchX(), h * displayStretchY());
        win->centre();
        win->raise();
        win->show();
    }
    return 1;
}

void qvSysAppl::setCursor(int x, int y) {
    cursorX = x;
    cursorY = y;
    setCursorPosition(x, y);
}

const char* qvSysAppl::programFile(const char* name) const {
    // Shared by all calls: the result lasts until the next one and is cut to 511 characters.
    static char buffer[512];
    std::snprintf(buffer, sizeof buffer, "%s\\%s", programFolder_.c_str(), name ? name : "");
    return buffer;
}
