// Buttons, radio buttons and check boxes: their result words, looks and
// captions.
#include "engine/button.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/control_container.h"
#include "engine/tests/control_fakes.h"

namespace {

using Calls = std::vector<std::string>;

constexpr int kLeftDown = 0x201, kLeftUp = 0x202, kRightDown = 0x204;
constexpr int kEnter = 13, kSpace = 32;

class ButtonTest : public ::testing::Test {
protected:
    fakes::ToolkitGuard toolkit;
    fakes::MeasuresGuard measures;
    // 6 wide for a character and 8 high, so "OK" measures 12 by 8.
    fakes::FakeFont font{6, 8};
};

// Edges are inclusive: 10 to 49 by 10 to 29 covers 40 by 20 pixels, and the point (49, 29) still
// hits.
Button& place(Button& b) {
    b.left = 10;
    b.top = 10;
    b.right = 49;
    b.bottom = 29;
    return b;
}

// The constructor adds the frame that goes with the fill. With both fills set, just the opaque
// frame is added, and a texture gets none.
TEST_F(ButtonTest, FillKindsGetTheirFrames) {
    EXPECT_EQ(Button("", kControlFill, 1).kind, kControlFill | kControlFrame);
    EXPECT_EQ(Button("", kControlFillTranslucent, 1).kind,
              kControlFillTranslucent | kControlFrameTranslucent);
    EXPECT_EQ(Button("", kControlFill | kControlFillTranslucent, 1).kind,
              kControlFill | kControlFillTranslucent | kControlFrame);
    EXPECT_EQ(Button("", kControlTexture, 1).kind, kControlTexture);
    EXPECT_EQ(ControlItem("", 0).id, -1);
}

TEST_F(ButtonTest, PressAndReleaseInsideAndOutside) {
    Button b("OK", 0, 7);
    place(b);
    lastPointerX = 20;
    lastPointerY = 15;
    // The result word is the id with flag bits on top: 0xC007 for the press, 0x8007 for a release
    // inside, which is the command, and 0xA007 for a release outside.
    EXPECT_EQ(b.onMouseButton(kLeftDown, 20, 15), 7 | 0xC000);
    EXPECT_EQ(b.stateFlags & kControlPressed, kControlPressed);
    EXPECT_EQ(capturedControl, &b);
    EXPECT_EQ(b.onMouseButton(kLeftUp, 20, 15), 7 | 0x8000);
    EXPECT_EQ(b.stateFlags & kControlPressed, 0u);
    EXPECT_EQ(capturedControl, nullptr);

    b.onMouseButton(kLeftDown, 20, 15);
    // Released outside without a move first: no command, and no stuck look.
    EXPECT_EQ(b.onMouseButton(kLeftUp, 200, 15), 7 | 0xA000);
    EXPECT_EQ(b.stateFlags & kControlPressed, 0u);
    EXPECT_EQ(capturedControl, nullptr);
    // An event the button does not take comes back as the unchanged message.
    EXPECT_EQ(b.onMouseButton(kRightDown, 20, 15), kRightDown);
}

TEST_F(ButtonTest, ADisabledButtonTakesNothingAndLetsGoOfThePointer) {
    Button b("OK", 0, 7);
    place(b);
    b.onMouseButton(kLeftDown, 20, 15);
    b.disabled = 1;
    // The button was disabled between press and release. It ignores the release but must still
    // drop the capture, or the pointer would stay tied to a control that no longer reacts.
    EXPECT_EQ(b.onMouseButton(kLeftUp, 20, 15), kLeftUp);
    EXPECT_EQ(capturedControl, nullptr);
    EXPECT_EQ(b.onMouseButton(kLeftDown, 20, 15), kLeftDown);
    EXPECT_EQ(b.onKey(kEnter, 0), kEnter);
}

// Without capture the answer is whether the point is inside. With capture it is 1 anywhere, and
// the pressed look goes off and on as the pointer leaves and returns.
TEST_F(ButtonTest, MovesReportContainsAndMoveThePressedLookWhileCaptured) {
    Button b("OK", 0, 7);
    place(b);
    EXPECT_EQ(b.onMouseMove(20, 15), 1);
    EXPECT_EQ(b.onMouseMove(5, 15), 0);
    b.onMouseButton(kLeftDown, 20, 15);
    EXPECT_EQ(b.onMouseMove(5, 15), 1);
    EXPECT_EQ(b.stateFlags & kControlPressed, 0u);
    EXPECT_EQ(b.onMouseMove(49, 29), 1);
    EXPECT_EQ(b.stateFlags & kControlPressed, kControlPressed);
}

TEST_F(ButtonTest, EnterIssuesTheCommand) {
    Button b("OK", 0, 7);
    EXPECT_EQ(b.onKey(kEnter, 0), 7 | 0x8000);
    EXPECT_EQ(b.onKey(kSpace, 0), kSpace);
    EXPECT_EQ(b.onKey(kEnter, 1), kEnter);  // a typed character is not the key
}

// The selection changes on the press, not on the release. kControlArmed marks the time until the
// button comes up, and kControlPressed is the lasting selection.
TEST_F(ButtonTest, ACheckBoxReportsItsIdTurningOnAndIdPlusOneTurningOff) {
    CheckBox box("", 0, 10);
    EXPECT_EQ(box.onMouseButton(kLeftDown, 0, 0), 10 | 0x8000);
    EXPECT_EQ(box.stateFlags & (kControlPressed | kControlArmed), kControlPressed | kControlArmed);
    // The release carries no id, so the change is not reported twice.
    EXPECT_EQ(box.onMouseButton(kLeftUp, 0, 0), 0x8000);
    EXPECT_EQ(box.stateFlags, kControlPressed);
    EXPECT_EQ(box.onMouseButton(kLeftDown, 0, 0), 11 | 0x8000);
    EXPECT_EQ(box.stateFlags & kControlPressed, 0u);
    box.onMouseButton(kLeftUp, 0, 0);
    EXPECT_EQ(box.onKey(kSpace, 0), 10 | 0x8000);
    EXPECT_EQ(box.onKey(kEnter, 0), 11 | 0x8000);
    EXPECT_EQ(box.onKey(kSpace, 1), kSpace);
    box.disabled = 1;
    EXPECT_EQ(box.onKey(kSpace, 0), kSpace);
    EXPECT_EQ(box.stateFlags & kControlPressed, 0u);
}

TEST_F(ButtonTest, ARadioButtonClearsItsSiblings) {
    ControlContainer group;
    // Naming the previous child as the position gives the list order a, b, c; b then has a sibling
    // on either side, and both must be cleared.
    auto* a = group.addChild(std::make_unique<RadioButton>("", 0, 1));
    auto* b = group.addChild(std::make_unique<RadioButton>("", 0, 2), a);
    auto* c = group.addChild(std::make_unique<RadioButton>("", 0, 3), b);
    // Set directly so that two siblings are selected at once, which clicking would not produce.
    a->stateFlags = kControlPressed | kControlArmed;
    c->stateFlags = kControlPressed;
    EXPECT_EQ(b->onMouseButton(kLeftDown, 0, 0), 2 | 0x8000);
    EXPECT_EQ(a->stateFlags, 0u);
    EXPECT_EQ(c->stateFlags, 0u);
    EXPECT_EQ(b->stateFlags, kControlPressed | kControlArmed);
    EXPECT_EQ(b->onMouseButton(kLeftUp, 0, 0), 0x8000);
    EXPECT_EQ(b->stateFlags, kControlPressed);
    EXPECT_EQ(capturedControl, nullptr);  // radio buttons take no capture
    c->stateFlags = kControlArmed;
    EXPECT_EQ(a->onKey(kEnter, 0), 1 | 0x8000);
    EXPECT_EQ(b->stateFlags, 0u);
    EXPECT_EQ(c->stateFlags, kControlArmed);  // the key clears only the selection
    EXPECT_EQ(a->stateFlags & kControlPressed, kControlPressed);
    a->disabled = 1;
    EXPECT_EQ(a->onMouseButton(kLeftDown, 0, 0), kLeftDown);
    EXPECT_EQ(a->onKey(kEnter, 0), kEnter);
}

TEST_F(ButtonTest, TheCaptionIsCentredOrAlignedInTheStateTextColour) {
    setDefaultControlFonts(fakes::asFont(font), nullptr);
    // Centred: 100 + 10 + 37 / 2 - 6 + 1 = 123, with 37 / 2 cut to 18. Aligned left gives 114 and
    // right 133.
    struct {
        uint32_t kind;
        uint32_t flags;
        int focused;
        int x;
        int colour;
    } cases[] = {
        // 40 wide inside a 1-pixel frame, text 12 wide.
        {kControlFrame, 0, 1, 100 + 10 + (39 - 2) / 2 - 6 + 1, 30},
        {kControlFrame, kControlFocused, 1, 100 + 10 + (39 - 2) / 2 - 6 + 1, 31},
        {kControlFrame, kControlFocused, 0, 100 + 10 + (39 - 2) / 2 - 6 + 1, 30},
        {kControlFrame | kControlCaptionLeft, kControlPressed | kControlFocused, 1, 100 + 10 + 1 + 3, 33},
        {kControlFrame | kControlCaptionRight, kControlPressed, 1, 100 + 49 - 1 - 12 - 3, 32},
    };
    for (const auto& t : cases) {
        Button b("OK", t.kind, 1);
        place(b);
        b.margin = 1;
        b.stateFlags = t.flags;
        // The colour tells which record was used: 30 normal, 31 focused, 32 pressed, 33 both. The
        // focused flag counts only when draw() is also told that the surroundings have the focus,
        // hence 30 in the third case.
        for (int i = 0; i < 4; ++i) b.states[i].textColour = 30 + i;
        fakes::RecordingSurface surface;
        b.draw(surface, 100, 200, t.focused);
        // Stops here when nothing was drawn, since back() on an empty vector is undefined.
        ASSERT_FALSE(surface.calls.empty());
        // Baseline: top + (height - 2 margins) / 2 + font height / 2 + margin.
        const std::string expect = "text " + std::to_string(t.x) + " " +
                                   std::to_string(200 + 10 + 8 + 4 + 1) + " w13 c" +
                                   std::to_string(t.colour) + " 'OK'";
        EXPECT_EQ(surface.calls.back(), expect) << std::hex << t.kind;
    }
    // Without a font only the picture is drawn.
    setDefaultControlFonts(nullptr, nullptr);
    Button bare("OK", kControlFill, 1);
    fakes::RecordingSurface surface;
    bare.draw(surface, 0, 0, 1);
    EXPECT_EQ(surface.calls.size(), 5u);
}

TEST_F(ButtonTest, LayoutSizesToThePictureOrTheCaption) {
    setDefaultControlFonts(fakes::asFont(font), nullptr);
    fakes::FakePicture picture{33, 17};
    Button textured("OK", kControlTexture, 1);
    place(textured);
    textured.states[kStateNormal].texture = fakes::asTexture(picture);
    textured.layout();
    // layout() moves the button back to the origin from 10, and the inclusive edges make a picture
    // of 33 by 17 end at 32 and 16.
    EXPECT_EQ(textured.left, 0);
    EXPECT_EQ(textured.right, 32);
    EXPECT_EQ(textured.bottom, 16);
    Button captioned("QUIT", kControlFill, 4);
    captioned.layout();
    // Four letters of 6 plus 4 give 28.
    EXPECT_EQ(captioned.right, 4 * 6 + 4);
    EXPECT_EQ(captioned.bottom, 8 + 4);
    EXPECT_EQ(captioned.margin, 1);
}

}  // namespace
