// The engine's application: the program's settings, the main window, the
// display device set-up, the ordered list of views and the frame loop. The
// program has one object of a class derived from it; `run` starts it
// (`InitInstance`) and then runs the message loop, which calls `OnIdle` —
// exactly one frame — whenever no window message waits.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/input_event.h"
#include "engine/view.h"

class qvMainWnd;
class qvSysAppl;

// The one application object, or null.
qvSysAppl* application();

constexpr int kArgumentTableSize = 25;
extern char* argumentTable[kArgumentTableSize];

// Application flag bits.
constexpr int kAppBordin = 0x2;
constexpr int kAppPointerToActiveView = 0x8;
constexpr int kAppStatisticsFull = 0x10000000;
constexpr int kAppStatistics = 0x20000000;

// What the frame draws with the renderer's fonts and picture writer, which
// live above the engine; the renderer installs them. Absent hooks draw
// nothing.
struct OverlayHooks {
    // Loads a font file; null when it cannot be read.
    void* (*loadFont)(const char* name) = nullptr;
    void (*freeFont)(void* font) = nullptr;
    void (*drawText)(void* font, ViewSurface& surface, int x, int y, int colour, const char* text) = nullptr;
    // Writes the surface as a TGA picture; false on failure.
    bool (*writeTga)(ViewSurface& surface, const char* path) = nullptr;
    // Draws a cursor picture with its hot spot at (x, y).
    void (*drawCursor)(ViewSurface& surface, const CursorRecord& cursor, int x, int y) = nullptr;
    // Called at the start of every frame (the renderer resets its counters).
    void (*frameStart)() = nullptr;
};
void installOverlayHooks(const OverlayHooks& hooks);

// The process's command line, recorded by `main` before the application is
// built (the settings folder "__argv1" and the argument table read it).
void setProcessCommandLine(int argc, char** argv);

// The folder part of a path in a static buffer ("." when it has none).
const char* folderOf(const char* path);

// For fatal-error handlers on other threads: stops the frames.
void stopForeignThread();

class qvSysAppl {
public:
    // `folder` null: the settings file is ".\<name>"; "__argv1": in the folder
    // of the first command-line argument; otherwise "<folder>\<name>".
    qvSysAppl(const char* settingsName, const char* folder);
    virtual ~qvSysAppl();
    qvSysAppl(const qvSysAppl&) = delete;
    qvSysAppl& operator=(const qvSysAppl&) = delete;

    // Start-up (returns 1) and one frame per idle call (always 1).
    virtual int InitInstance();
    virtual int OnIdle(long idleCount);
    // InitInstance, then the message loop until the quit message; the code.
    int run();

    void createMainWindow();

    // The application's own operations.
    virtual void start(int argumentCount, char** arguments) {
        (void)argumentCount;
        (void)arguments;
    }
    virtual void closeViews();
    virtual void frame();
    virtual void step();
    virtual void backgroundPass() {}
    virtual void drawOverlay();
    virtual void requestQuit() { quitFlag = 1; }
    virtual void emptyHook() {}
    virtual void onUserMessage(uint32_t first, int32_t second) {
        (void)first;
        (void)second;
    }
    virtual void keyWhilePaused(int key) { (void)key; }

    // The view list.
    qvView* addView(qvView* view);
    qvView* registerView(qvView* view) { return addView(view); }
    void setMainView(qvView* view);
    qvView* setActiveView(qvView* view);
    void deleteViewLater(qvView* view);
    void removeView(qvView* view);
    PanelView* createPanelView(std::unique_ptr<ScreenPanel> panel);
    qvView* viewAt(int x, int y) const;

    // Display.
    int setVideoMode(int width, int height, int bytesPerPixel, int flags);
    int tryVideoMode(int width, int height, int bytesPerPixel, uint32_t flags);
    void applyMode(int width, int height, int bytesPerPixel, int flags);
    void setCursor(int x, int y);

    const char* programFile(const char* name) const;
    const char* settingsPath() const { return settingsPath_.c_str(); }

    // The main view's quit request, polled by `step`.
    struct QuitRequest {
        virtual ~QuitRequest() = default;
        virtual bool quitRequested() = 0;
        virtual void clearQuitRequest() = 0;
    };

    // Fields.
    int deletionWrite = 0, deletionRead = 0;
    qvView* deletionRing[10] = {};
    qvView* viewHead = nullptr;
    qvView* viewTail = nullptr;
    qvView* activeView = nullptr;
    qvView* baseView = nullptr;
    int width = 0, height = 0, bytesPerPixel = 0;
    uint32_t displayFlags = 0;
    void* menuFont = nullptr;
    int requestedWidth = 0, requestedHeight = 0;
    int appFlags = 0;
    int clearColour = 0;
    int altTab = 0;
    int cursorX = 0, cursorY = 0;
    int cursorSize = 0;
    int joystickPointer = 0;
    int language = 1;
    qvView* mainView = nullptr;
    QuitRequest* mainViewQuit = nullptr;  // the main view's quit request, when it has one
    int runningFlag = 0;
    int pauseFlag = 0;
    int activationFlag = 0;
    int quitFlag = 0;
    int soundFlag = 0, midiFlag = 0;
    int protectedInput = 0;
    double pauseTime = 0;
    double statisticsScale = 0;
    double lastInputTime = 0;
    std::unique_ptr<qvMainWnd> mainWindow;
    std::string targetTexture;  // empty for "none"
    // The render options word of the system view (bit 0x80: clear twice).
    int renderOptions = 0;
    // F7 capture and the photo counter shared with the screenshot key.
    int f7Capture = 0;
    int photoCounter = 0;

    // The statistics of the last frame, for the overlay.
    float clearTime = 0, presentTime = 0;

private:
    void dispatchInput();
    void drawCursor();
    std::string programFolder_;
    std::string settingsPath_;
    double lastOverlayTime_ = 0;
};

// The main window's running flag copy: set once start-up has finished.
extern int applicationStarted;
