// Controls: their first size, hit tests, which state and which picture is
// drawn, sizing to pictures and captions, and the pointer state they give
// up when deleted.
#include "engine/control.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/control_container.h"
#include "engine/tests/control_fakes.h"

namespace {

using fakes::FakeFont;
using fakes::FakePicture;
using Calls = std::vector<std::string>;

// The guards are members, so they stand before the test body starts and go after its local
// controls are destroyed. Controls can therefore rely on the measures for their whole life.
class ControlTest : public ::testing::Test {
protected:
    fakes::ToolkitGuard toolkit;
    fakes::MeasuresGuard measures;
    FakeFont font{6, 8};
};

// Without a font only the padding is left, 6 by 4. With the fake font "QUIT" is four cells of 6
// plus 6, so 30 wide, and 8 + 4 = 12 high.
TEST_F(ControlTest, StartsSizedToItsNameInTheDefaultFont) {
    Control bare("QUIT", 0);
    EXPECT_EQ(bare.font, nullptr);
    EXPECT_EQ(bare.right, 6);
    EXPECT_EQ(bare.bottom, 4);
    // Must come before the next control is built, as the constructor is what picks up the default
    // font and sizes the control with it.
    setDefaultControlFonts(fakes::asFont(font), nullptr);
    Control c("QUIT", 0);
    EXPECT_EQ(c.font, fakes::asFont(font));
    EXPECT_EQ(c.id, -1);
    EXPECT_EQ(c.name, "QUIT");
    EXPECT_EQ(c.left, 0);
    EXPECT_EQ(c.right, 4 * 6 + 6);
    EXPECT_EQ(c.bottom, 8 + 4);
    EXPECT_FLOAT_EQ(c.states[kStateHighlighted].translucency, 0.5f);
    // A null name is allowed and becomes an empty string.
    Control unnamed(nullptr, 0);
    EXPECT_EQ(unnamed.name, "");
}

// Both far edges belong to the control, so 10 to 30 covers 21 columns and x = 31 is the first one
// outside. The points outside each miss by one pixel.
TEST_F(ControlTest, ContainsIncludesTheRightAndBottomEdges) {
    Control c("", 0);
    c.left = 10;
    c.top = 20;
    c.right = 30;
    c.bottom = 40;
    struct {
        int x, y;
        bool inside;
    } cases[] = {{10, 20, true},  {30, 40, true},  {9, 20, false},
                 {31, 40, false}, {20, 41, false}, {20, 19, false}};
    for (const auto& p : cases) EXPECT_EQ(c.contains(p.x, p.y), p.inside) << p.x << "," << p.y;
}

// Disabled wins over everything else, as the last row shows with armed and focused also set. The
// focused flag counts only together with a nonzero argument, and the highlighted state is chosen
// only when it has a picture to show.
TEST_F(ControlTest, DrawnStateFollowsDisabledArmedFocusedAndPressed) {
    FakePicture picture{4, 4};
    Control c("", 0);
    struct {
        uint32_t flags;
        int disabled;
        bool highlightPicture;
        int focused;
        int state;
    } cases[] = {
        {0, 0, false, 1, kStateNormal},
        {kControlFocused, 0, false, 1, kStateFocused},
        {kControlFocused, 0, false, 0, kStateNormal},  // focus shows only when drawn focused
        {kControlPressed, 0, false, 0, kStatePressed},
        {kControlFocused | kControlPressed, 0, false, 1, kStateFocusedPressed},
        {kControlArmed | kControlPressed, 0, false, 0, kStatePressed},  // state 5 has no picture
        {kControlArmed, 0, true, 0, kStateHighlighted},
        {kControlArmed | kControlFocused, 1, true, 1, kStateDisabled},
    };
    for (const auto& t : cases) {
        // One control serves all rows, so each row sets all three inputs; a mask left from the row
        // before would change the state chosen.
        c.stateFlags = t.flags;
        c.disabled = t.disabled;
        c.states[kStateHighlighted].mask = t.highlightPicture ? fakes::asMask(picture) : nullptr;
        EXPECT_EQ(c.drawnState(t.focused), t.state) << t.flags;
    }
}

// Each row with two or more picture kinds pairs one with a later one, so together they fix the
// whole order: fill, texture, mask, tiled texture, translucent mask, translucent fill, tinted
// texture. A frame is drawn after the picture, not instead of it, and the opaque frame wins over
// the translucent one.
TEST_F(ControlTest, OnlyTheFirstPictureKindIsDrawnThenTheFirstFrame) {
    FakePicture texture{5, 3}, mask{7, 2};
    ControlState s;
    s.fillColour = 2;
    s.lightColour = 4;
    s.darkColour = 1;
    // The offset moves the plain texture and mask, from 10,20 to 13,19. The translucent mask and
    // the tinted texture stay at 10,20, so the expected records differ on purpose.
    s.pictureX = 3;
    s.pictureY = -1;
    s.translucency = 0.25f;
    s.texture = fakes::asTexture(texture);
    s.mask = fakes::asMask(mask);
    const SurfaceRect r{10, 20, 30, 40};
    struct {
        uint32_t kind;
        Calls calls;
    } cases[] = {
        {0, {}},
        {kControlFill | kControlTexture | kControlFillTranslucent, {"fill 10 20 30 40 c2"}},
        {kControlTexture | kControlMask, {"texture T 13 19"}},
        {kControlMask | kControlTiledTexture, {"mask M 13 19"}},
        {kControlTiledTexture | kControlMaskTranslucent, {"tile~ T 10 20 30 40 a0.25"}},
        {kControlMaskTranslucent | kControlFillTranslucent, {"mask~ M 10 20 a0.25"}},
        {kControlFillTranslucent | kControlTintedTexture, {"fill~ 10 20 30 40 c2 a0.25"}},
        {kControlTintedTexture, {"tinted T 10 20 c2"}},
        {kControlFrame | kControlFrameTranslucent,
         {"line 10 20 10 40 c4", "line 10 20 30 20 c4", "line 10 40 30 40 c1", "line 30 20 30 40 c1"}},
        {kControlFill | kControlFrameTranslucent,
         {"fill 10 20 30 40 c2", "line~ 10 20 10 40 c4 a0.25", "line~ 10 20 30 20 c4 a0.25",
          "line~ 10 40 30 40 c1 a0.25", "line~ 30 20 30 40 c1 a0.25"}},
    };
    for (const auto& t : cases) {
        // A new surface for each row, since the record keeps growing.
        fakes::RecordingSurface surface;
        surface.name(&texture, "T");
        surface.name(&mask, "M");
        drawPicture(surface, r, t.kind, s);
        EXPECT_EQ(surface.calls, t.calls) << std::hex << t.kind;
    }
    // Picture kinds without their picture draw nothing but the frame.
    ControlState empty;
    fakes::RecordingSurface surface;
    // The texture pointer is null here, so the four calls are the four lines of the frame.
    drawPicture(surface, r, kControlTexture | kControlFrame, empty);
    EXPECT_EQ(surface.calls.size(), 4u);
}

// The parent origin is added to all four edges: 1,2,5,6 with 100,200 becomes 101,202,105,206.
TEST_F(ControlTest, DrawMovesTheRectangleByTheParentOrigin) {
    Control c("", kControlFill);
    c.left = 1;
    c.top = 2;
    c.right = 5;
    c.bottom = 6;
    // Colour 9 is set on the pressed state alone, so "c9" in the record also shows that draw()
    // picked that state.
    c.states[kStatePressed].fillColour = 9;
    c.stateFlags = kControlPressed;
    fakes::RecordingSurface surface;
    EXPECT_EQ(c.draw(surface, 100, 200, 0), 0);
    EXPECT_EQ(surface.calls, Calls{"fill 101 202 105 206 c9"});
}

// Edges are inclusive, so a picture 20 wide gives right = 19. A caption of two cells gives 2 * 6 +
// 4 = 16, with a padding of 4 where the constructor adds 6. Either frame kind sets the margin to 1
// but leaves the size alone: the framed mask of 8 by 6 still ends at 7,5.
TEST_F(ControlTest, MeasureSizesToThePictureOrTheCaption) {
    setDefaultControlFonts(fakes::asFont(font), nullptr);
    FakePicture texture{20, 10}, mask{8, 6};
    struct {
        uint32_t kind;
        bool withPictures;
        int right, bottom, margin;
    } cases[] = {
        {kControlTexture, true, 19, 9, 0},
        {kControlTintedTexture, true, 19, 9, 0},
        {kControlTiledTexture, true, 19, 9, 0},
        {kControlMask | kControlFrame, true, 7, 5, 1},
        {kControlMaskTranslucent, true, 7, 5, 0},
        {kControlFill | kControlFrameTranslucent, true, 2 * 6 + 4, 12, 1},
        {0, false, 2 * 6 + 4, 12, 0},
        // A missing picture keeps the size it had.
        {kControlTexture, false, 50 - 40, 70 - 60, 0},
    };
    for (const auto& t : cases) {
        Control c("OK", t.kind);
        // Starts away from the origin, so the move to 0,0 shows, and with a size of 10 by 10 for
        // the row that keeps it.
        c.left = 40;
        c.top = 60;
        c.right = 50;
        c.bottom = 70;
        if (t.withPictures) {
            c.states[kStateNormal].texture = fakes::asTexture(texture);
            c.states[kStateNormal].mask = fakes::asMask(mask);
        }
        c.measure();
        EXPECT_EQ(c.left, 0);
        EXPECT_EQ(c.top, 0);
        EXPECT_EQ(c.right, t.right) << std::hex << t.kind;
        EXPECT_EQ(c.bottom, t.bottom) << std::hex << t.kind;
        EXPECT_EQ(c.margin, t.margin) << std::hex << t.kind;
    }
}

// The far edges of the child become those of the box, 90 and 15, and not the child's own width and
// height of 60 and 10.
TEST_F(ControlTest, MeasureOfAContainerCoversItsChildren) {
    ControlContainer box("", 0);
    // The box owns the child; the pointer returned is borrowed and good while the box lives.
    Control* child = box.addChild(std::make_unique<Control>("", 0));
    child->left = 30;
    child->top = 5;
    child->right = 90;
    child->bottom = 15;
    box.measure();
    EXPECT_EQ(box.right, 90);
    EXPECT_EQ(box.bottom, 15);
}

// The normal state has no texture, so the focused one of 12 by 9 gives the size: from 100,50 it
// ends at 111,58. The child ends at 130,55, so the right edge comes from the child and the bottom
// from the picture.
TEST_F(ControlTest, FitToContentKeepsThePlaceAndFallsBackToTheFocusedPicture) {
    FakePicture focusedPicture{12, 9};
    ControlContainer box("", kControlTexture);
    box.left = 100;
    box.top = 50;
    box.states[kStateFocused].texture = fakes::asTexture(focusedPicture);
    Control* child = box.addChild(std::make_unique<Control>("", 0));
    child->left = 105;
    child->top = 52;
    child->right = 130;
    child->bottom = 55;
    box.fitToContent();
    EXPECT_EQ(box.left, 100);
    EXPECT_EQ(box.top, 50);
    EXPECT_EQ(box.right, 130);  // the child reaches further than the picture
    EXPECT_EQ(box.bottom, 58);
    // The child was placed in the same coordinates as the box and is now relative to it: 105 - 100
    // = 5, 52 - 50 = 2 and 130 - 100 = 30.
    EXPECT_EQ(child->left, 5);
    EXPECT_EQ(child->top, 2);
    EXPECT_EQ(child->right, 30);
}

TEST_F(ControlTest, ADeletedControlGivesUpTheCaptureAndTheHover) {
    auto c = std::make_unique<Control>("", 0);
    // Set before the capture, which works out its offset from the last pointer position: 50 - 20 =
    // 30 and 40 - 30 = 10.
    lastPointerX = 50;
    lastPointerY = 40;
    captureMouse(c.get(), 20, 30);
    EXPECT_EQ(captureOffsetX, 30);
    EXPECT_EQ(captureOffsetY, 10);
    hoveredControl = c.get();
    // Runs the destructor. Both globals hold plain pointers, so a control that did not clear them
    // would leave them pointing at freed memory.
    c.reset();
    EXPECT_EQ(capturedControl, nullptr);
    EXPECT_EQ(hoveredControl, nullptr);
}

}  // namespace
