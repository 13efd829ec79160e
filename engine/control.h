// The base of the engine's widget toolkit: `Control`, a rectangle with a
// name, an id, kind flags that choose its picture and frame, and six visual
// states; `drawPicture`, which draws one state; and the toolkit's global
// pointer state (capture and hover).
//
// Controls of a container are siblings chained through their qvObject links.
// Every rectangle is inclusive and relative to the parent's top-left corner.
// Input operations answer with a result word: bit 0x8000 set means the event
// was taken, and a control that issues a command answers its id with that
// bit; an event not taken comes back unchanged (the message or the key).
// Everything here runs on the main thread.
#pragma once

#include <cstdint>
#include <string>

#include "engine/qv_object.h"
#include "engine/view_surface.h"

class Control;
class ControlContainer;
class Font;
class Mask;
class Texture;

// Kind flags. Only the first picture bit in the order 0x2, 0x4, 0x8, 0x20,
// 0x40, 0x1, 0x10 is drawn, then the first frame bit of 0x100, 0x200.
constexpr uint32_t kControlFillTranslucent = 0x1;
constexpr uint32_t kControlFill = 0x2;
constexpr uint32_t kControlTexture = 0x4;  // at the corner plus the picture offsets
constexpr uint32_t kControlMask = 0x8;     // at the corner plus the picture offsets
constexpr uint32_t kControlTintedTexture = 0x10;
constexpr uint32_t kControlTiledTexture = 0x20;
constexpr uint32_t kControlMaskTranslucent = 0x40;
constexpr uint32_t kControlFrame = 0x100;  // raised: light left and top, dark right and bottom
constexpr uint32_t kControlFrameTranslucent = 0x200;
constexpr uint32_t kControlCaptionLeft = 0x1000;
constexpr uint32_t kControlCaptionRight = 0x2000;
constexpr uint32_t kControlNoKeyStop = 0x10000;  // Tab and the arrows pass over it
constexpr uint32_t kControlNoPointerFocus = 0x40000000;
constexpr uint32_t kControlReplaceText = 0x80000000;  // edit box: the next character replaces the text
constexpr uint32_t kControlFrameKinds = kControlFrame | kControlFrameTranslucent;

// State flags.
constexpr uint32_t kControlFocused = 0x1;
constexpr uint32_t kControlPressed = 0x2;  // or selected, or checked
constexpr uint32_t kControlArmed = 0x4;    // the highlighted state is drawn while set

// Visual states.
constexpr int kStateNormal = 0;
constexpr int kStateFocused = 1;
constexpr int kStatePressed = 2;
constexpr int kStateFocusedPressed = 3;
constexpr int kStateDisabled = 4;
constexpr int kStateHighlighted = 5;
constexpr int kControlStateCount = 6;

// Result words.
constexpr int kEventTaken = 0x8000;
constexpr int kButtonPressed = 0x4000;
constexpr int kButtonReleasedOutside = 0x2000;
// An Esc key press that no control took.
constexpr int kEscapeNotTaken = 0x801B;

// Tab and arrow navigation gives up after this many children.
constexpr int kNavigationSteps = 1000;

// One visual state. Pictures are not owned.
struct ControlState {
    int fillColour = 0;
    int textColour = 0;
    int lightColour = 0;
    int darkColour = 0;
    int pictureX = 0;
    int pictureY = 0;
    float translucency = 0.5f;
    Texture* texture = nullptr;
    Mask* mask = nullptr;
};

// Draws a state's picture into the rectangle (on the surface's coordinates)
// as the kind flags choose, then its frame.
void drawPicture(ViewSurface& surface, const SurfaceRect& rect, uint32_t kind, const ControlState& state);

class Control : public qvObject {
public:
    // Fonts come from the defaults; the rectangle fits the name: (0, 0, its
    // width + 6, the font height + 4), or (0, 0, 6, 4) without a font.
    Control(const char* name, uint32_t kind);
    // A control that holds the capture or the hover gives them up.
    ~Control() override;

    // Computes the control's size (and its children's places).
    virtual void layout() {}
    // True when the point (in the parent's coordinates) is on the control.
    virtual bool contains(int x, int y) const;
    // Draws the control with the parent's origin at (x, y) of the surface.
    // Returns 0 (a container that drew only its modal child returns 1).
    virtual int draw(ViewSurface& surface, int x, int y, int focused);
    // A window message (button down or up) at (x, y) in the parent's
    // coordinates; the result word.
    virtual int onMouseButton(int message, int x, int y) {
        (void)x, (void)y;
        return message;
    }
    // Non-zero when something under the pointer handled the move.
    virtual int onMouseMove(int x, int y) {
        (void)x, (void)y;
        return 0;
    }
    // A key press (isCharacter 0, a virtual key) or a typed character
    // (isCharacter 1); the result word.
    virtual int onKey(int key, int isCharacter) {
        (void)isCharacter;
        return key;
    }
    virtual bool isContainer() const { return false; }
    virtual bool acceptsFocus() const { return true; }
    // Draws the control at its own place, focused.
    virtual void paint(ViewSurface& surface) { draw(surface, left, top, 1); }

    // This control as a container, or null.
    virtual ControlContainer* asContainer() { return nullptr; }
    virtual const ControlContainer* asContainer() const { return nullptr; }

    Control* nextSibling() const { return static_cast<Control*>(next()); }
    Control* previousSibling() const { return static_cast<Control*>(previous()); }

    // Puts the control at the origin sized to its picture (state 0's texture
    // or mask, by the kind) or its caption (text width + 4, font height + 4),
    // at least as large as its children; the margin is 1 with a frame.
    void measure();
    // As `measure`, but keeps the control where it is, takes state 1's
    // picture when state 0 has none, and then makes the children's
    // rectangles relative to this control.
    void fitToContent();
    // The state `draw` shows: disabled 4; armed with a state-5 picture 5;
    // else focused and pressed bits (focused only when drawn focused).
    int drawnState(int focused) const;
    // Margin 1 with a frame kind, else 0.
    int frameMargin() const { return (kind & kControlFrameKinds) ? 1 : 0; }
    const char* caption() const { return name.c_str(); }

    std::string name;
    Font* font = nullptr;
    Font* secondFont = nullptr;
    int id = -1;
    uint32_t kind = 0;
    int modal = 0;     // non-zero: the only child of its container drawn and given the pointer
    int disabled = 0;  // non-zero: drawn in state 4, no hit tests, no keyboard stop
    int left = 0, top = 0, right = 0, bottom = 0;
    int margin = 0;
    int captionHeight = 0;  // a horizontal scroll bar's caption
    ControlState states[kControlStateCount];
    uint32_t stateFlags = 0;

protected:
    // The right and bottom edges the picture or caption gives from an origin;
    // false when the picture the kind is sized by is missing.
    bool contentExtent(const ControlState& state, int& width, int& height) const;
    // True when the kind's picture is sized by a texture or a mask.
    bool sizedByPicture() const;
    // The initial rectangle for the name in the current font.
    void sizeToName();
};

// Called when the pointer enters a control, with its container and the
// control, and with two nulls when it leaves every control or a screen
// closes.
using HoverCallback = void (*)(ControlContainer* container, Control* child);

// The toolkit's pointer state.
// While a control holds the capture, all pointer input goes to it, moved by
// the capture offset, and the focus does not follow the pointer.
extern Control* capturedControl;
extern int captureOffsetX, captureOffsetY;
// The last pointer position, in panel coordinates.
extern int lastPointerX, lastPointerY;
extern Control* hoveredControl;
extern HoverCallback hoverCallback;

// Gives the control the capture; (x, y) are the coordinates it received, so
// that later pointer positions reach it in the same coordinates.
void captureMouse(Control* control, int x, int y);
void releaseMouse();

// The fonts of controls made from now on (a screen panel sets them).
void setDefaultControlFonts(Font* font, Font* secondFont);
Font* defaultControlFont();
Font* defaultSecondControlFont();
