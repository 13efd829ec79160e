// Edit boxes: overwriting edits within the buffer, the keys, replacing the
// text, the scrolled text and the cursor blinking on the game clock.
#include "engine/edit_box.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/game_clock.h"
#include "engine/tests/control_fakes.h"
#include "platform/clock.h"

namespace edit_box_test {

// Drives edit boxes through key events and checks the caller's buffer, which the box edits in
// place, along with the cursor and the returned key. A key the box takes comes back with bit
// 0x8000 added, while typed characters come back unchanged even when they alter the text. The
// drawing tests record surface calls as strings and step a virtual clock, so the blink phase is
// chosen and not waited for.
constexpr int kBack = 8, kEnter = 13, kLeft = 37, kRight = 39, kDelete = 46;

class EditBoxTest : public ::testing::Test {
protected:
    void type(EditBox& box, const char* text) {
        // The second argument 1 marks a typed character and 0 a key; the codes overlap, as 37 is
        // both kLeft and '%'. The cast keeps characters above 127 from turning into negative
        // numbers.
        for (const char* p = text; *p; ++p) box.onKey(static_cast<uint8_t>(*p), 1);
    }

    fakes::ToolkitGuard toolkit;
    fakes::MeasuresGuard measures;
    // Characters are 6 pixels wide and the font 8 high; the coordinates expected in the drawing
    // tests follow from these.
    fakes::FakeFont font{6, 8};
};

TEST_F(EditBoxTest, ABufferOfEightBytesTakesSixCharacters) {
    char buffer[8] = {};
    EditBox box("", 0, buffer, 8);
    EXPECT_EQ(box.cursor(), 0);
    EXPECT_EQ(box.onKey('a', 1), 'a');  // typed characters are not taken
    // With the 'a' before it this offers eight characters; typing stops at the size less two, so
    // 'g' and 'h' are dropped.
    type(box, "bcdefgh");
    EXPECT_STREQ(buffer, "abcdef");
    EXPECT_EQ(box.cursor(), 6);
}

TEST_F(EditBoxTest, TypingInTheMiddleOverwrites) {
    char buffer[16] = "hello";
    EditBox box("", 0, buffer, 16);
    EXPECT_EQ(box.cursor(), 5);
    // Three steps left bring the cursor from 5 to 2, so X and Y replace both letters l. It then
    // stands at 4, where Z replaces the o and W is appended.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(box.onKey(kLeft, 0), kLeft | 0x8000);
    type(box, "XY");
    EXPECT_STREQ(buffer, "heXYo");
    type(box, "ZW");  // past the end the text grows
    EXPECT_STREQ(buffer, "heXYZW");
    EXPECT_EQ(box.cursor(), 6);
}

TEST_F(EditBoxTest, EditingKeys) {
    struct {
        const char* text;
        int cursor;
        int key;
        const char* after;
        int cursorAfter;
    } cases[] = {
        {"abc", 0, kLeft, "abc", 0},  {"abc", 3, kRight, "abc", 3},  {"abc", 1, kRight, "abc", 2},
        {"abc", 1, kDelete, "ac", 1}, {"abc", 3, kDelete, "abc", 3}, {"abc", 2, kBack, "ac", 1},
        {"abc", 0, kBack, "abc", 0},  // nothing lies before the text
        {"abc", 1, 190, "abc", 1},
    };
    for (const auto& t : cases) {
        char buffer[8];
        std::strcpy(buffer, t.text);
        // The replace bit is set at the start so that the last check of the loop can see it
        // cleared, even by keys that change nothing.
        EditBox box("", kControlReplaceText, buffer, 8);
        box.setCursor(t.cursor);
        // The key counts as taken even where it has no effect, such as Left at 0 or Delete at the
        // end.
        EXPECT_EQ(box.onKey(t.key, 0), t.key | 0x8000) << t.key;
        EXPECT_STREQ(buffer, t.after) << t.key << " at " << t.cursor;
        EXPECT_EQ(box.cursor(), t.cursorAfter) << t.key << " at " << t.cursor;
        EXPECT_EQ(box.kind & kControlReplaceText, 0u);  // any editing key ends the replacing
    }
}

TEST_F(EditBoxTest, EnterIssuesTheIdAndOtherKeysPass) {
    char buffer[8] = "ab";
    EditBox box("", 0, buffer, 8);
    box.id = 12;
    // Enter answers with the control's id in place of the key code: 12 | 0x8000 is 32780.
    EXPECT_EQ(box.onKey(kEnter, 0), 12 | 0x8000);
    EXPECT_EQ(box.onKey(65, 0), 65);
    // 31 lies just below the blank and 256 just above the largest byte; neither enters the text.
    EXPECT_EQ(box.onKey(31, 1), 31);
    EXPECT_EQ(box.onKey(256, 1), 256);
    EXPECT_STREQ(buffer, "ab");
    EditBox unbound("", 0, nullptr, 8);
    // Without a buffer there is nothing to edit, and Enter too comes back without the taken bit.
    EXPECT_EQ(unbound.onKey('a', 1), 'a');
    EXPECT_EQ(unbound.onKey(kEnter, 0), kEnter);
}

TEST_F(EditBoxTest, TheReplaceBitEmptiesTheTextForTheNextCharacter) {
    char buffer[8] = "old";
    EditBox box("", kControlReplaceText, buffer, 8);
    type(box, "N");
    EXPECT_STREQ(buffer, "N");
    EXPECT_EQ(box.kind & kControlReplaceText, 0u);
    // The bit must be gone by now: if it still applied, each character would empty the text first
    // and only "w" would remain.
    type(box, "ew");
    EXPECT_STREQ(buffer, "New");
}

TEST_F(EditBoxTest, AnUnterminatedBufferEndsAtItsLastByte) {
    char buffer[4] = {'a', 'b', 'c', 'd'};
    EditBox box("", 0, buffer, 4);
    // The cursor stops at index 3, the byte the terminator needs. Once a key is handled that byte
    // is zero and 'd' is lost; Left has moved to 2, so Delete removes 'c'.
    EXPECT_EQ(box.cursor(), 3);
    box.onKey(kLeft, 0);
    EXPECT_EQ(buffer[3], '\0');
    EXPECT_EQ(box.onKey(kDelete, 0), kDelete | 0x8000);
    EXPECT_STREQ(buffer, "ab");
}

TEST_F(EditBoxTest, LayoutSizesToAPictureOnly) {
    fakes::FakePicture picture{50, 12};
    char buffer[8] = "";
    EditBox pictured("", kControlMask, buffer, 8);
    pictured.states[kStateNormal].mask = fakes::asMask(picture);
    pictured.left = 5;
    pictured.layout();
    // The box moves to its own origin and takes the picture's size. The edges are inclusive, so a
    // width of 50 ends at 49 and a height of 12 at 11.
    EXPECT_EQ(pictured.left, 0);
    EXPECT_EQ(pictured.right, 49);
    EXPECT_EQ(pictured.bottom, 11);
    EditBox plain("", kControlFill, buffer, 8);
    plain.left = 10;
    plain.right = 90;
    plain.top = 10;
    plain.bottom = 30;
    // With no picture the size stays and only the origin moves: 10 to 90 becomes 0 to 80, and 10
    // to 30 becomes 0 to 20.
    plain.layout();
    EXPECT_EQ(plain.right, 80);
    EXPECT_EQ(plain.bottom, 20);
}

class EditBoxDrawing : public EditBoxTest {
protected:
    void SetUp() override {
        platform::setVirtualClock(true);
        setDefaultControlFonts(fakes::asFont(font), nullptr);
    }
    // Restores the real clock, which is shared by the whole process, for the tests that follow.
    void TearDown() override { platform::setVirtualClock(false); }

    // Moves the game clock to the middle of the next blink period that is
    // on (odd) or off (even).
    void blink(bool on) {
        for (;;) {
            const double t = gameTime();
            const auto period = static_cast<int64_t>(std::floor(t / kEditCursorBlinkMilliseconds));
            // Aims at the middle of the following period, far from both edges, so rounding cannot
            // change the phase. From 700 ms with a 300 ms period, period 2 leads to 3.5 * 300 =
            // 1050 ms, in period 3, which is on.
            const double middle = (static_cast<double>(period) + 1.5) * kEditCursorBlinkMilliseconds;
            platform::advanceVirtualClock(static_cast<uint64_t>((middle - t) * 1e6));
            // If the parity is wrong, a second pass moves one period further, which always has the
            // other parity.
            if (((period + 1) % 2 == 1) == on) return;
        }
    }
    std::vector<std::string> draw(EditBox& box, int focused) {
        fakes::RecordingSurface surface;
        box.draw(surface, 100, 200, focused);
        return surface.calls;
    }
};

TEST_F(EditBoxDrawing, TheCursorBlinksEvery300MillisecondsWhileFocused) {
    char buffer[16] = "abc";
    EditBox box("", 0, buffer, 16);
    box.right = 99;
    box.bottom = 19;
    box.stateFlags = kControlFocused;
    box.states[kStateFocused].textColour = 7;
    // The cursor is one character wide: from 104 + 1 * 6 = 110 to 115, both ends included. The
    // text width is 99 less 8, which is 91.
    box.setCursor(1);
    blink(true);
    // Text from x 104; baseline 200 + 19 / 2 + 8 / 2; the cursor under 'b'.
    const std::vector<std::string> on{"text 104 213 w91 c7 'abc'", "line 110 213 115 213 c7",
                                      "line 110 212 115 212 c7", "line 110 211 115 211 c7"};
    EXPECT_EQ(draw(box, 1), on);
    // A single call means the text alone. The cursor needs the focused argument, the focused flag
    // and an on period together, and each is taken away in turn.
    EXPECT_EQ(draw(box, 0).size(), 1u);  // not drawn focused
    box.stateFlags = 0;
    EXPECT_EQ(draw(box, 1).size(), 1u);  // not the focused child
    box.stateFlags = kControlFocused;
    blink(false);
    EXPECT_EQ(draw(box, 1).size(), 1u);
    blink(true);
    EXPECT_EQ(draw(box, 1), on);
}

TEST_F(EditBoxDrawing, LeadingCharactersScrollOutToShowTheCursor) {
    char buffer[32] = "abcdefghijklmnopqrst";  // 20 characters, 120 pixels
    EditBox box("", 0, buffer, 32);
    box.right = 99;
    box.bottom = 19;
    box.stateFlags = kControlFocused;
    blink(true);
    // 91 pixels of room: 14 characters and the cursor after them.
    auto calls = draw(box, 1);
    // 14 characters take 84 pixels and the cursor 6 more, 90 of 91; a fifteenth would need 96. So
    // the first six scroll out, and the cursor stands at 104 + 84 = 188.
    EXPECT_EQ(calls[0], "text 104 213 w91 c0 'ghijklmnopqrst'");
    EXPECT_EQ(calls[1], "line 188 213 193 213 c0");
    box.setCursor(3);
    calls = draw(box, 1);
    // The scroll follows the cursor on each draw: at 3 it fits without scrolling, so the text
    // starts at 'a' again and is passed whole with the width as its limit.
    EXPECT_EQ(calls[0], "text 104 213 w91 c0 'abcdefghijklmnopqrst'");
}

}  // namespace edit_box_test
