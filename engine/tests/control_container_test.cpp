// Containers: the child list and the focus, keyboard navigation, routing of
// the pointer (modal children, focusing clicks, hover), drawing and layout.
#include "engine/control_container.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/tests/control_fakes.h"
#include "platform/window_messages.h"

namespace control_container_test {

using Calls = std::vector<std::string>;

constexpr int kLeftDown = 0x201;
constexpr int kRightDown = 0x204;
constexpr int kTab = 9, kLeft = 37, kUp = 38, kRight = 39, kDown = 40;

// A control that records what reaches it and answers with a fixed word.
struct Probe : Control {
    // The id doubles as the normal fill colour, so a recorded "c1" shows that child 1 was drawn.
    // The rectangle is 10 by 10 with inclusive edges.
    Probe(int probeId, int x, int answerWord = 0) : Control("", kControlFill), answer(answerWord) {
        id = probeId;
        left = x;
        right = x + 9;
        bottom = 9;
        states[kStateNormal].fillColour = probeId;
    }
    // Returning the message unchanged means the event was not taken; a nonzero answer replaces it.
    int onMouseButton(int message, int x, int y) override {
        heard.push_back("button " + std::to_string(message) + " " + std::to_string(x) + "," +
                        std::to_string(y));
        return answer ? answer : message;
    }
    int onMouseMove(int x, int y) override {
        heard.push_back("move " + std::to_string(x) + "," + std::to_string(y));
        return 1;
    }
    int onKey(int key, int isCharacter) override {
        heard.push_back("key " + std::to_string(key) + " " + std::to_string(isCharacter));
        return answer ? answer : key;
    }
    int answer;
    std::vector<std::string> heard;
};

// A nested container that can stand in a row like a probe.
struct Box : ControlContainer {
    Box(int boxId, int x) {
        id = boxId;
        left = x;
        right = x + 9;
        bottom = 9;
    }
};

// Children 0..n-1 placed 10 pixels apart in list order; `boxes` marks the
// ones that are containers.
struct Row {
    // Built from the last child to the first, because addChild() without a position puts the new
    // child in front. Adding also moves the focus, so child 0 has it when the row is done, which
    // some tests rely on.
    explicit Row(int n, const std::vector<int>& boxes = {}) {
        for (int i = n - 1; i >= 0; --i) {
            const bool isBox = std::find(boxes.begin(), boxes.end(), i) != boxes.end();
            // The cast gives both branches of the conditional the common type Control*.
            Control* c = isBox ? static_cast<Control*>(panel.addChild(std::make_unique<Box>(i, 10 * i)))
                               : panel.addChild(std::make_unique<Probe>(i, 10 * i));
            children.insert(children.begin(), c);
        }
        panel.right = 10 * n;
        panel.bottom = 9;
    }
    ControlContainer panel;
    // Borrowed pointers, with children[i] having id i; the panel owns the controls.
    std::vector<Control*> children;
};

class ControlContainerTest : public ::testing::Test {
protected:
    fakes::ToolkitGuard toolkit;
    fakes::MeasuresGuard measures;
};

TEST_F(ControlContainerTest, AddChildPutsItFirstOrAfterAPositionAndFocusesIt) {
    ControlContainer box;
    Control* a = box.addChild(std::make_unique<Control>("a", 0));
    Control* b = box.addChild(std::make_unique<Control>("b", 0));
    // The list is now b, a, c: a new child goes in front unless a position is given, and then
    // directly after it. The focus follows the child added last.
    Control* c = box.addChild(std::make_unique<Control>("c", 0), a);
    EXPECT_EQ(box.firstChild(), b);
    EXPECT_EQ(b->nextSibling(), a);
    EXPECT_EQ(a->nextSibling(), c);
    EXPECT_EQ(c->previousSibling(), a);
    EXPECT_EQ(box.lastChild(), c);
    EXPECT_EQ(box.childCount(), 3);
    EXPECT_EQ(box.childAtIndex(2), c);
    EXPECT_EQ(box.childAtIndex(3), nullptr);
    EXPECT_EQ(box.focusedChild(), c);
}

// Setting the focus takes the bit from the old child before the new one has it, and null leaves no
// child marked.
TEST_F(ControlContainerTest, SetFocusMovesTheFocusedBit) {
    Row row(3);
    row.panel.setFocus(row.children[0]);
    row.panel.setFocus(row.children[2]);
    EXPECT_EQ(row.children[0]->stateFlags & kControlFocused, 0u);
    EXPECT_EQ(row.children[2]->stateFlags & kControlFocused, kControlFocused);
    row.panel.setFocus(nullptr);
    EXPECT_EQ(row.children[2]->stateFlags & kControlFocused, 0u);
}

TEST_F(ControlContainerTest, FindByIdSearchesInsideContainersOnly) {
    ControlContainer outer;
    auto inner = std::make_unique<ControlContainer>();
    inner->id = 7;
    Control* deep = inner->addChild(std::make_unique<Control>("", 0));
    deep->id = 5;
    // The move hands over ownership but does not relocate the container, so the pointer to the
    // deep child stays valid.
    outer.addChild(std::move(inner));
    Control* flat = outer.addChild(std::make_unique<Control>("", 0));
    flat->id = 3;
    EXPECT_EQ(outer.findById(5), deep);
    EXPECT_EQ(outer.findById(3), flat);
    EXPECT_EQ(outer.findById(7), nullptr);  // a container is not matched itself
}

TEST_F(ControlContainerTest, SetChildStatesMapsTheFourRecords) {
    Row row(2);
    ControlState s[4];
    for (int i = 0; i < 4; ++i) s[i].fillColour = 10 + i;
    // The parameters are not in the order of the state records: they are focused, focused and
    // pressed, normal, pressed, and then the index of the child.
    row.panel.setChildStates(s[0], s[1], s[2], s[3], 1);
    const Control* c = row.children[1];
    EXPECT_EQ(c->states[kStateNormal].fillColour, 12);
    EXPECT_EQ(c->states[kStateFocused].fillColour, 10);
    EXPECT_EQ(c->states[kStatePressed].fillColour, 13);
    EXPECT_EQ(c->states[kStateFocusedPressed].fillColour, 11);
    row.panel.setChildStates(s[0], s[1], s[2], s[3], 2);  // no such child: nothing
}

// The focus goes to the next child, wrapping at the end, when either the current or the next child
// is a container. The key comes back unchanged so that an outer container can act on it too.
TEST_F(ControlContainerTest, TabMovesOnlyIntoOrOutOfAContainer) {
    struct {
        std::vector<int> boxes;
        int focused;
        int expectFocus;
    } cases[] = {
        {{}, 2, 2},   // plain buttons: the focus stays
        {{0}, 2, 0},  // wraps to a container
        {{2}, 2, 0},  // leaves a container
        {{1}, 0, 1},
    };
    for (const auto& t : cases) {
        Row row(3, t.boxes);
        row.panel.setFocus(row.children[static_cast<size_t>(t.focused)]);
        EXPECT_EQ(row.panel.onKey(kTab, 0), kTab);  // Tab is never taken
        EXPECT_EQ(row.panel.focusedChild(), row.children[static_cast<size_t>(t.expectFocus)]) << t.focused;
    }
}

// Right and Down walk forward, Left and Up backward, and both wrap. From child 2 with 1 disabled
// and 0 not a stop, Up passes both and lands on 3.
TEST_F(ControlContainerTest, ArrowsSkipDisabledAndNonStopChildren) {
    struct {
        int key;
        int focused;
        std::vector<int> disabled;
        std::vector<int> noStop;
        int expectFocus;
    } cases[] = {
        {kRight, 0, {}, {}, 1},
        {kDown, 0, {1}, {}, 2},
        {kRight, 3, {}, {0}, 1},
        {kLeft, 0, {}, {}, 3},
        {kUp, 2, {1}, {0}, 3},
        {kUp, 1, {}, {}, 0},
        // Every other child skipped: the walk comes back to the focused one.
        {kDown, 1, {0, 2}, {3}, 1},
    };
    for (const auto& t : cases) {
        Row row(4);
        for (int i : t.disabled) row.children[static_cast<size_t>(i)]->disabled = 1;
        for (int i : t.noStop) row.children[static_cast<size_t>(i)]->kind |= kControlNoKeyStop;
        row.panel.setFocus(row.children[static_cast<size_t>(t.focused)]);
        EXPECT_EQ(row.panel.onKey(t.key, 0), kEventTaken);
        EXPECT_EQ(row.panel.focusedChild(), row.children[static_cast<size_t>(t.expectFocus)])
            << t.key << " from " << t.focused;
    }
}

// The focused child is no stop either, so the walk has no valid child to end on and must notice
// that it has gone full circle. In this case Tab too is reported as taken, unlike in the Tab test
// above.
TEST_F(ControlContainerTest, WithEveryChildSkippedTheFocusStaysAndTheKeyIsTaken) {
    for (int key : {kTab, kLeft, kDown}) {
        Row row(3);
        for (Control* c : row.children) c->kind |= kControlNoKeyStop;
        row.panel.setFocus(row.children[1]);
        EXPECT_EQ(row.panel.onKey(key, 0), kEventTaken) << key;
        EXPECT_EQ(row.panel.focusedChild(), row.children[1]);
    }
}

TEST_F(ControlContainerTest, TheFocusedChildHearsKeysFirst) {
    Row row(2);
    auto* taker = static_cast<Probe*>(row.children[0]);
    // An answer that differs from the key ends the matter: the container returns it as it is, and
    // Right does not move the focus.
    taker->answer = 0x8000 | 77;
    row.panel.setFocus(taker);
    EXPECT_EQ(row.panel.onKey(kRight, 0), 0x8000 | 77);
    EXPECT_EQ(row.panel.focusedChild(), taker);
    // An answer of 0 makes the probe hand the key back, so the container gets its turn.
    taker->answer = 0;
    EXPECT_EQ(row.panel.onKey('a', 1), 'a');  // typed characters end at the child
    EXPECT_EQ(row.panel.onKey(65, 0), 65);
    ControlContainer empty;
    EXPECT_EQ(empty.onKey(kRight, 0), kRight);  // nothing focused
}

// Children are placed relative to their container: with the panel at (100, 50), the point (115,
// 55) becomes (15, 5) and hits child 1, which spans 10 to 19.
TEST_F(ControlContainerTest, ALeftClickFocusesAndDeliversARightClickOnAnotherChildDoesNot) {
    Row row(3);
    row.panel.left = 100;
    row.panel.top = 50;
    row.panel.setFocus(row.children[0]);
    auto* second = static_cast<Probe*>(row.children[1]);
    EXPECT_EQ(row.panel.onMouseButton(kRightDown, 115, 55), kRightDown);
    EXPECT_TRUE(second->heard.empty());
    EXPECT_EQ(row.panel.focusedChild(), row.children[0]);
    EXPECT_EQ(row.panel.onMouseButton(kLeftDown, 115, 55), kLeftDown);
    EXPECT_EQ(row.panel.focusedChild(), second);
    // 513 is 0x201. The point stays relative to the panel; the child's own left edge is not
    // subtracted.
    EXPECT_EQ(second->heard, std::vector<std::string>{"button 513 15,5"});
    EXPECT_EQ(row.panel.onMouseButton(kRightDown, 115, 55), kRightDown);
    EXPECT_EQ(second->heard.size(), 2u);                                // now focused: delivered
    EXPECT_EQ(row.panel.onMouseButton(kLeftDown, 500, 55), kLeftDown);  // on no child
}

// A disabled child is passed over in hit tests, and a disabled container hits none of its
// children: clicks come back unchanged and moves answer 0.
TEST_F(ControlContainerTest, DisabledChildrenAndContainersAreNotHit) {
    Row row(2);
    row.children[1]->disabled = 1;
    EXPECT_EQ(row.panel.childAt(15, 5), nullptr);
    EXPECT_EQ(row.panel.childAt(5, 5), row.children[0]);
    row.panel.disabled = 1;
    EXPECT_EQ(row.panel.childAt(5, 5), nullptr);
    EXPECT_EQ(row.panel.onMouseButton(kLeftDown, 5, 5), kLeftDown);
    EXPECT_EQ(row.panel.onMouseMove(5, 5), 0);
}

TEST_F(ControlContainerTest, AModalChildSwallowsClicksOutsideAndIsTheOnlyOneDrawn) {
    Row row(3);
    row.children[1]->modal = 1;
    auto* modal = static_cast<Probe*>(row.children[1]);
    // The point lies on child 0, outside the modal child. The click is swallowed, not handed back,
    // so nothing behind the modal child can react to it.
    EXPECT_EQ(row.panel.onMouseButton(kLeftDown, 5, 5), kEventTaken);
    EXPECT_EQ(row.panel.focusedChild(), row.children[0]);  // the click did not focus
    EXPECT_EQ(row.panel.onMouseButton(kLeftDown, 12, 5), kLeftDown);
    EXPECT_EQ(modal->heard, std::vector<std::string>{"button 513 12,5"});
    // Moves reach the modal child even from outside its rectangle, unlike clicks.
    row.panel.onMouseMove(3, 3);
    EXPECT_EQ(modal->heard.back(), "move 3,3");

    fakes::RecordingSurface surface;
    // draw() answers 1 when a modal child was drawn and 0 otherwise, as the next test shows.
    EXPECT_EQ(row.panel.draw(surface, 100, 0, 1), 1);
    EXPECT_EQ(surface.calls, Calls{"fill 110 0 119 9 c1"});
}

TEST_F(ControlContainerTest, DrawsItsPictureThenEveryChildFocusedOnlyTheFocusedOne) {
    Row row(2);
    row.panel.kind = kControlFill;
    row.panel.left = 5;
    row.panel.states[kStateFocused].fillColour = 8;
    row.panel.stateFlags = kControlFocused;
    for (Control* c : row.children) {
        c->states[kStateFocused].fillColour = 20 + c->id;
        c->stateFlags = kControlFocused;  // a stale bit on the unfocused child is not shown
    }
    row.panel.setFocus(row.children[1]);
    // Set again because moving the focus to child 1 has just taken the bit from child 0. The
    // container passes its focus on to the focused child alone, so child 0 is still drawn in its
    // normal colour.
    row.children[0]->stateFlags = kControlFocused;
    fakes::RecordingSurface surface;
    EXPECT_EQ(row.panel.draw(surface, 100, 0, 1), 0);
    EXPECT_EQ(surface.calls, (Calls{"fill 105 0 120 9 c8", "fill 105 0 114 9 c0", "fill 115 0 124 9 c21"}));
    row.panel.disabled = 1;
    surface.calls.clear();
    EXPECT_EQ(row.panel.draw(surface, 0, 0, 1), 0);
    EXPECT_TRUE(surface.calls.empty());
}

TEST_F(ControlContainerTest, ThePointerFocusesAndHoversUnlessCapturedOrExcluded) {
    // Static so that the lambda can reach it without a capture. It also outlives the test, so it
    // is cleared before use.
    static std::vector<std::pair<ControlContainer*, Control*>> seen;
    seen.clear();
    hoverCallback = [](ControlContainer* container, Control* child) { seen.push_back({container, child}); };
    // One child of each sort: 0 is plain, 1 refuses focus from the pointer, and 2 is a container.
    Row row(3, {2});
    row.children[1]->kind |= kControlNoPointerFocus;
    row.panel.setFocus(row.children[2]);

    EXPECT_EQ(row.panel.onMouseMove(5, 5), 1);
    EXPECT_EQ(row.panel.focusedChild(), row.children[0]);
    EXPECT_EQ(hoveredControl, row.children[0]);
    row.panel.onMouseMove(6, 5);  // the same child: no second call
    EXPECT_EQ(seen.size(), 1u);

    row.panel.onMouseMove(15, 5);  // hovered, not focused
    EXPECT_EQ(row.panel.focusedChild(), row.children[0]);
    EXPECT_EQ(hoveredControl, row.children[1]);

    row.panel.onMouseMove(25, 5);  // a container is focused but not hovered
    EXPECT_EQ(row.panel.focusedChild(), row.children[2]);
    EXPECT_EQ(hoveredControl, row.children[1]);

    Control other("", 0);
    // While another control holds the pointer, a move over child 0 changes neither focus nor
    // hover.
    capturedControl = &other;
    row.panel.onMouseMove(5, 5);
    EXPECT_EQ(row.panel.focusedChild(), row.children[2]);
    EXPECT_EQ(hoveredControl, row.children[1]);
    capturedControl = nullptr;

    EXPECT_EQ(row.panel.onMouseMove(500, 5), 0);
    // Two calls in total, for children 0 and 1. Leaving the children for empty space was not
    // reported.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].first, &row.panel);
    EXPECT_EQ(seen[1].second, row.children[1]);
}

TEST_F(ControlContainerTest, ContainsCountsChildrenOutsideTheRectangle) {
    ControlContainer box;
    box.left = 10;
    box.right = 20;
    box.bottom = 10;
    Control* c = box.addChild(std::make_unique<Control>("", 0));
    c->left = 50;
    c->right = 60;
    c->bottom = 10;
    // The child spans 60 to 70 in outer coordinates, beyond the box's right edge of 20. The point
    // 40 lies in the gap between the two and counts as outside.
    EXPECT_TRUE(box.contains(65, 5));  // on the child at 55 in box coordinates
    EXPECT_TRUE(box.contains(15, 5));
    EXPECT_FALSE(box.contains(40, 5));
}

std::vector<SurfaceRect> rects(const ControlContainer& box) {
    std::vector<SurfaceRect> out;
    for (Control* c = box.firstChild(); c; c = c->nextSibling())
        out.push_back({c->left, c->top, c->right, c->bottom});
    return out;
}

// Children of the given widths and heights at the origin, in list order.
void fill(ControlContainer& box, const std::vector<std::pair<int, int>>& sizes) {
    Control* last = nullptr;
    for (const auto& [w, h] : sizes) {
        auto c = std::make_unique<Control>("", 0);
        c->left = c->top = 0;
        c->right = w;
        c->bottom = h;
        // Passing the last child as the position keeps list order; without it the children would
        // end up reversed.
        last = last ? box.addChild(std::move(c), last) : box.addChild(std::move(c));
    }
}

TEST_F(ControlContainerTest, LayoutGridFillsColumnsFromTheTop) {
    ControlContainer box;
    fill(box, {{10, 5}, {20, 5}, {10, 8}, {10, 5}, {10, 5}, {10, 5}, {10, 5}});
    // The widest and the highest child set the cell, 20 by 8, and the children are stretched to
    // it. With gaps of 2 and 1 the pitches are 22 and 9. Seven children in three columns need
    // three rows, so child 4 is in column 1, row 1, at (22, 9).
    box.layoutGrid(3, 2, 1);
    const auto r = rects(box);
    // Cells 20 x 8: columns of 3, 3 and 1 children.
    const int columnOf[] = {0, 0, 0, 1, 1, 1, 2};
    const int rowOf[] = {0, 1, 2, 0, 1, 2, 0};
    for (size_t i = 0; i < r.size(); ++i) {
        EXPECT_EQ(r[i].left, columnOf[i] * 22) << i;
        EXPECT_EQ(r[i].top, rowOf[i] * 9) << i;
        EXPECT_EQ(r[i].right, r[i].left + 20) << i;
        EXPECT_EQ(r[i].bottom, r[i].top + 8) << i;
    }
    // Two pitches and a last cell without a gap: 2 * 22 + 20 = 64 and 2 * 9 + 8 = 26.
    EXPECT_EQ(box.right, 64);
    EXPECT_EQ(box.bottom, 26);
}

TEST_F(ControlContainerTest, LayoutGridRowCountsAndFixedPitches) {
    // The cell is 4 by 3. A gap of 0 puts columns 4 apart, while -10 puts them 10 apart whatever
    // the cell width, so the left edges are 0, 10 and 20.
    struct {
        int columns, hGap, vGap;
        std::vector<SurfaceRect> expect;
    } cases[] = {
        // Negative columns: that many rows per column.
        {-2, 0, 0, {{0, 0, 4, 3}, {0, 3, 4, 6}, {4, 0, 8, 3}}},
        // No columns: one column.
        {0, 0, 0, {{0, 0, 4, 3}, {0, 3, 4, 6}, {0, 6, 4, 9}}},
        // Negative gaps: fixed pitches.
        {-1, -10, -7, {{0, 0, 4, 3}, {10, 0, 14, 3}, {20, 0, 24, 3}}},
        {1, 0, -7, {{0, 0, 4, 3}, {0, 7, 4, 10}, {0, 14, 4, 17}}},
    };
    for (const auto& t : cases) {
        ControlContainer box;
        fill(box, {{4, 3}, {4, 3}, {4, 3}});
        box.layoutGrid(t.columns, t.hGap, t.vGap);
        EXPECT_EQ(rects(box), t.expect) << t.columns;
    }
}

TEST_F(ControlContainerTest, RowsAndColumnsLineChildrenUpWithinTheMargin) {
    ControlContainer row("", kControlFrame);
    fill(row, {{10, 4}, {6, 9}});
    row.arrangeRow(3);
    // The frame gives a margin of 1, where the first child starts. The second begins at 11 + 3 =
    // 14, and both take the greater height, 9.
    EXPECT_EQ(rects(row), (std::vector<SurfaceRect>{{1, 1, 11, 10}, {14, 1, 20, 10}}));
    EXPECT_EQ(row.margin, 1);
    EXPECT_EQ(row.right, 20);

    ControlColumn column;
    fill(column, {{10, 4}, {6, 9}});
    column.layout();
    // With its default spacing the column leaves 4 between children, so the second starts at 4 + 4
    // = 8, and both take the greater width, 10.
    EXPECT_EQ(rects(column), (std::vector<SurfaceRect>{{0, 0, 10, 4}, {0, 8, 10, 17}}));
    EXPECT_EQ(column.bottom, 17);
}

}  // namespace control_container_test
