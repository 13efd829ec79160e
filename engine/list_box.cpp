// List boxes: items, selection, the scrolled window, drawing and input.
#include "engine/list_box.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "engine/control_measures.h"
#include "platform/window_messages.h"

namespace {

// Keeps a set of strings, one of them selected and a run of them visible, and draws and steers it
// together with a vertical scroll bar. Text enters through addString or insertSorted, which both
// end in grewByOne; keys and clicks over the rows end in select. topIndex_ is shared with the bar:
// select writes it to follow the selection, and the bar, given its address and this callback in
// layout, moves it and reaches onScroll, which derives the window and selection from it. selected_
// and firstVisible_ are −1 together in an empty list and valid indices otherwise.
void scrolled(void* list) {
    ListBox::onScroll(static_cast<ListBox*>(list));
}

// Unsigned byte order, as the game's lists sort their names.
bool greater(const std::string& a, const char* b) {
    // The common length is compared first, then the longer string wins: "abc" is greater than
    // "ab", but "ab" is not greater than itself. memcmp takes bytes as unsigned, so one above 127
    // sorts after the ASCII letters even where char is signed.
    const size_t n = std::strlen(b);
    const int c = std::memcmp(a.data(), b, std::min(a.size(), n));
    return c > 0 || (c == 0 && a.size() > n);
}

}  // namespace

ListBox::ListBox(const char* name, uint32_t kind, int textAreaHeight)
    : ControlContainer(name, kind), textAreaHeight_(textAreaHeight) {
    scrollBar_ = addChild(std::make_unique<ScrollBar>("", kind, kind, kScrollVertical));
    scrollBar_->step = 1;
    textArea_.left = 1;
    // Leaves one caption line above the rows: with a 12-pixel font and a textAreaHeight of 100 the
    // area runs from 14 to 114, and the list's bottom moves down by 102.
    textArea_.top = font ? fontHeightOf(font) + 2 : 2;
    textArea_.right = right - 1;
    textArea_.bottom = textAreaHeight + textArea_.top;
    bottom += textAreaHeight + 2;
}

void ListBox::layout(int scrollBarWidth) {
    for (int i = kStateNormal; i <= kStateFocusedPressed; ++i) scrollBar_->states[i] = states[i];
    // The bar works on topIndex_ through its address and hands `this` back to the callback, so the
    // list must not change its place in memory afterwards.
    scrollBar_->setup(0, &topIndex_, scrolled, this, kListRowGap + textAreaHeight_ + 2 * scrollBarWidth,
                      scrollBarWidth, 0, 0);
    const int dx = right - left - scrollBarWidth;
    const int dy = name.empty() ? 2 : fontHeightOf(font) + 2;
    scrollBar_->left += dx;
    scrollBar_->right += dx;
    scrollBar_->top += dy;
    scrollBar_->bottom += dy;
    // The rows give up the width the bar takes. Each call narrows the area again, so call layout
    // once per list.
    textArea_.right -= scrollBarWidth;
}

int ListBox::rowPitch() const {
    return kListRowGap + fontHeightOf(font);
}

int ListBox::visibleRows() const {
    if (!font) return 0;
    return std::max(textAreaHeight_ / rowPitch(), 0);
}

void ListBox::grewByOne() {
    // The range counts the items that do not fit: with 5 rows, the sixth string raises it from 0
    // to 1.
    if (count() > visibleRows()) scrollBar_->setRange(scrollBar_->range() + 1);
    select(0);
}

void ListBox::addString(const char* text) {
    items_.emplace_back(text ? text : "");
    grewByOne();
}

void ListBox::insertSorted(const char* text) {
    const char* t = text ? text : "";
    const auto at =
        std::find_if(items_.begin(), items_.end(), [t](const std::string& s) { return greater(s, t); });
    items_.emplace(at, t);
    grewByOne();
}

int ListBox::removeString(const char* text) {
    const int index = indexOf(text);
    if (index >= 0) {
        const bool hasNext = index + 1 < count();
        // Works on the old indices, before the erase. Removing item 1 of items 0 to 2 leaves a
        // position of 1 alone, as it will name the next item, and turns 2 into 1. Removing the
        // last item steps back by one, and removing the only item gives −1.
        auto moveOff = [&](int& position) {
            if (position == index) {
                position = hasNext ? index : index - 1;
            } else if (position > index) {
                --position;
            }
        };
        moveOff(selected_);
        moveOff(firstVisible_);
        items_.erase(items_.begin() + index);
        scrollBar_->setRange(scrollBar_->range() - 1);
        if (topIndex_ > scrollBar_->range()) topIndex_ = static_cast<int16_t>(scrollBar_->range());
    }
    return scrollBar_->range() & 0xffff;
}

void ListBox::clear() {
    items_.clear();
    selected_ = firstVisible_ = -1;
    scrollBar_->setRange(0);
    topIndex_ = 0;
}

void ListBox::select(int index) {
    // The arrow keys rely on this test: Up on the first item asks for −1 and Down on the last for
    // count(), and both change nothing.
    if (index < 0 || index >= count()) return;
    selected_ = index;
    const int rows = visibleRows();
    if (firstVisible_ < 0 || index < firstVisible_) {
        firstVisible_ = index;
    } else if (rows > 0 && index >= firstVisible_ + rows - 1) {
        // Puts the item on the last visible row: with 5 rows starting at item 0, choosing item 7
        // makes item 3 the first, so 3 to 7 show.
        firstVisible_ = index - rows + 1;
    } else if (rows == 0) {
        firstVisible_ = index;
    }
    topIndex_ = static_cast<int16_t>(count() > rows ? firstVisible_ : 0);
}

int ListBox::indexOf(const char* text) const {
    if (!text) return -1;
    for (int i = 0; i < count(); ++i)
        if (items_[static_cast<size_t>(i)] == text) return i;
    return -1;
}

int ListBox::onScroll(ListBox* list) {
    const int rows = list->visibleRows();
    if (list->items_.empty()) return rows;
    list->firstVisible_ = std::min<int>(std::max<int>(list->topIndex_, 0), list->count() - 1);
    // The outer max keeps the window from inverting when no row fits. With 3 rows, 10 items and a
    // top index of 4 the window is 4 to 6: a selection of 2 becomes 4, one of 9 becomes 6.
    const int lastVisible =
        std::max(std::min(list->firstVisible_ + rows - 1, list->count() - 1), list->firstVisible_);
    if (list->selected_ < list->firstVisible_) {
        list->selected_ = list->firstVisible_;
    } else if (list->selected_ > lastVisible) {
        list->selected_ = lastVisible;
    }
    return rows;
}

int ListBox::onKey(int key, int isCharacter) {
    if (isCharacter) return key;
    switch (key) {
        case platform::kVkReturn:
            return id | kEventTaken;
        case platform::kVkUp:
            select(selectedIndex() - 1);
            return key | kEventTaken;
        case platform::kVkDown:
            select(selectedIndex() + 1);
            return key | kEventTaken;
        default:
            return key;
    }
}

int ListBox::onMouseButton(int message, int x, int y) {
    // The bar and textArea_ are placed relative to the list, so the point is converted before
    // either is tested.
    const int lx = x - left, ly = y - top;
    if (scrollBar_->contains(lx, ly)) return scrollBar_->onMouseButton(message, lx, ly);
    if (!rectContains(textArea_, lx, ly)) return message;
    // With a pitch of 17, a click 36 pixels below the area's top picks the third visible row.
    // Below the last item the index is one select ignores, yet the id is still answered.
    select(firstVisibleIndex() + (ly - textArea_.top) / rowPitch());
    return id | kEventTaken;
}

int ListBox::draw(ViewSurface& surface, int x, int y, int focused) {
    if (disabled) return 0;
    if (ControlContainer::draw(surface, x, y, focused)) return 1;
    const int ox = x + left, oy = y + top;
    const SurfaceRect area{textArea_.left + ox, textArea_.top + oy, textArea_.right + ox,
                           textArea_.bottom + oy};
    drawPicture(surface, area, kind, states[kStateFocused]);
    if (!font) return 0;
    const int fh = fontHeightOf(font);
    surface.drawTextClipped(*font, ox + 2, oy + fh + 1, textWidthOf(font, caption()) + 1,
                            states[kStatePressed].textColour, caption());
    const int rows = visibleRows();
    const int firstBaseline = oy + fh + 1 + fh;
    const int width = textArea_.right - textArea_.left - 2;
    // An empty list has firstVisible_ at −1, which must not reach items_ as an index.
    for (int i = 0; i < rows && firstVisible_ >= 0 && firstVisible_ + i < count(); ++i) {
        const int item = firstVisible_ + i;
        const bool chosen = item == selected_;
        const Font* f = chosen && secondFont ? secondFont : font;
        const int colour = states[chosen ? kStateFocused : kStateNormal].textColour;
        surface.drawTextClipped(*f, ox + 3, firstBaseline + i * rowPitch(), width, colour,
                                items_[static_cast<size_t>(item)].c_str());
    }
    return 0;
}
