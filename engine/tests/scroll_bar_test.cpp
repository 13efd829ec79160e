// Scroll bars: the parts' layout, the arrows, paging on the track, dragging
// the thumb, keys, and the caption of a horizontal bar.
#include "engine/scroll_bar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/tests/control_fakes.h"

namespace scroll_bar_test {

// Works a ScrollBar over a number that the test owns and the bar changes through a pointer.
// setup() has to come first: it fixes range, size and position and places the arrows and the
// thumb. A press then chooses a drag state from the part it hits and captures the mouse. While an
// arrow or the track is held, each drawn frame makes one step or page, until a release, a move off
// the bar or the thumb passing the pointer ends the hold. Thumb drags follow pointer moves, and
// keys act at once.
constexpr int kLeftDown = 0x201, kLeftUp = 0x202;
constexpr int kLeft = 37, kUp = 38, kRight = 39, kDown = 40;

// Its address doubles as the callback's data, which lets countCall() check that the bar hands back
// the pointer given to setup().
int callbacks = 0;
void countCall(void* data) {
    ++callbacks;
    EXPECT_EQ(data, &callbacks);
}

SurfaceRect rectOf(const Control& c) {
    return {c.left, c.top, c.right, c.bottom};
}

class ScrollBarTest : public ::testing::Test {
protected:
    void SetUp() override { callbacks = 0; }

    // A vertical bar 100 long and 12 thick over 0..10: part size 10, track
    // 12 to 78, the thumb moving 66 pixels.
    void makeVertical(int length = 100) { bar.setup(10, &value, countCall, &callbacks, length, 12, 0, 0); }
    // Presses as a panel at the bar's origin would, pointer first.
    int press(int x, int y) {
        lastPointerX = x;
        lastPointerY = y;
        return bar.onMouseButton(kLeftDown, x, y);
    }
    // One draw is one repeat of a held arrow or page. The surface is thrown away; the change of
    // value is what counts.
    void frame() {
        fakes::RecordingSurface surface;
        bar.draw(surface, 0, 0, 1);
    }

    fakes::ToolkitGuard toolkit;
    fakes::MeasuresGuard measures;
    ScrollBar bar{"", 0, 0, kScrollVertical};
    // Read and written by the bar through the pointer from setup(). Tests also assign it directly
    // while the bar is in use.
    int16_t value = 0;
};

TEST_F(ScrollBarTest, PartsAreListedStartThumbEnd) {
    EXPECT_EQ(bar.firstChild(), bar.startArrow());
    EXPECT_EQ(bar.startArrow()->id, kScrollStartArrow);
    EXPECT_EQ(bar.startArrow()->nextSibling(), bar.thumb());
    EXPECT_EQ(bar.thumb()->id, kScrollThumb);
    EXPECT_EQ(bar.thumb()->nextSibling(), bar.endArrow());
    EXPECT_EQ(bar.endArrow()->id, kScrollEndArrow);
    EXPECT_EQ(bar.dragState(), kScrollIdle);
    EXPECT_EQ(bar.step, 1);
}

TEST_F(ScrollBarTest, SetupPlacesTheArrowsAndTheThumb) {
    // Set before setup(), so that finding the same colour on the end arrow shows that setup()
    // passes the bar's looks on to its parts.
    bar.states[kStatePressed].fillColour = 6;
    value = 5;
    makeVertical();
    EXPECT_EQ(rectOf(bar), (SurfaceRect{0, 0, 12, 100}));
    // Thickness 12 less one pixel on either side. The track ends at 100 - 12 - 10 = 78, which
    // leaves 78 - 12 = 66 pixels of travel.
    EXPECT_EQ(bar.partSize(), 10);
    EXPECT_EQ(bar.trackStart(), 12);
    EXPECT_EQ(bar.trackEnd(), 78);
    EXPECT_EQ(rectOf(*bar.startArrow()), (SurfaceRect{1, 1, 11, 11}));
    // Half of the range is half of the travel: 1 + 12 + 33 = 46.
    EXPECT_EQ(rectOf(*bar.thumb()), (SurfaceRect{1, 46, 11, 56}));
    EXPECT_EQ(rectOf(*bar.endArrow()), (SurfaceRect{1, 89, 11, 99}));
    EXPECT_EQ(bar.endArrow()->states[kStatePressed].fillColour, 6);

    ScrollBar moved("", 0, 0, kScrollHorizontal);
    int16_t big = 30;
    moved.setup(10, &big, nullptr, nullptr, 100, 12, 3, 4);
    EXPECT_EQ(big, 10);  // a value above the range is set to the range
    EXPECT_EQ(rectOf(*moved.startArrow()), (SurfaceRect{4, 5, 14, 15}));
    // The start moves by 3 but the end arrow stays at 89, so the travel shrinks from 66 to 63
    // pixels. At full range the thumb ends exactly where the end arrow begins.
    EXPECT_EQ(rectOf(*moved.thumb()), (SurfaceRect{1 + 15 + 63, 5, 1 + 15 + 63 + 10, 15}));
    EXPECT_EQ(rectOf(*moved.endArrow()), (SurfaceRect{89, 5, 99, 15}));

    ScrollBar empty("", 0, 0, kScrollVertical);
    empty.setup(0, &value, nullptr, nullptr, 100, 12, 0, 7);
    EXPECT_EQ(rectOf(*empty.thumb()), (SurfaceRect{1, 1, 11, 11}));  // range 0: the unmoved square
}

TEST_F(ScrollBarTest, TheTrackPagesBackBeforeTheThumbAndForwardAfterIt) {
    value = 5;
    makeVertical();
    // Value 5 puts the thumb at 46 to 56, so 30 is on the track before it. A page is 2 here, and
    // the thumb's edge lies at 13 + value * 66 / 10, rounded down: 13 + 19 = 32 for 3 and 13 + 6 =
    // 19 for 1.
    EXPECT_EQ(press(5, 30), kEventTaken);
    EXPECT_EQ(bar.dragState(), kScrollPageBack);
    EXPECT_EQ(capturedControl, &bar);
    frame();
    EXPECT_EQ(value, 3);  // thumb edge at 32
    EXPECT_EQ(callbacks, 1);
    frame();
    EXPECT_EQ(value, 1);  // thumb edge at 19
    frame();              // the thumb's edge has passed the pointer: the hold ends
    EXPECT_EQ(value, 1);
    EXPECT_EQ(callbacks, 2);
    EXPECT_EQ(bar.dragState(), kScrollIdle);
    EXPECT_EQ(capturedControl, nullptr);

    value = 5;
    EXPECT_EQ(press(5, 70), kEventTaken);
    EXPECT_EQ(bar.dragState(), kScrollPageForward);
    frame();
    EXPECT_EQ(value, 7);  // thumb edge at 59
    frame();              // 70 is within 4 pixels of neither: one more page
    EXPECT_EQ(value, 9);
    frame();  // the edge (72) passed the pointer: stop, no swing back
    EXPECT_EQ(value, 9);
    EXPECT_EQ(bar.dragState(), kScrollIdle);
    EXPECT_EQ(bar.onMouseButton(kLeftUp, 5, 70), kLeftUp);  // idle: not taken
}

TEST_F(ScrollBarTest, PagingStopsAtTheEnds) {
    value = 9;
    makeVertical();
    press(5, 98 - 10);  // on the track just before the end arrow
    frame();
    // A page of 2 from 9 would give 11, and below from 1 would give -1; both are held to the
    // range.
    EXPECT_EQ(value, 10);
    value = 1;
    press(5, 12);
    frame();
    EXPECT_EQ(value, 0);
}

TEST_F(ScrollBarTest, HeldArrowsStepEveryFrameUntilReleasedOrLeft) {
    makeVertical();
    EXPECT_EQ(press(5, 95), kEventTaken);
    EXPECT_EQ(bar.dragState(), kScrollEndArrow);
    EXPECT_EQ(bar.endArrow()->stateFlags & kControlPressed, kControlPressed);
    // Two frames more than the range has steps: the value stops at 10, but the callback still runs
    // for all 12.
    for (int i = 0; i < 12; ++i) frame();
    EXPECT_EQ(value, 10);
    EXPECT_EQ(callbacks, 12);
    // Released elsewhere on the bar: the arrow's held look ends too.
    EXPECT_EQ(bar.onMouseButton(kLeftUp, 5, 30), kEventTaken);
    EXPECT_EQ(bar.endArrow()->stateFlags & (kControlPressed | kControlArmed), 0u);
    EXPECT_EQ(capturedControl, nullptr);

    press(5, 5);
    EXPECT_EQ(bar.dragState(), kScrollStartArrow);
    frame();
    EXPECT_EQ(value, 9);
    EXPECT_EQ(bar.onMouseMove(50, 5), 1);  // off the bar
    EXPECT_EQ(bar.dragState(), kScrollIdle);
    EXPECT_EQ(bar.startArrow()->stateFlags, 0u);
    EXPECT_EQ(capturedControl, nullptr);
    frame();
    EXPECT_EQ(value, 9);
}

TEST_F(ScrollBarTest, DraggingTheThumbFollowsThePointer) {
    makeVertical();
    // The thumb covers 13 to 23 at value 0, so 15 lands on it.
    press(5, 15);
    EXPECT_EQ(bar.dragState(), kScrollThumb);
    // The expected values fit a thumb held by its middle: y less the track start 12 and half a
    // part, 5, times 10 / 66. So 50 gives 33 pixels and value 5, and 83 gives 66 pixels and value
    // 10. Positions beyond either end are clamped.
    struct {
        int y;
        int value;
    } cases[] = {{16, 0}, {17, 0}, {50, 5}, {83, 10}, {84, 10}, {20, 0}, {300, 10}, {-40, 0}};
    for (const auto& t : cases) {
        EXPECT_EQ(bar.onMouseMove(5, t.y), 1);
        EXPECT_EQ(value, t.value) << t.y;
    }
    // One call for each of the eight moves, including those that leave the value as it was.
    EXPECT_EQ(callbacks, 8);
    bar.onMouseButton(kLeftUp, 5, 15);
    EXPECT_EQ(bar.thumb()->stateFlags & (kControlPressed | kControlArmed), 0u);
}

TEST_F(ScrollBarTest, AThumbOnATrackWithoutLengthKeepsItsValue) {
    // 34 - 12 - 10 = 12, so the travel is zero. Turning pixels into a value would divide by it,
    // and the drag has to leave the value alone instead.
    makeVertical(34);  // track start and end both 12
    ASSERT_EQ(bar.trackStart(), bar.trackEnd());
    value = 4;
    press(5, 15);
    ASSERT_EQ(bar.dragState(), kScrollThumb);
    bar.onMouseMove(5, 17);
    EXPECT_EQ(value, 4);
}

TEST_F(ScrollBarTest, IdleMovesFocusThePartUnderThePointer) {
    makeVertical();
    EXPECT_EQ(bar.onMouseMove(5, 95), 1);
    EXPECT_EQ(bar.focusedChild(), bar.endArrow());
    EXPECT_EQ(bar.onMouseMove(5, 30), 1);  // the track
    // The track is no part of its own, so the focus stays where it was.
    EXPECT_EQ(bar.focusedChild(), bar.endArrow());
}

TEST_F(ScrollBarTest, KeysStepAlongTheBarsAxisWithoutTheCallback) {
    makeVertical();
    bar.step = 3;
    EXPECT_EQ(bar.onKey(kDown, 0), kEventTaken);
    EXPECT_EQ(value, 3);
    EXPECT_EQ(bar.onKey(kRight, 0), kRight);
    EXPECT_EQ(bar.onKey(kUp, 0), kEventTaken);
    // The value is already 0 and stays there, yet the key still counts as taken.
    EXPECT_EQ(bar.onKey(kUp, 0), kEventTaken);
    EXPECT_EQ(value, 0);
    // Code 40 is also the character '(', so the second argument alone keeps typed text from moving
    // the bar.
    EXPECT_EQ(bar.onKey(kDown, 1), kDown);  // a typed character
    EXPECT_EQ(callbacks, 0);

    ScrollBar across("", 0, 0, kScrollHorizontal);
    across.setup(5, &value, nullptr, nullptr, 100, 12, 0, 0);
    EXPECT_EQ(across.onKey(kRight, 0), kEventTaken);
    EXPECT_EQ(across.onKey(kDown, 0), kDown);
    EXPECT_EQ(across.onKey(kLeft, 0), kEventTaken);
    EXPECT_EQ(value, 0);
}

TEST_F(ScrollBarTest, SetThumbAndSetLength) {
    makeVertical();
    bar.setThumb(20);
    EXPECT_EQ(value, 10);
    // 20 is cut to the range of 10, which puts the thumb at the full 66 pixels of travel.
    EXPECT_EQ(bar.thumb()->top, 1 + 12 + 66);
    bar.setThumb(-3);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(callbacks, 0);
    Control* end = bar.setLength(150);
    EXPECT_EQ(end, bar.endArrow());
    EXPECT_EQ(bar.bottom, 150);
    // 150 - 12 - 10: the track's end moves with the length, while the thickness keeps the parts at
    // 10.
    EXPECT_EQ(bar.trackEnd(), 128);
    EXPECT_EQ(rectOf(*end), (SurfaceRect{1, 139, 11, 149}));
}

TEST_F(ScrollBarTest, LayoutFitsTheTrackBetweenPicturedParts) {
    fakes::FakePicture arrow{12, 8}, runner{12, 6};
    ScrollBar pictured("", kControlTexture, kControlTexture, kScrollVertical);
    pictured.setup(10, &value, nullptr, nullptr, 100, 12, 0, 0);
    for (Control* part : {pictured.startArrow(), pictured.endArrow()})
        part->states[kStateNormal].texture = fakes::asTexture(arrow);
    pictured.thumb()->states[kStateNormal].texture = fakes::asTexture(runner);
    // setup() placed the parts by their plain size, before they had pictures, so the layout has to
    // be done again. A picture 12 by 8 then spans 0 to 11 and 0 to 7, one less than its size.
    pictured.layout();
    EXPECT_EQ(pictured.trackStart(), 12 - 10 + 7);
    EXPECT_EQ(rectOf(*pictured.endArrow()), (SurfaceRect{0, 86 + 5, 11, 86 + 5 + 7}));
    EXPECT_EQ(rectOf(*pictured.startArrow()), (SurfaceRect{0, 0, 11, 7}));
    // The thumb at either end keeps the same gap to its arrow: 3 after the
    // start arrow's end at 7, 3 before the end arrow's start at 91.
    EXPECT_EQ(pictured.trackEnd(), 91 - 3 - 5 - 1);
    // The track starts at 9 and the thumb one pixel further, at 10, which is 3 after the arrow's
    // end at 7. At the other end it starts at 83 and ends at 88, 3 before 91.
    pictured.setThumb(0);
    EXPECT_EQ(pictured.thumb()->top - pictured.startArrow()->bottom, 3);
    pictured.setThumb(10);
    EXPECT_EQ(pictured.endArrow()->top - pictured.thumb()->bottom, 3);
}

TEST_F(ScrollBarTest, AHorizontalBarShowsItsCaptionAboveTheParts) {
    fakes::FakeFont font{6, 8};
    // Has to precede the slider, since a control takes its default fonts when it is constructed.
    setDefaultControlFonts(fakes::asFont(font), nullptr);
    ScrollBar slider("VOL\nLEFT", kControlFill, kControlFill, kScrollHorizontal);
    slider.states[kStateNormal].textColour = 5;
    slider.states[kStateNormal].darkColour = 3;
    slider.setup(100, &value, nullptr, nullptr, 120, 12, 0, 0);
    EXPECT_EQ(slider.captionHeight, 9 + 8);
    EXPECT_EQ(slider.captionLineCount(), 2);
    EXPECT_EQ(rectOf(slider), (SurfaceRect{0, 0, 120, 12 + 17}));
    EXPECT_EQ(slider.partSize(), 10);  // the caption does not make the parts larger
    EXPECT_EQ(slider.startArrow()->top, 17 + 1);
    fakes::RecordingSurface surface;
    slider.draw(surface, 10, 20, 0);
    // The caption comes last in the drawing, so its two lines and the separator are the final
    // three calls.
    const std::vector<std::string> tail(surface.calls.end() - 3, surface.calls.end());
    // Both lines are centred on x = 10 + 60 = 70: 'VOL' is 19 wide and starts at 70 - 9 = 61,
    // 'LEFT' is 25 wide and starts at 70 - 12 = 58. The separator lies at 20 + 17 = 37, the foot
    // of the caption.
    EXPECT_EQ(tail, (std::vector<std::string>{"text 61 28 w19 c5 'VOL'", "text 58 36 w25 c5 'LEFT'",
                                              "line 10 37 130 37 c3"}));
}

}  // namespace scroll_bar_test
