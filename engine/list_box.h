// List boxes: a captioned list of strings with a vertical scroll bar. The
// text area below the caption shows as many rows as fit, from the first
// visible item; one item is selected (drawn in the second font). The scroll
// bar moves the list's top index; the list moves its window and selection
// with it.
//
// Usage: construct, set the states, call `layout` with the scroll bar's
// width, then add strings.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/control_container.h"
#include "engine/scroll_bar.h"

// Pixels between rows, beyond the font height.
constexpr int kListRowGap = 5;

// One row of a list: the list's own copy of the text it was given.
using ListBoxItem = std::string;

class ListBox : public ControlContainer {
public:
    // A list `textAreaHeight` pixels of rows high (below its caption).
    ListBox(const char* name, uint32_t kind, int textAreaHeight);

    // Gives the scroll bar the list's states 0 to 3, sets it up over the
    // top index and puts it, `scrollBarWidth` wide, at the list's right edge.
    using ControlContainer::layout;
    void layout(int scrollBarWidth);

    // Appends a copy of the text and selects the first item.
    void addString(const char* text);
    // Inserts a copy before the first item greater in unsigned byte order
    // (after equal ones) and selects the first item.
    void insertSorted(const char* text);
    // Removes the first item equal to the text; the selection and the first
    // visible row move off it (to the next item, else the previous one).
    // Returns the scroll range in the low 16 bits.
    int removeString(const char* text);
    void clear();
    // Selects an item (ignored outside 0 .. count − 1) and scrolls the
    // window as little as shows it.
    void select(int index);

    int count() const { return static_cast<int>(items_.size()); }
    const ListBoxItem& itemText(int index) const { return items_.at(static_cast<size_t>(index)); }
    // 0 when the list is empty.
    int selectedIndex() const { return selected_ < 0 ? 0 : selected_; }
    // The selected item's text ("" when the list is empty).
    const char* selectedText() const {
        return selected_ < 0 ? "" : items_[static_cast<size_t>(selected_)].c_str();
    }
    int firstVisibleIndex() const { return firstVisible_ < 0 ? 0 : firstVisible_; }
    // −1 when no item equals the text.
    int indexOf(const char* text) const;
    // Rows that fit in the text area (0 without a font).
    int visibleRows() const;
    int topIndex() const { return topIndex_; }
    const SurfaceRect& textArea() const { return textArea_; }
    ScrollBar* scrollBar() const { return scrollBar_; }

    // The scroll bar's change callback (the data is the list): the window
    // follows the top index and the selection stays inside it. Returns the
    // visible row count.
    static int onScroll(ListBox* list);

    int draw(ViewSurface& surface, int x, int y, int focused) override;
    // Over the scroll bar: the bar's answer; over the text area: selects the
    // row and answers id | 0x8000.
    int onMouseButton(int message, int x, int y) override;
    int onMouseMove(int x, int y) override {
        (void)x, (void)y;
        return 1;
    }
    // Enter issues the id; Up and Down move the selection.
    int onKey(int key, int isCharacter) override;

private:
    void grewByOne();
    int rowPitch() const;

    std::vector<ListBoxItem> items_;
    int selected_ = -1;      // −1: none
    int firstVisible_ = -1;  // −1: none
    int textAreaHeight_ = 0;
    SurfaceRect textArea_;  // relative to the list
    int16_t topIndex_ = 0;  // the value the scroll bar moves
    ScrollBar* scrollBar_ = nullptr;
};
