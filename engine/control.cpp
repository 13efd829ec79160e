// Controls: construction, drawing of a state, hit tests, sizing, and the
// toolkit's pointer state.
#include "engine/control.h"

#include <algorithm>

#include "engine/control_container.h"
#include "engine/control_measures.h"

// Draws and sizes controls from their kind flags and their table of visual states, and keeps the
// pointer state the toolkit shares. Drawing goes from draw through drawnState, which picks one
// state, to drawPicture, which reduces the kind to a single picture bit and then adds the frame.
// Sizing makes the same picture choice in contentExtent, so measure and fitToContent size a
// control by the picture that is drawn. The default fonts must be set before a control is
// constructed, because the constructor takes the font pointers and sizes the name with them.
Control* capturedControl = nullptr;
int captureOffsetX = 0, captureOffsetY = 0;
int lastPointerX = 0, lastPointerY = 0;
Control* hoveredControl = nullptr;
HoverCallback hoverCallback = nullptr;

namespace {

Font* defaultFont = nullptr;
Font* defaultSecond = nullptr;

// The picture bit that is drawn: the first present in this order.
uint32_t pictureKind(uint32_t kind) {
    for (uint32_t bit : {kControlFill, kControlTexture, kControlMask, kControlTiledTexture,
                         kControlMaskTranslucent, kControlFillTranslucent, kControlTintedTexture}) {
        // A kind of 0x6 has both fill and texture set and returns 0x2, so the texture is not
        // drawn.
        if (kind & bit) return bit;
    }
    return 0;
}

bool sizedByTexture(uint32_t picture) {
    return picture == kControlTexture || picture == kControlTintedTexture || picture == kControlTiledTexture;
}

bool sizedByMask(uint32_t picture) {
    return picture == kControlMask || picture == kControlMaskTranslucent;
}

}  // namespace

void captureMouse(Control* control, int x, int y) {
    capturedControl = control;
    // The offset is the panel position less the received one, so lastPointerX must already be
    // current. With the pointer at panel x 300 and a received x of 40 the offset is 260; a later
    // panel x of 310 less 260 gives 50 in the control's coordinates.
    captureOffsetX = lastPointerX - x;
    captureOffsetY = lastPointerY - y;
}

void releaseMouse() {
    capturedControl = nullptr;
}

void setDefaultControlFonts(Font* font, Font* secondFont) {
    defaultFont = font;
    defaultSecond = secondFont;
}

Font* defaultControlFont() {
    return defaultFont;
}

Font* defaultSecondControlFont() {
    return defaultSecond;
}

void drawPicture(ViewSurface& surface, const SurfaceRect& r, uint32_t kind, const ControlState& state) {
    switch (pictureKind(kind)) {
        case kControlFill:
            surface.fillRectOpaque(r, state.fillColour);
            break;
        case kControlTexture:
            // The picture offsets apply only to the plain texture and mask kinds; the tiled,
            // tinted and translucent kinds start at the rectangle's corner.
            if (state.texture)
                surface.drawTextureAt(r.left + state.pictureX, r.top + state.pictureY, *state.texture);
            break;
        case kControlMask:
            if (state.mask) surface.drawMaskAt(r.left + state.pictureX, r.top + state.pictureY, *state.mask);
            break;
        case kControlTiledTexture:
            if (state.texture) surface.tileTextureTranslucent(r, *state.texture, state.translucency);
            break;
        case kControlMaskTranslucent:
            if (state.mask) surface.drawMaskTranslucent(r.left, r.top, *state.mask, state.translucency);
            break;
        case kControlFillTranslucent:
            surface.fillRectTranslucent(r, state.fillColour, state.translucency);
            break;
        case kControlTintedTexture:
            if (state.texture) surface.drawTextureTinted(r.left, r.top, *state.texture, state.fillColour);
            break;
        default:
            break;
    }
    if (kind & kControlFrame) {
        // The rectangle is inclusive, so the edges run on r.right and r.bottom themselves. The
        // dark lines are drawn last and win where they cross the light ones.
        surface.drawLineOpaque(r.left, r.top, r.left, r.bottom, state.lightColour);
        surface.drawLineOpaque(r.left, r.top, r.right, r.top, state.lightColour);
        surface.drawLineOpaque(r.left, r.bottom, r.right, r.bottom, state.darkColour);
        surface.drawLineOpaque(r.right, r.top, r.right, r.bottom, state.darkColour);
    } else if (kind & kControlFrameTranslucent) {
        const float a = state.translucency;
        surface.drawLineTranslucent(r.left, r.top, r.left, r.bottom, state.lightColour, a);
        surface.drawLineTranslucent(r.left, r.top, r.right, r.top, state.lightColour, a);
        surface.drawLineTranslucent(r.left, r.bottom, r.right, r.bottom, state.darkColour, a);
        surface.drawLineTranslucent(r.right, r.top, r.right, r.bottom, state.darkColour, a);
    }
}

Control::Control(const char* text, uint32_t kindFlags)
    : name(text ? text : ""), font(defaultFont), secondFont(defaultSecond), kind(kindFlags) {
    // Needs the name and the font, so it runs after the initialisers.
    sizeToName();
}

Control::~Control() {
    // The pointers would dangle and take the next event.
    if (capturedControl == this) capturedControl = nullptr;
    // The hover is dropped without a call to hoverCallback.
    if (hoveredControl == this) hoveredControl = nullptr;
}

void Control::sizeToName() {
    left = top = 0;
    right = font ? textWidthOf(font, name.c_str()) + 6 : 6;
    bottom = font ? fontHeightOf(font) + 4 : 4;
}

bool Control::contains(int x, int y) const {
    // Both ends count: a left of 0 and a right of 9 cover ten columns.
    return left <= x && x <= right && top <= y && y <= bottom;
}

int Control::drawnState(int focused) const {
    // Disabled is tested first and so wins over an armed control.
    if (disabled) return kStateDisabled;
    const ControlState& highlighted = states[kStateHighlighted];
    if ((stateFlags & kControlArmed) && (highlighted.texture || highlighted.mask)) return kStateHighlighted;
    // The two low flag bits are the state index: focused 1 and pressed 2 together give 3, and the
    // mask drops the armed bit. Drawn without focus, only the pressed bit is kept, which gives 0
    // or 2 even while kControlFocused is set.
    return static_cast<int>((focused ? stateFlags : stateFlags & kControlPressed) & 3);
}

int Control::draw(ViewSurface& surface, int x, int y, int focused) {
    const SurfaceRect r{left + x, top + y, right + x, bottom + y};
    drawPicture(surface, r, kind, states[drawnState(focused)]);
    return 0;
}

bool Control::sizedByPicture() const {
    const uint32_t picture = pictureKind(kind);
    return sizedByTexture(picture) || sizedByMask(picture);
}

bool Control::contentExtent(const ControlState& state, int& extentRight, int& extentBottom) const {
    const uint32_t picture = pictureKind(kind);
    int w = 0, h = 0;
    if (sizedByTexture(picture)) {
        // Answering false instead of a size of zero lets the callers keep the old size or try
        // another state.
        if (!state.texture) return false;
        textureSizeOf(state.texture, w, h);
    } else if (sizedByMask(picture)) {
        if (!state.mask) return false;
        maskSizeOf(state.mask, w, h);
    } else {
        extentRight = textWidthOf(font, name.c_str()) + 4;
        extentBottom = fontHeightOf(font) + 4;
        return true;
    }
    // Edges are inclusive, so a picture 32 pixels wide ends at 31. A picture that measures 0 gives
    // -1, which both callers raise to the left or top edge.
    extentRight = w - 1;
    extentBottom = h - 1;
    return true;
}

void Control::measure() {
    // Taken before the origin is reset, since a missing picture must leave the same width and
    // height at the new place.
    const int oldWidth = right - left, oldHeight = bottom - top;
    left = top = 0;
    int r = 0, b = 0;
    if (contentExtent(states[kStateNormal], r, b)) {
        right = r;
        bottom = b;
    } else {
        // A missing picture leaves the size as it was.
        right = oldWidth;
        bottom = oldHeight;
    }
    right = std::max(right, left);
    bottom = std::max(bottom, top);
    if (const ControlContainer* c = asContainer()) {
        // Children only enlarge the control. Their edges count from its corner, so they must be
        // placed before this runs.
        for (Control* child = c->firstChild(); child; child = child->nextSibling()) {
            right = std::max(right, child->right);
            bottom = std::max(bottom, child->bottom);
        }
    }
    margin = frameMargin();
}

void Control::fitToContent() {
    int r = 0, b = 0;
    // State 1 is asked only when state 0 has no picture. For a kind sized by its caption the first
    // call always succeeds.
    if (contentExtent(states[kStateNormal], r, b) || contentExtent(states[kStateFocused], r, b)) {
        right = left + r;
        bottom = top + b;
    }
    right = std::max(right, left);
    bottom = std::max(bottom, top);
    if (ControlContainer* c = asContainer()) {
        // The children are still in the same coordinates as this control here, so their edges
        // compare directly; the loop below must come after. With left at 10, a child at 15 to 40
        // first pushes right to at least 40 and then becomes 5 to 30. Each call subtracts the
        // corner again.
        for (Control* child = c->firstChild(); child; child = child->nextSibling()) {
            right = std::max(right, child->right);
            bottom = std::max(bottom, child->bottom);
        }
        for (Control* child = c->firstChild(); child; child = child->nextSibling()) {
            child->left -= left;
            child->right -= left;
            child->top -= top;
            child->bottom -= top;
        }
    }
    margin = frameMargin();
}
