// Containers: controls that own child controls, draw them over their own
// picture, route the pointer and the keys to them, move the focus between
// them and lay them out. `ControlColumn` stacks its children with a gap of 4.
//
// Children are kept in one list (the first child, then its siblings); later
// children are drawn over earlier ones and hit tests take the first match.
// The focused child gets the keys; a modal child is the only one drawn and
// given the pointer.
#pragma once

#include <memory>

#include "engine/control.h"

class ControlContainer : public Control {
public:
    explicit ControlContainer(const char* name = "", uint32_t kind = 0) : Control(name, kind) {}
    // Deletes every child.
    ~ControlContainer() override;

    void layout() override { measure(); }
    // On a child (tested in container coordinates), or on the rectangle.
    bool contains(int x, int y) const override;
    int draw(ViewSurface& surface, int x, int y, int focused) override;
    int onMouseButton(int message, int x, int y) override;
    int onMouseMove(int x, int y) override;
    int onKey(int key, int isCharacter) override;
    bool isContainer() const override { return true; }
    ControlContainer* asContainer() override { return this; }
    const ControlContainer* asContainer() const override { return this; }

    // Takes the child: with no position it becomes the first child, else it
    // goes right after `position`. A child that accepts the focus becomes the
    // focused child. Returns the child.
    template <class T>
    T* addChild(std::unique_ptr<T> child, Control* position = nullptr) {
        T* raw = child.release();
        adopt(raw, position);
        return raw;
    }

    Control* firstChild() const { return first_; }
    Control* lastChild() const;
    Control* focusedChild() const { return focused_; }
    int childCount() const;
    // The child at an index of the list (0 the first), or null.
    Control* childAtIndex(int index) const;
    // The first child with its modal flag set, or null.
    Control* modalChild() const;

    // Clears the old focused child's focused bit, focuses the child (null:
    // none) and sets its bit.
    void setFocus(Control* child);
    // Depth first: a container child is searched inside and not matched
    // itself; any other child matches on its id.
    Control* findById(int id) const;
    // The first enabled child whose `contains` is true at (x, y) in
    // container coordinates; null when this container is disabled.
    Control* childAt(int x, int y) const;
    // The child at the index gets state 0 from `third`, 1 from `first`, 2
    // from `fourth` and 3 from `second`.
    void setChildStates(const ControlState& first, const ControlState& second, const ControlState& third,
                        const ControlState& fourth, int index);

    // Lays the children out left to right, `gap` pixels apart, all as tall
    // as the tallest, then measures.
    void arrangeRow(int gap);
    // Lays them out top to bottom, all as wide as the widest, then measures.
    void arrangeColumn(int gap);
    // Lays them out in cells as large as the largest child, filling each
    // column from the top: ⌈count / columns⌉ rows for a positive column
    // count, −columns rows for a negative one (0 columns: one column). A
    // negative gap is a fixed pitch of −gap instead. Then measures.
    void layoutGrid(int columns, int horizontalGap, int verticalGap);

private:
    void adopt(Control* child, Control* position);
    // The next keyboard stop from the focused child, walking forwards or
    // backwards with wrap-around; null after kNavigationSteps steps.
    Control* nextKeyStop(bool forward) const;

    Control* first_ = nullptr;
    Control* focused_ = nullptr;
};

// The gap between a column's children.
constexpr int kColumnGap = 4;

class ControlColumn : public ControlContainer {
public:
    explicit ControlColumn(const char* name = "", uint32_t kind = 0) : ControlContainer(name, kind) {}
    void layout() override { arrangeColumn(kColumnGap); }
};
