// The least of the user-interface controls that views need: a control with
// its rectangle and flags, a container that owns child controls, and the
// panel a screen embeds. The widgets and their layout build on these.
#pragma once

#include <memory>
#include <vector>

#include "engine/input_event.h"

class ViewSurface;

// Control flag: the container keeps its children where they are on a mode
// change.
constexpr int kControlFixedLayout = 0x4;
// Result words: bit 15 means the event was taken; the other bits a command.
constexpr int kEventTaken = 0x8000;

class Control {
public:
    virtual ~Control() = default;
    virtual void draw(ViewSurface& surface) { (void)surface; }
    // The result word for an event (0: not taken).
    virtual int event(const InputEvent& e) {
        (void)e;
        return 0;
    }
    virtual void command(int id) { (void)id; }

    int left = 0, top = 0, right = 0, bottom = 0;
    int flags = 0;
};

class ControlContainer : public Control {
public:
    void draw(ViewSurface& surface) override {
        for (auto& c : children) c->draw(surface);
    }
    int event(const InputEvent& e) override {
        for (auto& c : children)
            if (int r = c->event(e)) return r;
        return 0;
    }
    std::vector<std::unique_ptr<Control>> children;
};

// The container a screen embeds, with its panel flags and arguments.
class ScreenPanel : public ControlContainer {
public:
    ScreenPanel(int panelFlags, int argument1, int argument2)
        : panelFlags(panelFlags), argument1(argument1), argument2(argument2) {}
    int panelFlags, argument1, argument2;
};

// Called with (previous, new) when the pointer moves between controls; a
// deactivated screen calls it with two nulls.
using ControlHoverHook = void (*)(Control* previous, Control* current);
extern ControlHoverHook controlHoverHook;
