// Views over the base view's surface: anchoring on mode changes, clearing,
// panels and screens.
#include "engine/view.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/button.h"

namespace {

TEST(View, WholeParentViewsFollowModeChanges) {
    qvView base(800, 600, 1, 0);
    EXPECT_TRUE(base.isBaseView());
    EXPECT_EQ(base.flags, kViewActive | kViewShown);
    qvView full(&base, 0, 0, 0, 480, 0);  // the bottom alone does not count
    EXPECT_EQ(full.width(), 800);
    EXPECT_EQ(full.height(), 600);
    EXPECT_EQ(full.flags & 0xF0, 0xF0);
    qvView right(&base, 700, 10, 900, 109, 0);
    EXPECT_EQ(right.width(), 100);  // clipped to the parent for its size
    EXPECT_EQ(right.getSurfaceRect().right, 900);
    qvView left(&base, 100, 10, 299, 109, 0);

    base.setMode(640, 480, 1, 0);
    for (qvView* v : {&full, &right, &left}) v->setMode(640, 480, 1, 0);
    EXPECT_EQ(full.width(), 640);
    EXPECT_EQ(full.height(), 480);
    EXPECT_EQ(right.getSurfaceRect().left, 440);
    EXPECT_EQ(right.getSurfaceRect().right, 640);
    EXPECT_EQ(left.getSurfaceRect().left, 100);
    EXPECT_EQ(left.getSurfaceRect().right, 299);
}

// A view made without a parent (a tool's or a test's world) draws into a
// surface of its own: the rectangle's size, or the default size for an
// empty rectangle.
TEST(View, AViewWithoutAParentHasItsOwnSurface) {
    qvView sized(nullptr, 10, 20, 74, 68, 0);
    ASSERT_NE(sized.surface(), nullptr);
    EXPECT_EQ(sized.width(), 64);
    EXPECT_EQ(sized.height(), 48);
    qvView plain(nullptr, 0, 0, 0, 0, 0);
    EXPECT_EQ(plain.width(), qvView::kOwnSurfaceWidth);
    EXPECT_EQ(plain.height(), qvView::kOwnSurfaceHeight);
    plain.setRect({0, 0, 8, 8});  // it keeps its surface
    EXPECT_EQ(plain.width(), qvView::kOwnSurfaceWidth);
    plain.clearSurface(3);
}

TEST(View, ClearAndLocalCoordinates) {
    qvView base(16, 8, 1, 0);
    qvView sub(&base, 4, 2, 11, 5, 0);
    sub.clearSurface(9);
    sub.clearSurface(-1);  // leaves the surface as it is
    int x = 5, y = 3;
    sub.surface()->toLocal(x, y);
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 1);
    EXPECT_TRUE(rectContains(sub.getSurfaceRect(), 11, 5));
    EXPECT_FALSE(rectContains(sub.getSurfaceRect(), 12, 5));
    sub.deactivate();
    EXPECT_EQ(sub.flags & (kViewActive | kViewShown), 0);
    sub.clearSurface(3);  // an inactive view clears nothing
    sub.activate();
    EXPECT_EQ(sub.flags & (kViewActive | kViewShown), kViewActive | kViewShown);
}

// A panel that answers every event with a fixed word.
struct FixedAnswer : ScreenPanel {
    explicit FixedAnswer(int answer) : ScreenPanel("", 0, nullptr, 4), answer(answer) {}
    int handleEvent(const InputEvent&) override { return answer; }
    int onCommand(int id) override {
        commands.push_back(id);
        return 0;
    }
    int answer;
    std::vector<int> commands;
};

TEST(PanelView, EventResultsBecomeCommands) {
    qvView base(320, 200, 1, 0);
    struct Case {
        int answer;
        int taken;
        std::vector<int> commands;
    } cases[] = {{0x8000, 1, {}}, {0x8005, 1, {5}}, {5, 0, {}}, {0, 0, {}}};
    for (const Case& c : cases) {
        auto box = std::make_unique<FixedAnswer>(c.answer);
        box->left = 10;
        box->top = 20;
        box->right = 110;
        box->bottom = 70;
        FixedAnswer* raw = box.get();
        PanelView panel(&base, std::move(box));
        EXPECT_EQ(panel.getSurfaceRect().left, 10);
        EXPECT_EQ(raw->left, 0);
        EXPECT_EQ(raw->right, 100);
        EXPECT_TRUE(panel.flags & kViewWantsCursor);
        EXPECT_EQ(panel.filterEvent(InputEvent{}), c.taken) << c.answer;
        EXPECT_EQ(raw->commands, c.commands) << c.answer;
    }
}

TEST(ScreenController, EmbedsItsPanelAndTellsTheHoverHook) {
    qvView base(320, 200, 1, 0);
    ScreenController screen(&base, 0, 0, 159, 99, kControlFill, nullptr, 4);
    EXPECT_EQ(screen.container, &screen.panel);
    EXPECT_EQ(screen.panel.right, 160);
    EXPECT_EQ(screen.panel.bottom, 100);
    EXPECT_EQ(screen.panel.kind, kControlFill);
    static int calls = 0;
    static bool nulls = false;
    calls = 0;
    hoverCallback = [](ControlContainer* a, Control* b) {
        ++calls;
        nulls = !a && !b;
    };
    Control someControl("", 0);
    hoveredControl = &someControl;
    screen.deactivate();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(nulls);
    EXPECT_EQ(hoveredControl, nullptr);
    EXPECT_EQ(screen.flags & (kViewActive | kViewShown), 0);
    hoverCallback = nullptr;
}

// A screen that keeps the commands of its controls.
struct CommandScreen : ScreenController {
    explicit CommandScreen(qvView* parent) : ScreenController(parent, 0, 0, 99, 99, 0, nullptr, 4) {}
    int onCommand(int command) override {
        commands.push_back(command);
        return 0;
    }
    std::vector<int> commands;
};

TEST(ScreenController, TheScreenHearsItsControlsCommands) {
    qvView base(320, 200, 1, 0);
    CommandScreen screen(&base);
    Button* quit = screen.panel.addChild(std::make_unique<Button>("QUIT", kControlFill, 4));
    quit->right = 30;
    quit->bottom = 10;
    InputEvent e;
    e.x = 5;
    e.y = 5;
    e.message = 0x201;
    EXPECT_EQ(screen.filterEvent(e), 1);
    e.message = 0x202;
    EXPECT_EQ(screen.filterEvent(e), 1);
    EXPECT_EQ(screen.commands, (std::vector<int>{4 | 0x4000, 4}));
    e.message = 0x100;
    e.key = 27;  // an Esc nobody takes: command 27
    EXPECT_EQ(screen.filterEvent(e), 1);
    EXPECT_EQ(screen.commands.back(), 27);
}

TEST(PanelView, ProportionalLayoutKeepsTheMarginsOfALoneChild) {
    qvView base(400, 300, 1, 0);
    auto box = std::make_unique<ScreenPanel>("", 0, nullptr, 4);
    box->right = box->bottom = 0;
    // Left, top and right 0: the panel spans the base view and follows it.
    Control* c = box->addChild(std::make_unique<Control>("", 0));
    c->left = 100;  // margins 100 and 200: ratio 0.5
    c->right = 200;
    c->top = 50;
    c->bottom = 150;  // margins 50 and 150
    PanelView panel(&base, std::move(box));
    panel.proportionalLayout = 1;
    base.setMode(700, 600, 1, 0);
    panel.setMode(700, 600, 1, 0);
    EXPECT_EQ(c->right - c->left, 100);
    EXPECT_EQ(c->left, 200);  // (700 - 100) × 0.5 / 1.5
    EXPECT_EQ(c->top, 125);   // (600 - 100) × (1/3) / (4/3)
}

}  // namespace
