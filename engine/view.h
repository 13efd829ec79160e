// Views: rectangles of the screen with their own surface and per-frame work.
// The application keeps them in one list (through the qvObject links),
// executes the shown ones every frame, sends them input and deletes them.
// `qvView` is the base and also the base view that owns the screen surface;
// `PanelView` shows a screen panel of controls; `ScreenController` embeds
// its own.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/input_event.h"
#include "engine/qv_object.h"
#include "engine/screen_panel.h"
#include "engine/view_surface.h"

// View flags.
constexpr int kViewActive = 0x1;
constexpr int kViewShown = 0x2;
constexpr int kViewWantsCursor = 0x4;
constexpr int kViewModulesElsewhere = 0x8;
constexpr int kViewKeepLeft = 0x10;
constexpr int kViewFullWidth = 0x20;
constexpr int kViewKeepTop = 0x40;
constexpr int kViewFullHeight = 0x80;

class Font;
class Mask;

// A cursor picture with its hot spot.
struct CursorRecord {
    Mask* mask = nullptr;
    int hotX = 0, hotY = 0;
};

class qvView : public qvObject {
public:
    static constexpr int kOwnSurfaceWidth = 640;
    static constexpr int kOwnSurfaceHeight = 480;
    static constexpr int kOwnSurfaceDepth = 16;

    // The base view: a root surface of the display's size, depth and flags.
    qvView(int width, int height, int depth, uint32_t displayFlags);
    // A view over a rectangle of the parent's surface; left, top and right
    // all 0 stand for the whole parent and anchor the view to it. Without a
    // parent the view gets a surface of its own of the rectangle's size (an
    // empty rectangle: kOwnSurfaceWidth by kOwnSurfaceHeight).
    qvView(qvView* parent, int left, int top, int right, int bottom, uint32_t displayFlags);
    ~qvView() override;

    virtual int width() const;
    virtual int height() const;
    virtual int depth() const;
    virtual void deactivate();
    virtual void activate();
    virtual void setMode(int width, int height, int depth, uint32_t displayFlags);
    virtual void setRect(const SurfaceRect& rect);
    virtual void execute() {}
    virtual int filterEvent(const InputEvent& event) {
        (void)event;
        return 0;
    }
    virtual int filterProtectedKey(const InputEvent& event) { return filterEvent(event); }
    virtual void prepare();
    virtual int drawStatistics(qvView* baseView, int y) {
        (void)baseView;
        return y;
    }
    virtual void close() {}

    SurfaceRect getSurfaceRect() const { return surface_->getRect(); }
    void clearSurface(int colour);
    int present2D();
    bool isBaseView() const { return parent_ == nullptr; }

    ViewSurface* surface() const { return surface_.get(); }
    int flags = 0;
    double totalTime = 0, endSceneTime = 0, prepareTime = 0;
    std::unique_ptr<CursorRecord> ownedCursor;
    CursorRecord* cursor = nullptr;

protected:
    qvView* parent_ = nullptr;  // the base view for every other view
    std::unique_ptr<ViewSurface> surface_;
};

class PanelView : public qvView {
public:
    // A view over the panel's rectangle; the panel is made relative to the
    // view and owned by it.
    PanelView(qvView* parent, std::unique_ptr<ScreenPanel> container);
    // A view over the rectangle with no container.
    PanelView(qvView* parent, int left, int top, int right, int bottom);
    ~PanelView() override;

    // Draws the panel onto the view's surface.
    void execute() override;
    // The panel's answer: 1 when it took the event (its command, when it
    // has one, goes to the panel's onCommand), else 0.
    int filterEvent(const InputEvent& event) override;
    void setMode(int width, int height, int depth, uint32_t displayFlags) override;

    ScreenPanel* container = nullptr;
    int proportionalLayout = 0;
};

// A screen: a view with its own panel of controls. A screen derives from
// this class and overrides `onCommand` to act on its controls' commands.
class ScreenController : public PanelView {
public:
    // A screen over the rectangle; its panel (of the kind, with the font as
    // both fonts) covers the view.
    ScreenController(qvView* parent, int left, int top, int right, int bottom, uint32_t panelKind, Font* font,
                     int panelReserved);
    ~ScreenController() override;
    // Closes the screen: the pointer no longer hovers over its controls.
    void deactivate() override;
    // A command of the panel's controls (the panel's onCommand).
    virtual int onCommand(int command) {
        (void)command;
        return 0;
    }

    // The embedded panel: its commands go to the screen.
    class Panel : public ScreenPanel {
    public:
        Panel(ScreenController& screen, uint32_t kind, Font* font, int reserved)
            : ScreenPanel("", kind, font, reserved), screen_(screen) {}
        int onCommand(int command) override { return screen_.onCommand(command); }

    private:
        ScreenController& screen_;
    };
    Panel panel;
};
