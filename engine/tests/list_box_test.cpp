// List boxes: items and the scroll range, selection and the scrolled
// window, the scroll bar's callback, keys, clicks and the drawn rows.
#include "engine/list_box.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/tests/control_fakes.h"

namespace list_box_test {

// Drives a ListBox with fake fonts and a recording surface and checks the values it must keep in
// step: the scroll bar's range, the first visible row, the top index and the selection. The
// fixture's list() builds one box 39 pixels high on first use, so its text area, bar and row
// positions are the same in the tests that use it. The tests feed that box strings, key codes and
// mouse events directly and compare its state, return values and text calls.
constexpr int kLeftDown = 0x201;

class ListBoxTest : public ::testing::Test {
protected:
    // Rows 8 + 5 pixels high: a text area of 39 pixels shows 3.
    ListBoxTest() { setDefaultControlFonts(fakes::asFont(font), fakes::asFont(second)); }

    // Built on first use, after the fixture's constructor has set the default fonts. The id 30
    // reappears in the value that Enter and a click on a row return.
    ListBox& list() {
        if (!list_) {
            list_ = std::make_unique<ListBox>("FILES", 0, 39);
            list_->id = 30;
            list_->layout(10);
        }
        return *list_;
    }
    void add(const std::vector<const char*>& texts) {
        for (const char* t : texts) list().addString(t);
    }
    std::vector<std::string> items() {
        std::vector<std::string> out;
        for (int i = 0; i < list().count(); ++i) out.push_back(list().itemText(i));
        return out;
    }

    fakes::ToolkitGuard toolkit;
    fakes::MeasuresGuard measures;
    fakes::FakeFont font{6, 8}, second{6, 8};
    // Declared last and so destroyed first, while the fonts and guards above still exist.
    std::unique_ptr<ListBox> list_;
};

TEST_F(ListBoxTest, ConstructionAndLayoutPlaceTheTextAreaAndTheBar) {
    ListBox& l = list();
    EXPECT_EQ(l.visibleRows(), 3);
    EXPECT_EQ(l.textArea(), (SurfaceRect{1, 10, 36 - 1 - 10, 49}));
    EXPECT_EQ(l.bottom, 12 + 39 + 2);
    const ScrollBar* bar = l.scrollBar();
    EXPECT_EQ(l.firstChild(), bar);
    EXPECT_FALSE(bar->horizontal());
    EXPECT_EQ(bar->left, 26);
    EXPECT_EQ(bar->top, 10);
    EXPECT_EQ(bar->bottom - bar->top, 5 + 39 + 20);
    EXPECT_EQ(bar->range(), 0);

    // A box built without fonts has no row height to divide its area by; it must report 0 rows.
    setDefaultControlFonts(nullptr, nullptr);
    ListBox bare("", 0, 39);
    EXPECT_EQ(bare.visibleRows(), 0);
    EXPECT_EQ(bare.textArea().top, 2);
    ListBox negative("", 0, -40);
    EXPECT_EQ(negative.visibleRows(), 0);
}

TEST_F(ListBoxTest, TheRangeGrowsOncePastTheVisibleRowsAndTheFirstStringIsSelected) {
    const char* texts[] = {"a", "b", "c", "d", "e"};
    // The range is the item count less the 3 visible rows, but at least 0: the fourth string gives
    // 1 and the fifth 2.
    const int ranges[] = {0, 0, 0, 1, 2};
    for (int i = 0; i < 5; ++i) {
        list().addString(texts[i]);
        EXPECT_EQ(list().scrollBar()->range(), ranges[i]) << i;
        EXPECT_EQ(list().selectedIndex(), 0);
        EXPECT_EQ(list().firstVisibleIndex(), 0);
    }
    EXPECT_EQ(list().indexOf("d"), 3);
    list().select(2);
    EXPECT_STREQ(list().selectedText(), "c");
    EXPECT_EQ(list().indexOf("D"), -1);
    list().clear();
    EXPECT_EQ(list().count(), 0);
    EXPECT_EQ(list().scrollBar()->range(), 0);
    EXPECT_EQ(list().topIndex(), 0);
    // An empty list also reports index 0, so only count() tells it from a list whose first item is
    // selected.
    EXPECT_EQ(list().selectedIndex(), 0);
    EXPECT_STREQ(list().selectedText(), "");
}

TEST_F(ListBoxTest, SelectScrollsAsLittleAsShowsTheItem) {
    add({"a", "b", "c", "d", "e", "f"});
    struct {
        int index;
        int selected, first, top;
    } steps[] = {
        {-1, 0, 0, 0}, {6, 0, 0, 0},  // outside: ignored
        {3, 3, 1, 1},  {2, 2, 1, 1}, {5, 5, 3, 3}, {4, 4, 3, 3}, {0, 0, 0, 0},
    };
    // Each step starts from the window the last one left. Selecting 3 makes it the bottom row, so
    // the first is 3 - 2 = 1; 2 is then still in view and moves nothing; 5 gives 5 - 2 = 3.
    for (const auto& s : steps) {
        list().select(s.index);
        EXPECT_EQ(list().selectedIndex(), s.selected) << s.index;
        EXPECT_EQ(list().firstVisibleIndex(), s.first) << s.index;
        EXPECT_EQ(list().topIndex(), s.top) << s.index;
    }
}

TEST_F(ListBoxTest, RemovingMovesTheSelectionAndTheWindowOffTheItem) {
    add({"a", "b", "c", "d", "e", "f"});
    list().select(5);
    // The return value is the range after the call: 5 items less 3 rows is 2. A text that isn't
    // found, like "zz" below, returns the range unchanged.
    EXPECT_EQ(list().removeString("f"), 2);  // the last: to the previous item
    EXPECT_EQ(list().selectedIndex(), 4);
    EXPECT_EQ(list().firstVisibleIndex(), 3);
    EXPECT_EQ(list().topIndex(), 2);         // lowered to the range
    EXPECT_EQ(list().removeString("d"), 1);  // the first visible: to the next item
    EXPECT_EQ(list().firstVisibleIndex(), 3);
    EXPECT_EQ(list().itemText(3), "e");
    EXPECT_EQ(list().selectedIndex(), 3);
    EXPECT_EQ(list().topIndex(), 1);
    EXPECT_EQ(list().removeString("zz"), 1);
    EXPECT_EQ(items(), (std::vector<std::string>{"a", "b", "c", "e"}));
    for (const char* t : {"a", "b", "c", "e"}) list().removeString(t);
    EXPECT_EQ(list().count(), 0);
    EXPECT_EQ(list().scrollBar()->range(), 0);
}

TEST_F(ListBoxTest, InsertSortedUsesUnsignedByteOrder) {
    // As a signed char 0xe0 is negative and would sort before the letters; as unsigned it goes
    // last. Equal strings are both kept.
    for (const char* t : {"b", "B", "\xe0z", "a", "ba", "", "b"}) list().insertSorted(t);
    EXPECT_EQ(items(), (std::vector<std::string>{"", "B", "a", "b", "b", "ba", "\xe0z"}));
    EXPECT_EQ(list().selectedIndex(), 0);
    EXPECT_EQ(list().scrollBar()->range(), 4);
}

TEST_F(ListBoxTest, TheScrollBarMovesTheWindowAndKeepsTheSelectionInIt) {
    for (int i = 0; i < 10; ++i) list().addString(std::to_string(i).c_str());
    ScrollBar* bar = list().scrollBar();
    bar->setThumb(5);
    // The callback is static and receives the box as its argument. Rows 5 to 7 are now shown, so
    // selection 0 lies above the window and is pulled to the first row.
    EXPECT_EQ(ListBox::onScroll(&list()), 3);
    EXPECT_EQ(list().firstVisibleIndex(), 5);
    EXPECT_EQ(list().selectedIndex(), 5);
    bar->setThumb(2);
    ListBox::onScroll(&list());
    EXPECT_EQ(list().firstVisibleIndex(), 2);
    EXPECT_EQ(list().selectedIndex(), 4);  // the last visible row

    // Holding the bar's end arrow calls back every frame.
    lastPointerX = 30;
    lastPointerY = 10 + 60;
    EXPECT_EQ(list().onMouseButton(kLeftDown, 30, 70), kEventTaken);
    fakes::RecordingSurface surface;
    list().draw(surface, 0, 0, 1);
    EXPECT_EQ(list().topIndex(), 3);
    EXPECT_EQ(list().firstVisibleIndex(), 3);
}

TEST_F(ListBoxTest, KeysMoveTheSelectionAndEnterIssuesTheId) {
    add({"a", "b", "c"});
    // A key the box handles comes back as its code with 0x8000 set, 40 being 0x28. Others come
    // back unchanged, like 'x' and 37 below.
    EXPECT_EQ(list().onKey(40, 0), 0x8028);
    EXPECT_EQ(list().selectedIndex(), 1);
    EXPECT_EQ(list().onKey(38, 0), 0x8026);
    EXPECT_EQ(list().onKey(38, 0), 0x8026);  // already first: stays
    EXPECT_EQ(list().selectedIndex(), 0);
    EXPECT_EQ(list().onKey(13, 0), 30 | 0x8000);
    EXPECT_EQ(list().onKey('x', 1), 'x');
    EXPECT_EQ(list().onKey(37, 0), 37);
}

TEST_F(ListBoxTest, AClickOnARowSelectsIt) {
    add({"a", "b", "c", "d", "e"});
    list().select(4);  // rows 2, 3 and 4 shown
    // Rows count from the text area's top at 10 in steps of 13: y 25 gives (25 - 10) / 13 = 1,
    // which below top item 2 is item 3.
    EXPECT_EQ(list().onMouseButton(kLeftDown, 5, 10 + 13 + 2), 30 | 0x8000);
    EXPECT_EQ(list().selectedIndex(), 3);
    EXPECT_EQ(list().onMouseButton(0x202, 5, 10), 30 | 0x8000);
    EXPECT_EQ(list().selectedIndex(), 2);
    EXPECT_EQ(list().onMouseButton(kLeftDown, 5, 5), kLeftDown);  // on the caption
    EXPECT_EQ(list().onMouseMove(5, 5), 1);
}

TEST_F(ListBoxTest, DrawsTheCaptionAndTheVisibleRows) {
    add({"alpha", "beta", "gamma", "delta"});
    list().select(1);
    // One colour per state shows which state each text used: 0 for plain rows, 1 for the selected
    // row, 2 for the caption.
    for (int i = 0; i < 3; ++i) list().states[i].textColour = 40 + i;
    fakes::RecordingSurface surface;
    surface.secondFont = fakes::asFont(second);
    list().draw(surface, 100, 200, 1);
    const std::vector<std::string> tail(surface.calls.end() - 4, surface.calls.end());
    EXPECT_EQ(tail,
              (std::vector<std::string>{"text 102 209 w31 c42 'FILES'", "text 103 217 w22 c40 'alpha'",
                                        "text2 103 230 w22 c41 'beta'", "text 103 243 w22 c40 'gamma'"}));
}

}  // namespace list_box_test
